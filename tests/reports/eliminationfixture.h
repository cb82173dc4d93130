/*
 * Builds a competition whose individual and team eliminations are already stored, on top of the
 * fresh database of the base fixture. The individual path runs in order: archers with round totals
 * come first, seeding reads them and writes the bracket, and winners then carry entrants from
 * stage to stage. Team brackets are worked out in memory and written to the database in one go
 * when finished. Ends, set results and shoot-off arrows are plain rows added beside the brackets,
 * and no winner is derived from them here. Everything hangs on one competition id, and butts are
 * numbered through one shared counter.
 */
#pragma once

#include "core/appcontext.h"
#include "core/finals/bracket.h"
#include "core/finals/individualprogress.h"
#include "core/finals/seeding.h"
#include "core/finals/targetlayout.h"
#include "reportsfixture.h"

#include <QList>
#include <QString>
#include <QtTest>

// Brackets stored the way the eliminations store them: individual brackets through the
// program's own seeding, target layout and progression; team brackets as rows computed by
// the shared bracket rules, as the team progression writes them.
struct EliminationFixture : ReportsFixture
{
    // Set by the constructor and used by the helpers below, so one fixture describes one
    // competition.
    int comp = 0;
    // Runs on across calls of addGroup, so no two groups share a butt: two groups of 4 get "1a" to
    // "4a" and "5a" to "8a".
    int nextButt = 1;

    // The base constructor has finished by now, so the database is open and the division lookups
    // are loaded.
    EliminationFixture()
    {
        comp = db.addCompetition(QStringLiteral("Кубок области"), QStringLiteral("12.07.2024"),
                                 {{"cdate2", "14.07.2024"}, {"city", "Тула"}});
    }

    // Archers of one group, each with a round total (the first the best) and a butt of his
    // own ("1a", "2a", ...) for the bracket targets. Returns their ids in ranking order.
    QList<int> addGroup(int count, int category = 2, int gender = 0, int firstTotal = 300,
                        const QString &prefix = QStringLiteral("Лучник"))
    {
        // Ids are collected best first, so ids.at(0) is the top qualifier and a test can name
        // archers by rank.
        QList<int> ids;
        for (int i = 0; i < count; ++i) {
            const int id = db.addArcher(comp, QStringLiteral("%1%2").arg(prefix).arg(i + 1),
                                        QStringLiteral("Имя%1").arg(i + 1), category, gender,
                                        {{"target", QStringLiteral("%1a").arg(nextButt++)},
                                         {"region", QStringLiteral("Регион %1").arg(i + 1)}});
            // Totals fall by one per archer, which leaves no ties inside a group: with firstTotal
            // 300 and count 4 they are 300, 299, 298 and 297.
            addResult(id, 1, firstTotal - i);
            ids.append(id);
        }
        return ids;
    }

    // Seeds one bracket from the results stored at the time of the call, so the group must be
    // added before. On failure QVERIFY2 leaves only this helper, and the calling test has to check
    // for itself if it must stop.
    void seed(int category, int gender, int pairs, bool merged = false)
    {
        Seeding::Plan plan;
        plan.brackets.append({{category, gender}, merged, pairs});
        QString error;
        QVERIFY2(Seeding::write(Seeding::Snapshot::read(comp), plan, &error), qPrintable(error));
    }

    // Works over the whole competition in one call, so every bracket that needs targets should be
    // seeded first.
    void layOutTargets()
    {
        QString error;
        QVERIFY2(TargetLayout::assign(comp, AppContext::instance()->divizions(), nullptr, &error),
                 qPrintable(error));
    }

    // Goes through the program's own progression, so the bracket rows change as they do when a
    // winner is ticked there.
    void win(int archer, int stage)
    {
        QString error;
        QVERIFY2(IndividualProgress::setWinner(comp, archer, stage, true, false, &error),
                 qPrintable(error));
    }

    // Decides every match of a stage for the entrant the predicate picks (the other one of
    // the pair otherwise); byes go to their entrant.
    template <typename Picks>
    void decideStage(int stage, Picks picks)
    {
        // The list is read in full before the first win, so rows the progression writes meanwhile
        // do not disturb the loop.
        const QStringList rows =
            db.rows("SELECT f.archer_id, f.competitor FROM finals f JOIN archers a ON "
                    "a.id = f.archer_id WHERE a.comp_id = ? AND f.final = ? ORDER BY f.pair, f.fn",
                    {comp, stage});
        // A match has a row for each side. With rows "5|8" and "8|5" the first decides the match
        // and marks both ids, and the second is skipped, so the predicate is asked once per match.
        QSet<int> done;
        for (const QString &row : rows) {
            const int archer = row.section('|', 0, 0).toInt();
            const int other = row.section('|', 1, 1).toInt();
            if (done.contains(archer))
                continue;
            done << archer << other;
            // Competitor 0 marks a bye; the test for it comes first, so the predicate is not
            // called with an absent opponent.
            win(other == 0 || picks(archer, other) ? archer : other, stage);
        }
    }

