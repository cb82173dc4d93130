// The card templates: the committed resources are what tools/cardgen.py writes, the match
// card's fields lie where the card was drawn, the template table picks a card (or none) for
// every shape of competition, and every variable of a card is answered by its rows.
#include "reports/cardrows.h"
#include "reports/reporttemplates.h"
#include "reportsfixture.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The Qt resource directory compiled into the test binary. The tests compare, parse and list the
// cards here, so a template missing from the resource collection fails even if its file is in the
// source tree.
const QString cardsDir = QStringLiteral(":/reports/cards");

// A file that cannot be opened reads as empty bytes, with no error of its own. Callers therefore
// check separately that the file is there, by comparing listings or by requiring a non-empty
// result.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Walks from the root element to "Report" and returns its first child element, the band; the page
// is the parent of the result. The element is a handle into the tree that *doc holds, so the
// caller must keep doc alive while using it. An unreadable or malformed resource gives a null
// element, whose attributes read as empty strings.
QDomElement cardBand(const QString &resource, QDomDocument *doc)
{
    doc->setContent(readAll(resource));
    return doc->documentElement().firstChildElement(QStringLiteral("Report")).firstChildElement();
}

// The bracketed variables of every attribute of a template.
QSet<QString> variables(const QString &resource)
{
    // The inner class excludes both brackets, so each match is one innermost pair: "[comp_title]"
    // captures "comp_title". The search runs over the raw text of the file, not over parsed
    // attributes.
    static const QRegularExpression variable(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QSet<QString> names;
    const QString text = QString::fromUtf8(readAll(resource));
    auto it = variable.globalMatch(text);
    while (it.hasNext())
        names.insert(it.next().captured(1));
    return names;
}

// The union of the keys of all rows. A key counts when at least one row has it, whatever its
// value, so an empty value still answers a variable.
QSet<QString> keys(const QList<ReportRecord> &rows)
{
    QSet<QString> names;
    for (const ReportRecord &row : rows)
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            names.insert(it.key());
    return names;
}

} // namespace

// Qt Test runs each private slot as a test and feeds matchCardFields() and choice() once per row
// of the _data function of the same name. The tests share no members: each loads the templates or
// builds the database it needs, so they can be run singly.
class TestCardTemplates : public QObject
{
    Q_OBJECT

private slots:
    void generatedByTheTool();
    void matchCardPage();
    void matchCardFields_data();
    void matchCardFields();
    void choice_data();
    void choice();
    void variablesAnswered();
};

// The committed card templates are the tool's output, byte for byte, and there is no other.
void TestCardTemplates::generatedByTheTool()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QVERIFY2(!python.isEmpty(), "python3 is needed (tools/install-deps.sh installs it)");
    // The tool is run from the source tree, not from the build directory, so the test environment
    // has to name the root of that tree.
    const QString source = qEnvironmentVariable("VANTREL_SOURCE_DIR");
    QVERIFY(!source.isEmpty());
    // The tool writes into a temporary directory that is removed at the end of the test, so a run
    // never changes the committed cards.
    QTemporaryDir out;
    QProcess tool;
    tool.start(python, {source + QStringLiteral("/tools/cardgen.py"), QStringLiteral("--output"),
                        out.path()});
    // False both when the tool does not finish within 60 seconds and when it could not be started
    // at all.
    QVERIFY(tool.waitForFinished(60000));
    // The exit code means something only after a normal exit, so a crash is tested for first. The
    // tool's own error output becomes the failure message.
    QVERIFY2(tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0,
             tool.readAllStandardError().constData());

    // Both listings are sorted by name, so the comparison below fails for a missing card, an extra
    // one or a renamed one. It has to come before the loop: a file absent from one side would
    // otherwise read as empty bytes there.
    const QStringList generated = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(QDir(cardsDir).entryList(QDir::Files, QDir::Name), generated);
    // Two empty listings would compare equal, so a lower bound is needed. Thirteen is the number
    // of different cards that choice_data() expects: six for archers, five for scores, one for
    // matches and one for teams.
    QVERIFY(generated.size() >= 13);
    for (const QString &name : generated) {
        const QByteArray expected = readAll(out.filePath(name));
        QVERIFY2(readAll(cardsDir + QLatin1Char('/') + name) == expected,
                 qPrintable(name
                            + QStringLiteral(" differs from the output of "
                                             "tools/cardgen.py: run the tool")));
        // Every card is a landscape sheet: a page laid out landscape but marked portrait
        // would be squeezed onto a portrait sheet.
        QDomDocument doc;
        // cardBand() returns the band, and the page attributes sit on its parent.
        const QDomElement page =
            cardBand(cardsDir + QLatin1Char('/') + name, &doc).parentNode().toElement();
        QCOMPARE(page.attribute("orientation"), QStringLiteral("1"));
        QVERIFY(page.attribute("pageWidth").toInt() > page.attribute("pageHeight").toInt());
    }
}

