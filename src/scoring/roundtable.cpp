/*
 * Shows the scores of one round and moves the operator's cursor between cells. updateData()
 * rebuilds the rows from the data service's cached archers and must be called after construction,
 * since the constructor sets up only columns, delegates and faces. Later changes arrive through
 * the two serieUpdated() overloads, which patch one series cell and the total in place and then
 * run the cursor move that SerieDelegate left in the move flags. Positions remembered between
 * calls are treated as hints and checked against the archer id, because a rebuild or a replaced
 * archer list can shift them.
 */
#include "scoring/roundtable.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/scoring/resultsorder.h"
#include "scoring/seriedelegate.h"
#include "scoring/tableitems.h"

#include <QDateTime>
#include <QDebug>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTimer>
#include <algorithm>

namespace {
// Wall-clock time to the millisecond, so the debug lines at the start and end of updateData() show
// how long a rebuild took.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}
} // namespace

RoundTable::RoundTable(QWidget *parent, int n, int series, int shots, int compId, bool onlySum,
                       QJsonValue nValue, QJsonObject *competition)
    : QTableWidget(parent), m_n(n), m_series(series), m_shots(shots), m_compId(compId),
      m_onlySum(onlySum), m_app(AppContext::instance())
{
    Q_UNUSED(nValue);
    setObjectName(QStringLiteral("round") + QString::number(n));

    const int N = m_series;
    // Three leading columns, N series and three trailing ones: with N = 6 there are 12 columns,
    // the series in 3 to 8, the total in 9, the filler in 10 and the division id in 11.
    setColumnCount(N + 6);
    QStringList labels{QStringLiteral("ID"), QStringLiteral("Участник"), QStringLiteral("Мишень")};
    for (int s = 1; s <= N; ++s)
        labels << QString::number(s);
    labels << QStringLiteral("Сумма") << QString() << QStringLiteral("CategoryID");
    setHorizontalHeaderLabels(labels);
    auto *nullDelegate = new NullDelegate(this);
    setItemDelegateForColumn(1, nullDelegate);
    setItemDelegateForColumn(2, nullDelegate);
    auto *serieDelegate = new SerieDelegate(this);
    for (int c = 3; c <= N + 2; ++c) {
        setItemDelegateForColumn(c, serieDelegate);
        setColumnWidth(c, 30);
    }
    // The hidden columns still carry data: archerIdAt() and SerieDelegate read the archer id from
    // column 0, and the delegate reads the division id from column N+5.
    setColumnHidden(0, true);
    setColumnHidden(N + 5, true);
    setMinimumWidth(30);
    setColumnWidth(1, 300);

    verticalHeader()->setDefaultSectionSize(17);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    setAlternatingRowColors(true);
    // Rows are ordered by updateData(). Qt's own sorting would treat the heading rows as ordinary
    // rows and tear them away from their archers.
    setSortingEnabled(false);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &RoundTable::headerclicked);
    loadFaces(competition);
}

RoundTable::~RoundTable()
{
    qDebug() << Q_FUNC_INFO;
}

// Fills the face map for this round from one of two sources: the competition object when the data
// service has a non-empty slave setting, otherwise the local database. Without a competition
// object, or when the query fails, the map stays as it was.
void RoundTable::loadFaces(QJsonObject *competition)
{
    API *api = m_app->api;
    if (api && !api->slave.isEmpty()) {
        if (!competition)
            return;
        const QJsonArray rounds = competition->value(QLatin1String("rounds")).toArray();
        for (const QJsonValue &v : rounds) {
            const QJsonObject r = v.toObject();
            if (r.value(QLatin1String("n")).toInt() == m_n)
                m_faces.add(r.value(QLatin1String("category")).toInt(),
                            r.value(QLatin1String("gender")).toInt(),
                            r.value(QLatin1String("target")).toInt());
        }
        return;
    }
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT category, target, gender FROM rounds WHERE n = ? AND comp_id = ? ORDER BY id"));
    q.addBindValue(m_n);
    q.addBindValue(m_compId);
    if (!q.exec())
        return;
    // The query returns target before gender while add() takes gender before target, hence index 2
    // ahead of index 1.
    while (q.next())
        m_faces.add(q.value(0).toInt(), q.value(2).toInt(), q.value(1).toInt());
}

