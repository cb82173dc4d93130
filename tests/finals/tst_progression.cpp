// Ticking and unticking match winners in the database: a whole bracket from the quarter-
// finals to the placings, byes, ticking twice, the untick cascade with its target marks, a
// division whose genders shoot together, and the one transaction.
#include "core/finals/individualprogress.h"
#include "core/finals/seeding.h"
#include "core/finals/targetlayout.h"
#include "finalsfixture.h"

#include <QRegularExpression>

class TestProgression : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init() { fx = std::make_unique<FinalsFixture>(); }
    void cleanup() { fx.reset(); }

    void completeBracket();
    void semifinalBye();
    void untickCascade();
    void untickKeepingRows();
    void oneGenderDivision();
    void failureWritesNothing();

private:
    // Archers named by `names` in ranking order in one bracket, seeded at `pairs`, on butts
    // 1a, 1b, 2a, ... in ranking order, with the targets laid out.
    void seedBracket(const QStringList &names, int pairs, int category = 2, bool merged = false,
                     const QList<int> &genders = {});
    void tick(const QString &name, int stage, bool winner = true)
    {
        QVERIFY(IndividualProgress::setWinner(fx->compId, id(name), stage, winner));
    }
    int id(const QString &name) const { return fx->names.key(name); }
    // "stage target archer" of every final_targets row, by stage and id.
    QStringList marks()
    {
        QStringList out;
        QSqlQuery q = fx->db.exec(QStringLiteral("SELECT final, target, archer_id FROM"
                                                 " final_targets ORDER BY final DESC, id"));
        while (q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString(), fx->nameOf(q.value(2).toInt()));
        return out;
    }

    std::unique_ptr<FinalsFixture> fx;
};

void TestProgression::seedBracket(const QStringList &names, int pairs, int category, bool merged,
                                  const QList<int> &genders)
{
    for (int i = 0; i < names.size(); ++i) {
        fx->addRanked(names.at(i), category, genders.value(i, 0), 300 - i, 0, 0, 0,
                      {{QStringLiteral("target"),
                        QStringLiteral("%1%2").arg(i / 2 + 1).arg(i % 2 ? "b" : "a")}});
    }
    Seeding::Plan plan;
    plan.brackets.append({{category, 0}, merged, pairs});
    QVERIFY(Seeding::write(Seeding::Snapshot::read(fx->compId), plan));
    // Seeds 1..2N on the butts in ranking order: the first stage's pairs take butt p.
    QVERIFY(TargetLayout::assign(fx->compId, AppContext::instance()->divizions()));
}

void TestProgression::completeBracket()
{
    seedBracket({"a", "b", "c", "d", "e", "f", "g", "h"}, 4);
    tick("a", 4);
    tick("d", 4);
    tick("b", 4);
    tick("f", 4); // seed 6 beats seed 3
    tick("d", 2); // a loses: bronze, place 3 of the match
    tick("f", 2); // b loses: bronze against a
    tick("b", 1); // bronze match
    tick("d", 1); // gold match
    const QStringList expected{
        "a 4 1 h 1 1 1a",  "h 4 1 a 8 -1 1b", "b 4 2 g 2 1 2a",  "g 4 2 b 7 -1 2b",
        "c 4 3 f 3 -1 3a", "f 4 3 c 6 1 3b",  "d 4 4 e 4 1 4a",  "e 4 4 d 5 -1 4b",
        "a 2 1 d 1 -1 1a", "d 2 1 a 4 1 1b",  "b 2 2 f 2 -1 2b", "f 2 2 b 3 1 2a",
        "d 1 1 f 1 1 1a",  "f 1 1 d 2 -1 1b", "a 1 2 b 3 -1 2a", "b 1 2 a 4 1 2b",
        "d 0 1 f 1 0 -",   "f 0 1 d 2 0 -",   "b 0 3 a 3 0 -",   "a 0 3 b 4 0 -"};
    QCOMPARE(fx->bracket(), expected);
    QCOMPARE(marks(), (QStringList{"4 1a a", "4 1b h", "4 2a b", "4 2b g", "4 3a c", "4 3b f",
                                   "4 4a d", "4 4b e", "2 1a a", "2 1b d", "2 2a f", "2 2b b",
                                   "1 1a d", "1 1b f", "1 2a a", "1 2b b"}));

    // The shoot-off tick after the match tick (and any repeated tick) changes nothing.
    const QString before = fx->db.dump();
    tick("d", 1);
    tick("f", 2);
    tick("a", 4);
    QCOMPARE(fx->db.dump(), before);
}