    // One row per end, numbered upwards from firstSerie: {27, 28, 29} with firstSerie 1 gives
    // series 1, 2 and 3.
    void ends(int archer, int stage, const QList<int> &results, int firstSerie = 1)
    {
        for (int i = 0; i < results.size(); ++i)
            db.insert("final_shots", {{"comp_id", comp},
                                      {"archer_id", archer},
                                      {"final", stage},
                                      {"serie", firstSerie + i},
                                      {"result", results.at(i)}});
    }

    // Only updates, so the archer's row for this stage must exist already, from seeding or from a
    // win in the stage before.
    void setResult(int archer, int stage, const QString &text, int duel = 0)
    {
        db.exec("UPDATE finals SET set_result = ?, duel = ? WHERE archer_id = ? AND final = ?",
                {text, duel, archer, stage});
    }

    // Reads the target from the archer's bracket row of that stage, for checks after
    // layOutTargets.
    QString target(int archer, int stage)
    {
        return db
            .value("SELECT target FROM finals WHERE archer_id = ? AND final = ?", {archer, stage})
            .toString();
    }

    // ---- Teams --------------------------------------------------------------------------

    QList<int> addTeams(int count, int category = 2, int gender = 0, int firstPoints = 600)
    {
        // Points drop by 10 per team, 600, 590, 580 and so on, so the returned ids are in ranking
        // order, as teamBracket expects. The gender is part of the title: the first team of gender
        // 0 ends in "01". The teams have no members.
        QList<int> ids;
        for (int i = 0; i < count; ++i)
            ids.append(addTeam(comp, QStringLiteral("Команда %1%2").arg(gender).arg(i + 1),
                               category, gender, firstPoints - 10 * i, {}, 0, 0, 0,
                               QStringLiteral("Город %1").arg(i + 1)));
        return ids;
    }

    // A team bracket seeded at `pairs` from teams in ranking order, with the winners of the
    // given (team, stage) ticks, stored as the team progression stores it.
    void teamBracket(const QList<int> &ranked, int pairs, const QList<QPair<int, int>> &ticks,
                     const QString &ttype = QStringLiteral("t"))
    {
        // Only the opening stage is built here, its stage number being the number of pairs; the
        // rows of later stages come from the progression.
        QList<Bracket::Row> rows;
        for (const Bracket::Seeded &s : Bracket::seedBracket(ranked, pairs))
            rows.append({0, s.id, pairs, s.pair, s.competitor, s.seed, 0, QString()});
        Bracket::Progression progression(rows);
        // Ticks are applied in the order given, so list a team's earlier stages before its later
        // ones. A refused tick leaves the helper before anything is stored.
        for (const auto &[team, stage] : ticks)
            QVERIFY(progression.setWinner(team, stage));
        for (const Bracket::Row &r : progression.rows())
            db.insert("team_rounds", {{"comp_id", comp},
                                      {"team_id", r.entrant},
                                      {"round", r.stage},
                                      {"fn", r.fn},
                                      {"pair", r.pair},
                                      {"competitor", r.competitor},
                                      {"winer", r.winner},
                                      {"result", 0},
                                      {"ttype", ttype}});
    }

    // Numbered like the individual ends. With firstSerie 1 a fifth result would land in series 5,
    // where teamShootOff keeps its arrows.
    void teamEnds(int team, int stage, const QList<int> &results, int firstSerie = 1)
    {
        for (int i = 0; i < results.size(); ++i)
            db.insert("team_shots", {{"comp_id", comp},
                                     {"team_id", team},
                                     {"final", stage},
                                     {"serie", firstSerie + i},
                                     {"result", results.at(i)}});
    }

    // Shoot-off arrows are stored one row each under series 5.
    void teamShootOff(int team, int stage, const QList<int> &arrows)
    {
        for (const int a : arrows)
            db.insert("team_shots", {{"comp_id", comp},
                                     {"team_id", team},
                                     {"final", stage},
                                     {"serie", 5},
                                     {"result", a}});
    }

    // Needs the row teamBracket wrote for this team and stage; without one nothing is updated.
    void teamSetResult(int team, int stage, const QString &text, int duel = 0)
    {
        db.exec("UPDATE team_rounds SET set_result = ?, duel = ? WHERE team_id = ? AND round = ?",
                {text, duel, team, stage});
    }

    void finalType(int category, int finalType, int teamFinalType = 0)
    {
        // Deleting first keeps a single row per category, so a second call replaces the types
        // instead of adding a rival row.
        db.exec("DELETE FROM comp_final_set WHERE comp_id = ? AND category = ?", {comp, category});
        db.insert("comp_final_set", {{"comp_id", comp},
                                     {"category", category},
                                     {"final_type", finalType},
                                     {"team_final_type", teamFinalType}});
    }
};
