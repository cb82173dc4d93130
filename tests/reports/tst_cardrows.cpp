// The rows of the blank forms, built from fixture databases without rendering: the shape
// that chooses a card, the archer cards' heads, distances and stage switches, the score
// cards' pairs, the match cards, and the team cards with their totals.
#include "core/finals/teampoints.h"
#include "reports/cardrows.h"
#include "reports/documentrows.h"
#include "reports/excelreports.h"
#include "reportsfixture.h"

#include <QtTest>

#include <memory>

using namespace DocumentRows;

class TestCardRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();

    void shape_data();
    void shape();
    void archerCards();
    void archerCardDistances();
    void stageSwitches_data();
    void stageSwitches();
    void scoreCardPairs_data();
    void scoreCardPairs();
    void scoreCardDistances();
    void finalCards();
    void teamCards_data();
    void teamCards();
    void teamCardOrder();
    void teamCardAgreesWithTeamResults();

private:
    ReportContext context() const { return ReportContext::current(comp); }

    std::unique_ptr<ReportsFixture> fx;
    int comp = 0;
};

void TestCardRows::init()
{
    fx = std::make_unique<ReportsFixture>();
    comp = fx->db.addCompetition(QStringLiteral("Кубок"), QStringLiteral("01.06.2024"));
}

void TestCardRows::cleanup()
{
    fx.reset();
}

void TestCardRows::shape_data()
{
    QTest::addColumn<QString>("rounds"); // n:series:shots, ...
    QTest::addColumn<int>("distinct");
    QTest::addColumn<int>("shots");
    QTest::addColumn<int>("arrows");
    QTest::newRow("none") << "" << 0 << 0 << 0;
    QTest::newRow("two of 36 in sixes") << "1:6:36,2:6:36" << 2 << 36 << 6;
    // Two divisions shooting round 1 each: one distance, two round rows.
    QTest::newRow("one number twice") << "1:10:30,1:12:36" << 1 << 36 << 3;
    // A round deleted: two distances all the same.
    QTest::newRow("numbers with a gap") << "1:10:30,3:10:30" << 2 << 30 << 3;
    QTest::newRow("ends unknown") << "1:0:30" << 1 << 30 << 0;
    QTest::newRow("uneven ends") << "1:7:30" << 1 << 30 << 0;
}

void TestCardRows::shape()
{
    QFETCH(QString, rounds);
    QFETCH(int, distinct);
    QFETCH(int, shots);
    QFETCH(int, arrows);
    for (const QString &r : rounds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList p = r.split(QLatin1Char(':'));
        fx->db.addRound(comp, p[0].toInt(), 70, p[1].toInt(), p[2].toInt(), 0);
    }
    const CardRounds shape = cardRounds(comp);
    QCOMPARE(shape.distinctNumbers, distinct);
    QCOMPARE(shape.shots, shots);
    QCOMPARE(shape.arrowsPerEnd, arrows);
}

// The heads of the cards of the chosen shifts, in the text order of the targets.
void TestCardRows::archerCards()
{
    TestDatabase &db = fx->db;
    db.exec("UPDATE competitions SET shifts = 2 WHERE id = ?", {comp});
    db.addRound(comp, 1, 70, 6, 36, 0);
    db.addRound(comp, 2, 330, 6, 36, 0);
    const int barebow = fx->addOneGenderDivision();
    db.addArcher(comp, "Орлов", "Олег", 2, 0,
                 {{"target", "2A"},
                  {"middlename", "Ильич"},
                  {"bdate", "02.03.2001"},
                  {"region", "Тульская обл."},
                  {"level", 7}});
    db.addArcher(comp, "Соколова", "Анна", barebow, 1, {{"target", "10B"}, {"level", 0}});
    db.addArcher(comp, "Невидимов", "Н", 2, 0, {{"target", "1A"}, {"shift", 2}});
    // Level codes outside the table print nothing.
    db.addArcher(comp, "Большой", "Б", 1, 0, {{"level", 11}});
    db.addArcher(comp, "Минусов", "М", 1, 1, {{"target", "3A"}, {"level", -1}});

    const QList<ReportRecord> cards = DocumentRows::archerCards(context(), cardRounds(comp), {1});
    QCOMPARE(column(cards, "name1"),
             (QStringList{"Большой Б", "Соколова Анна", "Орлов Олег", "Минусов М"}));
    QCOMPARE(column(cards, "target1"), (QStringList{"", "10B", "2A", "3A"}));
    QCOMPARE(column(cards, "level1"), (QStringList{"", "бр", "КМС", ""}));
    QCOMPARE(column(cards, "category1"),
             (QStringList{"Блочный лук - Мужчины", "Барэбоу", "Классический лук - Мужчины",
                          "Блочный лук - Женщины"}));
    const ReportRecord &orlov = cards.at(2);
    QCOMPARE(orlov.value("birthdate1"), QStringLiteral("02.03.2001"));
    QCOMPARE(orlov.value("region1"), QStringLiteral("Тульская обл."));
    QCOMPARE(orlov.value("round1"), QStringLiteral("70"));
    QCOMPARE(orlov.value("round2"), QStringLiteral("3-30"));
    QVERIFY(!orlov.contains("round3"));
}

