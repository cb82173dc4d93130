/*
 * Finds the stored scores that a change of a competition's round rows would leave without a place,
 * puts them into words for the user, and carries the change out. The order is check, then
 * Leftover::text for the question, then apply with the Leftover the user agreed to. Both check and
 * apply compute through leftoverOf and differ only in the Read they hand it: a plain query or one
 * inside the transaction. Because apply computes the misfits again, it can refuse when they no
 * longer equal the agreed ones.
 */
#include "core/competitions/roundscores.h"

#include "core/finals/teampoints.h"
#include "core/seriesstore.h"
#include "core/sql.h"

#include <QDebug>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace RoundScores {

namespace {

using Read = std::function<QSqlQuery(const QString &sql, const QVariantList &binds)>;

// The two values that pick an archer's limit among the rows of a round.
struct Archer
{
    int category = 0;
    int gender = 0;
};

// The competition's round rows as stored, with their ids.
struct StoredRow
{
    int id = 0;
    CompetitionStore::RoundRow row;
};

// Ordering by id matters to apply, which compares these rows with the requested ones position by
// position.
QList<StoredRow> storedRows(const Read &read, int compId)
{
    QList<StoredRow> rows;
    QSqlQuery q = read(QStringLiteral("SELECT id, distance, series, shots, target, category, "
                                      "gender, n FROM rounds WHERE comp_id = ? ORDER BY id"),
                       {compId});
    while (q.next()) {
        StoredRow r;
        r.id = q.value(0).toInt();
        r.row.distance = q.value(1).toInt();
        r.row.series = q.value(2).toInt();
        r.row.shots = q.value(3).toInt();
        r.row.target = q.value(4).toInt();
        r.row.category = q.value(5).toInt();
        r.row.gender = q.value(6).toInt();
        r.row.n = q.value(7).toInt();
        rows.append(r);
    }
    return rows;
}

// The round number that the change concerns (-1 for a row that is not stored), and the rows
// that round has after the change (none: it goes).
int changedRound(const QList<StoredRow> &stored, const Change &change, ScoreRules::RoundRows *after)
{
    int n = change.n;
    // Removing a row names only its id, so the round number is looked up. It starts at -1 so that
    // an id which is not stored matches no round.
    if (change.rowId >= 0) {
        n = -1;
        for (const StoredRow &s : stored) {
            if (s.id == change.rowId)
                n = s.row.n;
        }
    }
    const auto add = [&](const CompetitionStore::RoundRow &r) {
        // The distance is not handed over, so changing only the distance of a row gives the same
        // limits as before.
        after->add(r.category, r.gender, r.series, r.shots, r.target);
    };
    // When one row is removed, its sister rows stay: if round 2 consists of rows 7 and 8, removing
    // 7 leaves 8 to measure against, while removing the only row of a round leaves nothing and the
    // round is gone. For a replacement this loop adds nothing, and the new rows alone make up the
    // round.
    for (const StoredRow &s : stored) {
        if (change.rowId >= 0 && s.row.n == n && s.id != change.rowId)
            add(s.row);
    }
    for (const CompetitionStore::RoundRow &r : change.rows)
        add(r);
    return n;
}

// Every archer's stored scores in round n against the round as it stands after the change;
// *ok is false when a read failed.
Leftover leftoverOf(const Read &read, int compId, const QList<StoredRow> &stored,
                    const Change &change, bool *ok)
{
    Leftover leftover;
    const int n = changedRound(stored, change, &leftover.round);
    *ok = true;
    const auto run = [&](const QString &sql, const QVariantList &binds) {
        QSqlQuery q = read(sql, binds);
        // A query that failed to execute is not active. The flag is never set back to true, so one
        // failed read marks the whole result as unreliable.
        if (!q.isActive())
            *ok = false;
        return q;
    };
    QMap<int, Archer> archers;
    QSqlQuery q =
        run(QStringLiteral("SELECT id, category, gender FROM archers WHERE comp_id = ?"), {compId});
    while (q.next())
        archers.insert(q.value(0).toInt(), {q.value(1).toInt(), q.value(2).toInt()});

    // Per archer; a series by its number.
    QMap<int, ScoreRules::StoredRound> scores;
    // The inner map is sorted by series number, so the series reach fitRound in ascending order
    // whatever order the rows were read in.
    QHash<int, QMap<int, ScoreRules::StoredSeries>> series;
    q = run(QStringLiteral("SELECT r.archer_id, r.result, r.nines, r.tens, r.extra_tens "
                           "FROM round_results r JOIN archers a ON a.id = r.archer_id "
                           "WHERE a.comp_id = ? AND r.round = ?"),
            {compId, n});
    while (q.next()) {
        ScoreRules::StoredRound &round = scores[q.value(0).toInt()];
        // Tells a stored row whose figures are all zero apart from no row at all.
        round.hasRow = true;
        round.total += q.value(1).toLongLong();
        round.nines += q.value(2).toLongLong();
        round.tens += q.value(3).toLongLong();
        round.extraTens += q.value(4).toLongLong();
    }
    q = run(QStringLiteral("SELECT s.archer_id, s.serie, s.s FROM series s "
                           "JOIN archers a ON a.id = s.archer_id "
                           "WHERE a.comp_id = ? AND s.round = ?"),
            {compId, n});
    // The series of a row that starts with archer_id and serie; its archer is one to check.
    const auto seriesOf = [&](const QSqlQuery &row) -> ScoreRules::StoredSeries & {
        const int archerId = row.value(0).toInt();
        // Looks idle, but operator[] creates the entry. Without it an archer who has series or
        // shots but no round_results row would be missed by the loop over scores below.
        scores[archerId];
        // Shots whose series has no row of its own get an entry here as well, with whatever sum
        // StoredSeries starts with.
        ScoreRules::StoredSeries &s = series[archerId][row.value(1).toInt()];
        s.serie = row.value(1).toInt();
        return s;
    };
    while (q.next())
        seriesOf(q).sum += q.value(2).toLongLong();
    q = run(QStringLiteral("SELECT t.archer_id, t.serie, t.result, t.extra_ten FROM shots t "
                           "JOIN archers a ON a.id = t.archer_id "
                           "WHERE a.comp_id = ? AND t.round = ? ORDER BY t.id"),
            {compId, n});
    while (q.next())
        seriesOf(q).shots.append({q.value(2).toInt(), q.value(3).toInt()});

    const bool gone = leftover.round.isEmpty();
    // The map runs by ascending archer id, so the misfits come out in the same order each time;
    // apply relies on this when it compares two lists of them.
    for (auto it = scores.begin(); it != scores.end(); ++it) {
        it->series = series.value(it.key()).values();
        const Archer archer = archers.value(it.key());
        const ScoreRules::RoundLimit limit =
            leftover.round.limitFor(archer.category, archer.gender);
        Misfit misfit;
        misfit.archerId = it.key();
        misfit.round = n;
        misfit.face = limit.face;
        // A null limit stands for a round without any rows left, where there is nothing to measure
        // the scores against.
        misfit.fit = ScoreRules::fitRound(*it, gone ? nullptr : &limit);
        if (!misfit.fit.fits())
            leftover.misfits.append(misfit);
    }
    return leftover;
}

// The Russian form of a noun after the number n: one (1, 21), few (2 to 4, 22) or many.
QString counted(int n, const char16_t *one, const char16_t *few, const char16_t *many)
{
    // The last two digits are tested first because 11 to 14 take the "many" form despite their
    // last digit: 21 gives one, 22 gives few, but 11 and 112 give many.
    const int tens = n % 100;
    const int last = n % 10;
    const char16_t *form = (tens >= 11 && tens <= 14) ? many
                           : last == 1                ? one
                           : last >= 2 && last <= 4   ? few
                                                      : many;
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf16(form));
}

