/*
 * Shows one stage of the individual brackets and writes each edit straight to the database.
 * updateData() reads and sorts the rows and rebuilds the whole table with the change signal
 * disconnected; cellChanged() then receives the user's edits, stores them and mostly asks for a
 * reload through scheduleReload(). The table is thus a view of the stored state, and a refused or
 * failed write is undone on screen by reading again. compId has to be set before the first
 * updateData(), since every query is bound to it and to stage.
 */
#include "finals/final.h"

#include "core/finals/individualprogress.h"
#include "core/finals/matchscores.h"
#include "core/finals/stagerows.h"
#include "core/scoring/scorerules.h"
#include "core/sql.h"
#include "finals/matchdelegates.h"
#include "scoring/tableitems.h"

#include <QDebug>
#include <QHeaderView>
#include <QTimer>

// The unnamed third argument is ignored. cellChanged() isn't connected here but at the end of the
// first updateData().
Final::Final(QWidget *parent, int stage, int)
    : BracketStageTable(parent), stage(stage), m_app(AppContext::instance())
{
    setObjectName(QStringLiteral("final") + QString::number(stage));
    m_divisions = m_app->divizionsById();

    setColumnCount(ColumnCount);
    QStringList headers{QStringLiteral("ID"), QStringLiteral("Участник"), QStringLiteral("Мишень")};
    for (int end = 1; end <= 5; ++end)
        headers << QString::number(end);
    headers << QStringLiteral("П") << QStringLiteral("Перестрелка")
            << QStringLiteral("Результат сетов") << QStringLiteral("Сумма")
            << QStringLiteral("Победитель спаринга");
    setHorizontalHeaderLabels(headers);
    horizontalHeaderItem(ShootOffColumn)->setToolTip(QStringLiteral("Результаты перестрелки"));
    horizontalHeaderItem(DuelColumn)->setToolTip(QStringLiteral("Победитель перестрелки"));

    auto *readOnly = new NullDelegate(this);
    setItemDelegateForColumn(NameColumn, readOnly);
    setItemDelegateForColumn(SumColumn, readOnly);
    setItemDelegateForColumn(WinnerColumn, readOnly);
    auto *ends = new FinalSerieDelegate(this);
    // The five end columns share one delegate object; the view doesn't own delegates, so they are
    // parented to the table.
    for (int c = FirstEndColumn; c <= LastEndColumn; ++c)
        setItemDelegateForColumn(c, ends);
    setItemDelegateForColumn(ShootOffColumn, new DuelDelegate(this));

    setColumnHidden(IdColumn, true);
    setColumnWidth(NameColumn, 300);
    for (int c = FirstEndColumn; c <= LastEndColumn; ++c)
        setColumnWidth(c, 30);
    setColumnWidth(ShootOffColumn, 70);
    // The box and set result columns as wide as their headers.
    for (const int c : {int(DuelColumn), int(SetResultColumn)})
        setColumnWidth(c, horizontalHeader()->sectionSizeHint(c) + 10);
    setMinimumWidth(30);
    verticalHeader()->setDefaultSectionSize(17);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(true);
    // Qt's own sorting would move the heading rows in among the archers. Order comes from
    // StageRows::sort() in updateData() instead.
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &Final::headerclicked);
}

Final::~Final() = default;

void Final::connectCells()
{
    // The unique connection keeps a repeated call from storing every edit twice.
    connect(this, &QTableWidget::cellChanged, this, &Final::cellChanged, Qt::UniqueConnection);
}

void Final::disconnectCells()
{
    disconnect(this, &QTableWidget::cellChanged, this, &Final::cellChanged);
}

// Gives 0 for a heading row, whose hidden id is "0", and for a row without an id item. Callers
// take 0 as "no archer here".
int Final::archerAt(int row) const
{
    const QTableWidgetItem *it = item(row, IdColumn);
    return it ? it->text().toInt() : 0;
}

int Final::rowOfArcher(int archerId) const
{
    // Without this test an id of 0 would match the first heading row.
    if (archerId <= 0)
        return -1;
    for (int r = 0; r < rowCount(); ++r) {
        if (archerAt(r) == archerId)
            return r;
    }
    return -1;
}

