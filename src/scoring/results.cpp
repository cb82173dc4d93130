#include "scoring/results.h"

#include <algorithm>

#include "core/api.h"
#include "core/appcontext.h"
#include "core/exchange/columnrules.h"
#include "core/finals/teampoints.h"
#include "core/scoring/scorerules.h"
#include "core/seriesstore.h"
#include "core/sql.h"
#include "scoring/tableitems.h"

#include <QComboBox>
#include <QDebug>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>

namespace {
bool slaveMode(AppContext *app)
{
    return app->api && !app->api->slave.isEmpty();
}

int levelCode(const QString &name)
{
    for (const SportLevel &l : sportLevels) {
        if (sportLevelName(l.code) == name)
            return l.code;
    }
    return -1;
}

// A round total or count as typed: a whole number from 0 to what the archer's rounds hold
// (negative, fractional or blank corrections are refused, and so is text), which the
// competition file takes back.
bool typedNumber(const QString &column, qint64 most, const QString &text, QVariant *value,
                 QString *why)
{
    Exchange::ColumnRule rule = Exchange::typedRule(QStringLiteral("round_results"), column);
    rule.max = qMin(rule.max, most);
    return Exchange::typedValue(rule, text, value, why);
}
} // namespace

Results::Results(QWidget *parent) : QTableWidget(parent), m_app(AppContext::instance())
{
    verticalHeader()->setDefaultSectionSize(17);
    verticalHeader()->hide();
    setColumnCount(7);
    horizontalHeader()->setStretchLastSection(true);
    for (int c = 0; c <= 2; ++c)
        setColumnWidth(c, 300);
    setColumnHidden(2, true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setStyleSheet(QStringLiteral("selection-background-color:  blue"));
    setSortingEnabled(false);

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(0);
    connect(&m_refreshTimer, &QTimer::timeout, this, &Results::updateData);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &Results::headerclicked);
    if (API *api = m_app->api)
        connect(api, &API::updateResults, this, &Results::updateResults);
}

void Results::setRoundColumns(int roundCount)
{
    const int R = roundCount;
    setColumnCount(R + 8);
    QStringList labels{QStringLiteral("Участник"), QStringLiteral("Мишень"), QStringLiteral("ID")};
    for (int k = 1; k <= R; ++k)
        labels << QString::number(k) + QStringLiteral(" круг ");
    labels << QStringLiteral("Сумма") << QStringLiteral("9") << QStringLiteral("10")
           << QStringLiteral("X") << QStringLiteral("Норматив");
    setHorizontalHeaderLabels(labels);
    setColumnHidden(2, true);
    setColumnWidth(0, 200);
    setColumnWidth(1, 70);
    for (int k = 1; k <= R; ++k)
        setColumnWidth(k + 2, 70);
    for (int c = R + 4; c <= R + 6; ++c)
        setColumnWidth(c, 50);
    // The previous rebuild's level editor goes; the new one takes its place.
    if (m_levelDelegate) {
        for (int c = 0; c < columnCount(); ++c) {
            if (itemDelegateForColumn(c) == m_levelDelegate)
                setItemDelegateForColumn(c, nullptr);
        }
        m_levelDelegate->deleteLater();
    }
    m_levelDelegate = new ResultLevelDelegate(this);
    setItemDelegateForColumn(R + 7, m_levelDelegate);
}

QList<int> Results::roundNumbers() const
{
    QList<int> out;
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT n FROM rounds WHERE comp_id = ? GROUP BY n ORDER BY n"));
    q.addBindValue(compId);
    if (q.exec()) {
        while (q.next())
            out.append(q.value(0).toInt());
    }
    return out;
}

void Results::scheduleRefresh()
{
    if (m_refreshTimer.isActive())
        return;
    // A lone series is shown at the next pass of the event loop; during a burst from many
    // tablets the full re-reads are spaced, so they cannot take a large share of the loop.
    const qint64 gap = std::max(kMinRefreshGapMs, kRefreshGapPerCost * m_lastRefreshCostMs);
    const qint64 since = m_lastRefresh.isValid() ? m_lastRefresh.elapsed() : gap;
    m_refreshTimer.start(int(std::max<qint64>(0, gap - since)));
}