// Pins the page, the band and the totals of the match card; matchCardFields() then checks single
// fields by position.
void TestCardTemplates::matchCardPage()
{
    QDomDocument doc;
    const QDomElement band = cardBand(cardsDir + QStringLiteral("/final_card1.xml"), &doc);
    QCOMPARE(doc.documentElement().attribute("lib"), QStringLiteral("ReportEngine"));
    const QDomElement page = band.parentNode().toElement();
    // Attributes are text and toInt() gives 0 for a missing one. No expected value here is 0, so
    // an absent attribute fails as well.
    const QList<QPair<const char *, int>> pageAttributes = {
        {"pageWidth", 1188}, {"pageHeight", 844},   {"marginsLeft", 20}, {"marginsRight", 40},
        {"marginsTop", 10},  {"marginsBottom", 40}, {"orientation", 1},  {"pageNo", 1}};
    for (const auto &[name, value] : pageAttributes)
        QCOMPARE(page.attribute(name).toInt(), value);
    QCOMPARE(band.attribute("type"), QStringLiteral("MasterData"));
    QCOMPARE(band.attribute("name"), QStringLiteral("MasterDataBand"));
    QCOMPARE(band.attribute("height").toInt(), 600);
    QCOMPARE(band.attribute("width").toInt(), 1108);
    // The band is the only element on the page, so the loop below sees every field of the card.
    QCOMPARE(band.nextSiblingElement().isNull(), true);

    int fields = 0;
    int boxes = 0;
    int lowest = 0;
    for (QDomElement f = band.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        ++fields;
        QCOMPARE(f.attribute("type"), QStringLiteral("label"));
        QCOMPARE(f.attribute("backgroundColor"), QStringLiteral("rgba(255,255,255,0)"));
        QCOMPARE(f.attribute("borderColor"), QStringLiteral("rgba(0,0,0,255)"));
        QCOMPARE(f.attribute("aligmentH"), QStringLiteral("hCenter"));
        QCOMPARE(f.attribute("aligmentV"), QStringLiteral("vCenter"));
        // A field without text is a box to be filled in by hand.
        if (f.attribute("value").isEmpty())
            ++boxes;
        lowest = std::max(lowest, f.attribute("top").toInt() + f.attribute("height").toInt());
    }
    // The title and the name, then six blocks of 48 fields: 9 in the head (butt label and box,
    // stage, three arrows, three sums), 5 set rows of one label and 6 cells (35), and 4 for the
    // shoot-off and the winner.
    QCOMPARE(fields, 2 + 6 * 48);
    // The empty fields of a block are the butt box, 5 x 6 = 30 set cells, the shoot-off box and
    // the winner box, 33 in all.
    QCOMPARE(boxes, 6 * 33);
    // The lowest edge belongs to the boxes at the foot of the bottom blocks: top 708 plus height
    // 24.
    QCOMPARE(lowest, 732);
}