void Final::updateData()
{
    qDebug() << Q_FUNC_INFO << objectName();
    // Each setItem() below emits cellChanged; while connected, filling the table would write every
    // value back to the database.
    disconnectCells();
    // A reload still waiting in the event queue is made needless by this one; its timer finds the
    // flag cleared and does nothing.
    m_reloadPending = false;

    QString error;
    QList<StageRows::Row> rows = StageRows::read(compId, stage, &error);
    if (!error.isEmpty())
        qWarning() << objectName() << "not read:" << error;
    m_divisions = m_app->divizionsById();
    // Divisions whose "one_gender" is "1" are ranked as one group, so both the sort and the
    // heading test below need to know them.
    QSet<int> merged;
    for (auto it = m_divisions.cbegin(); it != m_divisions.cend(); ++it) {
        if (it->value(QStringLiteral("one_gender")) == QLatin1String("1"))
            merged.insert(it.key());
    }
    StageRows::sort(rows, sortColumn, sortAscending == 1, merged);

    // Spans belong to the view and not to the rows, so the name spans of old headings are dropped
    // before new rows take their places.
    clearSpans();
    setRowCount(0);
    int prevCategory = 0;
    int prevGender = 0;
    for (const StageRows::Row &r : std::as_const(rows)) {
        int row = rowCount();
        insertRow(row);
        // A new group gets a heading row first, and the archer moves one row down: for the first
        // archer the heading takes row 0 and he goes to row 1. The previous category and gender
        // change only here, so later archers are compared with the group's heading.
        if (ScoreRules::startsGroup(prevCategory, prevGender, r.category, r.gender,
                                    merged.contains(r.category) ? 1 : 0)) {
            // The id "0" marks the row as a heading; archerAt() returns 0 for it and cellChanged()
            // ignores it.
            setItem(row, IdColumn, new QTableWidgetItem(QStringLiteral("0")));
            setItem(row, NameColumn,
                    new NullRowItem(m_app->groupTitle(r.category, r.gender), r.category));
            setSpan(row, NameColumn, 1, ColumnCount - NameColumn);
            row = rowCount();
            insertRow(row);
            prevCategory = r.category;
            prevGender = r.gender;
        }
        setItem(row, IdColumn, new NumberItem(r.archerId));
        setItem(row, NameColumn, new QTableWidgetItem(r.lastname + QLatin1Char(' ') + r.firstname));
        setItem(row, TargetColumn, new QTableWidgetItem(r.target));
        setItem(row, SetResultColumn, new QTableWidgetItem(r.setResult));
        for (int end = 0; end < 5; ++end) {
            // An end that wasn't shot stays blank, while a stored score of 0 is shown as "0".
            if (r.hasEnd[end])
                setItem(row, FirstEndColumn + end,
                        new QTableWidgetItem(QString::number(r.ends[end])));
        }
        // With a sum of 0 both the sum and the shoot-off cell stay without an item. Arrows 10 and
        // 9 are shown as "10,9".
        if (r.sum() > 0) {
            setItem(row, SumColumn, new NumberItem(r.sum()));
            QStringList arrows;
            for (const int a : r.shootOff)
                arrows << QString::number(a);
            setItem(row, ShootOffColumn, new QTableWidgetItem(arrows.join(QLatin1Char(','))));
        }
        // Boxes only: no text editor opens on them.
        auto *winnerItem = new QTableWidgetItem;
        // A check state is set only where a box is wanted: an item that never got one is drawn
        // without a box. That is how a negative duel value shows nothing.
        auto *duelItem = new QTableWidgetItem;
        winnerItem->setFlags(winnerItem->flags() & ~Qt::ItemIsEditable);
        duelItem->setFlags(duelItem->flags() & ~Qt::ItemIsEditable);
        if (r.winner >= 0) {
            winnerItem->setCheckState(r.winner == 1 ? Qt::Checked : Qt::Unchecked);
            if (r.duel >= 0)
                duelItem->setCheckState(r.duel == 1 ? Qt::Checked : Qt::Unchecked);
        } else {
            // The loser of a match has nothing left to tick.
            winnerItem->setFlags(winnerItem->flags() & ~Qt::ItemIsEnabled);
            duelItem->setFlags(duelItem->flags() & ~Qt::ItemIsEnabled);
        }
        setItem(row, WinnerColumn, winnerItem);
        setItem(row, DuelColumn, duelItem);
    }
    connectCells();
}

