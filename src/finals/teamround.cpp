/*
 * Shows the team matches of one stage and stores what is typed or ticked in them. updateData2()
 * rebuilds all rows from the database with signals blocked; cellChangedTeam() takes a single edit
 * the other way and picks the write by column. Ends go through storeEnd(), which also renews the
 * match total, other typed cells through storeField(), and ticks through TeamProgression. A
 * refresh deletes the table items, so after an edit it is queued rather than run inside the change
 * handler. Rows may move in a refresh, which is why a team is tracked by its id and not by its
 * row.
 */
#include "finals/teamround.h"

#include "core/exchange/columnrules.h"
#include "core/finals/matchscores.h"
#include "core/finals/teamprogression.h"
#include "core/sql.h"
#include "finals/teamdueldelegate.h"
#include "scoring/tableitems.h"
#include "scoring/teams.h"

#include <QDebug>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace {

// Setting the flags outright drops the drag, drop and user-checkable flags a new item has by
// default.
QTableWidgetItem *scoreItem(int value)
{
    auto *it = new QTableWidgetItem(QString::number(value));
    it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
    return it;
}

} // namespace

TeamRound::TeamRound(QWidget *parent, int stage, int mixed) : TeamStageTable(parent, stage, mixed)
{
    setObjectName(QStringLiteral("team") + QString::number(stage));
    setColumnCount(ColumnCount);
    setItemDelegateForColumn(TitleColumn, new NullDelegate(this));
    setItemDelegateForColumn(ShootOffColumn, new TeamDuelDelegate(this));
    setColumnWidth(TitleColumn, 300);
    setColumnWidth(TargetColumn, 70);
    for (int c = FirstEndColumn; c <= LastEndColumn; ++c)
        setColumnWidth(c, 30);
    setColumnWidth(SetResultColumn, 80);
    setColumnWidth(IdColumn, 300);
    // Hidden but needed: teamIdAt() reads the team from this column, so it must be filled for each
    // team row.
    hideColumn(IdColumn);
    // Labels are matched to columns by position, so their order has to follow the column
    // constants.
    setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Команда"), QStringLiteral("Мишень"),
         QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
         QStringLiteral("Результат сетов"), QStringLiteral("Сумма"), QStringLiteral("П"),
         QStringLiteral("Перестрелка"), QStringLiteral("Победитель")});
    // The set result column is at least as wide as its title.
    setColumnWidth(SetResultColumn,
                   std::max(80, horizontalHeader()->sectionSizeHint(SetResultColumn)));
    setMinimumWidth(30);
    verticalHeader()->setDefaultSectionSize(17);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(true);
}

// Gives 0 for a negative row, a row past the end, or a row whose id cell is missing or not a
// number. Callers take 0 or less as "no team here".
int TeamRound::teamIdAt(int row) const
{
    const QTableWidgetItem *it = row >= 0 ? item(row, IdColumn) : nullptr;
    return it ? it->text().toInt() : 0;
}

// Gives -1 when the team is no longer in the table, which can happen between an edit and its
// queued refresh.
int TeamRound::rowOfTeam(int teamId) const
{
    for (int r = 0; r < rowCount(); ++r) {
        if (teamIdAt(r) == teamId)
            return r;
    }
    return -1;
}