// «у 3 спортсменов», «у 21 спортсмена».
QString archersText(int count)
{
    // After «у» the noun stands in the genitive, where few and many share one form, hence the
    // repeated argument.
    return QStringLiteral("у ") + counted(count, u"спортсмена", u"спортсменов", u"спортсменов");
}

// Takes away what the fit of one archer's round says, inside t.
void removeMisfit(Sql::Transaction &t, const Misfit &m)
{
    const QVariantList where{m.archerId, m.round};
    // With the round gone, all three tables are emptied for this archer and round, so there are no
    // series to pick out and no figures to recompute.
    if (m.fit.misfits & ScoreRules::RoundGone) {
        // A table name cannot be a bound value, so it is put into the text from this fixed list.
        for (const char *table : {"shots", "series", "round_results"})
            t.exec(QStringLiteral("DELETE FROM %1 WHERE archer_id = ? AND round = ?")
                       .arg(QLatin1String(table)),
                   where);
        return;
    }
    // The shots go together with their series row; shots left behind would keep the round from
    // counting as empty further down.
    for (const int serie : m.fit.seriesOut) {
        t.exec(SeriesWriteSql::deleteShots(), {m.archerId, serie, m.round});
        t.exec(SeriesWriteSql::deleteSeries(), {m.archerId, serie, m.round});
    }
    if (!m.fit.recount)
        return;
    // The round row as the series write computes it from the series that remain; nothing
    // remains of a round without series or shots.
    QSqlQuery q = t.query(SeriesWriteSql::roundFigures(),
                          {m.archerId, m.round, m.archerId, m.round, m.archerId, m.round,
                           m.archerId, m.round, m.archerId, m.round, m.archerId, m.round});
    if (!t.ok())
        return;
    // Failing the transaction here makes apply report an error instead of keeping a round whose
    // figures were not recomputed.
    if (!q.next()) {
        t.fail(QStringLiteral("no row"));
        return;
    }
    // The figures are copied out before finish(), after which the query no longer gives values.
    // Column 5 tells whether a round_results row is there to update.
    const QVariantList figures{q.value(0), q.value(2), q.value(3), q.value(4)};
    const bool exists = q.value(5).toLongLong() > 0;
    q.finish();
    QSqlQuery left =
        t.query(QStringLiteral("SELECT (SELECT COUNT(*) FROM series WHERE archer_id = ? AND "
                               "round = ?), (SELECT COUNT(*) FROM shots WHERE archer_id = ? AND "
                               "round = ?)"),
                {m.archerId, m.round, m.archerId, m.round});
    // Both counts must be zero: shots without a series row still keep the round's row.
    const bool empty =
        left.next() && left.value(0).toLongLong() == 0 && left.value(1).toLongLong() == 0;
    left.finish();
    // The two writes bind in opposite order: the update takes the figures first and then archer
    // and round, the insert takes archer and round first.
    if (empty)
        t.exec(QStringLiteral("DELETE FROM round_results WHERE archer_id = ? AND round = ?"),
               where);
    else if (exists)
        t.exec(SeriesWriteSql::updateRoundResult(), figures + where);
    else
        t.exec(SeriesWriteSql::insertRoundResult(), where + figures);
}

} // namespace