// Several calls during one event lead to a single reload, and the last call decides the focus. A
// call without arguments therefore also cancels a focus asked for earlier.
void Final::scheduleReload(int focusArcher, int focusColumn)
{
    m_focusArcher = focusArcher;
    m_focusColumn = focusColumn;
    if (m_reloadPending)
        return;
    m_reloadPending = true;
    // A zero timer fires only once control is back in the event loop, after the edit that led here
    // has finished. With the table as context object, the callback is dropped if the table is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (!m_reloadPending)
            return; // reloaded meanwhile
        // The request is copied and reset before the reload, so it is used once and a later reload
        // doesn't open an editor again.
        const int archer = m_focusArcher;
        const int column = m_focusColumn;
        m_focusArcher = 0;
        m_focusColumn = -1;
        updateData();
        // The archer's row after the reload, wherever the sort put it.
        const int row = rowOfArcher(archer);
        if (row >= 0 && column >= 0) {
            setCurrentCell(row, column);
            edit(model()->index(row, column));
        }
    });
}

void Final::reportFailure(const QString &what, const QString &why)
{
    qWarning() << objectName() << what << why;
    emit writeFailed(what + QStringLiteral(": ") + why);
}

// Gives 0 when the archer has no row in this stage, no opponent is stored or the query fails.
int Final::competitorOf(int archerId) const
{
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT competitor FROM finals WHERE comp_id = ? AND archer_id = ?"
                       " AND final = ?"),
        {compId, archerId, stage});
    return Sql::run(q) && q.next() ? q.value(0).toInt() : 0;
}

// The competition comes from the archer's own row, not from compId. When his division has several
// entries, the one with the lowest id counts.
int Final::archerFinalType(int archerId) const
{
    QSqlQuery q =
        Sql::prepared(QStringLiteral("SELECT s.final_type FROM comp_final_set s JOIN archers a"
                                     " ON a.comp_id = s.comp_id AND a.category = s.category"
                                     " WHERE a.id = ? ORDER BY s.id"),
                      {archerId});
    return Sql::run(q) && q.next() ? q.value(0).toInt() : -1;
}

void Final::setWinner(int archer_id, int opponent_id, int winner, int final, bool no_delete)
{
    qDebug() << Q_FUNC_INFO << "archer_id:" << archer_id << "opponent_id:" << opponent_id
             << "winner:" << winner << "final:" << final;
    QString error;
    // Any winner value other than 1 unticks. no_delete is passed on unchanged: cellChanged() gives
    // true for a tick and false for an untick.
    if (!IndividualProgress::setWinner(compId, archer_id, final, winner == 1, no_delete, &error)) {
        reportFailure(QStringLiteral("Победитель не сохранён"), error);
        // Reading again puts the box back to what is stored.
        scheduleReload();
        return;
    }
    // Only a tick refreshes the views from here; for an untick cellChanged() does it after the
    // call. Both may schedule a reload, which still runs once.
    if (winner == 1) {
        emit updateTablesData(false, true, false);
        scheduleReload();
    }
}