// One block is listed in detail and the others by sample fields. All blocks share the same offsets
// from their origin, so a block that moves as a whole or uses other offsets shows up in its
// samples.
void TestCardTemplates::matchCardFields_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("font");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("framed");
    // clang-format off
    QTest::newRow("title") << "[comp_title]" << 20 << 0 << 550 << 60 << 12 << false << false;
    QTest::newRow("name") << "[name1]" << 60 << 40 << 1100 << 30 << 12 << true << false;
    // The 1/32 block at (320, 70).
    QTest::newRow("butt label") << "№ Щита" << 320 << 70 << 84 << 36 << 8 << false << false;
    QTest::newRow("butt box") << "" << 320 << 100 << 84 << 36 << 9 << false << true;
    QTest::newRow("stage") << "1/32 финала" << 404 << 70 << 420 << 36 << 8 << false << false;
    QTest::newRow("arrow 1") << "1." << 404 << 100 << 42 << 36 << 9 << false << true;
    // Columns are 42 wide and start at 404, so the third arrow is at 404 + 2 x 42 = 488.
    QTest::newRow("arrow 3") << "3." << 488 << 100 << 42 << 36 << 9 << false << true;
    QTest::newRow("set sum") << "Сумма\n3х" << 530 << 100 << 42 << 36 << 6 << false << true;
    QTest::newRow("set points") << "Баллы в сете" << 572 << 100 << 42 << 36 << 6 << false << true;
    QTest::newRow("points") << "Сумма баллов" << 614 << 100 << 42 << 36 << 6 << false << true;
    QTest::newRow("set 1") << "1." << 383 << 136 << 21 << 24 << 9 << false << true;
    // Set rows are 24 high and start at 136, so the fifth is at 136 + 4 x 24 = 232. The label is
    // 21 wide and ends at 404, where the first cell begins.
    QTest::newRow("set 5") << "5." << 383 << 232 << 21 << 24 << 9 << false << true;
    QTest::newRow("set 5 first cell") << "" << 404 << 232 << 42 << 24 << 9 << false << true;
    QTest::newRow("set 5 last cell") << "" << 614 << 232 << 42 << 24 << 9 << false << true;
    QTest::newRow("shoot-off") << "Перестрелка" << 340 << 251 << 168 << 24 << 6 << false << false;
    QTest::newRow("shoot-off box") << "" << 382 << 268 << 84 << 24 << 6 << false << true;
    QTest::newRow("winner") << "Отметить \"V\" Победителя" << 508 << 251 << 168 << 24 << 6 << false << false;
    QTest::newRow("winner box") << "" << 550 << 268 << 84 << 24 << 6 << false << true;
    // The other blocks by their origins: columns 320 and 720, rows 70, 290 and 510.
    QTest::newRow("1/16") << "1/16 финала" << 404 << 290 << 420 << 36 << 8 << false << false;
    QTest::newRow("1/8") << "1/8 финала" << 404 << 510 << 420 << 36 << 8 << false << false;
    QTest::newRow("1/4") << "1/4 финала" << 804 << 70 << 420 << 36 << 8 << false << false;
    QTest::newRow("1/2") << "1/2 финала" << 804 << 290 << 420 << 36 << 8 << false << false;
    QTest::newRow("final") << "Финал" << 804 << 510 << 420 << 36 << 8 << false << false;
    QTest::newRow("final butt box") << "" << 720 << 540 << 84 << 36 << 9 << false << true;
    // Origin (720, 510) plus the offset of the winner box in the first block, (550 - 320, 268 -
    // 70) = (230, 198), gives (950, 708).
    QTest::newRow("final winner box") << "" << 950 << 708 << 84 << 24 << 6 << false << true;
    // clang-format on
}

