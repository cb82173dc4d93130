/*
 * Edits the series cells of a RoundTable and hands the typed values to the data service.
 * createEditor() fills a SerieEdit with either one sum or one field per shot, taken from the
 * cached archer, and stores the archer, series and round in the editor. setModelData() converts
 * the fields back and stores them, then records the requested cursor move in the table or reports
 * the refusal. The cell itself is not written here; the table's serieUpdated() slots do that.
 */
#include "scoring/seriedelegate.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/scoring/scorerules.h"
#include "scoring/roundtable.h"
#include "scoring/serieedit.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

SerieDelegate::SerieDelegate(QObject *parent) : SerieEditDelegate(parent) {}

SerieDelegate::~SerieDelegate()
{
    qDebug() << Q_FUNC_INFO;
}

// Returns no editor for headings, for columns outside the series and for rounds with less than one
// shot per series.
QWidget *SerieDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &index) const
{
    qDebug() << Q_FUNC_INFO << index;
    RoundTable *table = enclosing<RoundTable>(parent);
    if (!table || !index.isValid())
        return nullptr;
    // A move left over from an earlier edit must not fire while this cell is being edited.
    table->moveDown = table->moveUp = table->moveRight = table->moveLeft = false;

    const int archerId = index.sibling(index.row(), 0).data().toString().toInt();
    if (archerId == 0)
        return nullptr;
    const int series = table->seriesCount();
    const int serie = index.column() - 2;
    if (serie < 1 || serie > series)
        return nullptr;
    // The division is whole: 60 shots in 10 series give 6 fields, while fewer shots than series
    // give 0 and therefore no editor.
    const int count = table->onlySum() ? 1 : table->shotsPerSeries();
    if (count < 1)
        return nullptr;
    const int category = index.sibling(index.row(), series + 5).data().toString().toInt();

    API *api = AppContext::instance()->api;
    QJsonObject archer;
    if (api) {
        for (const QJsonValue &v : std::as_const(api->archersCache)) {
            if (v.toObject().value(QLatin1String("id")).toInt() == archerId) {
                archer = v.toObject();
                break;
            }
        }
    }
    // An archer missing from the cache leaves an empty object, so the gender reads as 0 and no
    // stored values are filled in.
    const int gender = archer.value(QLatin1String("gender")).toInt();
    // The face of the archer's own division and gender; index 0 is a real face.
    const int face = table->faceFor(category, gender);
    const int lowest = ScoreRules::lowestValue(face);

    auto *editor = new SerieEdit(parent, 2, count, face, lowest);
    if (!table->onlySum())
        editor->setShotFields();
    editor->archerId = archerId;
    editor->serie = serie;
    editor->round = table->roundNumber();

    const int round = table->roundNumber();
    int filled = 0;
    if (table->onlySum()) {
        const QJsonArray list = archer.value(QLatin1String("series")).toArray();
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            if (filled >= count)
                break;
            if (o.value(QLatin1String("round")).toInt() == round
                && o.value(QLatin1String("serie")).toInt() == serie)
                editor->setEdit(filled++, o.value(QLatin1String("s")).toInt());
        }
    } else {
        // All fields start at 0, so a series with fewer stored shots than fields shows 0 in the
        // rest.
        for (int i = 0; i < count; ++i)
            editor->setEdit(i, 0);
        const QJsonArray list = archer.value(QLatin1String("shots")).toArray();
        for (const QJsonValue &v : list) {
            const QJsonObject o = v.toObject();
            if (filled >= count)
                break;
            if (o.value(QLatin1String("round")).toInt() == round
                && o.value(QLatin1String("serie")).toInt() == serie)
                editor->setEdit(filled++, o.value(QLatin1String("extra_ten")).toInt() != 0
                                              ? 11
                                              : o.value(QLatin1String("result")).toInt());
        }
    }
    return ready(editor);
}

void SerieDelegate::setModelData(QWidget *w, QAbstractItemModel *, const QModelIndex &index) const
{
    qDebug() << QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz")) << Q_FUNC_INFO
             << index;
    auto *editor = qobject_cast<SerieEdit *>(w);
    RoundTable *table = enclosing<RoundTable>(w);
    if (!editor || !table)
        return;
    // Face and lowest value come from the editor, so the typed values are read by the same scale
    // they were opened with.
    const int face = editor->face();
    const int lowest = editor->lowest();
    const bool down = editor->moveDown, up = editor->moveUp, right = editor->moveRight,
               left = editor->moveLeft;

    // Raises only the requested flags and notes the starting cell; runPendingMove() on the table
    // later consumes both.
    auto recordMove = [&] {
        table->lastRow = index.row();
        table->lastColumn = index.column();
        if (down)
            table->moveDown = true;
        if (up)
            table->moveUp = true;
        if (right)
            table->moveRight = true;
        if (left)
            table->moveLeft = true;
    };

    if (!editor->isModified()) {
        // Nothing typed: the stored series (perhaps sent by a tablet meanwhile) stays as
        // it is; only the cell movement the operator asked for runs.
        recordMove();
        // Nothing is stored on this path, so no series update can be relied on to run the move; it
        // is queued instead.
        table->schedulePendingMove();
        return;
    }

    API *api = AppContext::instance()->api;
    if (!api)
        return;
    ApiResult result;
    int sum = 0;
    // The field count is checked too because setOnlySum() can switch the mode while an editor is
    // open. An editor opened with six shot fields is then still stored as shots.
    if (table->onlySum() && editor->count() == 1) {
        sum = ScoreRules::sumFromValue(editor->getEdit(0), lowest);
        result = api->storeSerieSum(editor->archerId, editor->serie, editor->round, sum);
    } else {
        // Takes the smaller count so that getEdit() is not asked for a field the editor lacks.
        const int count = qMin(table->shotsPerSeries(), editor->count());
        QList<ScoreRules::Shot> shots;
        for (int i = 0; i < count; ++i) {
            shots.append(ScoreRules::shotFromValue(editor->getEdit(i), face, lowest));
            sum += shots.last().result;
        }
        result = api->storeSerie(editor->archerId, editor->serie, editor->round,
                                 ScoreRules::shotObjects(shots, editor->serie, editor->round));
    }
    if (result.ok()) {
        // The move is only recorded here; it runs from the table's serieUpdated().
        recordMove();
        emit table->serieStored(editor->archerId, editor->serie);
    } else {
        qWarning() << "series not stored" << editor->archerId << editor->serie << editor->round
                   << result.message;
        // After a refusal the cursor must not move on, and the table passes on the service's
        // reason together with the archer and series.
        table->moveDown = table->moveUp = table->moveRight = table->moveLeft = false;
        emit table->serieNotStored(editor->archerId, editor->serie, result.message);
    }
    qDebug() << "sum:" << sum;
}

void SerieDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
}