void TeamRound::updateData2()
{
    // Filling the cells is no edit: nothing of it may reach the change handler.
    const QSignalBlocker blocker(this);
    clearSpans();
    setRowCount(0);

    // The end scores and shoot-off arrows of every team of the stage in one read.
    struct Scores
    {
        QHash<int, int> ends; // series 1-4 -> score
        QStringList arrows;
        int sum = 0;
    };
    // Gathered by team id first, so that the row loop below needs no query of its own for each
    // team.
    QHash<int, Scores> scores;
    QSqlQuery s = Sql::prepared(QStringLiteral("SELECT team_id, serie, result FROM team_shots "
                                               "WHERE comp_id = ? AND final = ? "
                                               "ORDER BY team_id, serie, id"),
                                {compId, stage()});
    if (Sql::run(s)) {
        while (s.next()) {
            Scores &sc = scores[s.value(0).toInt()];
            const int serie = s.value(1).toInt();
            const int result = s.value(2).toInt();
            // Series below the shoot-off number count towards the sum; the rest are arrows and are
            // only listed. Ends of 50, 48, 52 and 49 with arrows 9 and 10 give the sum 199 and the
            // text "9,10".
            if (serie < TeamDuelDelegate::ShootOffSerie) {
                sc.ends.insert(serie, result);
                sc.sum += result;
            } else {
                sc.arrows << QString::number(result);
            }
        }
    }

    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT teams.id, teams.title, team_rounds.target, teams.category, "
                       "team_rounds.winer, team_rounds.duel, team_rounds.duel_result, "
                       "team_rounds.set_result, teams.gender FROM team_rounds INNER JOIN teams "
                       "ON teams.id = team_rounds.team_id WHERE teams.comp_id = ? AND "
                       "team_rounds.comp_id = ? AND team_rounds.round = ? AND teams.ttype = ? "
                       "ORDER BY teams.category, teams.gender, team_rounds.pair, team_rounds.fn, "
                       "team_rounds.id"),
        {compId, compId, stage(), ttype});
    // The rows were removed above, so a failed read leaves an empty table instead of outdated
    // figures.
    if (!Sql::run(q))
        return;
    TeamGroupHeadings headings;
    int row = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        const int winer = q.value(4).toInt();
        const int duel = q.value(5).toInt();
        // The place for the team is whatever row comes back, which need not be the one passed in,
        // so the row count is set after this call.
        row = headings.place(this, row, TitleColumn, ColumnCount - 1, q.value(3).toInt(),
                             q.value(8).toInt());
        setRowCount(row + 1);
        setItem(row, IdColumn, new QTableWidgetItem(QString::number(id)));
        setItem(row, TitleColumn, new QTableWidgetItem(q.value(1).toString()));
        setItem(row, TargetColumn, new QTableWidgetItem(q.value(2).toString()));
        setItem(row, SetResultColumn, new QTableWidgetItem(q.value(7).toString()));
        setItem(row, ShootOffColumn, new QTableWidgetItem(q.value(6).toString()));

        auto *winner = new QTableWidgetItem;
        auto *shootOff = new QTableWidgetItem;
        // Only typing is switched off; the default user-checkable flag stays, so the box can still
        // be clicked.
        for (QTableWidgetItem *tick : {winner, shootOff})
            tick->setFlags(tick->flags() & ~Qt::ItemIsEditable);
        // A winer of 1 is ticked and 0 is open, while a negative value marks the loser. A negative
        // duel in a row that is still open gets no check state, so no box is drawn in that cell.
        if (winer >= 0) {
            winner->setCheckState(winer == 1 ? Qt::Checked : Qt::Unchecked);
            if (duel >= 0)
                shootOff->setCheckState(duel == 1 ? Qt::Checked : Qt::Unchecked);
        } else {
            // The loser's row offers no tick.
            winner->setFlags(winner->flags() & ~Qt::ItemIsEnabled);
            shootOff->setFlags(shootOff->flags() & ~Qt::ItemIsEnabled);
        }
        setItem(row, WinnerColumn, winner);
        setItem(row, ShootOffWinnerColumn, shootOff);

        // value() returns an empty record for a team without shots and, unlike operator[], adds
        // nothing to the hash.
        const Scores sc = scores.value(id);
        // End 1 lands in FirstEndColumn and end 4 three columns further on. An end with no stored
        // row gets no item, so its cell stays blank instead of showing 0.
        for (auto it = sc.ends.cbegin(); it != sc.ends.cend(); ++it) {
            if (it.key() >= 1 && it.key() <= 4)
                setItem(row, FirstEndColumn + it.key() - 1, scoreItem(it.value()));
        }
        // With a sum of 0 the total stays blank and the shoot-off cell keeps the stored
        // duel_result set above; otherwise the arrows replace it.
        if (sc.sum > 0) {
            setItem(row, SumColumn, new NumberItem(sc.sum));
            setItem(row, ShootOffColumn, new QTableWidgetItem(sc.arrows.join(QLatin1Char(','))));
        }
        ++row;
    }
}

// Asks for a refresh once the current event is done, then reopens editing at the given column of
// the same team. Using the table as context object means the call is dropped if the table is
// destroyed first.
void TeamRound::refreshLater(int teamId, int column)
{
    QMetaObject::invokeMethod(
        this,
        [this, teamId, column] {
            emit updateData(false, false, true);
            if (teamId <= 0 || column < 0 || column >= ColumnCount)
                return;
            // Looked up only after the refresh, because the team's row number from before may no
            // longer be right.
            const int row = rowOfTeam(teamId);
            if (row < 0)
                return;
            setCurrentCell(row, column);
            edit(model()->index(row, column));
        },
        Qt::QueuedConnection);
}

// For writes that the database did not carry out. Unlike refuse(), it does not refill the table,
// so callers that want the stored value back must refresh themselves.
void TeamRound::reportFailure(const QString &error)
{
    qWarning() << "team match not stored:" << error;
    emit writeFailed(QStringLiteral("Командный матч не сохранён: ") + error);
}

// An SQL identifier cannot be a bound parameter, so the column name is put into the statement
// text. It must therefore be a constant from the code, as in the calls below, and not typed text;
// the value itself is bound.
void TeamRound::storeField(int teamId, const char *column, const QVariant &value)
{
    QSqlQuery q = Sql::prepared(QStringLiteral("UPDATE team_rounds SET %1 = ? WHERE comp_id = ? "
                                               "AND team_id = ? AND round = ? AND ttype = ?")
                                    .arg(QLatin1String(column)),
                                {value, compId, teamId, stage(), ttype});
    if (!Sql::run(q))
        reportFailure(q.lastError().text());
}