// The fields of the match card lie where the card was drawn.
void TestCardTemplates::matchCardFields()
{
    QFETCH(QString, value);
    QFETCH(int, left);
    QFETCH(int, top);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, font);
    QFETCH(bool, bold);
    QFETCH(bool, framed);
    QDomDocument doc;
    const QDomElement band = cardBand(cardsDir + QStringLiteral("/final_card1.xml"), &doc);
    // Text alone does not identify a field, since "1." labels both an arrow and a set and the
    // boxes have no text. Value, left and top together do; the remaining columns are then compared
    // on the field found.
    QDomElement found;
    for (QDomElement f = band.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
        if (f.attribute("value") == value && f.attribute("left").toInt() == left
            && f.attribute("top").toInt() == top)
            found = f;
    QVERIFY2(!found.isNull(), "no such field");
    QCOMPARE(found.attribute("width").toInt(), width);
    QCOMPARE(found.attribute("height").toInt(), height);
    QCOMPARE(found.attribute("fontSize").toInt(), font);
    QCOMPARE(found.attribute("fontBold") == QLatin1String("1"), bold);
    // A frame is told by the colour of its four sides. The attribute borderColor is no help,
    // because matchCardPage() finds it black on every field.
    const QString side =
        framed ? QStringLiteral("rgba(0,0,0,255)") : QStringLiteral("rgba(255,255,255,0)");
    for (const char *name : {"borderTop", "borderBottom", "borderLeft", "borderRight"})
        QCOMPARE(found.attribute(name), side);
}

