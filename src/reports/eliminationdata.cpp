/*
 * Loads a competition's elimination rounds into Brackets, a store in memory keyed by entrant and
 * stage, and reads the settings, targets and teams that go with them. individual() and teams()
 * pass their own tables to one shared read(), which needs both pairs of statements to deliver
 * their columns in the same order. Entries sit in one list and two indexes hold positions in it;
 * shots are kept apart and may exist without an entry.
 */
#include "reports/eliminationdata.h"

#include "core/sql.h"

#include <QDebug>
#include <QVariant>

namespace EliminationData {

void Brackets::addEntry(const Entry &entry)
{
    const QPair<int, int> key{entry.entrant, entry.stage};
    if (m_index.contains(key)) {
        // The progression keeps one row per entrant and stage; a second one is not shown.
        qWarning() << "second bracket row of" << entry.entrant << "in stage" << entry.stage;
        return;
    }
    // Both indexes take the list's size before the append, which is the position the entry is
    // about to get.
    m_index.insert(key, int(m_entries.size()));
    m_byEntrant[entry.entrant].append(int(m_entries.size()));
    m_entries.append(entry);
}

void Brackets::addShot(int entrant, int stage, const Shot &shot)
{
    m_shots[{entrant, stage}].append(shot);
}

QList<Entry> Brackets::entriesOf(int entrant) const
{
    QList<Entry> out;
    // Positions were added in loading order and the statements sort by stage descending, so a
    // loaded entrant's entries start with the highest stage.
    for (const int i : m_byEntrant.value(entrant))
        out.append(m_entries.at(i));
    return out;
}

const Entry *Brackets::find(int entrant, int stage) const
{
    const auto it = m_index.constFind({entrant, stage});
    // The pointer leads into m_entries, so it must not be kept past the next addEntry(), which may
    // move the elements, nor past the life of this object.
    return it == m_index.constEnd() ? nullptr : &m_entries.at(it.value());
}

QList<Shot> Brackets::shots(int entrant, int stage) const
{
    return m_shots.value({entrant, stage});
}

ScoreText::Match Brackets::match(int entrant, int stage) const
{
    ScoreText::Match m;
    for (const Shot &s : m_shots.value({entrant, stage})) {
        // With m_endSeries at 5, series 1 to 5 are ends and 6 onwards is the shoot-off; a series
        // below 1 goes into neither.
        if (s.serie >= 1 && s.serie <= m_endSeries)
            m.ends.append(s.result);
        else if (s.serie > m_endSeries)
            m.shootOff.append(s.result);
    }
    const Entry *own = find(entrant, stage);
    // Without a bracket row the entrant's own shots are still returned, but no set result or
    // opponent.
    if (!own)
        return m;
    m.setResult = own->setResult;
    m.duel = own->duel == 1;
    // A competitor of 0, as a NULL column also reads, means no opponent, and opponentShootOff
    // stays empty.
    if (own->competitor > 0) {
        for (const Shot &s : m_shots.value({own->competitor, stage}))
            if (s.serie > m_endSeries)
                m.opponentShootOff.append(s.result);
    }
    return m;
}

namespace {

Entry entryOf(const QSqlQuery &q)
{
    // Values are read by position, so the entry statements of individual() and teams() must both
    // keep this order of nine columns.
    Entry e;
    e.entrant = q.value(0).toInt();
    e.stage = q.value(1).toInt();
    e.fn = q.value(2).toInt();
    e.pair = q.value(3).toInt();
    e.competitor = q.value(4).toInt();
    e.duel = q.value(5).toInt();
    e.winner = q.value(6).toInt();
    e.setResult = q.value(7).toString();
    e.target = q.value(8).toString();
    return e;
}

Brackets read(int compId, int endSeries, const QString &entriesSql, const QString &shotsSql)
{
    Brackets brackets(endSeries);
    QSqlQuery q = Sql::prepared(entriesSql, {compId});
    if (Sql::run(q))
        while (q.next())
            brackets.addEntry(entryOf(q));
    // The shots are read even when the entries query failed.
    QSqlQuery s = Sql::prepared(shotsSql, {compId});
    if (Sql::run(s))
        while (s.next())
            brackets.addShot(s.value(0).toInt(), s.value(1).toInt(),
                             {s.value(2).toInt(), s.value(3).toInt()});
    return brackets;
}

} // namespace

Brackets individual(int compId)
{
    return read(compId, 5,
                QStringLiteral("SELECT f.archer_id, f.final, f.fn, f.pair, f.competitor, f.duel, "
                               "f.winer, f.set_result, f.target FROM finals f JOIN archers a ON "
                               "a.id = f.archer_id WHERE a.comp_id = ? "
                               "ORDER BY f.final DESC, f.fn, f.id"),
                QStringLiteral("SELECT archer_id, final, serie, result FROM final_shots "
                               "WHERE comp_id = ? ORDER BY archer_id, final, serie, id"));
}

Brackets teams(int compId)
{
    // The stage is called round in team_rounds and final in team_shots; both must hold the same
    // numbers for a team's entry and shots to meet under one key. Teams have 4 regular series,
    // individuals 5.
    return read(compId, 4,
                QStringLiteral("SELECT r.team_id, r.round, r.fn, r.pair, r.competitor, r.duel, "
                               "r.winer, r.set_result, r.target FROM team_rounds r JOIN teams t "
                               "ON t.id = r.team_id WHERE t.comp_id = ? "
                               "ORDER BY r.round DESC, r.fn, r.id"),
                QStringLiteral("SELECT team_id, final, serie, result FROM team_shots "
                               "WHERE comp_id = ? ORDER BY team_id, final, serie, id"));
}

QHash<int, FinalSettings> finalSettings(int compId)
{
    QHash<int, FinalSettings> out;
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT category, final_type, team_final_type "
                                               "FROM comp_final_set WHERE comp_id = ? ORDER BY id"),
                                {compId});
    if (!Sql::run(q))
        return out;
    while (q.next()) {
        const int category = q.value(0).toInt();
        // When a category is stored twice, the row with the lowest id counts.
        if (!out.contains(category))
            out.insert(category, {q.value(1).toInt(), q.value(2).toInt()});
    }
    return out;
}