// For input that breaks a rule before anything is written. The queued refill puts the stored
// values back in place of the refused text.
void TeamRound::refuse(const QString &what, const QString &why)
{
    qWarning() << objectName() << what << why;
    emit writeFailed(what + QStringLiteral(": ") + why);
    // Once the change has been delivered: the refresh deletes the changed item.
    QMetaObject::invokeMethod(
        this, [this] { updateData2(); }, Qt::QueuedConnection);
}

// False means the text was refused. A failed commit is reported but still returns true, so the
// caller goes on to ask for a refresh.
bool TeamRound::storeEnd(int teamId, int serie, const QString &text)
{
    // A blank cell clears the end; anything else must be a score the end can make.
    const bool cleared = text.trimmed().isEmpty();
    QVariant value;
    QString why;
    if (!cleared && !Exchange::typedValue(MatchScores::teamEnd(mixed() != 0), text, &value, &why)) {
        refuse(QStringLiteral("Серия %1 не сохранена").arg(serie), why);
        return false;
    }
    // The end and the total change together or not at all. With ends of 50, 48 and 52, clearing
    // the second removes its row and the total falls from 150 to 102; clearing the last remaining
    // end gives 0 through COALESCE, where SUM alone would give NULL.
    Sql::Transaction tr;
    tr.exec(QStringLiteral("DELETE FROM team_shots WHERE comp_id = ? AND final = ? AND "
                           "team_id = ? AND serie = ?"),
            {compId, stage(), teamId, serie});
    if (!cleared)
        tr.exec(QStringLiteral("INSERT INTO team_shots (comp_id, team_id, final, serie, result) "
                               "VALUES (?,?,?,?,?)"),
                {compId, teamId, stage(), serie, value.toInt()});
    // The match total is the sum of the four ends; shoot-off arrows never count.
    tr.exec(QStringLiteral("UPDATE team_rounds SET result = (SELECT COALESCE(SUM(ts.result), 0) "
                           "FROM team_shots ts WHERE ts.comp_id = ? AND ts.team_id = ? AND "
                           "ts.final = ? AND ts.serie BETWEEN 1 AND 4) WHERE comp_id = ? AND "
                           "team_id = ? AND round = ? AND ttype = ?"),
            {compId, teamId, stage(), compId, teamId, stage(), ttype});
    if (!tr.commit())
        reportFailure(tr.error());
    return true;
}

void TeamRound::cellChangedTeam(int row, int column)
{
    const int teamId = teamIdAt(row);
    const QTableWidgetItem *it = item(row, column);
    qDebug() << Q_FUNC_INFO << objectName() << row << column << teamId;
    // Rows without a team have nothing to store, and a cell without an item has no value to read.
    if (teamId <= 0 || !it)
        return;
    QString error;
    // The lambda reads error by reference. Its argument, the call that fills error, is evaluated
    // before the body runs, so the text is there in time.
    auto report = [&](TeamProgression::Outcome outcome) {
        if (outcome == TeamProgression::Outcome::Failed)
            reportFailure(error);
    };
    switch (column) {
    case WinnerColumn:
        // Ticking and unticking are separate operations in TeamProgression; the result of either
        // is stored by that call and not through storeField().
        if (it->checkState() == Qt::Checked)
            report(TeamProgression::setWinner(compId, ttype, teamId, stage(), &error));
        else if (it->checkState() == Qt::Unchecked)
            report(TeamProgression::unsetWinner(compId, ttype, teamId, stage(), &error));
        // Asked for after a failure as well, since the tick on screen has already changed whether
        // or not it was stored.
        refreshLater();
        break;
    case ShootOffWinnerColumn:
        report(TeamProgression::setShootOff(compId, ttype, teamId, stage(),
                                            it->checkState() == Qt::Checked, &error));
        refreshLater();
        break;
    // An empty cell writes nothing. A typed total holds until the next end is stored, because
    // storeEnd() computes the result again from the ends.
    case SumColumn:
        if (!it->text().isEmpty()) {
            // A match total is a whole number within what the match's four ends can score.
            QVariant total;
            QString why;
            if (Exchange::typedValue(MatchScores::teamMatchTotal(mixed() != 0), it->text(), &total,
                                     &why))
                storeField(teamId, "result", total.toInt());
            else
                refuse(QStringLiteral("Сумма не сохранена"), why);
        }
        break;
    // The set result is stored as typed, and emptying the cell leaves the stored one as it was.
    case SetResultColumn:
        if (!it->text().isEmpty())
            storeField(teamId, "set_result", it->text());
        break;
    // Empty text is written here too, so a target can be removed by clearing its cell, unlike the
    // sum and the set result.
    case TargetColumn:
        storeField(teamId, "target", it->text());
        break;
    default:
        // FirstEndColumn + 1 is series 2, and once it is stored editing goes on in the third end.
        // The shoot-off column matches neither a case nor this range, since TeamDuelDelegate has
        // stored the arrows before its cell changes.
        if (column >= FirstEndColumn && column <= LastEndColumn) {
            // The organiser types the four ends and then the set result in one go; a refused
            // end leaves the cell current, for him to type it again.
            if (storeEnd(teamId, column - FirstEndColumn + 1, it->text()))
                refreshLater(teamId, column + 1);
        }
        break;
    }
}