bool Results::orderFollowsScores() const
{
    const ResultsOrder::ResultSort kind =
        ResultsOrder::resultSortForColumn(m_sortColumn, int(m_shownRounds.size()),
                                          m_sortDirection == 0)
            .kind;
    return kind == ResultsOrder::ResultSort::Round || kind == ResultsOrder::ResultSort::Total;
}

void Results::updateResults(int archer_id, int round)
{
    qDebug() << Q_FUNC_INFO << archer_id << round;
    if (orderFollowsScores() || m_refreshTimer.isActive() || m_refreshPending) {
        scheduleRefresh();
        return;
    }
    // Posted rather than timed: it runs in the same pass as the round tables' updates of the
    // same series, after all of them.
    if (m_dirtyArchers.isEmpty())
        QMetaObject::invokeMethod(this, &Results::patchRows, Qt::QueuedConnection);
    m_dirtyArchers.insert(archer_id);
}

int Results::rowOfArcher(int archerId)
{
    const auto hint = m_rowOfArcher.constFind(archerId);
    if (hint != m_rowOfArcher.constEnd() && item(*hint, 2)
        && item(*hint, 2)->text().toInt() == archerId)
        return *hint;
    m_rowOfArcher.clear();
    for (int r = 0; r < rowCount(); ++r) {
        if (const QTableWidgetItem *it = item(r, 2))
            m_rowOfArcher.insert(it->text().toInt(), r);
    }
    return m_rowOfArcher.value(archerId, -1);
}

// Rewrites the rows of the archers whose series were stored since the last pass with the
// values a re-read would show: the totals of the round columns' rounds, the total of every
// round row, and the counts.
void Results::patchRows()
{
    const QSet<int> dirty = std::exchange(m_dirtyArchers, {});
    if (slaveMode(m_app) || dirty.isEmpty())
        return;
    if (state() == QAbstractItemView::EditingState || orderFollowsScores()) {
        updateData(); // waits for the editor, or re-reads
        return;
    }
    const int R = int(m_shownRounds.size());
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT round, result, nines, tens, extra_tens "
                                               "FROM round_results WHERE archer_id = ?"));
    const bool wasBlocked = blockSignals(true); // no correction is being typed here
    bool missing = false;
    for (const int id : dirty) {
        const int row = rowOfArcher(id);
        q.bindValue(0, id);
        if (row < 0 || !q.exec()) {
            missing = true;
            continue;
        }
        QList<int> rounds(R, 0);
        int sum = 0, nines = 0, tens = 0, extraTens = 0;
        while (q.next()) {
            const int k = int(m_shownRounds.indexOf(q.value(0).toInt()));
            if (k >= 0)
                rounds[k] += q.value(1).toInt();
            sum += q.value(1).toInt();
            nines += q.value(2).toInt();
            tens += q.value(3).toInt();
            extraTens += q.value(4).toInt();
        }
        const QList<QPair<int, int>> cells = [&] {
            QList<QPair<int, int>> c;
            for (int k = 0; k < R; ++k)
                c.append({3 + k, rounds.at(k)});
            c << QPair<int, int>{R + 3, sum} << QPair<int, int>{R + 4, nines}
              << QPair<int, int>{R + 5, tens} << QPair<int, int>{R + 6, extraTens};
            return c;
        }();
        for (const auto &[column, value] : cells) {
            if (auto *number = dynamic_cast<NumberItem *>(item(row, column)))
                number->setNumber(value);
            else
                missing = true;
        }
    }
    blockSignals(wasBlocked);
    if (missing)
        updateData(); // an archer without a row yet, or a failed read
}

void Results::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableWidget::closeEditor(editor, hint);
    if (m_refreshPending && state() != QAbstractItemView::EditingState) {
        m_refreshPending = false;
        scheduleRefresh();
    }
}

