/*
 * Gives each test a new database and brings the process-wide application context in line with it.
 * The context outlives a fixture, so its division lookups are read again on construction and after
 * a division is added. The helpers write rows directly and mostly return the new id, which later
 * calls use to link results and members. Two free functions reduce report records to string lists
 * for comparison.
 */
#pragma once

#include "core/appcontext.h"
#include "reports/reportdocument.h"
#include "testdatabase.h"

#include <QSettings>
#include <QStringList>
#include <QTest>

// A fresh database for the printed documents, with the division lookups of the application
// context read from it and no column options stored.
struct ReportsFixture
{
    // Constructed before the constructor body runs, which the lookups read there depend on.
    TestDatabase db;

    ReportsFixture()
    {
        reloadDivisions();
        // Settings belong to the shared context, so options stored by an earlier test would
        // otherwise shape the next one's documents.
        AppContext::instance()->settings->clear();
    }

    static void reloadDivisions()
    {
        // The argument true asks for a fresh read; all four lookups are renewed together so that
        // ids, names and short names agree.
        AppContext *app = AppContext::instance();
        app->divizions(true);
        app->divizionsById(true);
        app->divizionNames(true);
        app->divizionShortNames(true);
    }

    // A division shot by men and women as one group, listed between compound (od 2) and
    // traditional bow (od 100).
    int addOneGenderDivision(const QString &name = QStringLiteral("Барэбоу"))
    {
        const int id = db.insert(
            QStringLiteral("divizions"),
            {{"name", name}, {"shortname", "БЭ"}, {"editable", 1}, {"od", 50}, {"one_gender", 1}});
        // Without this the lookups would still hold the list from before the insert and lack the
        // new division.
        reloadDivisions();
        return id;
    }

    // One round_results row with the counts given directly.
    void addResult(int archer, int round, int result, int tens = 0, int extras = 0, int nines = 0)
    {
        // Nothing checks the counts against the result. Note the argument order: tens, extras,
        // nines, whereas addTeam takes tens, nines, extras.
        db.insert(QStringLiteral("round_results"), {{"archer_id", archer},
                                                    {"round", round},
                                                    {"result", result},
                                                    {"tens", tens},
                                                    {"extra_tens", extras},
                                                    {"nines", nines}});
    }

    // Judges added with the default order share jorder 100, so a test about their sequence should
    // pass distinct values.
    int addJudge(int comp, const QString &name, const QString &pos, int print = 1, int order = 100,
                 const QString &category = QStringLiteral("ВК"),
                 const QString &city = QStringLiteral("Москва"))
    {
        return db.insert(QStringLiteral("judges"), {{"comp_id", comp},
                                                    {"judge", name},
                                                    {"pos", pos},
                                                    {"category", category},
                                                    {"city", city},
                                                    {"print", print},
                                                    {"jorder", order}});
    }

    // The points are stored as given and not summed from the members; a test that needs the real
    // total recomputes it afterwards.
    int addTeam(int comp, const QString &title, int category, int gender, int points,
                const QList<int> &members, int tens = 0, int nines = 0, int extras = 0,
                const QString &city = QString())
    {
        const int id = db.insert(QStringLiteral("teams"), {{"comp_id", comp},
                                                           {"title", title},
                                                           {"city", city},
                                                           {"category", category},
                                                           {"gender", gender},
                                                           {"points", points},
                                                           {"tens", tens},
                                                           {"nines", nines},
                                                           {"extras", extras}});
        // The link rows need the team's id, so they follow the team row. An empty list gives a
        // team without members.
        for (int archer : members)
            db.insert(QStringLiteral("team_members"),
                      {{"comp_id", comp}, {"team_id", id}, {"archer_id", archer}});
        return id;
    }
};

// The values of one key over the rows, in order.
inline QStringList column(const QList<ReportRecord> &rows, const QString &key)
{
    // One entry per row, so an index in the result is also the index of the record.
    QStringList values;
    for (const ReportRecord &row : rows)
        values.append(row.value(key));
    return values;
}

// The headings in the order the engine prints them (a heading repeats only after another).
inline QStringList headings(const QList<ReportRecord> &rows, const QString &key)
{
    // Only the last title is compared, so A, A, B, A gives A, B, A. The empty check guards
    // constLast and lets an empty first title in.
    QStringList titles;
    for (const ReportRecord &row : rows)
        if (titles.isEmpty() || titles.constLast() != row.value(key))
            titles.append(row.value(key));
    return titles;
}
