// The blank forms printed through PrintReports into PDFs and read back with pdftotext: the
// heads of the cards, the match blocks switched by the group size, the score cards' pairs,
// the team totals on the last member's line, the shift choice and the competitions that no
// card fits.
#include "dialogdriver.h"
#include "pdftext.h"
#include "reports/printreports.h"
#include "reportsfixture.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

// Runs the card printing slots of PrintReports against a small database and checks the words on
// the resulting pages. Before each test, init() builds a new fixture with one competition, a
// PrintReports pointed at it and a PdfPrinter built on those reports. The test then adds rounds,
// archers or teams, runs a slot through the printer and reads the PDF back as text. Where a slot
// asks for a shift, the test answers through shiftChooser, which has to be set before the print.
// The printer's preview count tells a print from a refusal, and the loaded document tells which
// template was chosen.
class TestPrintCards : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void archerCardsSwitchStages();
    void archerCardsShiftChoice_data();
    void archerCardsShiftChoice();
    void scoreCardsPairArchersOfAButt();
    void scoreCardsOfOneRound();
    void noCardFits_data();
    void noCardFits();
    void finalCards();
    void teamCardsPlaceTheTotal();
    void blankCardWithoutRecords_data();
    void blankCardWithoutRecords();
    void everyTemplatePrints_data();
    void everyTemplatePrints();
    void archerCardOfARoundDeleted();

private:
    QString print(void (PrintReports::*slot)());

    std::unique_ptr<ReportsFixture> fx;
    std::unique_ptr<PrintReports> reports;
    // Built on *reports, so it is declared after it and released before it, both in cleanup() and
    // by the reverse order of member destruction.
    std::unique_ptr<PdfPrinter> printer;
    // Id of the competition made by init(); rounds, archers and teams must be added under it,
    // because reports->comp_id points at it.
    int comp = 0;
};

void TestPrintCards::initTestCase()
{
    // A skip raised in initTestCase() skips every test of the class, so a machine without the tool
    // reports a skip instead of a row of failures.
    if (!havePdftotext())
        QSKIP("pdftotext is not installed (tools/install-deps.sh installs poppler-utils)");
}

void TestPrintCards::init()
{
    fx = std::make_unique<ReportsFixture>();
    reports = std::make_unique<PrintReports>(nullptr);
    printer = std::make_unique<PdfPrinter>(*reports);
    // The title, the first date and the city are what the tests look for in the heads of the
    // cards.
    comp = fx->db.addCompetition(QStringLiteral("Кубок области"), QStringLiteral("30.06.2024"),
                                 {{"cdate2", "02.07.2024"}, {"city", "Тула"}});
    reports->comp_id = comp;
}

void TestPrintCards::cleanup()
{
    printer.reset();
    reports.reset();
    fx.reset();
}

// Runs a slot that takes no arguments on the current reports object and returns the path of the
// PDF. printTeamCards takes a stage, so its tests call the printer directly.
QString TestPrintCards::print(void (PrintReports::*slot)())
{
    return printer->print([&] { (reports.get()->*slot)(); });
}