// The number n overrides whatever the rows carry. RoundRow's comparison includes n, so without
// this apply could take identical rows for changed ones.
Change Change::replace(int n, const QList<CompetitionStore::RoundRow> &rows)
{
    Change c;
    c.n = n;
    c.rows = rows;
    for (CompetitionStore::RoundRow &r : c.rows)
        r.n = n;
    return c;
}

// The round number is not filled in; changedRound finds it from the stored row.
Change Change::removeRow(int rowId)
{
    Change c;
    c.rowId = rowId;
    return c;
}

// Counts through a set, so an archer with several misfits counts once.
int Leftover::archerCount() const
{
    QSet<int> archers;
    for (const Misfit &m : misfits)
        archers.insert(m.archerId);
    return int(archers.size());
}

// Builds the question shown before a change: a heading with the number of archers concerned, one
// line per kind of misfit that occurs, and what OK and Cancel do. An archer with two kinds of
// misfit is counted in both lines but once in the heading, so the lines may add up to more than
// the heading says.
QString Leftover::text() const
{
    // The archers of each kind of misfit, and the faces of shots that do not score.
    QMap<int, QSet<int>> archers; // misfit flag -> archers
    QStringList faces;
    int n = 0;
    for (const Misfit &m : misfits) {
        // One number serves all lines, since leftoverOf gives every misfit of a change the same
        // round.
        n = m.round;
        // The kinds are single bits, walked by doubling from RoundGone to AboveBound; a new kind
        // has to lie between these two to be counted here.
        for (int flag = ScoreRules::RoundGone; flag <= ScoreRules::AboveBound; flag <<= 1) {
            if (m.fit.misfits & flag)
                archers[flag].insert(m.archerId);
        }
        const QString name = ScoreRules::faceName(m.face);
        const QString face = QStringLiteral("«%1»").arg(name);
        // A face without a name is not listed; if no name remains, the line below speaks of the
        // round's target in general.
        if ((m.fit.misfits & ScoreRules::NotAScore) && !name.isEmpty() && !faces.contains(face))
            faces.append(face);
    }
    const auto count = [&](int flag) { return int(archers.value(flag).size()); };
    // The texts quote one set of figures for the whole round, asked for with division 0 and gender
    // 0, not each archer's own limit.
    const ScoreRules::RoundLimit most = round.limitFor(0, 0);
    const QString prefix = QStringLiteral("• круг %1: ").arg(n);
    QStringList lines{
        QStringLiteral("%1 сохранены результаты, которых круги после этого изменения не "
                       "вмещают:")
            .arg(archersText(archerCount()).replace(0, 1, QStringLiteral("У")))};
    if (count(ScoreRules::RoundGone))
        lines << prefix
                     + QStringLiteral("его больше нет, а %1 в нём есть результаты")
                           .arg(archersText(count(ScoreRules::RoundGone)));
    if (count(ScoreRules::SeriesBeyond))
        lines << prefix
                     + QStringLiteral("%1 серии сверх того, что вмещает круг (%2, %3)")
                           .arg(archersText(count(ScoreRules::SeriesBeyond)),
                                counted(most.series, u"серия", u"серии", u"серий"),
                                counted(most.shots, u"выстрел", u"выстрела", u"выстрелов"));
    if (count(ScoreRules::SeriesOverfull))
        lines << prefix
                     + QStringLiteral("%1 серии, в которых больше выстрелов, чем в серии "
                                      "круга (%2)")
                           .arg(archersText(count(ScoreRules::SeriesOverfull)))
                           .arg(most.seriesShots);
    if (count(ScoreRules::NotAScore))
        lines << prefix
                     + QStringLiteral("%1 выстрелы, которых нет на мишени %2")
                           .arg(archersText(count(ScoreRules::NotAScore)),
                                faces.isEmpty() ? QStringLiteral("круга")
                                                : faces.join(QStringLiteral(", ")));
    if (count(ScoreRules::AboveBound))
        lines << prefix
                     + QStringLiteral("%1 сумма серии, итог круга или число 9, 10, X выше "
                                      "того, что могут дать его выстрелы")
                           .arg(archersText(count(ScoreRules::AboveBound)));
    // The empty string becomes a blank line between the findings and the two choices.
    lines << QString()
          << QStringLiteral("OK: изменить круги и удалить эти результаты (итоги кругов у этих "
                            "спортсменов будут пересчитаны по оставшимся сериям).")
          << QStringLiteral("Отмена: оставить круги как были.");
    return lines.join(QLatin1Char('\n'));
}