// Returns 0 for a heading row, whose hidden cell holds "0", and for a row without an item, so
// callers can test for a real archer with a value above 0.
int RoundTable::archerIdAt(int row) const
{
    const QTableWidgetItem *it = item(row, 0);
    return it ? it->text().toInt() : 0;
}

// Rebuilds the whole table in the chosen order. The current cell is restored by row and column
// number, not by archer, so after a new sort it may belong to someone else.
void RoundTable::updateData()
{
    qDebug() << now() << Q_FUNC_INFO << objectName();
    // Filling the cells would otherwise raise itemChanged for the items being set and queue a
    // handler for each; the connection is made again once the table is complete.
    disconnect(this, &QTableWidget::itemChanged, this, &RoundTable::itemChanged0);
    ++m_generation;
    const int curRow = currentRow();
    const int curCol = currentColumn();

    API *api = m_app->api;
    QJsonArray archers = api ? api->archersCache : QJsonArray();
    const QList<DivizionRecord> divisions = m_app->divizions(false);
    const QMap<int, DivizionRecord> byId = m_app->divizionsById(false);

    ResultsOrder::ArcherOrder order;
    for (const DivizionRecord &d : divisions)
        order.divisionOd.insert(d.value(QStringLiteral("id")).toInt(),
                                d.value(QStringLiteral("od")).toInt());
    // Target and total have their own sort kinds; both the id and the name column fall through to
    // sorting by name. With six series the total is column 9.
    order.kind = m_sortColumn == 2              ? ResultsOrder::ArcherSort::Target
                 : m_sortColumn == m_series + 3 ? ResultsOrder::ArcherSort::Total
                                                : ResultsOrder::ArcherSort::Name;
    order.descending = m_sortOrder == 1;
    order.round = m_n;

    QList<QJsonObject> list;
    list.reserve(archers.size());
    for (const QJsonValue &v : std::as_const(archers))
        list.append(v.toObject());
    std::sort(list.begin(), list.end(), [&order](const QJsonObject &a, const QJsonObject &b) {
        return ResultsOrder::archerLess(a, b, order);
    });
    m_archers = QJsonArray();
    for (const QJsonObject &o : std::as_const(list))
        m_archers.append(o);
    // Both lookups describe the previous order, so they are emptied here and refilled on demand by
    // keepArcher() and rowOfArcher().
    m_archerIndex.clear();
    m_rowOfArcher.clear();

    const int N = m_series;
    clearSpans();
    setRowCount(0);
    int row = 0;
    int prevCategory = 0;
    int prevGender = 0;
    for (const QJsonObject &a : std::as_const(list)) {
        const int id = a.value(QLatin1String("id")).toInt();
        const int category = a.value(QLatin1String("category")).toInt();
        const int gender = a.value(QLatin1String("gender")).toInt();
        const int oneGender = byId.value(category).value(QStringLiteral("one_gender")).toInt();
        // The previous division and gender change only when a heading is added, so each archer is
        // compared with the one that opened the current group.
        if (ScoreRules::startsGroup(prevCategory, prevGender, category, gender, oneGender)) {
            row = addGroupRow(this, row, 1, N + 5,
                              m_app->disciplineTitle(m_compId, category, gender, false, false),
                              category);
            // addGroupRow() has already returned the row after the heading, so the heading is row
            // - 1. Its "0" id is what makes archer navigation and the series editor skip it.
            setItem(row - 1, 0, new QTableWidgetItem(QStringLiteral("0")));
            prevCategory = category;
            prevGender = gender;
        }
        setRowCount(row + 1);
        setItem(row, 0, new NumberItem(id));
        setItem(row, 1,
                new QTableWidgetItem(a.value(QLatin1String("lastname")).toString()
                                     + QLatin1Char(' ')
                                     + a.value(QLatin1String("firstname")).toString()));
        setItem(row, 2, new TargetItem(a.value(QLatin1String("target")).toString()));
        // Series without a stored entry show 0. Values are added to the total before the column
        // check, so an entry numbered outside 1 to N still counts there although no column shows
        // it.
        QList<int> sums(N, 0);
        int total = 0;
        const QJsonArray series = a.value(QLatin1String("series")).toArray();
        for (const QJsonValue &sv : series) {
            const QJsonObject s = sv.toObject();
            if (s.value(QLatin1String("round")).toInt() != m_n)
                continue;
            const int serie = s.value(QLatin1String("serie")).toInt();
            const int value = s.value(QLatin1String("s")).toInt();
            total += value;
            if (serie >= 1 && serie <= N)
                sums[serie - 1] = value;
        }
        for (int s = 1; s <= N; ++s)
            setItem(row, s + 2, new QTableWidgetItem(QString::number(sums[s - 1])));
        auto *totalItem = new NumberItem(total);
        // The total is derived from the series, so its cell must not open an editor.
        totalItem->setFlags(totalItem->flags() & ~Qt::ItemIsEditable);
        setItem(row, N + 3, totalItem);
        setItem(row, N + 5, new QTableWidgetItem(QString::number(category)));
        ++row;
    }
    setRowCount(row);

    // In sum-only mode a rebuild also advances to the next archer in the same column, which opens
    // the editor there if it is a series column.
    if (m_onlySum) {
        qDebug() << "only_sum";
        setCurrentCell(curRow, curCol);
        nextArcher(curRow, curCol);
    } else {
        setCurrentCell(curRow, curCol);
    }
    // The unique connection keeps repeated rebuilds from attaching the handler twice, which would
    // queue two handlings per change.
    connect(this, &QTableWidget::itemChanged, this, &RoundTable::itemChanged0,
            Qt::UniqueConnection);
    qDebug() << now() << Q_FUNC_INFO << objectName() << "done";
}

