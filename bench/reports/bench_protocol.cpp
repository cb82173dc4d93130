// The combined protocol of a 400-archer competition (4 rounds, 8 groups of 50) whose
// brackets are shot to the end: every group seeded at 1/16, the team brackets of 64 teams
// from 1/4. Measures the time PrintReports takes to prepare the whole protocol (winners,
// qualification, team list, every bracket sheet, final results, team grids, team final
// results, judges, regions) beside the time the report engine takes to load and render it
// to PDF.
//
//   bench_protocol [runs] [copy.pdf] [first stage]
//
// (default 3 runs, of which the median is printed; brackets from 1/16, or from 1/4, 1/8 or
// 1/32 with 4, 8 or 32).
#include "benchreports.h"
#include "core/finals/bracket.h"
#include "core/finals/individualprogress.h"
#include "core/finals/seeding.h"
#include "core/finals/targetlayout.h"

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace Bench;

namespace {

QList<QList<int>> column(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = Sql::prepared(sql, binds);
    if (!Sql::run(q))
        fail(sql);
    QList<QList<int>> rows;
    while (q.next()) {
        QList<int> row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.value(i).toInt());
        rows.append(row);
    }
    return rows;
}

// Every group seeded at 1/16, the butts laid out, and every stage shot: five ends for each
// entrant, a set result, and the entrant with the lower id winning.
void shootBrackets(int comp, int firstStage)
{
    Seeding::Plan plan;
    for (const int category : {1, 2, 3, 4})
        for (const int gender : {0, 1})
            plan.brackets.append({{category, gender}, false, firstStage});
    QString error;
    if (!Seeding::write(Seeding::Snapshot::read(comp), plan, &error))
        fail(error);
    if (!TargetLayout::assign(comp, AppContext::instance()->divizions(true), nullptr, &error))
        fail(error);
    for (const int stage : Bracket::stagesFrom(firstStage)) {
        const QList<QList<int>> rows =
            column(QStringLiteral("SELECT archer_id, competitor FROM finals WHERE comp_id = ? AND "
                                  "final = ? ORDER BY id"),
                   {comp, stage});
        Sql::Transaction t;
        for (const QList<int> &r : rows) {
            for (int serie = 1; serie <= 5; ++serie)
                t.exec(QStringLiteral("INSERT INTO final_shots (comp_id, archer_id, final, serie, "
                                      "result) VALUES (?, ?, ?, ?, ?)"),
                       {comp, r.at(0), stage, serie, 20 + (r.at(0) + serie) % 10});
            const bool wins = r.at(1) == 0 || r.at(0) < r.at(1);
            t.exec(QStringLiteral("UPDATE finals SET set_result = ? WHERE archer_id = ? AND "
                                  "final = ?"),
                   {wins ? QStringLiteral("6") : QStringLiteral("4"), r.at(0), stage});
            if (wins)
                IndividualProgress::setWinner(t, comp, r.at(0), stage, true);
        }
        if (!t.commit())
            fail(t.error());
    }
}

// Eight teams of three per group, each group a bracket from 1/4 shot to the end, stored as
// the team progression stores it.
void shootTeams(int comp)
{
    Sql::Transaction t;
    int team = 0;
    for (const int category : {1, 2, 3, 4}) {
        for (const int gender : {0, 1}) {
            const QList<QList<int>> members = column(
                QStringLiteral("SELECT id FROM archers WHERE comp_id = ? AND category = ? AND "
                               "gender = ? ORDER BY id LIMIT 24"),
                {comp, category, gender});
            QList<int> ids;
            for (int k = 0; k < 8; ++k) {
                QSqlQuery q = t.query(
                    QStringLiteral("INSERT INTO teams (comp_id, title, city, category, gender, "
                                   "points) VALUES (?, ?, ?, ?, ?, ?)"),
                    {comp, QStringLiteral("Команда %1").arg(++team),
                     QStringLiteral("Регион %1").arg(team % 40), category, gender, 900 - k});
                const int id = q.lastInsertId().toInt();
                ids.append(id);
                for (int m = 0; m < 3; ++m)
                    t.exec(QStringLiteral("INSERT INTO team_members (comp_id, team_id, archer_id) "
                                          "VALUES (?, ?, ?)"),
                           {comp, id, members.at(3 * k + m).at(0)});
            }
            QList<Bracket::Row> rows;
            for (const Bracket::Seeded &s : Bracket::seedBracket(ids, 4))
                rows.append({0, s.id, 4, s.pair, s.competitor, s.seed, 0, QString()});
            Bracket::Progression progression(rows);
            for (const int stage : Bracket::stagesFrom(4))
                for (const Bracket::Row &r : QList<Bracket::Row>(progression.rows()))
                    if (r.stage == stage && (r.competitor == 0 || r.entrant < r.competitor))
                        progression.setWinner(r.entrant, stage);
            for (const Bracket::Row &r : progression.rows()) {
                t.exec(QStringLiteral("INSERT INTO team_rounds (comp_id, team_id, round, fn, "
                                      "pair, competitor, winer, result, ttype, set_result) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 't', ?)"),
                       {comp, r.entrant, r.stage, r.fn, r.pair, r.competitor, r.winner,
                        r.winner > 0 ? QStringLiteral("5") : QStringLiteral("3")});
                if (r.stage >= 1)
                    for (int serie = 1; serie <= 4; ++serie)
                        t.exec(QStringLiteral("INSERT INTO team_shots (comp_id, team_id, final, "
                                              "serie, result) VALUES (?, ?, ?, ?, ?)"),
                               {comp, r.entrant, r.stage, serie, 50 + (r.entrant + serie) % 10});
            }
        }
    }
    if (!t.commit())
        fail(t.error());
}

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    useOwnHome(home);
    QApplication app(argc, argv);
    qSetMessagePattern(QStringLiteral("%{if-warning}%{message}%{endif}"));
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const int asked = argc > 3 ? atoi(argv[3]) : 16;
    const int firstStage = asked == 4 || asked == 8 || asked == 32 ? asked : 16;

    const int comp = openCompetition(home, true);
    shootBrackets(comp, firstStage);
    shootTeams(comp);

    PrintReports reports(nullptr);
    reports.comp_id = comp;
    const QString pdf = home.filePath(QStringLiteral("protocol.pdf"));
    ProtocolPlan::Sections all;
    all.regionsList = true;

    // The protocol sets its own value style.
    const Timing t = measure(reports, pdf, runs, ReportDocument::ValueStyle::PerPage,
                             [&](ReportDocument *d) { reports.prepareProtocol(d, all); });
    if (!keep.isEmpty()) {
        QFile::remove(keep);
        QFile::copy(pdf, keep);
    }

    out << "combined protocol: 400 archers in 8 groups (brackets from 1/" << firstStage
        << ", all shot), 64 teams (brackets from 1/4); median of " << runs << " runs\n";
    out << QString::asprintf("%d report pages, %d rows, %d printed pages   prepare %8.1f ms   "
                             "render %8.1f ms   prepare/render %.3f\n",
                             t.reportPages, t.rows, t.printedPages, t.prepare, t.render,
                             t.render > 0 ? t.prepare / t.render : 0.0);
    out.flush();
    return 0;
}