bool individualCumulative(const QHash<int, FinalSettings> &settings, int category)
{
    // A category without a stored row gets a default-built FinalSettings, so the defaults of that
    // struct decide.
    return settings.value(category).finalType == 1;
}

bool teamResultsCumulative(const QHash<int, FinalSettings> &settings, int category)
{
    const FinalSettings s = settings.value(category);
    // Either setting is enough: with a team type of 0, an individual type of 1 still makes the
    // team results cumulative.
    return s.teamFinalType > 0 || s.finalType == 1;
}

QList<TargetRow> targetRows(int compId)
{
    QList<TargetRow> rows;
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT final, category, gender, pair, target FROM final_targets "
                       "WHERE comp_id = ? ORDER BY final DESC, category, gender, pair, id"),
        {compId});
    if (!Sql::run(q))
        return rows;
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                     q.value(4).toString()});
    return rows;
}

QList<Team> teamList(int compId)
{
    QList<Team> teams;
    // Maps a team id to its position in the list, so each member row finds its team without a
    // search; the list must not be reordered while this is in use.
    QHash<int, int> index;
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT id, title, city, category, gender, points "
                                               "FROM teams WHERE comp_id = ? ORDER BY id"),
                                {compId});
    if (!Sql::run(q))
        return teams;
    while (q.next()) {
        Team t;
        t.id = q.value(0).toInt();
        t.title = q.value(1).toString();
        t.city = q.value(2).toString();
        t.category = q.value(3).toInt();
        t.gender = q.value(4).toInt();
        t.points = q.value(5).toInt();
        index.insert(t.id, int(teams.size()));
        teams.append(t);
    }
    QSqlQuery m = Sql::prepared(
        QStringLiteral("SELECT tm.team_id, a.lastname, a.firstname FROM team_members tm "
                       "JOIN teams t ON t.id = tm.team_id JOIN archers a ON a.id = tm.archer_id "
                       "WHERE t.comp_id = ? ORDER BY tm.id"),
        {compId});
    // If this query fails, the teams are still returned, with no members.
    if (Sql::run(m)) {
        while (m.next()) {
            const auto it = index.constFind(m.value(0).toInt());
            // A member row whose team is not in the list is skipped, as the end iterator has no
            // value to read.
            if (it != index.constEnd())
                teams[it.value()].members.append(m.value(1).toString() + QLatin1Char(' ')
                                                 + m.value(2).toString());
        }
    }
    return teams;
}

} // namespace EliminationData