// Clicking the current sort column flips the direction, while a new column keeps the one in force:
// after name is switched to descending, a click on the total sorts it descending too. Series
// columns are not sortable; clicking one hides the indicator and leaves the rows alone.
void RoundTable::headerclicked(int column)
{
    qDebug() << Q_FUNC_INFO << column;
    const bool sortable = (column >= 0 && column <= 2) || column == m_series + 3;
    if (!sortable) {
        horizontalHeader()->setSortIndicatorShown(false);
        return;
    }
    if (column == m_sortColumn)
        m_sortOrder = m_sortOrder == 0 ? 1 : 0;
    m_sortColumn = column;
    horizontalHeader()->setSortIndicator(column, m_sortOrder == 0 ? Qt::AscendingOrder
                                                                  : Qt::DescendingOrder);
    horizontalHeader()->setSortIndicatorShown(true);
    updateData();
}

void RoundTable::itemChanged0(QTableWidgetItem *item)
{
    // Runs directly on the change; the handling itself is queued and carries only the
    // cell position and the rebuild generation, never the item pointer, which a rebuild
    // may delete in between.
    const int row = item ? item->row() : -1;
    const int column = item ? item->column() : -1;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this, [this, row, column, generation] { handleItemChanged(row, column, generation); },
        Qt::QueuedConnection);
}

void RoundTable::handleItemChanged(int row, int column, quint64 generation)
{
    qDebug() << now() << Q_FUNC_INFO << objectName() << column << row;
    // The rows may have been rebuilt since the change was queued, so the stored position could now
    // point at another archer.
    if (generation != m_generation)
        return;
    // Covers the target and series columns, 2 to N+2. Changes to the name or the total neither
    // reload the archers nor emit dataChanged().
    if (column > 1 && column <= m_series + 2 && row >= 0 && row < rowCount()) {
        const int archerId = archerIdAt(row);
        qDebug() << "archer_id:" << archerId << m_n << "serie" << column - 2 << "scroll";
        if (API *api = m_app->api)
            m_archers = api->archers(m_compId, 0).value(QLatin1String("archers")).toArray();
        emit dataChanged();
    }
}