// Writes nothing. The result in *leftover is replaced even when a read fails, so it means
// something only when true is returned.
bool check(int compId, const Change &change, Leftover *leftover, QString *error)
{
    const Read read = [](const QString &sql, const QVariantList &binds) {
        QSqlQuery q = Sql::prepared(sql, binds);
        Sql::run(q);
        return q;
    };
    bool ok = true;
    *leftover = leftoverOf(read, compId, storedRows(read, compId), change, &ok);
    if (!ok && error)
        *error = QStringLiteral("не удалось прочитать результаты соревнования");
    return ok;
}

// Reads the state again, compares it with what was agreed to, then changes the rounds, the
// archers' scores and the team results in one transaction. No step returns early after a failure;
// the commit at the end decides the outcome.
bool apply(int compId, const Change &change, const Leftover &consented, QString *error)
{
    Sql::Transaction t;
    const Read read = [&t](const QString &sql, const QVariantList &binds) {
        return t.query(sql, binds);
    };
    const QList<StoredRow> stored = storedRows(read, compId);
    bool ok = true;
    const Leftover now = leftoverOf(read, compId, stored, change, &ok);
    // Only the misfits are compared, so new scores that fit the changed round do not stop the
    // write. A read error is left out here so that it is not reported as changed results.
    if (t.ok() && ok && !(now.misfits == consented.misfits))
        t.fail(QStringLiteral("пока вы отвечали, результаты соревнования изменились; "
                              "измените круг ещё раз"));

    if (change.rowId >= 0) {
        // The competition id in the condition keeps a row id of another competition from being
        // deleted.
        t.exec(QStringLiteral("DELETE FROM rounds WHERE id = ? AND comp_id = ?"),
               {change.rowId, compId});
    } else {
        QList<CompetitionStore::RoundRow> before;
        for (const StoredRow &s : stored) {
            if (s.row.n == change.n)
                before.append(s.row);
        }
        // Equal rows in the same order are left alone and so keep their ids; misfits are still
        // removed below.
        if (before != change.rows)
            CompetitionStore::replaceRounds(t, compId, change.n, change.rows);
    }

    // Collected first and recomputed after the loop, so that the team figures are drawn from rows
    // that have all been corrected.
    QSet<int> archers;
    for (const Misfit &m : now.misfits) {
        removeMisfit(t, m);
        archers.insert(m.archerId);
    }
    // The archers' teams are ranked by their members' rows: they follow in the same write.
    for (const int archerId : std::as_const(archers))
        TeamPoints::recomputeTeamsOf(t, archerId);
    if (t.commit())
        return true;
    if (error)
        *error = t.error();
    qWarning() << "rounds not changed:" << t.error();
    return false;
}

} // namespace RoundScores