// A card shows the distances its archer shoots, in round order, not another division's.
void TestCardRows::archerCardDistances()
{
    TestDatabase &db = fx->db;
    db.addRound(comp, 1, 70, 6, 36, 0, 2);    // recurve
    db.addRound(comp, 1, 50, 6, 36, 0, 1);    // compound
    db.addRound(comp, 2, 60, 6, 36, 0, 2, 2); // recurve women
    db.addRound(comp, 2, 70, 6, 36, 0, 2, 1); // recurve men
    db.addRound(comp, 2, 50, 6, 36, 0, 0);    // everyone
    db.addArcher(comp, "А", "Мужчина", 2, 0, {{"target", "1"}});
    db.addArcher(comp, "Б", "Женщина", 2, 1, {{"target", "2"}});
    db.addArcher(comp, "В", "Блочник", 1, 0, {{"target", "3"}});
    const QList<ReportRecord> cards = DocumentRows::archerCards(context(), cardRounds(comp), {1});
    QCOMPARE(cards.size(), 3);
    auto distances = [](const ReportRecord &card) {
        QStringList d;
        for (int i = 1; card.contains(QStringLiteral("round%1").arg(i)); ++i)
            d.append(card.value(QStringLiteral("round%1").arg(i)));
        return d;
    };
    QCOMPARE(distances(cards.at(0)), (QStringList{"70", "70", "50"}));
    QCOMPARE(distances(cards.at(1)), (QStringList{"70", "60", "50"}));
    QCOMPARE(distances(cards.at(2)), (QStringList{"50", "50"}));
}

void TestCardRows::stageSwitches_data()
{
    QTest::addColumn<int>("men");
    QTest::addColumn<int>("women");
    QTest::addColumn<bool>("oneGender");
    QTest::addColumn<QString>("flags"); // print_32, 16, 8, 4 of a man's card
    QTest::newRow("3") << 3 << 0 << false << "0000";
    QTest::newRow("4") << 4 << 0 << false << "0001";
    QTest::newRow("7") << 7 << 0 << false << "0001";
    QTest::newRow("8") << 8 << 0 << false << "0011";
    QTest::newRow("20") << 20 << 0 << false << "0111";
    QTest::newRow("32") << 32 << 0 << false << "1111";
    QTest::newRow("women apart") << 5 << 5 << false << "0001";
    QTest::newRow("one-gender division together") << 5 << 5 << true << "0011";
}

// The match blocks a group can reach, counted over every shift; a one-gender division is
// one group.
void TestCardRows::stageSwitches()
{
    QFETCH(int, men);
    QFETCH(int, women);
    QFETCH(bool, oneGender);
    QFETCH(QString, flags);
    TestDatabase &db = fx->db;
    db.exec("UPDATE competitions SET shifts = 2 WHERE id = ?", {comp});
    const int division = oneGender ? fx->addOneGenderDivision() : 2;
    db.addArcher(comp, "Печатный", "П", division, 0, {{"target", "1A"}});
    for (int i = 1; i < men; ++i)
        db.addArcher(comp, "Мужчина", "М", division, 0, {{"shift", 2}});
    for (int i = 0; i < women; ++i)
        db.addArcher(comp, "Женщина", "Ж", division, 1, {{"shift", 2}});
    db.addArcher(comp, "Чужой", "Ч", 1, 0, {{"shift", 2}});
    const QList<ReportRecord> cards = DocumentRows::archerCards(context(), cardRounds(comp), {1});
    QCOMPARE(cards.size(), 1);
    QString got;
    for (int stage : {32, 16, 8, 4})
        got += cards.first().value(QStringLiteral("print_%1").arg(stage));
    QCOMPARE(got, flags);
}