// Sixteen recurve men, fifteen of them in the second shift, and three recurve women; the
// first shift is printed. The man's group reaches the 1/16 but not the 1/32; the women's
// only the semi-final and the final.
void TestPrintCards::archerCardsSwitchStages()
{
    TestDatabase &db = fx->db;
    // With more than one shift in the competition the print asks shiftChooser which to print,
    // passing the number of shifts.
    db.exec("UPDATE competitions SET shifts = 2 WHERE id = ?", {comp});
    db.addRound(comp, 1, 70, 10, 30, 0);
    db.addRound(comp, 2, 60, 10, 30, 0);
    db.addArcher(comp, "Орлов", "Олег", 2, 0,
                 {{"target", "3A"}, {"level", 7}, {"bdate", "02.03.2001"}, {"region", "Тула"}});
    // These fifteen never reach a page, but they count towards the group: 1 + 15 = 16 men, which
    // is what brings out the 1/16 block on the one card printed.
    for (int i = 0; i < 15; ++i)
        db.addArcher(comp, QStringLiteral("Второй%1").arg(i), "В", 2, 0, {{"shift", 2}});
    // The first name is the tail of the target, which fixes the order among the women: Анна comes
    // first and so lands on page 1, while 3A goes to page 4.
    for (const char *name : {"Анна", "Вера", "Зоя"})
        db.addArcher(comp, "Лучница", name, 2, 1, {{"target", QStringLiteral("1%1").arg(name)}});
    // Any count other than 2 is answered as a cancel, so a wrong count leaves no PDF and fails the
    // test.
    reports->shiftChooser = [](int count) -> std::optional<QList<int>> {
        return count == 2 ? std::optional<QList<int>>(QList<int>{1}) : std::nullopt;
    };

    const QString pdf = print(&PrintReports::printArcherCards);
    QVERIFY(!pdf.isEmpty());
    // One man and three women of the first shift; with the second shift printed as well there
    // would be 19 pages.
    QCOMPARE(pdfPages(pdf), 4);
    // Targets in text order: 1… before 3A.
    const QString woman = pdfText(pdf, 1);
    const QString man = pdfText(pdf, 4);
    QVERIFY2(inOrder(man, {"Кубок области", "3A", "Орлов Олег", "Классический лук - Мужчины"}),
             qPrintable(man));
    QVERIFY2(man.contains("02.03.2001") && man.contains("КМС"), qPrintable(man));
    QVERIFY(man.contains("1 дистанция 70м") && man.contains("2 дистанция 60м"));
    QVERIFY(man.contains("30.06.2024 г."));
    QVERIFY(!man.contains("1/32 финала"));
    // The search is case sensitive, so "Финал" is found in the heading of the final and not inside
    // "1/2 финала".
    for (const char *stage : {"1/16 финала", "1/8 финала", "1/4 финала", "1/2 финала", "Финал"})
        QVERIFY2(man.contains(QString::fromUtf8(stage)), stage);
    QVERIFY2(woman.contains("Лучница Анна") && woman.contains("Классический лук - Женщины"),
             qPrintable(woman));
    for (const char *stage : {"1/32 финала", "1/16 финала", "1/8 финала", "1/4 финала"})
        QVERIFY2(!woman.contains(QString::fromUtf8(stage)), stage);
    QVERIFY(woman.contains("1/2 финала") && woman.contains("Финал"));
}

void TestPrintCards::archerCardsShiftChoice_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("chosen") << false;
    QTest::newRow("cancelled") << true;
}

// A cancelled shift choice prints nothing, not even a blank card.
void TestPrintCards::archerCardsShiftChoice()
{
    QFETCH(bool, cancel);
    fx->db.exec("UPDATE competitions SET shifts = 3 WHERE id = ?", {comp});
    fx->db.addRound(comp, 1, 18, 10, 30, 0);
    fx->db.addArcher(comp, "Первый", "П", 2, 0, {{"shift", 1}});
    fx->db.addArcher(comp, "Третий", "Т", 2, 0, {{"shift", 3}});
    int asked = 0;
    reports->shiftChooser = [&](int count) -> std::optional<QList<int>> {
        ++asked;
        // A count other than 3 also cancels, which makes the "chosen" row fail on its preview
        // count.
        if (cancel || count != 3)
            return std::nullopt;
        // The last shift is picked, so a print that fell back to the first one would show Первый
        // and fail below.
        return QList<int>{3};
    };
    const QString pdf = print(&PrintReports::printArcherCards);
    // The question comes exactly once, whether it is answered or cancelled.
    QCOMPARE(asked, 1);
    QCOMPARE(printer->previews, cancel ? 0 : 1);
    if (cancel)
        return;
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("Третий Т"), qPrintable(text));
    QVERIFY(!text.contains("Первый"));
}