void Results::updateData()
{
    if (slaveMode(m_app))
        return;
    if (state() == QAbstractItemView::EditingState) {
        // Re-reading now would drop the editor and the correction typed into it.
        m_refreshPending = true;
        return;
    }
    m_refreshTimer.stop();
    m_dirtyArchers.clear(); // a posted patch finds nothing to do
    m_lastRefresh.start();
    refreshNow();
    m_lastRefreshCostMs = m_lastRefresh.elapsed();
}

void Results::refreshNow()
{
    ++m_refreshCount;
    disconnect(this, &QTableWidget::itemChanged, this, &Results::resultLevelChanged);
    clearSpans();
    setRowCount(0);

    const QList<int> rounds = roundNumbers();
    const int R = rounds.size();
    m_shownRounds = rounds;
    m_rowOfArcher.clear();
    if (columnCount() != R + 8)
        setRoundColumns(R);

    QString sql =
        QStringLiteral("SELECT id,lastname, firstname,target,category,gender, result_level, ");
    for (int n : rounds) {
        Q_UNUSED(n);
        sql += QStringLiteral("(SELECT sum(result) FROM round_results WHERE "
                              "round_results.archer_id = archers.id AND round = ?), ");
    }
    sql += QStringLiteral("(SELECT sum(result) FROM round_results WHERE round_results.archer_id = "
                          "archers.id) as sum, "
                          "(SELECT sum(nines) FROM round_results WHERE round_results.archer_id = "
                          "archers.id) as ninessum, "
                          "(SELECT sum(tens) FROM round_results WHERE round_results.archer_id = "
                          "archers.id) as tenssum, "
                          "(SELECT sum(extra_tens) FROM round_results WHERE "
                          "round_results.archer_id = archers.id) as extratenssum "
                          "FROM archers WHERE comp_id = ?");
    QSqlQuery q;
    q.prepare(sql);
    for (int n : rounds)
        q.addBindValue(n);
    q.addBindValue(compId);

    QList<ResultsOrder::ResultRow> rows;
    if (q.exec()) {
        while (q.next()) {
            ResultsOrder::ResultRow r;
            r.id = q.value(0).toInt();
            r.lastname = q.value(1).toString();
            r.firstname = q.value(2).toString();
            r.target = q.value(3).toString();
            r.category = q.value(4).toInt();
            r.gender = q.value(5).toInt();
            r.resultLevel = q.value(6).toInt();
            for (int k = 0; k < R; ++k)
                r.rounds.append(q.value(7 + k).toInt());
            r.sum = q.value(7 + R).toInt();
            r.nines = q.value(8 + R).toInt();
            r.tens = q.value(9 + R).toInt();
            r.extraTens = q.value(10 + R).toInt();
            rows.append(r);
        }
    } else {
        qWarning() << Q_FUNC_INFO << q.lastError().text();
    }
    ResultsOrder::sortResults(
        rows, ResultsOrder::resultSortForColumn(m_sortColumn, R, m_sortDirection == 0));

    const QMap<int, DivizionRecord> byId = m_app->divizionsById(false);
    int row = 0;
    bool first = true;
    int prevCategory = 0;
    int prevGender = 0;
    for (const ResultsOrder::ResultRow &r : std::as_const(rows)) {
        const int oneGender = byId.value(r.category).value(QStringLiteral("one_gender")).toInt();
        if (first
            || ScoreRules::startsGroup(prevCategory, prevGender, r.category, r.gender, oneGender)) {
            row = addGroupRow(this, row, 0, columnCount(),
                              m_app->disciplineTitle(compId, r.category, r.gender, false, false),
                              r.category);
            first = false;
        }
        prevCategory = r.category;
        prevGender = r.gender;
        setRowCount(row + 1);
        auto *name = new QTableWidgetItem(r.lastname + QLatin1Char(' ') + r.firstname);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        setItem(row, 0, name);
        auto *target = new TargetItem(r.target);
        target->setFlags(target->flags() & ~Qt::ItemIsEditable);
        setItem(row, 1, target);
        setItem(row, 2, new QTableWidgetItem(QString::number(r.id)));
        for (int k = 0; k < R; ++k)
            setItem(row, 3 + k, new NumberItem(r.rounds.at(k)));
        auto *sum = new NumberItem(r.sum);
        sum->setFlags(sum->flags() & ~Qt::ItemIsEditable);
        setItem(row, R + 3, sum);
        setItem(row, R + 4, new NumberItem(r.nines));
        setItem(row, R + 5, new NumberItem(r.tens));
        setItem(row, R + 6, new NumberItem(r.extraTens));
        auto *level =
            new QTableWidgetItem(r.resultLevel > 0 ? sportLevelName(r.resultLevel) : QString());
        level->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        setItem(row, R + 7, level);
        ++row;
    }
    // A long name widens the participant column instead of being cut; it never narrows.
    const QFontMetrics metrics(font());
    int nameWidth = columnWidth(0);
    for (int r = 0; r < rowCount(); ++r) {
        const QTableWidgetItem *it = item(r, 0);
        if (it && columnSpan(r, 0) == 1)
            nameWidth = qMax(nameWidth, metrics.horizontalAdvance(it->text()) + 12);
    }
    setColumnWidth(0, nameWidth);
    connect(this, &QTableWidget::itemChanged, this, &Results::resultLevelChanged,
            Qt::UniqueConnection);
}