// An existing item keeps its flags, so a read-only total stays read-only; a missing item is
// created as an editable one.
void RoundTable::setCellText(int row, int column, const QString &text)
{
    if (QTableWidgetItem *it = item(row, column)) {
        it->setText(text);
        return;
    }
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    setItem(row, column, it);
}

// The data service's cached copy of the archer, patched by the write that is being shown.
static bool cachedArcher(API *api, int archerId, QJsonObject *archer)
{
    return api && api->cachedArcher(archerId, archer);
}

// Tries the remembered row first and rescans the table if the id there no longer matches. Headings
// are left out by their 0 id, and if an archer appears twice the first row wins.
int RoundTable::rowOfArcher(int archerId)
{
    const auto hint = m_rowOfArcher.constFind(archerId);
    if (hint != m_rowOfArcher.constEnd() && archerIdAt(*hint) == archerId)
        return *hint;
    m_rowOfArcher.clear();
    for (int r = 0; r < rowCount(); ++r) {
        const int id = archerIdAt(r);
        if (id > 0 && !m_rowOfArcher.contains(id))
            m_rowOfArcher.insert(id, r);
    }
    return m_rowOfArcher.value(archerId, -1);
}

// setArchers() and handleItemChanged() replace m_archers without touching the index, so a
// remembered position is used only if it is in range and still holds the same id. Otherwise the
// index is rebuilt, and an archer not found is appended.
void RoundTable::keepArcher(const QJsonObject &archer)
{
    const int id = archer.value(QLatin1String("id")).toInt();
    const auto hint = m_archerIndex.constFind(id);
    int i = -1;
    if (hint != m_archerIndex.constEnd() && *hint < m_archers.size()
        && m_archers.at(*hint).toObject().value(QLatin1String("id")).toInt() == id) {
        i = *hint;
    } else {
        m_archerIndex.clear();
        for (int k = 0; k < m_archers.size(); ++k) {
            const int other = m_archers.at(k).toObject().value(QLatin1String("id")).toInt();
            if (!m_archerIndex.contains(other))
                m_archerIndex.insert(other, k);
        }
        i = m_archerIndex.value(id, -1);
    }
    if (i >= 0) {
        m_archers.replace(i, archer);
    } else {
        // The size before the append is the position the new archer is about to take.
        m_archerIndex.insert(id, int(m_archers.size()));
        m_archers.append(archer);
    }
}

// Handles a series known only by its sum. The total comes from the archer's stored round row if
// there is one, which may differ from the sum of the series, for example after a manual
// correction.
void RoundTable::serieUpdated(int archer_id, int round, int serie, int result)
{
    if (round != m_n)
        return;
    qDebug() << Q_FUNC_INFO << archer_id << round << serie;
    // A series number outside this round's columns would land in another column.
    if (serie < 1 || serie > m_series)
        return;
    QJsonObject archer;
    if (!cachedArcher(m_app->api, archer_id, &archer))
        return;
    // Without blocking, setCellText() would raise itemChanged and queue a reload of the archers
    // for a change that came from the data service itself. The earlier state is restored
    // afterwards, so a caller's own blocking survives.
    const bool wasBlocked = blockSignals(true);
    int total = 0;
    bool haveTotal = false;
    const QJsonArray rr = archer.value(QLatin1String("round_results")).toArray();
    for (const QJsonValue &v : rr) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("round")).toInt() == round) {
            total = o.value(QLatin1String("result")).toInt();
            haveTotal = true;
        }
    }
    if (!haveTotal) {
        // First series of the round: the cache holds no round row yet; the stored total
        // is the sum of the positive series sums.
        const QJsonArray series = archer.value(QLatin1String("series")).toArray();
        for (const QJsonValue &v : series) {
            const QJsonObject o = v.toObject();
            if (o.value(QLatin1String("round")).toInt() == round
                && o.value(QLatin1String("s")).toInt() > 0)
                total += o.value(QLatin1String("s")).toInt();
        }
    }
    qDebug() << "round_results: "
             << "sum" << total;
    const int r = rowOfArcher(archer_id);
    if (r >= 0) {
        // Series 1 sits in column 3, hence the offset of 2.
        setCellText(r, serie + 2, QString::number(result));
        setCellText(r, m_series + 3, QString::number(total));
    }
    blockSignals(wasBlocked);
    // Runs after signals are restored, so moving the current cell is announced normally. It also
    // runs when the archer has no row here, and whichever archer the update was for.
    runPendingMove();
}