// Butts 1A, 1B, 1C and 2A: 1A with 1B, 1C alone, 2A alone; 10A sorts before 2A as text.
void TestPrintCards::scoreCardsPairArchersOfAButt()
{
    TestDatabase &db = fx->db;
    db.addRound(comp, 1, 70, 6, 36, 0);
    db.addRound(comp, 2, 70, 6, 36, 0);
    // Added out of target order, so the order of the pages has to come from the targets and not
    // from the ids.
    const char *archers[][2] = {
        {"Дьяков", "2A"}, {"Бобров", "1B"}, {"Абрамов", "1A"}, {"Волков", "1C"}, {"Гусев", "10A"}};
    for (const auto &a : archers)
        db.addArcher(comp, a[0], "И", 2, 0, {{"target", a[1]}});
    const QString pdf = print(&PrintReports::printCards);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pdfPages(pdf), 4);
    // Butt by butt: 1A and 1B share a card, 1C, 2A and 10A have one each.
    const QStringList pages = {"Абрамов И", "Волков И", "Дьяков И", "Гусев И"};
    for (int page = 1; page <= 4; ++page) {
        const QString text = pdfText(pdf, page);
        // An equality, not just a search: the name must be on its own page and missing from the
        // other three. Бобров is not in the list, as he is the second archer of page 1 and is
        // checked after the loop.
        for (const QString &name : pages)
            QCOMPARE(text.contains(name), name == pages.at(page - 1));
        QVERIFY2(inOrder(text, {"Кубок области", "Кубок области", "Тула", "30.06.2024 г.", "Тула",
                                "30.06.2024 г."}),
                 qPrintable(text));
        // Two on every page, also on those with a single archer: the second half of the card
        // prints its head and grid even when nobody fills it.
        QCOMPARE(text.count("1 дистанция 70м"), 2);
        QCOMPARE(text.count("Сумма 2 дистанций"), 2);
    }
    const QString pair = pdfText(pdf, 1);
    QVERIFY2(inOrder(pair, {"1A", "Абрамов И", "1B", "Бобров И"}), qPrintable(pair));
}

// One round has its own card: one distance of twelve ends, two archers a page.
void TestPrintCards::scoreCardsOfOneRound()
{
    fx->db.addRound(comp, 1, 18, 12, 36, 0);
    fx->db.addArcher(comp, "Левый", "Л", 2, 0, {{"target", "4A"}});
    fx->db.addArcher(comp, "Правый", "П", 2, 0, {{"target", "4B"}});
    const QString pdf = print(&PrintReports::printCards);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pdfPages(pdf), 1);
    const QString text = pdfText(pdf);
    QVERIFY2(inOrder(text, {"4A", "Левый Л", "4B", "Правый П"}), qPrintable(text));
    QCOMPARE(text.count("1 дистанция 18м"), 2);
    // The number of the last end, so the grid reaches all twelve.
    QVERIFY(text.contains("12."));
    QVERIFY(!text.contains("2 дистанция"));
}

// The shapes here lie outside those of everyTemplatePrints_data(), where two distances go up to 48
// shots and the number of distances up to four. The last row fails by the count of distances
// alone, since 36 shots fit the smaller cards.
void TestPrintCards::noCardFits_data()
{
    QTest::addColumn<bool>("archerCards");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("shots");
    QTest::addColumn<QString>("told");
    QTest::newRow("archer cards, 2 x 72") << true << 2 << 72
                                          << "дистанций 2, выстрелов на "
                                             "дистанции 72";
    QTest::newRow("score cards, 2 x 72") << false << 2 << 72
                                         << "дистанций 2, выстрелов на "
                                            "дистанции 72";
    QTest::newRow("score cards, 5 distances") << false << 5 << 36 << "дистанций 5";
}

// When no card holds the competition's distances the user is told, and nothing prints.
void TestPrintCards::noCardFits()
{
    QFETCH(bool, archerCards);
    QFETCH(int, rounds);
    QFETCH(int, shots);
    QFETCH(QString, told);
    // Six arrows an end: 72 shots make 12 ends and 36 make 6.
    for (int n = 1; n <= rounds; ++n)
        fx->db.addRound(comp, n, 70, shots / 6, shots, 0);
    fx->db.addArcher(comp, "Иванов", "И", 2, 0);
    QString message;
    // Set up before the print, because the modal box holds the print until it is closed. If some
    // other dialog opens, or none does, message stays empty and the check on it fails.
    whenModal([&](QWidget *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            message = box->text();
        dialog->close();
    });
    print(archerCards ? &PrintReports::printArcherCards : &PrintReports::printCards);
    QVERIFY2(message.contains(told), qPrintable(message));
    QCOMPARE(printer->previews, 0);
}