void TestProgression::semifinalBye()
{
    // Three archers at 1/2: the first seed's bye, the lone bronze entrant and the medal
    // matches make no row for a missing opponent.
    seedBracket({"x", "y", "z"}, 2);
    tick("x", 2);
    tick("y", 2);
    tick("z", 1);
    tick("x", 1);
    QCOMPARE(fx->bracket(), (QStringList{"x 2 1 - 1 1 1a", "y 2 2 z 2 1 2a", "z 2 2 y 3 -1 2b",
                                         "x 1 1 y 1 1 1a", "y 1 1 x 2 -1 1b", "z 1 2 - 3 1 2a",
                                         "x 0 1 y 1 0 -", "y 0 1 x 2 0 -", "z 0 3 - 3 0 -"}));
    QCOMPARE(
        fx->db.value(QStringLiteral("SELECT count(*) FROM finals WHERE archer_id = 0")).toInt(), 0);
}

void TestProgression::untickCascade()
{
    // a beat h in the 1/4 stage and d in the semifinal, b beat f in the other semifinal, no
    // medal match decided. Unticking a in the 1/4 stage removes a's semifinal and gold rows
    // and d's bronze row; d's semifinal and b's and f's medal rows stay with their marks at
    // 0 and no competitor; only the target marks of the removed rows are freed.
    seedBracket({"a", "b", "c", "d", "e", "f", "g", "h"}, 4);
    for (const char *w : {"a", "d", "b", "f"})
        tick(QString::fromLatin1(w), 4);
    tick("a", 2);
    tick("b", 2);
    tick("a", 4, false);
    QCOMPARE(fx->bracket(),
             (QStringList{"a 4 1 h 1 0 1a", "h 4 1 a 8 0 1b", "b 4 2 g 2 1 2a", "g 4 2 b 7 -1 2b",
                          "c 4 3 f 3 -1 3a", "f 4 3 c 6 1 3b", "d 4 4 e 4 1 4a", "e 4 4 d 5 -1 4b",
                          "d 2 1 - 4 0 1b", "b 2 2 f 2 1 2b", "f 2 2 b 3 -1 2a", "b 1 1 - 2 0 1b",
                          "f 1 2 - 4 0 2b"}));
    QCOMPARE(marks(), (QStringList{"4 1a a", "4 1b h", "4 2a b", "4 2b g", "4 3a c", "4 3b f",
                                   "4 4a d", "4 4b e", "2 1a -", "2 1b d", "2 2a f", "2 2b b",
                                   "1 1a -", "1 1b b", "1 2a -", "1 2b f"}));

    // Ticking a again puts him back into the semifinal against d, on his line.
    tick("a", 4);
    QCOMPARE(fx->bracket().filter(QRegularExpression(QStringLiteral("^. 2 1 "))),
             (QStringList{"a 2 1 d 1 0 1a", "d 2 1 a 4 0 1b"}));
}

void TestProgression::untickKeepingRows()
{
    seedBracket({"a", "b", "c", "d"}, 2);
    tick("a", 2);
    tick("b", 2);
    tick("a", 1);
    const int rowsBefore = fx->db.value(QStringLiteral("SELECT count(*) FROM finals")).toInt();
    QVERIFY(IndividualProgress::setWinner(fx->compId, id("a"), 2, false, true));
    QCOMPARE(fx->db.value(QStringLiteral("SELECT count(*) FROM finals")).toInt(), rowsBefore);
    QCOMPARE(fx->db.rows(QStringLiteral("SELECT DISTINCT winer FROM finals WHERE final < 2 OR"
                                        " archer_id IN (?, ?)"),
                         {id("a"), id("d")}),
             QStringList{"0"});
}

void TestProgression::oneGenderDivision()
{
    // A merged division's bracket: a woman and a man meet in the gold match, and the targets
    // of its one layout are found for both.
    const int merged = fx->addDivision(QStringLiteral("Общий"), 0, true);
    seedBracket({"m1", "w1", "m2", "w2"}, 2, merged, true, {0, 1, 0, 1});
    tick("w2", 2); // beats m1
    tick("m2", 2); // beats w1
    QCOMPARE(fx->bracket().mid(4), (QStringList{"w2 1 1 m2 1 0 1a", "m2 1 1 w2 2 0 1b",
                                                "m1 1 2 w1 3 0 2a", "w1 1 2 m1 4 0 2b"}));
}

void TestProgression::failureWritesNothing()
{
    seedBracket({"a", "b", "c", "d"}, 2);
    tick("a", 2);
    failInserts(fx->db, QStringLiteral("finals"));
    const QString before = fx->db.dump();
    QString error;
    QVERIFY(!IndividualProgress::setWinner(fx->compId, id("b"), 2, true, false, &error));
    QVERIFY2(error.contains(QStringLiteral("refused")), qPrintable(error));
    QCOMPARE(fx->db.dump(), before);
}

QTEST_GUILESS_MAIN(TestProgression)
#include "tst_progression.moc"