// Handles a series known by its shots. The cell shows the sum of the shots passed in, while the
// total is added up from the cached archer's series of this round.
void RoundTable::serieUpdated(int archer_id, int round, int serie, QJsonArray sserie)
{
    if (round != m_n)
        return;
    qDebug() << Q_FUNC_INFO << archer_id << round << m_n << serie;
    if (serie < 1 || serie > m_series)
        return;
    // The data service patched its copy of the archer before it said so; the table keeps
    // that copy (also when later series of the archer have reached it since).
    QJsonObject archer;
    if (!cachedArcher(m_app->api, archer_id, &archer))
        return;
    const bool wasBlocked = blockSignals(true);
    const int sum = ScoreRules::seriesSum(sserie);
    int total = 0;
    const QJsonArray series = archer.value(QLatin1String("series")).toArray();
    for (const QJsonValue &v : series) {
        const QJsonObject o = v.toObject();
        if (o.value(QLatin1String("round")).toInt() == round)
            total += o.value(QLatin1String("s")).toInt();
    }
    keepArcher(archer);
    qDebug() << "sums:" << sum << total;

    const int r = rowOfArcher(archer_id);
    if (r >= 0) {
        setCellText(r, serie + 2, QString::number(sum));
        setCellText(r, m_series + 3, QString::number(total));
    }
    blockSignals(wasBlocked);
    runPendingMove();
}

// Defers the move to the event loop, so that the closing editor is finished with before another
// opens. Several requests before then share one queued call.
void RoundTable::schedulePendingMove()
{
    if (m_moveScheduled)
        return;
    m_moveScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the move runs, so a request made during the move can be queued again.
            m_moveScheduled = false;
            runPendingMove();
        },
        Qt::QueuedConnection);
}

// Starts from the cell recorded by the delegate. Opening an editor makes
// SerieDelegate::createEditor() clear all four flags, so once a vertical or sideways move has
// opened one, the remaining directions are dropped.
void RoundTable::runPendingMove()
{
    qDebug() << "bools:" << moveDown << moveRight << moveUp << moveLeft;
    if (moveDown)
        nextArcher(lastRow, lastColumn);
    if (moveRight) {
        // From the last series column this still steps onto the total, which becomes current
        // without an editor.
        if (lastColumn <= m_series + 2)
            moveTo(lastRow, lastColumn + 1);
        moveRight = false;
    }
    if (moveLeft) {
        if (lastColumn > 2)
            moveTo(lastRow, lastColumn - 1);
        moveLeft = false;
    }
    if (moveUp)
        prevArcher(lastRow, lastColumn);
}

void RoundTable::moveTo(int row, int column)
{
    const QModelIndex idx = model()->index(row, column);
    if (!idx.isValid())
        return;
    setCurrentCell(row, column);
    // Only the series columns have an editor; the others stay merely current.
    if (column >= 3 && column <= m_series + 2)
        edit(idx);
}

// Searches downwards for the next row with an archer id, skipping headings. With archers in rows
// 1, 2 and 4 and a heading in row 3, row 2 leads to row 4. At the bottom the cursor stays, and the
// request is cleared all the same.
void RoundTable::nextArcher(int row, int column)
{
    qDebug() << Q_FUNC_INFO << row << column;
    while (row < rowCount() - 1) {
        if (archerIdAt(row + 1) > 0) {
            moveTo(row + 1, column);
            break;
        }
        ++row;
    }
    moveDown = false;
}

// Mirror of nextArcher(): searches upwards past headings, and stays put if there is no archer
// above.
void RoundTable::prevArcher(int row, int column)
{
    qDebug() << Q_FUNC_INFO << row << column;
    while (row > 0) {
        if (archerIdAt(row - 1) > 0) {
            moveTo(row - 1, column);
            break;
        }
        --row;
    }
    moveUp = false;
}