// A card per archer of every division and gender, in the text order of the targets, with
// the six stage blocks.
void TestPrintCards::finalCards()
{
    fx->db.addRound(comp, 1, 70, 6, 36, 0);
    // As text "12A" sorts before "2A", and an archer without a target has an empty one, which
    // sorts before both. The expected pages are therefore Безмишенный, Первый, Второй, across
    // divisions and genders.
    fx->db.addArcher(comp, "Второй", "В", 2, 1, {{"target", "2A"}});
    fx->db.addArcher(comp, "Первый", "П", 1, 0, {{"target", "12A"}});
    fx->db.addArcher(comp, "Безмишенный", "Б", 2, 0);
    const QString pdf = print(&PrintReports::printFinalCards);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pdfPages(pdf), 3);
    const QStringList names = {"Безмишенный Б", "Первый П", "Второй В"};
    for (int page = 1; page <= 3; ++page) {
        const QString text = pdfText(pdf, page);
        QVERIFY2(inOrder(text, {"Кубок области", names.at(page - 1)}), qPrintable(text));
        // Each of the three groups has one archer, yet all six blocks must be there: unlike the
        // archer cards, the final cards do not drop stages by group size.
        for (const char *stage :
             {"1/32 финала", "1/16 финала", "1/8 финала", "1/4 финала", "1/2 финала", "Финал"})
            QVERIFY2(text.contains(QString::fromUtf8(stage)), stage);
        QVERIFY(text.contains("Отметить \"V\" Победителя"));
    }
}

// The team total stands on the line of the team's last member: the third for a team, the
// second for a mixed team; a team of one shows none.
void TestPrintCards::teamCardsPlaceTheTotal()
{
    TestDatabase &db = fx->db;
    db.addRound(comp, 1, 70, 6, 36, 0);
    QList<int> men;
    for (const char *name : {"Алексеев", "Борисов", "Власов"}) {
        // Appended before the result is added, so size() is already 1 for the first man and the
        // results are 301, 302 and 303, 906 together.
        men.append(db.addArcher(comp, name, "А", 2, 0));
        fx->addResult(men.constLast(), 1, 300 + int(men.size()));
    }
    // With Алексеев she makes the mixed team: 301 + 280 = 581.
    const int woman = db.addArcher(comp, "Дарьина", "Д", 2, 1);
    fx->addResult(woman, 1, 280);
    // His result equals the total of his team, so a total printed by mistake would show as a
    // second 290 on his line.
    const int alone = db.addArcher(comp, "Одинцов", "О", 1, 0);
    fx->addResult(alone, 1, 290);
    fx->addTeam(comp, "Тула-1", 2, 0, 906, men);
    fx->addTeam(comp, "Тула микс", 2, 2, 581, {men.first(), woman});
    fx->addTeam(comp, "Одиночка", 1, 0, 290, {alone});

    // The first stage handed over by the main window changes nothing.
    const QString pdf = printer->print([&] { reports->printTeamCards(4); });
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pdfPages(pdf), 3);
    // Division 1 first, then division 2 by points.
    const QString single = pdfText(pdf, 1);
    const QString team = pdfText(pdf, 2);
    const QString mixed = pdfText(pdf, 3);
    QVERIFY2(inOrder(team, {"Кубок области", "Классический лук - Мужчины", "Тула-1"}),
             qPrintable(team));
    // Takes the first occurrence of the name up to the end of its line and collapses the gaps
    // between columns to single spaces. A missing name gives an empty string, which fails the
    // comparison.
    auto line = [](const QString &text, const QString &name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(name) + QStringLiteral("[^\\n]*"))
                .match(text);
        return m.captured(0).simplified();
    };
    // The whole line is compared, so these also prove that no total stands beside a member who is
    // not the last.
    QCOMPARE(line(team, "Алексеев А"), QStringLiteral("Алексеев А 301"));
    QCOMPARE(line(team, "Борисов А"), QStringLiteral("Борисов А 302"));
    QCOMPARE(line(team, "Власов А"), QStringLiteral("Власов А 303 906"));
    QVERIFY(mixed.contains("Классический лук - Микс"));
    // The same man is in both teams; here too his line has no total, since Дарьина comes after
    // him.
    QCOMPARE(line(mixed, "Алексеев А"), QStringLiteral("Алексеев А 301"));
    QCOMPARE(line(mixed, "Дарьина Д"), QStringLiteral("Дарьина Д 280 581"));
    QCOMPARE(line(single, "Одинцов О"), QStringLiteral("Одинцов О 290"));
    for (const char *stage : {"1/8 финала", "1/4 финала", "1/2 финала", "Финал"})
        QVERIFY2(team.contains(QString::fromUtf8(stage)), stage);
}