void TestCardRows::scoreCardPairs_data()
{
    QTest::addColumn<QStringList>("targets"); // one archer each, in entry order
    QTest::addColumn<int>("roundRows");
    QTest::addColumn<QStringList>("cards"); // "target1/target2" per card
    QTest::newRow("two pairs") << QStringList{"1D", "1C", "1B", "1A"} << 2
                               << QStringList{"1A/1B", "1C/1D"};
    QTest::newRow("partner missing")
        << QStringList{"1A", "1B", "1C", "2A"} << 2 << QStringList{"1A/1B", "1C/", "2A/"};
    QTest::newRow("first alone") << QStringList{"1A", "2A", "2B"} << 1
                                 << QStringList{"1A/", "2A/2B"};
    // Butts by number as the cards are handed out, not as text (10 before 2).
    QTest::newRow("butt 10 after butt 2")
        << QStringList{"10B", "2A", "10A"} << 2 << QStringList{"2A/", "10A/10B"};
    QTest::newRow("butts 1 to 19") << QStringList{"19a", "2b", "11a", "10a", "1a", "2a", "10b"} << 2
                                   << QStringList{"1a/", "2a/2b", "10a/10b", "11a/", "19a/"};
    QTest::newRow("letters in order, either case")
        << QStringList{"3c", "3B", "3a", "3D"} << 2 << QStringList{"3a/3B", "3c/3D"};
    QTest::newRow("no targets") << QStringList{"", ""} << 2 << QStringList{"/"};
    QTest::newRow("three round rows") << QStringList{"1A", "1B"} << 3 << QStringList{"1A/", "1B/"};
    QTest::newRow("no archers") << QStringList{} << 2 << QStringList{};
}

void TestCardRows::scoreCardPairs()
{
    QFETCH(QStringList, targets);
    QFETCH(int, roundRows);
    QFETCH(QStringList, cards);
    for (int i = 0; i < roundRows; ++i)
        fx->db.addRound(comp, 1 + i % 2, 70, 6, 36, 0);
    for (const QString &t : targets)
        fx->db.addArcher(comp, QStringLiteral("Лучник ") + t, "Л", 2, 0, {{"target", t}});
    QStringList got;
    for (const ReportRecord &card : DocumentRows::scoreCards(context(), cardRounds(comp))) {
        got.append(card.value("target1") + QLatin1Char('/') + card.value("target2"));
        QCOMPARE(card.value("name1"), QStringLiteral("Лучник %1 Л").arg(card.value("target1")));
        QCOMPARE(card.contains("name2"), card.contains("target2"));
    }
    QCOMPARE(got, cards);
}

// A score card carries the distances of its later archer; an archer no round applies to
// has none. dept is that of the last archer.
void TestCardRows::scoreCardDistances()
{
    TestDatabase &db = fx->db;
    db.addRound(comp, 1, 60, 6, 36, 0, 2, 2); // recurve women
    db.addRound(comp, 1, 70, 6, 36, 0, 2, 1); // recurve men
    db.addArcher(comp, "Анна", "А", 2, 1, {{"target", "1A"}, {"dept", "Динамо"}});
    db.addArcher(comp, "Борис", "Б", 2, 0, {{"target", "1B"}, {"dept", "Спартак"}});
    db.addArcher(comp, "Блочник", "Б", 1, 0, {{"target", "2A"}});
    const QList<ReportRecord> cards = DocumentRows::scoreCards(context(), cardRounds(comp));
    QCOMPARE(cards.size(), 2);
    QCOMPARE(cards.at(0).value("round1"), QStringLiteral("70"));
    QVERIFY(!cards.at(0).contains("round2"));
    QCOMPARE(cards.at(0).value("dept"), QStringLiteral("Спартак"));
    QCOMPARE(cards.at(1).value("name1"), QStringLiteral("Блочник Б"));
    QVERIFY(!cards.at(1).contains("round1"));
}