// Each row gives the shape of a competition and the base name of the expected card. The document
// is stored as an int, and choice() casts it back to the enumeration.
void TestCardTemplates::choice_data()
{
    using D = ReportTemplates::Document;
    QTest::addColumn<int>("document");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("shots");
    QTest::addColumn<int>("arrows");   // per end
    QTest::addColumn<QString>("card"); // empty: none fits
    const int archer = int(D::ArcherCards);
    const int score = int(D::ScoreCards);
    // clang-format off
    // Archer cards: the largest round number and the largest shot count.
    QTest::newRow("archer, no rounds") << archer << 0 << 0 << 0 << "archer_card1";
    QTest::newRow("archer, 1 x 72") << archer << 1 << 72 << 6 << "archer_card1";
    QTest::newRow("archer, 2 x 30") << archer << 2 << 30 << 3 << "archer_card2_30";
    // An exact shot count decides before the size of the ends: 30 shots take the 30-shot card in
    // sixes as well as in threes.
    QTest::newRow("archer, 2 x 30 in sixes") << archer << 2 << 30 << 6 << "archer_card2_30";
    QTest::newRow("archer, 2 x 36") << archer << 2 << 36 << 6 << "archer_card2_36";
    QTest::newRow("archer, 2 x 36 in threes") << archer << 2 << 36 << 3 << "archer_card2_36";
    QTest::newRow("archer, 2 x 48") << archer << 2 << 48 << 2 << "archer_card2_48";
    QTest::newRow("archer, 3 x 36") << archer << 3 << 36 << 6 << "archer_card3_36";
    QTest::newRow("archer, 4 x 36") << archer << 4 << 36 << 6 << "archer_card4_36";
    // More than four rounds fall back to the single archer card, whereas the score cards have no
    // such fallback and expect none for the same shape.
    QTest::newRow("archer, 5 x 36") << archer << 5 << 36 << 6 << "archer_card1";
    // Fallbacks: a grid that holds the ends.
    QTest::newRow("archer, 2 x 24 in threes") << archer << 2 << 24 << 3 << "archer_card2_30";
    QTest::newRow("archer, 2 x 24 in sixes") << archer << 2 << 24 << 6 << "archer_card2_36";
    // With the arrows per end unknown (0), the 36-shot grid is expected although 20 shots would
    // fit the smaller one.
    QTest::newRow("archer, 2 x 20 unknown ends") << archer << 2 << 20 << 0 << "archer_card2_36";
    QTest::newRow("archer, 2 x 33") << archer << 2 << 33 << 3 << "archer_card2_36";
    QTest::newRow("archer, 3 x 30") << archer << 3 << 30 << 3 << "archer_card3_36";
    QTest::newRow("archer, 4 x 12") << archer << 4 << 12 << 6 << "archer_card4_36";
    // None holds them: the user is told.
    QTest::newRow("archer, 2 x 72") << archer << 2 << 72 << 6 << "";
    // The 48-shot card serves only its exact count: 40 shots in twos are too many for the 36-shot
    // grid and get no card.
    QTest::newRow("archer, 2 x 40") << archer << 2 << 40 << 2 << "";
    QTest::newRow("archer, 3 x 48") << archer << 3 << 48 << 2 << "";
    // Score cards: the distinct round numbers; up to 30 shots print on the 30-shot card.
    QTest::newRow("score, no rounds") << score << 0 << 0 << 0 << "card2";
    QTest::newRow("score, 1 x 30") << score << 1 << 30 << 3 << "card2";
    QTest::newRow("score, 1 x 36") << score << 1 << 36 << 6 << "card2";
    QTest::newRow("score, 2 x 18") << score << 2 << 18 << 3 << "card2_30";
    QTest::newRow("score, 2 x 30") << score << 2 << 30 << 6 << "card2_30";
    QTest::newRow("score, 2 x 36") << score << 2 << 36 << 6 << "card2_36";
    QTest::newRow("score, 3 x 36") << score << 3 << 36 << 6 << "card3_36";
    QTest::newRow("score, 4 x 36") << score << 4 << 36 << 6 << "card4_36";
    QTest::newRow("score, 2 x 33") << score << 2 << 33 << 3 << "card2_36";
    QTest::newRow("score, 3 x 30") << score << 3 << 30 << 3 << "card3_36";
    QTest::newRow("score, 4 x 24") << score << 4 << 24 << 6 << "card4_36";
    QTest::newRow("score, 1 x 60") << score << 1 << 60 << 3 << "";
    QTest::newRow("score, 2 x 72") << score << 2 << 72 << 6 << "";
    QTest::newRow("score, 5 x 36") << score << 5 << 36 << 6 << "";
    // Match and team cards fit every competition.
    QTest::newRow("match cards") << int(D::FinalCards) << 7 << 99 << 0 << "final_card1";
    // Rounds and shots play no part for these two documents: 7 rounds of 99 shots and no rounds at
    // all each get the one card of their kind.
    QTest::newRow("team cards") << int(D::TeamCards) << 0 << 0 << 0 << "team_card2";
    // clang-format on
}

void TestCardTemplates::choice()
{
    QFETCH(int, document);
    QFETCH(int, rounds);
    QFETCH(int, shots);
    QFETCH(int, arrows);
    QFETCH(QString, card);
    const ReportTemplates::Choice c =
        ReportTemplates::choose(ReportTemplates::Document(document), rounds, shots, arrows);
    // A refusal has an empty resource and a message that names both counts, so 2 x 72 must appear
    // in it as 2 and 72.
    if (card.isEmpty()) {
        QVERIFY(c.resource.isEmpty());
        QVERIFY2(
            c.error.contains(
                QStringLiteral("дистанций %1, выстрелов на дистанции %2").arg(rounds).arg(shots)),
            qPrintable(c.error));
        return;
    }
    QCOMPARE(c.resource, cardsDir + QLatin1Char('/') + card + QStringLiteral(".xml"));
    // Fallback cards must be reported as complete too, not only exact matches.
    QVERIFY(c.complete);
    QVERIFY(c.error.isEmpty());
    // A name in the template table with no resource behind it would pass the comparison above and
    // fail here.
    QVERIFY(QFile::exists(c.resource));
}