// The slots are given by name, so that printTeamCards, which takes a stage, can stand in one table
// with the others and be called without it.
void TestPrintCards::blankCardWithoutRecords_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("label"); // a fixed text of the card
    QTest::newRow("archer cards") << "printArcherCards"
                                  << "Перестрелка";
    QTest::newRow("score cards") << "printCards"
                                 << "Номер щита";
    QTest::newRow("final cards") << "printFinalCards"
                                 << "№ Щита";
    QTest::newRow("team cards") << "printTeamCards"
                                << "Результат спаринга";
}

// Without archers or teams one blank card prints, its fixed texts only.
void TestPrintCards::blankCardWithoutRecords()
{
    QFETCH(QString, slot);
    QFETCH(QString, label);
    // Two distances of 36 shots are a shape that both the archer cards and the score cards have a
    // template for; without one the user would get a message instead of a blank card.
    fx->db.addRound(comp, 1, 70, 6, 36, 0);
    fx->db.addRound(comp, 2, 70, 6, 36, 0);
    printer->print([&] { QMetaObject::invokeMethod(reports.get(), slot.toLatin1().constData()); });
    QVERIFY(!printer->lastPdf.isEmpty());
    QCOMPARE(pdfPages(printer->lastPdf), 1);
    const QString text = pdfText(printer->lastPdf);
    QVERIFY2(text.contains(label), qPrintable(text));
    // One record and not zero, although the competition has no archers and no teams.
    QCOMPARE(reports->document().pages.first().recordCount(), 1);
}

// One row per shape and slot, with the template expected for it. Shots divided by series give the
// arrows of an end: 30 / 10 = 3, 36 / 6 = 6, 48 / 24 = 2.
void TestPrintCards::everyTemplatePrints_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("shots");
    QTest::addColumn<int>("series");
    // The template's file name without folder and extension; the test completes it to a resource
    // path.
    QTest::addColumn<QString>("card");
    QTest::addColumn<QStringList>("texts"); // besides the archer's name and butt
    const QString archer = QStringLiteral("printArcherCards");
    const QString score = QStringLiteral("printCards");
    // clang-format off
    QTest::newRow("archer, 1 round") << archer << 1 << 30 << 10 << "archer_card1"
        << QStringList{"1 дистанция 70м", "10.", "Подпись стрелка после 2й дистанции", "X", "Финал"};
    QTest::newRow("archer, 2 x 30") << archer << 2 << 30 << 10 << "archer_card2_30"
        << QStringList{"1 дистанция 70м", "2 дистанция 70м", "10.", "Классический лук - Мужчины"};
    QTest::newRow("archer, 2 x 36") << archer << 2 << 36 << 6 << "archer_card2_36"
        << QStringList{"1 дистанция", "2 дистанция", "6.", "шести", "Подпись стрелка"};
    QTest::newRow("archer, 2 x 48") << archer << 2 << 48 << 24 << "archer_card2_48"
        << QStringList{"Стартовый круг", "синий", "красный", "Номер группы", "Мишень", "24",
                       "Счётчик", "Участник"};
    QTest::newRow("archer, 3 x 36") << archer << 3 << 36 << 6 << "archer_card3_36"
        << QStringList{"3 дистанция", "Подпись", "Классический лук - Мужчины"};
    QTest::newRow("archer, 4 x 36") << archer << 4 << 36 << 6 << "archer_card4_36"
        << QStringList{"4 дистанция", "Подпись"};
    QTest::newRow("score, 1 round") << score << 1 << 36 << 12 << "card2"
        << QStringList{"1 дистанция 70м", "12.", "Сумма 1 дистанции"};
    QTest::newRow("score, 2 x 30") << score << 2 << 30 << 10 << "card2_30"
        << QStringList{"2 дистанция 70м", "10.", "Сумма 2 дистанций", "Тула"};
    QTest::newRow("score, 2 x 36") << score << 2 << 36 << 6 << "card2_36"
        << QStringList{"2 дистанция 70м", "6.", "Сумма 2 дистанций"};
    QTest::newRow("score, 3 x 36") << score << 3 << 36 << 6 << "card3_36"
        << QStringList{"3 дистанция 70м", "Сумма 3 дистанций"};
    QTest::newRow("score, 4 x 36") << score << 4 << 36 << 6 << "card4_36"
        << QStringList{"4 дистанция 70м", "Сумма 4 дистанций"};
    QTest::newRow("final") << "printFinalCards" << 2 << 36 << 6 << "final_card1"
        << QStringList{"1/32 финала", "Финал"};
    // clang-format on
}