// Every archer of the competition, whatever the division, in the text order of targets.
void TestCardRows::finalCards()
{
    TestDatabase &db = fx->db;
    db.addArcher(comp, "Второй", "В", 2, 1, {{"target", "2A"}, {"middlename", "Отчество"}});
    db.addArcher(comp, "Первый", "П", 1, 0, {{"target", "12A"}});
    db.addArcher(comp, "Нулевой", "Н", 3, 0);
    const int other = db.addCompetition(QStringLiteral("Другое"));
    db.addArcher(other, "Чужой", "Ч", 2, 0);
    const QList<ReportRecord> cards = DocumentRows::finalCards(context());
    QCOMPARE(column(cards, "name1"), (QStringList{"Нулевой Н", "Первый П", "Второй В"}));
    QCOMPARE(column(cards, "target1"), (QStringList{"", "12A", "2A"}));
}

void TestCardRows::teamCards_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<QString>("sumKey");    // the total once more, for the last line
    QTest::addColumn<QString>("printFlag"); // print_sumN set to "1"
    QTest::newRow("none") << 0 << "sum1"
                          << "print_sum0";
    QTest::newRow("one") << 1 << "sum2"
                         << "print_sum1";
    QTest::newRow("two, second line") << 2 << "sum3"
                                      << "print_sum2";
    QTest::newRow("three, third line") << 3 << "sum4"
                                       << "print_sum3";
    QTest::newRow("four") << 4 << "sum5"
                          << "print_sum4";
}

// Members in archer order with their qualification totals; the team total under "sum" and
// under the key of its member count. The card prints "[sum]" on the second line when
// print_sum2 is set and "[sum4]" on the third when print_sum3 is.
void TestCardRows::teamCards()
{
    QFETCH(int, members);
    QFETCH(QString, sumKey);
    QFETCH(QString, printFlag);
    TestDatabase &db = fx->db;
    QList<int> ids;
    for (int i = 0; i < members; ++i) {
        ids.append(db.addArcher(comp, QStringLiteral("Член%1").arg(i + 1), "Ч", 2, 0));
        fx->addResult(ids.constLast(), 1, 300 + i);
        fx->addResult(ids.constLast(), 2, 10);
    }
    fx->addTeam(comp, "Сборная", 2, 0, 100, ids);
    QVERIFY(TeamPoints::recomputeCompetition(comp)); // the points the program keeps
    const QList<ReportRecord> cards = DocumentRows::teamCards(context());
    QCOMPARE(cards.size(), 1);
    const ReportRecord &card = cards.first();
    QCOMPARE(card.value("team_title"), QStringLiteral("Сборная"));
    QCOMPARE(card.value("category_title"), QStringLiteral("Классический лук - Мужчины"));
    int total = 0;
    for (int i = 0; i < members; ++i) {
        QCOMPARE(card.value(QStringLiteral("team_member%1").arg(i + 1)),
                 QStringLiteral("Член%1 Ч").arg(i + 1));
        QCOMPARE(card.value(QStringLiteral("team_member_result%1").arg(i + 1)),
                 QString::number(310 + i));
        total += 310 + i;
    }
    QVERIFY(!card.contains(QStringLiteral("team_member%1").arg(members + 1)));
    const QString sum = members ? QString::number(total) : QString();
    QCOMPARE(card.value("sum"), sum);
    QCOMPARE(card.value(sumKey), sum);
    QCOMPARE(card.value(printFlag), QStringLiteral("1"));
    for (int n = 0; n <= 5; ++n) {
        const QString flag = QStringLiteral("print_sum%1").arg(n);
        QCOMPARE(card.contains(flag), flag == printFlag);
    }
}

