#include "core/finals/teamseeding.h"

#include "core/finals/bracket.h"
#include "core/sql.h"

#include <QDebug>
#include <QHash>
#include <QSqlQuery>
#include <QVariant>

namespace TeamSeeding {

namespace {

const char kOrder[] = " ORDER BY points DESC, tens DESC, extras DESC, nines DESC, id";

QList<int> ids(QSqlQuery &q)
{
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// The team ids of a query run inside the transaction; empty after a failure.
QList<int> readIds(Sql::Transaction &tr, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = tr.query(sql, binds);
    return tr.ok() ? ids(q) : QList<int>();
}

// Removes the entries of the teams of a bracket (or of every bracket of the kind) with their
// match scores. Bracket rows of other teams that named one of them are left without opponent.
void clearTeams(Sql::Transaction &tr, int compId, const QString &teamFilter,
                const QVariantList &filterBinds)
{
    const QString teams = QStringLiteral("SELECT id FROM teams WHERE ") + teamFilter;
    tr.exec(QStringLiteral("DELETE FROM team_shots WHERE comp_id = ? AND team_id IN (") + teams
                + QLatin1Char(')'),
            QVariantList{compId} + filterBinds);
    tr.exec(QStringLiteral("DELETE FROM team_rounds WHERE comp_id = ? AND team_id IN (") + teams
                + QLatin1Char(')'),
            QVariantList{compId} + filterBinds);
    tr.exec(QStringLiteral("UPDATE team_rounds SET competitor = 0 WHERE comp_id = ? AND "
                           "competitor IN (")
                + teams + QLatin1Char(')'),
            QVariantList{compId} + filterBinds);
}

} // namespace

QList<Group> groups(int compId, const QList<int> &divisionIds)
{
    QList<Group> out;
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT category, gender, COUNT(*) FROM teams "
                                               "WHERE comp_id = ? GROUP BY category, gender"),
                                {compId});
    if (!Sql::run(q))
        return out;
    QHash<QPair<int, int>, int> counts;
    while (q.next())
        counts.insert({q.value(0).toInt(), q.value(1).toInt()}, q.value(2).toInt());
    for (int category : divisionIds) {
        for (int gender = 0; gender <= 2; ++gender) {
            const int c = counts.value({category, gender});
            if (c > 0)
                out.append({category, gender, c});
        }
    }
    return out;
}

QList<int> ranking(int compId, const QString &ttype, int category, int gender)
{
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT id FROM teams WHERE comp_id = ? AND "
                                               "ttype = ? AND category = ? AND gender = ?")
                                    + QLatin1String(kOrder),
                                {compId, ttype, category, gender});
    return Sql::run(q) ? ids(q) : QList<int>();
}

bool seed(int compId, const Request &request, QString *error)
{
    qDebug() << Q_FUNC_INFO << compId << request.ttype << request.oneRound << request.clear
             << request.brackets.size();
    Sql::Transaction tr;
    tr.exec(QStringLiteral("UPDATE comp_final_set SET team_final_type = ? WHERE comp_id = ?"),
            {request.oneRound ? 1 : 0, compId});

    const QString ofKind = QStringLiteral("comp_id = ? AND ttype = ?");
    const QVariantList kindBinds{compId, request.ttype};
    if (request.oneRound || request.clear)
        clearTeams(tr, compId, ofKind, kindBinds);

    const QString insert = QStringLiteral(
        "INSERT INTO team_rounds (comp_id, team_id, round, result, fn, ttype, pair, competitor) "
        "VALUES (?,?,?,?,?,?,?,?)");
    if (request.oneRound) {
        const QList<int> all = readIds(
            tr, QStringLiteral("SELECT id FROM teams WHERE ") + ofKind + QLatin1String(kOrder),
            kindBinds);
        for (int team : all)
            tr.exec(insert, {compId, team, 1, 0, 0, request.ttype, 0, 0});
    } else {
        for (const Request::Bracket &b : request.brackets) {
            if (!Bracket::isStage(b.pairs)) {
                tr.fail(QStringLiteral("no such stage: %1").arg(b.pairs));
                break;
            }
            const QString ofBracket = ofKind + QStringLiteral(" AND category = ? AND gender = ?");
            const QVariantList bracketBinds = kindBinds + QVariantList{b.category, b.gender};
            if (!request.clear)
                clearTeams(tr, compId, ofBracket, bracketBinds);
            const QList<int> ranked = readIds(tr,
                                              QStringLiteral("SELECT id FROM teams WHERE ")
                                                  + ofBracket + QLatin1String(kOrder),
                                              bracketBinds);
            for (const Bracket::Seeded &s : Bracket::seedBracket(ranked, b.pairs))
                tr.exec(insert,
                        {compId, s.id, b.pairs, 0, s.seed, request.ttype, s.pair, s.competitor});
        }
    }
    if (!tr.commit()) {
        if (error)
            *error = tr.error();
        return false;
    }
    return true;
}

} // namespace TeamSeeding