// Runs for a changed check box as well as for changed text, since both alter the item. The column
// decides what is stored, and heading rows drop out at the id test.
void Final::cellChanged(int row, int column)
{
    qDebug() << Q_FUNC_INFO << row << column;
    const int archer = archerAt(row);
    if (archer <= 0)
        return;
    QTableWidgetItem *cell = item(row, column);
    const QString text = cell ? cell->text() : QString();

    if (column == WinnerColumn) {
        const int competitor = competitorOf(archer);
        qDebug() << "column" << column << archer << competitor;
        // A missing item counts as partially checked, which matches neither branch below, so
        // nothing is written.
        const Qt::CheckState state = cell ? cell->checkState() : Qt::PartiallyChecked;
        if (state == Qt::Checked) {
            setWinner(archer, competitor, 1, stage, true);
        } else if (state == Qt::Unchecked) {
            setWinner(archer, competitor, 0, stage, false);
            emit updateTablesData(false, true, false);
            scheduleReload();
        }
        return;
    }
    if (column == DuelColumn) {
        const int competitor = competitorOf(archer);
        qDebug() << "column" << column << archer << competitor;
        const bool ticked = cell && cell->checkState() == Qt::Checked;
        // Both archers' shoot-off values and the match winner go into one transaction, so that a
        // failure can't leave one side changed without the other.
        Sql::Transaction t;
        // A tick stores 1 for this archer and -1 for his opponent; removing it stores 0 for both,
        // which leaves neither as shoot-off winner.
        t.exec(QStringLiteral(
                   "UPDATE finals SET duel = ? WHERE comp_id = ? AND archer_id = ? AND final = ?"),
               {ticked ? 1 : 0, compId, archer, stage});
        t.exec(QStringLiteral(
                   "UPDATE finals SET duel = ? WHERE comp_id = ? AND archer_id = ? AND final = ?"),
               {ticked ? -1 : 0, compId, competitor, stage});
        // Winning the shoot-off wins the match.
        if (ticked)
            IndividualProgress::setWinner(t, compId, archer, stage, true);
        if (!t.commit())
            reportFailure(QStringLiteral("Перестрелка не сохранена"), t.error());
        // Done after a failed commit too, so that the box returns to the stored value.
        emit updateTablesData(false, true, false);
        scheduleReload();
        return;
    }
    // Both are stored as typed, without a check of their form. After a success no reload is
    // needed, because the cell already shows the stored text.
    if (column == SetResultColumn || column == TargetColumn) {
        const QString sql =
            column == SetResultColumn
                ? QStringLiteral("UPDATE finals SET set_result = ? WHERE comp_id = ? AND"
                                 " archer_id = ? AND final = ?")
                : QStringLiteral("UPDATE finals SET target = ? WHERE comp_id = ? AND"
                                 " archer_id = ? AND final = ?");
        if (!Sql::exec(sql, {text, compId, archer, stage})) {
            reportFailure(column == SetResultColumn ? QStringLiteral("Результат сетов не сохранён")
                                                    : QStringLiteral("Мишень не сохранена"),
                          QStringLiteral("ошибка базы данных"));
            scheduleReload();
        }
        return;
    }
    if (column >= FirstEndColumn && column <= LastEndColumn) {
        // Columns 3 to 7 become series 1 to 5.
        const int serie = column - 2;
        // A blank cell clears the end; anything else must be a score the end can make.
        const bool cleared = text.trimmed().isEmpty();
        QVariant value;
        QString why;
        // Checked before anything is deleted, so a refused entry leaves the stored score in place.
        if (!cleared && !Exchange::typedValue(MatchScores::individualEnd(), text, &value, &why)) {
            reportFailure(QStringLiteral("Серия %1 не сохранена").arg(serie), why);
            scheduleReload(); // the cell shows the stored end again
            return;
        }
        Sql::Transaction t;
        // Delete and insert together cover a first entry, a correction and a clearing: one row per
        // end at most, and none for a blank cell. In one transaction, a failed insert doesn't lose
        // the old score.
        t.exec(QStringLiteral("DELETE FROM final_shots WHERE comp_id = ? AND final = ? AND"
                              " archer_id = ? AND serie = ?"),
               {compId, stage, archer, serie});
        if (!cleared) {
            t.exec(QStringLiteral("INSERT INTO final_shots (comp_id, archer_id, final, serie,"
                                  " result) VALUES (?,?,?,?,?)"),
                   {compId, archer, stage, serie, value.toInt()});
        }
        if (!t.commit()) {
            reportFailure(QStringLiteral("Серия %1 не сохранена").arg(serie), t.error());
            scheduleReload();
            return;
        }
        // Reached only when the fifth end changes. A side without any shots has a null sum, which
        // reads as 0, and equal sums name the archer just edited.
        if (serie == 5 && archerFinalType(archer) == 1) {
            // Cumulative score: the leader is only logged; the winner is ticked by hand.
            const QString sum = QStringLiteral("SELECT SUM(result) FROM final_shots WHERE"
                                               " comp_id = ? AND archer_id = ? AND final = ?"
                                               " AND serie <= 5");
            const int competitor = competitorOf(archer);
            QSqlQuery own = Sql::prepared(sum, {compId, archer, stage});
            QSqlQuery other = Sql::prepared(sum, {compId, competitor, stage});
            if (Sql::run(own) && Sql::run(other) && own.next() && other.next())
                qDebug() << "leader:"
                         << (own.value(0).toInt() >= other.value(0).toInt() ? archer : competitor);
        }
        // Entry goes on with the next end of the same archer; after the fifth it ends.
        scheduleReload(serie < 5 ? archer : 0, serie < 5 ? column + 1 : -1);
    }
}

void Final::headerclicked(int column)
{
    qDebug() << Q_FUNC_INFO << column;
    // The table starts out sorted by the winner column, but a click can't choose it. Such a click
    // only hides the indicator; the rows and the stored sort stay as they are.
    if (!StageRows::isSortColumn(column) || column == WinnerColumn) {
        horizontalHeader()->setSortIndicatorShown(false);
        return;
    }
    // A second click on the same column turns the direction round. Another column takes over the
    // current direction: after a descending sort by one column, the next one also starts
    // descending.
    if (column == sortColumn)
        sortAscending = sortAscending == 1 ? 0 : 1;
    sortColumn = column;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, sortAscending == 1 ? Qt::AscendingOrder
                                                                    : Qt::DescendingOrder);
    updateData();
}