// By division id (not display order), then points; teams and mixed teams of a division
// interleave. A member without any result has an empty total, as has a team without any.
void TestCardRows::teamCardOrder()
{
    TestDatabase &db = fx->db;
    const int a = db.addArcher(comp, "Стрелков", "С", 2, 0);
    const int b = db.addArcher(comp, "Лукин", "Л", 2, 1);
    const int c = db.addArcher(comp, "Блоков", "Б", 1, 0);
    const int d = db.addArcher(comp, "Меткая", "М", 2, 1);
    fx->addResult(a, 1, 320);
    fx->addResult(d, 1, 300);
    fx->addTeam(comp, "Классики", 2, 0, 0, {b, a});
    fx->addTeam(comp, "Микс", 2, 2, 0, {a, d});
    fx->addTeam(comp, "Блочники", 1, 0, 0, {c});
    const int other = db.addCompetition(QStringLiteral("Другое"));
    fx->addTeam(other, "Чужие", 1, 0, 900, {});
    QVERIFY(TeamPoints::recomputeCompetition(comp)); // 320, 620 and 0 points
    const QList<ReportRecord> cards = DocumentRows::teamCards(context());
    QCOMPARE(column(cards, "team_title"), (QStringList{"Блочники", "Микс", "Классики"}));
    QCOMPARE(cards.at(0).value("sum"), QString());
    QCOMPARE(cards.at(0).value("team_member_result1"), QString());
    QCOMPARE(cards.at(1).value("category_title"), QStringLiteral("Классический лук - Микс"));
    // Members by archer id: Стрелков was entered first.
    QCOMPARE(cards.at(2).value("team_member1"), QStringLiteral("Стрелков С"));
    QCOMPARE(cards.at(2).value("team_member2"), QStringLiteral("Лукин Л"));
    QCOMPARE(cards.at(2).value("team_member_result2"), QString());
    QCOMPARE(cards.at(2).value("sum"), QStringLiteral("320"));
    QCOMPARE(cards.at(2).value("sum3"), QStringLiteral("320"));
}

QTEST_MAIN(TestCardRows)
// A withdrawn member keeps his own line on the card but does not count in the team's total,
// as the printed team results and the team workbook show it; a team whose counting members
// have no result shows no total.
void TestCardRows::teamCardAgreesWithTeamResults()
{
    TestDatabase &db = fx->db;
    db.addRound(comp, 1, 18, 10, 30, 0);
    QList<int> members;
    for (const int total : {250, 260, 270}) {
        members.append(db.addArcher(comp, QStringLiteral("Член%1").arg(total), "Ч", 2, 0));
        fx->addResult(members.constLast(), 1, total);
    }
    const int withdrawnAlone = db.addArcher(comp, "Снятый", "С", 2, 1, {{"dropped", 1}});
    fx->addResult(withdrawnAlone, 1, 280);
    const int team = fx->addTeam(comp, "Сборная", 2, 0, 0, members);
    fx->addTeam(comp, "Одни снятые", 2, 1, 0, {withdrawnAlone});
    // The third member withdraws after the team was composed.
    db.exec(QStringLiteral("UPDATE archers SET dropped = 1 WHERE id = ?"), {members.at(2)});
    QVERIFY(TeamPoints::recomputeCompetition(comp));

    const QList<ReportRecord> cards = DocumentRows::teamCards(context());
    QCOMPARE(column(cards, "team_title"), (QStringList{"Сборная", "Одни снятые"}));
    QCOMPARE(cards.at(0).value("team_member_result3"), QStringLiteral("270"));
    QCOMPARE(cards.at(0).value("sum"), QStringLiteral("510"));
    QCOMPARE(cards.at(0).value("sum4"), QStringLiteral("510"));
    QCOMPARE(cards.at(1).value("sum"), QString());

    // The same total on the team results and in the team workbook.
    const DocumentRows::Teams printed = DocumentRows::teamResults(context());
    QCOMPARE(printed.rows.at(0).value("title"), QStringLiteral("Сборная"));
    QCOMPARE(printed.rows.at(0).value("sum"), cards.at(0).value("sum"));
    const QList<Workbooks::TeamGroup> book = Workbooks::readTeamResults(comp);
    QCOMPARE(book.at(0).rows.at(0).title, QStringLiteral("Сборная"));
    QCOMPARE(book.at(0).rows.at(0).points, std::optional<qint64>(510));
    QCOMPARE(fx->db.value(QStringLiteral("SELECT points FROM teams WHERE id = ?"), {team}).toInt(),
             510);
}

#include "tst_cardrows.moc"