// Each card template prints its head and its grid for the shape that chooses it.
void TestPrintCards::everyTemplatePrints()
{
    QFETCH(QString, slot);
    QFETCH(int, rounds);
    QFETCH(int, shots);
    QFETCH(int, series);
    QFETCH(QString, card);
    QFETCH(QStringList, texts);
    // addRound() takes the series before the shots, the reverse of the order of the data columns.
    for (int n = 1; n <= rounds; ++n)
        fx->db.addRound(comp, n, 70, series, shots, 0);
    fx->db.addArcher(comp, "Иванов", "Иван", 2, 0, {{"target", "5A"}});
    printer->print([&] { QMetaObject::invokeMethod(reports.get(), slot.toLatin1().constData()); });
    // Checked ahead of the texts, so a wrong choice of template is reported as such and not as a
    // missing word.
    QCOMPARE(reports->document().templateFile(),
             QStringLiteral(":/reports/cards/%1.xml").arg(card));
    QVERIFY(!printer->lastPdf.isEmpty());
    QCOMPARE(pdfPages(printer->lastPdf), 1);
    const QString text = pdfText(printer->lastPdf);
    QVERIFY2(inOrder(text, {"Кубок области", "Иванов Иван"}), qPrintable(text));
    // These two cards are exempt from the check of the butt; the others must show 5A.
    if (card != QLatin1String("archer_card2_48") && card != QLatin1String("final_card1"))
        QVERIFY2(text.contains("5A"), qPrintable(text));
    for (const QString &t : texts)
        QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" in\n") + text));
}

// A round deleted in the competition dialog leaves the numbers 1 and 3: two distances, on the
// card of two.
void TestPrintCards::archerCardOfARoundDeleted()
{
    fx->db.addRound(comp, 1, 70, 6, 36, 0);
    // Number 3 with no number 2. The card is chosen by how many rounds there are, 2 x 36, not by
    // the highest number, which would ask for the card of three.
    fx->db.addRound(comp, 3, 50, 6, 36, 0);
    fx->db.addArcher(comp, "Иванов", "Иван", 2, 0, {{"target", "5A"}});
    printer->print([&] { reports->printArcherCards(); });
    QCOMPARE(reports->document().templateFile(),
             QStringLiteral(":/reports/cards/archer_card2_36.xml"));
    const QString text = pdfText(printer->lastPdf);
    // The distances are numbered by their place on the card, so round 3 is printed as the second.
    QVERIFY2(inOrder(text, {"1 дистанция", "2 дистанция"}), qPrintable(text));
    QVERIFY2(!text.contains("3 дистанция"), qPrintable(text));
}

// Generates main() with an application object, which the message boxes need. The test class is
// declared in a .cpp file, so its moc file has to be included here as well, or its meta-object is
// missing at link time.
QTEST_MAIN(TestPrintCards)
#include "tst_printcards.moc"
