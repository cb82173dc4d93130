#pragma once

#include "dialogdriver.h"
#include "servicefixture.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTest>

// A fresh database with the data service in the application context, and helpers that
// enter archers with their qualification sums directly (one round_results row each).
struct FinalsFixture : ServiceFixture
{
    int compId = 0;

    FinalsFixture()
    {
        compId = db.addCompetition(QStringLiteral("Кубок"), QStringLiteral("01.06.2024"));
        db.addRound(compId, 1, 18, 10, 30, 0);
    }

    // A division of our own; oneGender merges its men and women into one bracket.
    int addDivision(const QString &name, int od, bool oneGender)
    {
        const int id = db.insert(QStringLiteral("divizions"),
                                 {{QStringLiteral("name"), name},
                                  {QStringLiteral("shortname"), name.left(2)},
                                  {QStringLiteral("editable"), 1},
                                  {QStringLiteral("od"), od},
                                  {QStringLiteral("one_gender"), oneGender ? 1 : 0}});
        reloadDivisions();
        return id;
    }

    // An archer with one round result (total, tens, inner tens, nines); total < 0: none.
    int addRanked(const QString &name, int category, int gender, int total, int tens = 0,
                  int extras = 0, int nines = 0, const QVariantMap &more = {})
    {
        const int id = db.addArcher(compId, name, QStringLiteral("И"), category, gender, more);
        if (total >= 0) {
            db.insert(QStringLiteral("round_results"), {{QStringLiteral("archer_id"), id},
                                                        {QStringLiteral("round"), 1},
                                                        {QStringLiteral("result"), total},
                                                        {QStringLiteral("tens"), tens},
                                                        {QStringLiteral("extra_tens"), extras},
                                                        {QStringLiteral("nines"), nines}});
        }
        names.insert(id, name);
        return id;
    }

    QString nameOf(int id) const { return id == 0 ? QStringLiteral("-") : names.value(id); }

    // The finals rows of a stage as "name fn pair competitor result", by fn.
    QStringList seeded(int stage)
    {
        QStringList out;
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT archer_id, fn, pair, competitor, result FROM finals"
                                   " WHERE comp_id = ? AND final = ? ORDER BY fn, archer_id"),
                    {compId, stage});
        while (q.next()) {
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(nameOf(q.value(0).toInt()))
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toInt())
                       .arg(nameOf(q.value(3).toInt()))
                       .arg(q.isNull(4) ? QStringLiteral("NULL") : q.value(4).toString());
        }
        return out;
    }

    // Every finals row as "name stage pair competitor fn winer target", by stage (largest
    // first), pair and fn.
    QStringList bracket()
    {
        QStringList out;
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT archer_id, final, pair, competitor, fn, winer, target"
                                   " FROM finals WHERE comp_id = ? ORDER BY final DESC, pair, fn"),
                    {compId});
        while (q.next()) {
            const QString target = q.value(6).toString();
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(nameOf(q.value(0).toInt()))
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toInt())
                       .arg(nameOf(q.value(3).toInt()))
                       .arg(q.value(4).toInt())
                       .arg(q.value(5).toInt())
                       .arg(target.isEmpty() ? QStringLiteral("-") : target);
        }
        return out;
    }

    QMap<int, QString> names;
};

// A statement that makes every insert into `table` fail, to show that a write rolls back.
inline void failInserts(TestDatabase &db, const QString &table)
{
    if (TestDatabase::isMysql()) {
        db.exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON %1 FOR EACH ROW"
                               " SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'refused'")
                    .arg(table));
    } else {
        db.exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON %1"
                               " BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(table));
    }
}