// Every variable of a card is answered: by the frame (competition, header colour) or by a
// key of the rows that card prints. A misspelt variable would print nothing.
void TestCardTemplates::variablesAnswered()
{
    // The fixture owns the database that db refers to, so it has to stay in scope for the whole
    // test.
    ReportsFixture fx;
    TestDatabase &db = fx.db;
    const QSet<QString> frame = {"comp_title", "comp_city", "comp_date", "header_color"};

    // Four distances for the archer cards; two paired archers for the score cards.
    const int four = db.addCompetition(QStringLiteral("Четыре"));
    for (int n = 1; n <= 4; ++n)
        db.addRound(four, n, 70, 6, 36, 0);
    const int a = db.addArcher(four, "Иванов", "И", 2, 0, {{"target", "1A"}});
    db.addArcher(four, "Петров", "П", 2, 0, {{"target", "1B"}});
    const int two = db.addCompetition(QStringLiteral("Две"));
    db.addRound(two, 1, 70, 6, 36, 0);
    db.addRound(two, 2, 70, 6, 36, 0);
    db.addArcher(two, "Сидоров", "С", 2, 0, {{"target", "1A"}});
    db.addArcher(two, "Орлов", "О", 2, 0, {{"target", "1B"}});
    // These two have no target and serve to fill the team of three; the mixed team reuses the
    // first of them.
    const int b = db.addArcher(four, "Зуев", "З", 2, 0);
    const int c = db.addArcher(four, "Юдин", "Ю", 2, 0);
    fx.addTeam(four, "Команда", 2, 0, 0, {a, b, c});
    fx.addTeam(four, "Микс", 2, 2, 0, {a, b});

    // The contexts and rows are read only now, after the last insert, so that the archers and
    // teams are there to be found.
    const ReportContext context4 = ReportContext::current(four);
    const ReportContext context2 = ReportContext::current(two);
    const DocumentRows::CardRounds rounds4 = DocumentRows::cardRounds(four);
    const DocumentRows::CardRounds rounds2 = DocumentRows::cardRounds(two);
    const QSet<QString> archerKeys = keys(DocumentRows::archerCards(context4, rounds4, {1}));
    // Score rows are taken from both competitions and their keys united, because score cards exist
    // for two rounds and for four.
    const QSet<QString> scoreKeys = keys(DocumentRows::scoreCards(context4, rounds4))
                                    + keys(DocumentRows::scoreCards(context2, rounds2));
    const QSet<QString> finalKeys = keys(DocumentRows::finalCards(context4));
    // The butt of a team match is written in by hand: the card's "[target1]" stays empty.
    const QSet<QString> teamKeys =
        keys(DocumentRows::teamCards(context4)) + QSet<QString>{QStringLiteral("target1")};

    for (const QString &name : QDir(cardsDir).entryList(QDir::Files)) {
        // The family of a card is told by the start of its file name. Any name that matches none
        // of the three prefixes is checked against the team rows, so a new family needs its own
        // branch here.
        const QSet<QString> answered =
            frame
            + (name.startsWith(QLatin1String("archer_card"))  ? archerKeys
               : name.startsWith(QLatin1String("card"))       ? scoreKeys
               : name.startsWith(QLatin1String("final_card")) ? finalKeys
                                                              : teamKeys);
        const QSet<QString> used = variables(cardsDir + QLatin1Char('/') + name);
        // An unreadable card would give an empty set, and an empty set has nothing unanswered;
        // this check keeps it from passing.
        QVERIFY2(!used.isEmpty(), qPrintable(name));
        const QSet<QString> unanswered = used - answered;
        QVERIFY2(unanswered.isEmpty(),
                 qPrintable(name + QStringLiteral(": ") + unanswered.values().join(", ")));
    }
}

// The class is declared in this source file, so its moc output has to be included here, after the
// class.
QTEST_MAIN(TestCardTemplates)
#include "tst_cardtemplates.moc"