void Results::headerclicked(int column)
{
    if (column == m_sortColumn)
        m_sortDirection = m_sortDirection == 0 ? 1 : 0;
    m_sortColumn = column;
    horizontalHeader()->setSortIndicator(column, m_sortDirection == 0 ? Qt::DescendingOrder
                                                                      : Qt::AscendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    updateData();
}

// Makes sure the archer has a row for the round (a correction typed before any series
// would vanish otherwise).
static void ensureRoundRow(Sql::Transaction &t, int archerId, int round)
{
    QSqlQuery q = t.query(
        QStringLiteral("SELECT COUNT(*) FROM round_results WHERE archer_id = ? AND round = ?"),
        {archerId, round});
    const bool exists = q.next() && q.value(0).toInt() > 0;
    q.finish();
    if (t.ok() && !exists)
        t.exec(QStringLiteral("INSERT INTO round_results (archer_id, round, result, nines, tens, "
                              "extra_tens) VALUES (?, ?, 0, 0, 0, 0)"),
               {archerId, round});
}

bool Results::writeRoundTotal(int archerId, int round, int value, QString *error)
{
    Sql::Transaction t;
    ensureRoundRow(t, archerId, round);
    t.exec(QStringLiteral("UPDATE round_results SET result = ? WHERE archer_id = ? AND round = ?"),
           {value, archerId, round});
    // The archer's teams sum their members' round rows: they follow in the correction's
    // own transaction, so a correction that its teams cannot take is not stored either.
    TeamPoints::recomputeTeamsOf(t, archerId);
    if (t.commit())
        return true;
    *error = t.error();
    return false;
}

bool Results::writeCount(int archerId, const QString &column,
                         const QMap<int, ScoreRules::RoundLimit> &limits, int value, QString *error)
{
    // The count is split into the round rows, each within its round's shots
    // (ScoreRules::splitCount), so that a round recounted from its own series later does not
    // count the correction twice.
    Sql::Transaction t;
    QMap<int, int> held;
    QSqlQuery q = t.query(
        QStringLiteral("SELECT round, %1 FROM round_results WHERE archer_id = ?").arg(column),
        {archerId});
    while (q.next())
        held[q.value(0).toInt()] += q.value(1).toInt();
    q.finish();
    QList<int> rounds = limits.keys();
    for (auto it = held.cbegin(); it != held.cend(); ++it) {
        if (!limits.contains(it.key()))
            rounds.append(it.key()); // a round the competition no longer has: room for none
    }
    QList<int> before, room;
    for (const int n : std::as_const(rounds)) {
        before.append(held.value(n));
        room.append(limits.value(n).shots);
    }
    const QList<int> after = ScoreRules::splitCount(before, room, value);
    for (qsizetype i = 0; i < rounds.size() && t.ok(); ++i) {
        if (after.at(i) == before.at(i))
            continue;
        ensureRoundRow(t, archerId, rounds.at(i));
        t.exec(QStringLiteral("UPDATE round_results SET %1 = ? WHERE archer_id = ? AND round = ?")
                   .arg(column),
               {after.at(i), archerId, rounds.at(i)});
    }
    TeamPoints::recomputeTeamsOf(t, archerId); // as for a round total
    if (t.commit())
        return true;
    *error = t.error();
    return false;
}

void Results::resultLevelChanged(QTableWidgetItem *item)
{
    if (!item)
        return;
    const int row = item->row();
    const int column = item->column();
    const QString text = item->text();
    const QTableWidgetItem *idItem = this->item(row, 2);
    if (!idItem)
        return; // a heading row
    const int archerId = idItem->text().toInt();
    // A figure lands in the round and column under whose heading it was typed: the headings
    // are those of the rounds the table was read with.
    const QList<int> rounds = m_shownRounds;
    const int R = rounds.size();
    m_rowOfArcher.clear();
    const int C = columnCount();
    qDebug() << Q_FUNC_INFO << archerId << row << column << text;
    if (column >= 3 && column < C - 1 && column != R + 3 && roundNumbers() != rounds) {
        // The competition's rounds changed since: the headings no longer say which round a
        // column is. Nothing is stored; the re-read shows the rounds as they stand.
        emit writeFailed(QStringLiteral("круги соревнования изменились после того, как таблица "
                                        "была прочитана: таблица обновлена, введите значение "
                                        "ещё раз"));
        scheduleRefresh();
        return;
    }

    QString error;
    bool stored = true;
    // What the archer's rounds hold bounds what is typed for them.
    QMap<int, ScoreRules::RoundLimit> limits;
    const auto readLimits = [&] {
        if (archerRoundLimits(archerId, &limits, &error, QSqlDatabase::database()))
            return true;
        error = QStringLiteral("не удалось прочитать круги спортсмена: ") + error;
        return false;
    };
    if (column == C - 1) {
        QSqlQuery q =
            Sql::prepared(QStringLiteral("UPDATE archers SET result_level = ? WHERE id = ?"),
                          {levelCode(text), archerId});
        stored = q.exec();
        error = q.lastError().text();
    } else if (column >= 3 && column <= R + 2) {
        const int round = rounds.at(column - 3);
        QVariant value;
        stored = readLimits()
                 && typedNumber(QStringLiteral("result"), limits.value(round).totalMax(), text,
                                &value, &error)
                 && writeRoundTotal(archerId, round, value.toInt(), &error);
        if (stored)
            emit roundResultsCorrected(archerId);
    } else if (column >= R + 4 && column <= R + 6 && R > 0) {
        static const char *const names[] = {"nines", "tens", "extra_tens"};
        const QString name = QString::fromLatin1(names[column - R - 4]);
        QVariant value;
        stored = readLimits();
        qint64 shots = 0;
        for (const ScoreRules::RoundLimit &limit : std::as_const(limits))
            shots += limit.shots;
        stored = stored && typedNumber(name, shots, text, &value, &error)
                 && writeCount(archerId, name, limits, value.toInt(), &error);
        if (stored)
            emit roundResultsCorrected(archerId);
    } else {
        return;
    }
    if (stored) {
        emit correctionStored();
    } else {
        qWarning() << "correction not stored:" << archerId << column << error;
        emit writeFailed(error);
    }
    // Re-read after the change has been delivered: the item is still in use by the
    // code that changed it.
    scheduleRefresh();
}

ResultLevelDelegate::ResultLevelDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QWidget *ResultLevelDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                           const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->addItem(QStringLiteral(" "));
    for (int code = 1; code < int(sportLevels.size()); ++code)
        combo->addItem(sportLevelName(code));
    return combo;
}

void ResultLevelDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    const int i = combo->findText(index.data().toString());
    combo->setCurrentIndex(i < 0 ? 0 : i);
}

void ResultLevelDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                       const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        model->setData(index, combo->currentText());
}
