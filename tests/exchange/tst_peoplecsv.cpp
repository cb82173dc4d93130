// The people exchange file and the Ianseo CSV import: what they carry, how namesakes and
// repeated imports are told apart, divisions by name, no import without a competition, and
// an import that fails half way leaves nothing behind.
#include "core/exchange/exchangefile.h"
#include "core/exchange/ianseocsv.h"
#include "core/exchange/peopleexchange.h"

#include "testdatabase.h"

#include <QFile>
#include <QJsonArray>
#include <QStringEncoder>
#include <QTest>

using PeopleExchange::Place;

// Checks the moving of people between databases through PeopleExchange, and of archers into a
// competition through IanseoCsv. Qt Test runs the private slots in the order of their declaration,
// and a slot ending in _data fills the table whose rows its namesake then takes one by one. Tests
// that need a database make their own TestDatabase, put rows in, run an export or import, and
// compare the report and the stored rows with literal texts. Tests of refusals take a dump after
// the preparation and require the same dump afterwards, so a partial write shows up as a
// difference.
class TestPeopleCsv : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls initTestCase once before the other slots, and a skip raised here skips them
    // too, so a machine without the chosen database backend reports a skip and not a row of
    // failures.
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    void registerRoundTrip();
    void competitionArchersExport();
    void namesakes_data();
    void namesakes();
    void divisionsByName();
    void intoCompetition();
    void noCompetitionWritesNothing();
    void failedPeopleImportWritesNothing();
    void blankFirstAndMiddleNamesImport();
    void valuesThatDoNotFitRefuseTheFile_data();
    void valuesThatDoNotFitRefuseTheFile();
    void fileWithoutPeopleIsRefused_data();
    void fileWithoutPeopleIsRefused();
    void exportRefusesWhatTheImportWould_data();
    void exportRefusesWhatTheImportWould();

    void csvFixture();
    void csvSecondImportAddsNobody();
    void csvLines_data();
    void csvLines();
    void csvLevels_data();
    void csvLevels();
    void csvFlags_data();
    void csvFlags();
    void csvWithoutCompetition();
    void failedCsvImportWritesNothing();
};

namespace {

// Builds the four fields by which the imports tell people apart. Middle name and birth date are
// QVariant so that a caller can pass QVariant() for a missing value, as opposed to the default
// empty text. The map serves both as a database row and, through QJsonObject::fromVariantMap, as a
// person of a file.
QVariantMap person(const QString &last, const QString &first, const QVariant &middle = QString(),
                   const QVariant &bdate = QString())
{
    return {{QStringLiteral("lastname"), last},
            {QStringLiteral("firstname"), first},
            {QStringLiteral("middlename"), middle},
            {QStringLiteral("bdate"), bdate}};
}

// Every column a person file carries, with the division by its name.
const QString kPersonColumns = QStringLiteral(
    "p.lastname, p.firstname, p.middlename, p.bdate, p.gender, p.level, d.name, p.city, "
    "p.region, p.dept, p.school, p.traner, p.phone, p.misc");

QByteArray fixture()
{
    // EXCHANGE_TEST_DATA is a string literal given by the build and is joined to the file name at
    // compile time. If the file can't be opened the result is empty, which csvFixture notices at
    // its check for line ends.
    QFile file(QStringLiteral(EXCHANGE_TEST_DATA "/ianseo_cp1251.csv"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The archers of a file of one archer line whose given fields hold the given texts, behind a
// first line that is no header.
QList<IanseoCsv::Archer> parseLine(const QList<int> &fieldNumbers, const QString &text)
{
    // Fields count from 0, so there are 21 empty ones, 0 to 20. Last name and first name are
    // filled because the parser skips a line without a first name, and a skipped line would leave
    // the callers no archer to look at.
    QStringList fields(21);
    fields[10] = QStringLiteral("Фамилия");
    fields[11] = QStringLiteral("Имя");
    fields[12] = QStringLiteral("M");
    // Comes after the defaults, so the given text wins if a caller names one of those fields. The
    // text must hold no semicolon, or the fields behind it would move by one.
    for (const int f : fieldNumbers)
        fields[f] = text;
    // The parser reads windows-1251 bytes, so the Cyrillic names are encoded that way. The leading
    // "x;y;z" has three fields at the semicolon, which is enough for the parser to choose the
    // semicolon for the whole file; being too short for an archer, it adds nobody to the result.
    QStringEncoder encode("windows-1251");
    const QByteArray line = encode(QStringLiteral("x;y;z\n") + fields.join(QLatin1Char(';')));
    return IanseoCsv::parse(line).archers;
}

} // namespace

// Exports a register, reads the document back into the same register, then into a fresh one. The
// same query runs on both databases, so the texts in `before` can be compared directly.
void TestPeopleCsv::registerRoundTrip()
{
    // Shows the division by its name because its id may differ from one database to the next. The
    // LEFT JOIN keeps people whose category matches no division; an inner join would drop them
    // from both sides and hide a loss.
    const QString select =
        QStringLiteral("SELECT %1 FROM peoples p LEFT JOIN divizions d ON d.id = p.category "
                       "ORDER BY p.id")
            .arg(kPersonColumns);
    // Both outlive the block below. The import and export functions are handed no database, so the
    // first TestDatabase has to be gone before the fresh one is made, while its rows and its
    // exported document are still needed.
    QStringList before;
    QJsonObject document;
    {
        TestDatabase db;
        const int crossbow = db.insert(QStringLiteral("divizions"),
                                       {{QStringLiteral("name"), QStringLiteral("Арбалет")},
                                        {QStringLiteral("shortname"), QStringLiteral("АР")},
                                        {QStringLiteral("editable"), 1}});
        // One person with a value in each of the 14 exchanged columns, so a column lost on the way
        // makes the rows differ. Inserting a map into a QVariantMap adds its entries to those that
        // person() has set.
        QVariantMap full = person(QStringLiteral("Иванов"), QStringLiteral("Иван"),
                                  QStringLiteral("Петрович"), QStringLiteral("07.03.2005"));
        full.insert({{QStringLiteral("gender"), 0},
                     {QStringLiteral("level"), 6},
                     {QStringLiteral("category"), crossbow},
                     {QStringLiteral("city"), QStringLiteral("Тверь")},
                     {QStringLiteral("region"), QStringLiteral("Тверская")},
                     {QStringLiteral("dept"), QStringLiteral("Динамо")},
                     {QStringLiteral("school"), QStringLiteral("СШОР")},
                     {QStringLiteral("traner"), QStringLiteral("Сидоров")},
                     {QStringLiteral("phone"), QStringLiteral("123")},
                     {QStringLiteral("misc"), QStringLiteral("заметка")}});
        db.insert(QStringLiteral("peoples"), full);
        // The counterpart with as little as possible: middle name and birth date are missing, and
        // the division is number 2, which is there in a new database without being imported.
        QVariantMap sparse =
            person(QStringLiteral("Петрова"), QStringLiteral("Анна"), QVariant(), QVariant());
        sparse.insert(QStringLiteral("category"), 2);
        db.insert(QStringLiteral("peoples"), sparse);
        before = db.rows(select);

        QString error;
        const QJsonObject exported = PeopleExchange::exportPeople(Place::Register, -1, &error);
        QVERIFY2(!exported.isEmpty(), qPrintable(error));
        const QJsonArray people = exported.value(QStringLiteral("peoples")).toArray();
        QCOMPARE(people.size(), 2);
        QCOMPARE(people.at(0).toObject().keys().size(), 14); // no id
        // The list holds the crossbow division alone, although the second person is in division 2.
        // Built-in divisions have the same number in each database and travel as that number,
        // without an entry in the list.
        QCOMPARE(exported.value(QStringLiteral("divizions")).toArray().size(), 1);
        // Goes through the text of a file and back, so the imports below get what a reader of the
        // file would get, not the object in memory.
        QVERIFY(Exchange::parseObject(Exchange::documentText(exported), &document, &error));

        // Into the same register: both are there already.
        const PeopleExchange::ImportReport same =
            PeopleExchange::importPeople(document, Place::Register, -1);
        // Both people match on name and birth date, so the report must say skipped, and the
        // unchanged rows show that skipping does not rewrite a person either.
        QVERIFY2(same.ok, qPrintable(same.error));
        QCOMPARE(same.skipped, 2);
        QCOMPARE(db.rows(select), before);
    }
    // Into the register of another computer, the note included; a second import adds nobody.
    TestDatabase fresh;
    const PeopleExchange::ImportReport first =
        PeopleExchange::importPeople(document, Place::Register, -1);
    QVERIFY2(first.ok, qPrintable(first.error));
    QCOMPARE(first.added, 2);
    QCOMPARE(first.divisionsCreated, 1);
    // Equal rows mean that the crossbow division was created and the first person was linked to
    // it. Ordering by id also checks that people go in in the order of the file.
    QCOMPARE(fresh.rows(select), before);
    const PeopleExchange::ImportReport second =
        PeopleExchange::importPeople(document, Place::Register, -1);
    QCOMPARE(second.added, 0);
    QCOMPARE(second.skipped, 2);
    QCOMPARE(fresh.rows(select), before);
}

// A competition's archers leave in the same form as the people of the register. What belongs to
// this one competition, the target and the shift, stays behind, while the note goes along.
void TestPeopleCsv::competitionArchersExport()
{
    TestDatabase db;
    const TestDatabase::Sample sample = db.fillSample();
    // Gives the first archer a target, a shift and a note, so the checks below can tell a column
    // that is left out on purpose from one that was merely empty.
    db.exec(QStringLiteral("UPDATE archers SET target = '3a', shift = 2, misc = ? WHERE id = ?"),
            {QStringLiteral("с 2-го круга"), sample.archerIds.at(0)});
    const QJsonObject exported = PeopleExchange::exportPeople(Place::Competition, sample.compId);
    const QJsonArray people = exported.value(QStringLiteral("peoples")).toArray();
    QCOMPARE(people.size(), sample.archerIds.size());
    const QJsonObject first = people.at(0).toObject();
    QCOMPARE(first.value(QStringLiteral("lastname")).toString(), QStringLiteral("Иванов"));
    QCOMPARE(first.value(QStringLiteral("misc")).toString(), QStringLiteral("с 2-го круга"));
    QVERIFY(!first.contains(QStringLiteral("target")));
    QVERIFY(!first.contains(QStringLiteral("shift")));
    // The same 14 keys as in the register export, which is why one import can read both kinds of
    // file.
    QCOMPARE(first.keys().size(), 14);

    // Into another competition the note comes along.
    const int other = db.addCompetition(QStringLiteral("Другой"));
    // The sample archers are already in the first competition, but people are compared within the
    // competition they go into, so the empty second one takes them.
    const PeopleExchange::ImportReport r =
        PeopleExchange::importPeople(exported, Place::Competition, other);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(db.rows(QStringLiteral("SELECT misc FROM archers WHERE comp_id = ? AND lastname = ?"),
                     {other, QStringLiteral("Иванов")}),
             QStringList{QStringLiteral("с 2-го круга")});
}

// The rows differ from the stored person in one field at a time: first name, middle name, birth
// date, or the letter case of the last name. A single difference is enough to make a new person.
void TestPeopleCsv::namesakes_data()
{
    QTest::addColumn<QVariantMap>("incoming");
    QTest::addColumn<bool>("added");
    const QString last = QStringLiteral("Иванов"), first = QStringLiteral("Иван");
    const QString middle = QStringLiteral("Петрович"), born = QStringLiteral("07.03.2005");
    QTest::newRow("same person") << person(last, first, middle, born) << false;
    QTest::newRow("other middle name")
        << person(last, first, QStringLiteral("Сергеевич"), born) << true;
    QTest::newRow("other birth date")
        << person(last, first, middle, QStringLiteral("08.03.2005")) << true;
    QTest::newRow("other first name") << person(last, QStringLiteral("Пётр"), middle, born) << true;
    // Names of people are compared with their letter case, so ИВАНОВ goes in next to Иванов. Names
    // of divisions are treated differently: the export refuses two that differ in case alone.
    QTest::newRow("letter case differs")
        << person(QStringLiteral("ИВАНОВ"), first, middle, born) << true;
}

void TestPeopleCsv::namesakes()
{
    QFETCH(QVariantMap, incoming);
    QFETCH(bool, added);
    TestDatabase db;
    db.insert(QStringLiteral("peoples"),
              person(QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Петрович"),
                     QStringLiteral("07.03.2005")));
    // Without middle name and birth date: missing and empty are the same.
    db.insert(QStringLiteral("peoples"),
              person(QStringLiteral("Петров"), QStringLiteral("Пётр"), QVariant(), QVariant()));

    // The QVariantMap becomes a JSON person, put into the file twice below. The third entry,
    // noMiddle, carries empty texts where the stored Петров has no values, and must still be taken
    // for him.
    QJsonObject p = QJsonObject::fromVariantMap(incoming);
    const QJsonObject noMiddle{{QStringLiteral("lastname"), QStringLiteral("Петров")},
                               {QStringLiteral("firstname"), QStringLiteral("Пётр")},
                               {QStringLiteral("middlename"), QString()},
                               {QStringLiteral("bdate"), QString()}};
    // The same person twice in one file goes in once.
    const QJsonObject document{{QStringLiteral("peoples"), QJsonArray{p, p, noMiddle}}};
    const PeopleExchange::ImportReport r =
        PeopleExchange::importPeople(document, Place::Register, -1);
    QVERIFY(r.ok);
    // With a new person the first p is added, while the second p and noMiddle are skipped: 1
    // added, 2 skipped, 3 rows in the register. With the known person all three entries are
    // skipped and the 2 stored rows remain.
    QCOMPARE(r.added, added ? 1 : 0);
    QCOMPARE(r.skipped, added ? 2 : 3);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM peoples")).toInt(), added ? 3 : 2);
}

// A category in a file is the id that the division had where the file was written. The import
// looks up its name in the file's list, finds or creates the division of that name here, and
// stores the id it has here.
void TestPeopleCsv::divisionsByName()
{
    TestDatabase db;
    const int crossbow =
        db.insert(QStringLiteral("divizions"), {{QStringLiteral("name"), QStringLiteral("Арбалет")},
                                                {QStringLiteral("editable"), 1}});
    const auto inDivision = [](const QString &last, int category) {
        return QJsonObject{{QStringLiteral("lastname"), last},
                           {QStringLiteral("firstname"), QStringLiteral("А")},
                           {QStringLiteral("category"), category}};
    };
    // Three cases in one file: 7 is listed under a name that exists here, 8 under a name that does
    // not, and 3 is not listed at all because it is a built-in division. The ids 7 and 8 need not
    // match anything in this database.
    const QJsonObject document{
        {QStringLiteral("divizions"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), 7},
                                {QStringLiteral("name"), QStringLiteral("Арбалет")}},
                    QJsonObject{{QStringLiteral("id"), 8},
                                {QStringLiteral("name"), QStringLiteral("Ножи")},
                                {QStringLiteral("shortname"), QStringLiteral("Н")},
                                {QStringLiteral("editable"), 0},
                                {QStringLiteral("od"), 9}}}},
        {QStringLiteral("peoples"), QJsonArray{inDivision(QStringLiteral("Существующий"), 7),
                                               inDivision(QStringLiteral("Новый"), 8),
                                               inDivision(QStringLiteral("Встроенный"), 3)}}};
    const PeopleExchange::ImportReport r =
        PeopleExchange::importPeople(document, Place::Register, -1);
    QVERIFY(r.ok);
    QCOMPARE(r.divisionsCreated, 1);
    const int knives = db.value(QStringLiteral("SELECT id FROM divizions WHERE name = ?"),
                                {QStringLiteral("Ножи")})
                           .toInt();
    // The new division takes its short name and its order value 9 from the file, but becomes
    // editable although the file says 0: a division that came with a file counts as the user's
    // own.
    QCOMPARE(db.rows(QStringLiteral("SELECT shortname, editable, od FROM divizions WHERE id = ?"),
                     {knives}),
             QStringList{QStringLiteral("Н|1|9")});
    // 7 has become the id of the existing crossbow division and 8 the id of the new one, while 3
    // is stored as it is.
    QCOMPARE(db.rows(QStringLiteral("SELECT lastname, category FROM peoples ORDER BY id")),
             (QStringList{QStringLiteral("Существующий|%1").arg(crossbow),
                          QStringLiteral("Новый|%1").arg(knives), QStringLiteral("Встроенный|3")}));
}

void TestPeopleCsv::intoCompetition()
{
    TestDatabase db;
    const TestDatabase::Sample sample = db.fillSample();
    // The first person is already in the sample competition under the same name, and leaving out
    // middle name and birth date equals leaving them empty, so he is skipped. The second is new
    // and brings a division and a gender.
    const QJsonObject document{
        {QStringLiteral("peoples"),
         QJsonArray{QJsonObject{{QStringLiteral("lastname"), QStringLiteral("Иванов")},
                                {QStringLiteral("firstname"), QStringLiteral("Иван")}},
                    QJsonObject{{QStringLiteral("lastname"), QStringLiteral("Новиков")},
                                {QStringLiteral("firstname"), QStringLiteral("Илья")},
                                {QStringLiteral("category"), 2},
                                {QStringLiteral("gender"), 0}}}}};
    const PeopleExchange::ImportReport r =
        PeopleExchange::importPeople(document, Place::Competition, sample.compId);
    QVERIFY(r.ok);
    QCOMPARE(r.added, 1);
    QCOMPARE(r.skipped, 1);
    // An archer who came from a file has no link to the register (people_id 0), starts in shift 1
    // and has no target yet; the division is the one from the file. The expected text is 0, 1,
    // empty, 2.
    QCOMPARE(db.rows(QStringLiteral("SELECT people_id, shift, target, category FROM archers WHERE "
                                    "comp_id = ? AND lastname = ?"),
                     {sample.compId, QStringLiteral("Новиков")}),
             QStringList{QStringLiteral("0|1||2")});
    // The sample leaves the register empty, so a count of 0 shows that an import into a
    // competition does not add its archers to the register as well.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM peoples")).toInt(), 0);
}

void TestPeopleCsv::noCompetitionWritesNothing()
{
    TestDatabase db;
    db.fillSample();
    const QString before = db.dump();
    // The file also brings a division that doesn't exist here. If divisions were created before
    // the competition is looked up, the dump at the end would show it.
    const QJsonObject document{
        {QStringLiteral("divizions"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), 7},
                                {QStringLiteral("name"), QStringLiteral("Новый")}}}},
        {QStringLiteral("peoples"),
         QJsonArray{QJsonObject{{QStringLiteral("lastname"), QStringLiteral("Никто")},
                                {QStringLiteral("firstname"), QStringLiteral("Н")}}}}};
    // Neither number is a competition of this database: -1 is what callers pass for none, and 999
    // is an id with no row. Import and export must both refuse them with a message.
    for (const int compId : {-1, 999}) {
        const PeopleExchange::ImportReport r =
            PeopleExchange::importPeople(document, Place::Competition, compId);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QString error;
        QVERIFY(PeopleExchange::exportPeople(Place::Competition, compId, &error).isEmpty());
        QVERIFY(!error.isEmpty());
    }
    QCOMPARE(db.dump(), before);
}

void TestPeopleCsv::csvFixture()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Кубок"));
    const QByteArray bytes = fixture();
    // Fails at once if the fixture could not be read, and also if its line ends were turned into
    // bare line feeds on the way into the working copy, which would leave carriage returns
    // untested here.
    QVERIFY(bytes.contains("\r\n"));

    const IanseoCsv::Parsed parsed = IanseoCsv::parse(bytes);
    // The header is reported by its own flag and isn't counted in `skipped`.
    QVERIFY(parsed.headerSkipped);
    QCOMPARE(parsed.skipped, 2); // the short line and the line without a first name
    const IanseoCsv::ImportReport r = IanseoCsv::importArchers(parsed.archers, comp);
    QVERIFY2(r.ok, qPrintable(r.error));
    // Five archers come out of the parser. One repeats another of the same file, so 4 are stored
    // and 1 is counted as a duplicate.
    QCOMPARE(r.added, 4);
    QCOMPARE(r.duplicates, 1);
    // The city goes into the region as well, hence Тверь twice. The two named Иванов Иван are both
    // kept because their birth dates differ. The second row has the flags 1, 0, 1, 1 and so shows
    // that a stated value replaces the default of final, teams and team_finals. Middle name and
    // target stay empty, the shift is 1, and people_id is 0.
    QCOMPARE(
        db.rows(QStringLiteral(
                    "SELECT lastname, firstname, bdate, gender, level, category, city, region, "
                    "school, comp, final, teams, team_finals, middlename, shift, target, people_id "
                    "FROM archers WHERE comp_id = ? ORDER BY id"),
                {comp}),
        (QStringList{
            QStringLiteral("Иванов|Иван|07.03.2005|0|6|2|Тверь|Тверь|СШОР №1|1|1|0|0||1||0"),
            QStringLiteral("Петрова|Анна||1|7|1|Санкт-Петербург|Санкт-Петербург||1|0|1|1||1||0"),
            QStringLiteral("Сидоров|Олег||0|0|2|Москва|Москва|Динамо|1|1|0|0||1||0"),
            QStringLiteral("Иванов|Иван|08.04.2006|0|3|2|Тверь|Тверь|Клуб|1|1|0|0||1||0"),
        }));
}

void TestPeopleCsv::csvSecondImportAddsNobody()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Кубок"));
    const int other = db.addCompetition(QStringLiteral("Другой"));
    const IanseoCsv::Parsed parsed = IanseoCsv::parse(fixture());
    QCOMPARE(IanseoCsv::importArchers(parsed.archers, comp).added, 4);
    const IanseoCsv::ImportReport again = IanseoCsv::importArchers(parsed.archers, comp);
    QCOMPARE(again.added, 0);
    // The parsed list still holds five archers, including the one that repeats another. Now each
    // of them finds a match in the competition, so there are 5 duplicates and not 4.
    QCOMPARE(again.duplicates, 5);
    // Another competition takes them all.
    QCOMPARE(IanseoCsv::importArchers(parsed.archers, other).added, 4);
}

// splitLines decides on one separator for the whole file from its first line, then cuts at each
// occurrence of it.
void TestPeopleCsv::csvLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("lines");
    // "a;b,c" gives two fields at the semicolon, fewer than three, so the comma is chosen. The
    // second line is then cut into x, y;z and w, its semicolon staying in the text.
    QTest::newRow("comma when the first line has under 3 fields at ;")
        << QByteArray("a;b,c\nx,y;z,w\n")
        << QList<QStringList>{{QStringLiteral("a;b"), QStringLiteral("c")},
                              {QStringLiteral("x"), QStringLiteral("y;z"), QStringLiteral("w")}};
    // Quotes are plain characters, so a separator between them still cuts: the second line gives
    // four fields, the third of them empty. Empty fields have to be kept, as the parser finds its
    // columns by position.
    QTest::newRow("semicolon, quotes have no meaning")
        << QByteArray("a;b;c\n\"x;y\";;z\n")
        << QList<QStringList>{
               {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
               {QStringLiteral("\"x"), QStringLiteral("y\""), QString(), QStringLiteral("z")}};
    // The carriage return must not end up in the last field, where it would spoil a comparison,
    // and neither an empty line nor the final line end gives a row.
    QTest::newRow("carriage returns and blank lines")
        << QByteArray("a;b;c\r\n\r\nd;e;f\r\n")
        << QList<QStringList>{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                              {QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f")}};
    QStringEncoder encode("windows-1251");
    QTest::newRow("windows-1251") << QByteArray(encode(QStringLiteral("Ёж;Щука;ъ\n")))
                                  << QList<QStringList>{{QStringLiteral("Ёж"),
                                                         QStringLiteral("Щука"),
                                                         QStringLiteral("ъ")}};
}

void TestPeopleCsv::csvLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, lines);
    QCOMPARE(IanseoCsv::splitLines(bytes), lines);
}

// The level field may hold a code from 0 to 10 or the name of a level. Anything else becomes 0.
void TestPeopleCsv::csvLevels_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("level");
    QTest::newRow("code") << QStringLiteral("9") << 9;
    QTest::newRow("highest code") << QStringLiteral("10") << 10;
    // Out of range gives 0 here and the archer is still imported, unlike in a people file, where
    // level 11 refuses the whole file.
    QTest::newRow("above the table") << QStringLiteral("11") << 0;
    QTest::newRow("negative") << QStringLiteral("-1") << 0;
    QTest::newRow("name") << QStringLiteral("МС") << 8;
    QTest::newRow("junior name") << QStringLiteral("2юн") << 2;
    QTest::newRow("other text") << QStringLiteral("Master") << 0;
    QTest::newRow("empty") << QString() << 0;
}

void TestPeopleCsv::csvLevels()
{
    QFETCH(QString, field);
    QFETCH(int, level);
    // Field 16 holds the level. The check of the size comes first because first() on an empty list
    // is not allowed.
    const QList<IanseoCsv::Archer> archers = parseLine({16}, field);
    QCOMPARE(archers.size(), 1);
    QCOMPARE(archers.first().level, level);
}

void TestPeopleCsv::csvFlags_data()
{
    // The same text in the four participation fields; comp and final default to 1, teams
    // and team_finals to 0.
    QTest::addColumn<QString>("field");
    // The expected values stand in the order comp, final, teams, team_finals. Just "0" and "1" are
    // taken as given; another text, a number such as 2 or -1, or nothing gives the defaults 1, 1,
    // 0, 0.
    QTest::addColumn<QList<int>>("flags");
    QTest::newRow("1") << QStringLiteral("1") << QList<int>{1, 1, 1, 1};
    QTest::newRow("0") << QStringLiteral("0") << QList<int>{0, 0, 0, 0};
    QTest::newRow("2") << QStringLiteral("2") << QList<int>{1, 1, 0, 0};
    QTest::newRow("negative") << QStringLiteral("-1") << QList<int>{1, 1, 0, 0};
    QTest::newRow("large") << QStringLiteral("2147483647") << QList<int>{1, 1, 0, 0};
    QTest::newRow("text") << QStringLiteral("x") << QList<int>{1, 1, 0, 0};
    QTest::newRow("empty") << QString() << QList<int>{1, 1, 0, 0};
}

void TestPeopleCsv::csvFlags()
{
    QFETCH(QString, field);
    QFETCH(QList<int>, flags);
    // Fields 5 to 8 all get the same text, so one row of the table covers the four flags together.
    const QList<IanseoCsv::Archer> archers = parseLine({5, 6, 7, 8}, field);
    QCOMPARE(archers.size(), 1);
    const IanseoCsv::Archer &a = archers.first();
    QCOMPARE((QList<int>{a.comp, a.final, a.teams, a.teamFinals}), flags);
}

void TestPeopleCsv::csvWithoutCompetition()
{
    TestDatabase db;
    db.fillSample();
    const QString before = db.dump();
    // Parsing needs no competition, so one result serves both ids; the refusal must come from
    // importArchers.
    const IanseoCsv::Parsed parsed = IanseoCsv::parse(fixture());
    for (const int compId : {-1, 999}) {
        const IanseoCsv::ImportReport r = IanseoCsv::importArchers(parsed.archers, compId);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
    }
    QCOMPARE(db.dump(), before);
}

void TestPeopleCsv::failedCsvImportWritesNothing()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Кубок"));
    // An archer who was there before, so the dump also shows whether a failed import leaves
    // earlier rows of the competition alone.
    db.addArcher(comp, QStringLiteral("Старый"), QStringLiteral("Участник"), 2, 0);
    // The second archer of the file (the only compound bow) cannot be written.
    db.refuse(QStringLiteral("BEFORE INSERT ON archers"), QStringLiteral("refused"),
              QStringLiteral("NEW.category = 1"));
    // Taken after db.refuse, so the preparation itself can't count as a difference. The first
    // archer of the file has category 2 and is accepted, the second has category 1 and is refused;
    // equal dumps then mean that the first insert was undone.
    const QString before = db.dump();
    const IanseoCsv::ImportReport r =
        IanseoCsv::importArchers(IanseoCsv::parse(fixture()).archers, comp);
    QVERIFY(!r.ok);
    // The text given to db.refuse must reach the report. This shows that the import failed at that
    // insert and not earlier for some other reason.
    QVERIFY2(r.error.contains(QStringLiteral("refused")), qPrintable(r.error));
    QCOMPARE(db.dump(), before);
}

void TestPeopleCsv::failedPeopleImportWritesNothing()
{
    const auto someone = [](const QString &last, int gender) {
        return QJsonObject{{QStringLiteral("lastname"), last},
                           {QStringLiteral("firstname"), QStringLiteral("А")},
                           {QStringLiteral("gender"), gender},
                           {QStringLiteral("category"), 7}};
    };
    // A new division first, then three people of whom the last cannot be written.
    const QJsonObject document{
        {QStringLiteral("divizions"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), 7},
                                {QStringLiteral("name"), QStringLiteral("Новый")}}}},
        {QStringLiteral("peoples"),
         QJsonArray{someone(QStringLiteral("Первый"), 0), someone(QStringLiteral("Второй"), 0),
                    someone(QStringLiteral("Третья"), 1)}}};
    for (const Place place : {Place::Register, Place::Competition}) {
        TestDatabase db;
        const TestDatabase::Sample sample = db.fillSample();
        // The refusal is set on the table that the chosen place writes to, peoples or archers. Of
        // the three people the third alone has gender 1.
        db.refuse(place == Place::Register ? QStringLiteral("BEFORE INSERT ON peoples")
                                           : QStringLiteral("BEFORE INSERT ON archers"),
                  QStringLiteral("refused"), QStringLiteral("NEW.gender = 1"));
        const QString before = db.dump();
        const PeopleExchange::ImportReport r =
            PeopleExchange::importPeople(document, place, sample.compId);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("refused")), qPrintable(r.error));
        QCOMPARE(db.dump(), before);
    }
}

namespace {

// A people file as the program writes it, with what a user may leave blank: a first name
// and a middle name, a division nobody is in and that has no name.
QJsonObject blanksFile()
{
    const auto someone = [](const QString &last, const QString &first, const QString &middle,
                            int gender, int level, int category) {
        return QJsonObject{{QStringLiteral("lastname"), last},
                           {QStringLiteral("firstname"), first},
                           {QStringLiteral("middlename"), middle},
                           {QStringLiteral("bdate"), QString()},
                           {QStringLiteral("gender"), gender},
                           {QStringLiteral("level"), level},
                           {QStringLiteral("category"), category},
                           {QStringLiteral("city"), QStringLiteral("Тверь")}};
    };
    const auto division = [](int id, const QString &name) {
        return QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), name},
                           {QStringLiteral("shortname"), QString()},
                           {QStringLiteral("editable"), 1},
                           {QStringLiteral("od"), 0},
                           {QStringLiteral("one_gender"), 0}};
    };
    // The order matters, since the tests below address rows by number. People: 1 is without first
    // name and in division 7, 2 is in the built-in division 2, 3 has category 0, which means no
    // division. Divisions: 1 is the named one with id 7, 2 the nameless one with id 8.
    return QJsonObject{
        {QStringLiteral("divizions"),
         QJsonArray{division(7, QStringLiteral("Арбалет")), division(8, QString())}},
        {QStringLiteral("peoples"),
         QJsonArray{someone(QStringLiteral("Иванов"), QString(), QString(), 0, 10, 7),
                    someone(QStringLiteral("Петрова"), QStringLiteral("Анна"), QString(), 1, 0, 2),
                    someone(QStringLiteral("Сидоров"), QStringLiteral("Олег"),
                            QStringLiteral("Ильич"), 0, 3, 0)}}};
}

// Sets `member` of row `row` (from 1) of the list `table`; an undefined value removes it.
QJsonObject withMember(QJsonObject document, const char *table, int row, const char *member,
                       const QJsonValue &value)
{
    // Qt's JSON arrays and objects are values, so these are copies: the changed row has to be put
    // back into the list, and the list into the document. The document itself came by value, so
    // the caller's one stays as it was. The row must exist, as writing through rows[] needs a
    // valid index.
    QJsonArray rows = document.value(QLatin1String(table)).toArray();
    QJsonObject o = rows.at(row - 1).toObject();
    if (value.isUndefined())
        o.remove(QLatin1String(member));
    else
        o.insert(QLatin1String(member), value);
    rows[row - 1] = o;
    document.insert(QLatin1String(table), rows);
    return document;
}

} // namespace

// Blank names are no reason to refuse a person as long as there is a last name, and neither is a
// nameless division that nobody is in.
void TestPeopleCsv::blankFirstAndMiddleNamesImport()
{
    for (const Place place : {Place::Register, Place::Competition}) {
        TestDatabase db;
        const int comp = db.addCompetition(QStringLiteral("Кубок"));
        const PeopleExchange::ImportReport r =
            PeopleExchange::importPeople(blanksFile(), place, comp);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.added, 3);
        QCOMPARE(r.divisionsCreated, 1); // the nameless one is not created
        const int crossbow = db.value(QStringLiteral("SELECT id FROM divizions WHERE name = ?"),
                                      {QStringLiteral("Арбалет")})
                                 .toInt();
        // Level 10 is the highest allowed and goes through. The file's division 7 appears under
        // its id here, while 2 and 0 are stored unchanged.
        QCOMPARE(db.rows(QStringLiteral("SELECT lastname, firstname, middlename, gender, level, "
                                        "category FROM %1 ORDER BY id")
                             .arg(place == Place::Register ? QStringLiteral("peoples")
                                                           : QStringLiteral("archers"))),
                 (QStringList{QStringLiteral("Иванов|||0|10|%1").arg(crossbow),
                              QStringLiteral("Петрова|Анна||1|0|2"),
                              QStringLiteral("Сидоров|Олег|Ильич|0|3|0")}));
    }
}

// Each row changes one thing in a file that is accepted as it is by
// blankFirstAndMiddleNamesImport, so the refusal can only come from that change.
void TestPeopleCsv::valuesThatDoNotFitRefuseTheFile_data()
{
    QTest::addColumn<QJsonObject>("document");
    QTest::addColumn<QString>("where"); // what the message must name
    const QJsonObject file = blanksFile();
    const QJsonValue missing(QJsonValue::Undefined);
    // Builds the beginning of the message, with the table, the row counted from 1 and the column.
    // Rows that also check the reason append it, which is why the text ends in a colon and a
    // space.
    const auto at = [](const char *table, int row, const char *column) {
        return QStringLiteral("таблица «%1», строка %2, столбец «%3»: ")
            .arg(QLatin1String(table))
            .arg(row)
            .arg(QLatin1String(column));
    };
    // Appends the number 5 behind the three people, so the message must name row 4. No column is
    // named there, because a number has none.
    QJsonObject notAnObject = file;
    notAnObject.insert(QStringLiteral("peoples"),
                       QJsonArray(file.value(QStringLiteral("peoples")).toArray()) << 5);
    QJsonObject unlisted = file;
    unlisted.remove(QStringLiteral("divizions"));

    // clang-format off
    QTest::newRow("gender 5") << withMember(file, "peoples", 2, "gender", 5)
        << at("peoples", 2, "gender") + "нужно целое число от 0 до 1, а в файле 5";
    QTest::newRow("level 11") << withMember(file, "peoples", 3, "level", 11)
        << at("peoples", 3, "level") + "нужно целое число от 0 до 10";
    // A name of a level is accepted in the CSV, where МС means 8, but a people file must hold the
    // number.
    QTest::newRow("level as its name") << withMember(file, "peoples", 1, "level", "МС")
        << at("peoples", 1, "level");
    QTest::newRow("flag 2") << withMember(file, "divizions", 1, "one_gender", 2)
        << at("divizions", 1, "one_gender") + "нужно целое число от 0 до 1";
    // This division is nameless and unused, so it would not be created, yet its values are still
    // checked.
    QTest::newRow("division order as text") << withMember(file, "divizions", 2, "od", "первый")
        << at("divizions", 2, "od");
    // Two spaces count as blank: a last name has to hold something besides white space.
    QTest::newRow("blank last name") << withMember(file, "peoples", 3, "lastname", "  ")
        << at("peoples", 3, "lastname") + "нужен непустой текст";
    QTest::newRow("no last name") << withMember(file, "peoples", 1, "lastname", missing)
        << at("peoples", 1, "lastname");
    // The number is not turned into text; a text column accepts a JSON string.
    QTest::newRow("phone as a number") << withMember(file, "peoples", 2, "phone", 123)
        << at("peoples", 2, "phone");
    // The nameless division 8 does no harm while nobody is in it. Putting person 2 into it makes
    // it an error, since there is no name to find or create it by.
    QTest::newRow("division with a blank name") << withMember(file, "peoples", 2, "category", 8)
        << at("peoples", 2, "category") + "дивизион 8 в файле без названия";
    // Category 9 is neither built in nor in the list. Person 2, with the built-in division 2,
    // stands earlier in the same file and raises no complaint.
    QTest::newRow("division the file does not list") << withMember(file, "peoples", 3, "category", 9)
        << at("peoples", 3, "category") + "дивизион 9 не найден среди дивизионов файла";
    // Without the list, 7 can't be traced to a name. Person 1 is the first to need it, so the
    // message names row 1.
    QTest::newRow("no list of divisions") << unlisted
        << at("peoples", 1, "category") + "дивизион 7 не найден";
    QTest::newRow("person that is a number") << notAnObject
        << QStringLiteral("таблица «peoples», строка 4: нужна строка таблицы");
    // clang-format on
}

// Checked as the competition file is: a value its column cannot hold, or a division that
// cannot be found or created, refuses the whole file, into either place.
void TestPeopleCsv::valuesThatDoNotFitRefuseTheFile()
{
    QFETCH(QJsonObject, document);
    QFETCH(QString, where);
    for (const Place place : {Place::Register, Place::Competition}) {
        TestDatabase db;
        const TestDatabase::Sample sample = db.fillSample();
        const QString before = db.dump();
        // Through the file's text, as the command reads it.
        QJsonObject parsed;
        QString error;
        QVERIFY(Exchange::parseObject(Exchange::documentText(document), &parsed, &error));
        const PeopleExchange::ImportReport r =
            PeopleExchange::importPeople(parsed, place, sample.compId);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(where), qPrintable(r.error));
        QCOMPARE(db.dump(), before);
    }
}

// Texts that are valid JSON objects but hold no people. A competition file is recognised and gets
// a hint at the command to use; the others get the general message.
void TestPeopleCsv::fileWithoutPeopleIsRefused_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("error");
    const QString none = QStringLiteral("в файле нет списка спортсменов");
    // clang-format off
    QTest::newRow("competition file") << QByteArray(R"({"competition": {"title": "Кубок",
        "archers": [{"id": 1, "lastname": "Иванов", "firstname": "Иван", "category": 2}]}})")
        << "это файл соревнования, его импортирует команда «Импорировать соревнование»";
    QTest::newRow("empty object") << QByteArray("{}") << none;
    QTest::newRow("another program's") << QByteArray(R"({"name": "Иванов", "items": [1, 2]})")
        << none;
    // A list of divisions alone is refused as well, so the division in it must not be created.
    QTest::newRow("divisions only")
        << QByteArray(R"({"divizions": [{"id": 7, "name": "Новый"}]})") << none;
    // clang-format on
}

// A file without a list of people is no people file: refused, and nothing written.
void TestPeopleCsv::fileWithoutPeopleIsRefused()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, error);
    QJsonObject document;
    QString why;
    QVERIFY(Exchange::parseObject(text, &document, &why));
    for (const Place place : {Place::Register, Place::Competition}) {
        TestDatabase db;
        const TestDatabase::Sample sample = db.fillSample();
        const QString before = db.dump();
        const PeopleExchange::ImportReport r =
            PeopleExchange::importPeople(document, place, sample.compId);
        QVERIFY(!r.ok);
        // The whole message is compared, not a part of it, so the expected texts have to follow
        // its wording letter by letter.
        QCOMPARE(r.error, error);
        QCOMPARE(db.dump(), before);
    }
}

void TestPeopleCsv::exportRefusesWhatTheImportWould_data()
{
    // Statements on the person Иванов Иван of the register and the archer Иванов Иван of the
    // competition ("%1" stands for the table), as older versions could leave them.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QStringList>("named"); // what the message names
    QTest::addColumn<bool>("textInNumber"); // a database server keeps no such value
    const QString him = QStringLiteral(" WHERE lastname = 'Иванов'");
    // This local text hides the helper function person() for the rest of the function.
    const QString person = QStringLiteral("спортсмен «Иванов Иван»");
    // A row holds the statements that spoil the database, the texts that the message must contain,
    // and whether the case needs a text in a number column, which most rows don't.
    const auto row = [](const char *name, const QStringList &statements, const QStringList &named,
                        bool textInNumber = false) {
        QTest::newRow(name) << statements << named << textInNumber;
    };
    // clang-format off
    row("a division removed while he had it", {"UPDATE %1 SET category = 9" + him},
        {person, "поле «Дивизион»", "дивизион 9 не найден"});
    // With the last name blank, the message calls the person by the first name alone, and by the
    // row number if that is missing too, as in a row below.
    row("a blank last name", {"UPDATE %1 SET lastname = ' '" + him},
        {"спортсмен «Иван»", "поле «Фамилия»", "нужен непустой текст"});
    row("no last name", {"UPDATE %1 SET lastname = NULL" + him},
        {"спортсмен «Иван»", "поле «Фамилия»"});
    // Петров is the second of the file in the register and in the competition.
    row("no last and first name: the row by its number",
        {"INSERT INTO peoples (lastname, firstname, category, gender) VALUES ('Петров', 'Пётр', 2, 0)",
         "UPDATE %1 SET lastname = '', firstname = '', middlename = NULL WHERE lastname = 'Петров'"},
        {"спортсмен (строка 2), поле «Фамилия»"});
    row("gender 2", {"UPDATE %1 SET gender = 2" + him},
        {person, "поле «Пол»", "нужно целое число от 0 до 1, а в файле 2"});
    // SQLite keeps a text that is no number in an integer column, so such a value can be read
    // back. The last argument marks the row to be skipped on a database server.
    row("gender as text", {"UPDATE %1 SET gender = 'муж'" + him},
        {person, "поле «Пол»", "\"муж\""}, true);
    row("level 11", {"UPDATE %1 SET level = 11" + him},
        {person, "поле «Разряд»", "нужно целое число от 0 до 10"});
    row("a user division without a name",
        {"INSERT INTO divizions (id, name, editable) VALUES (9, '', 1)",
         "UPDATE %1 SET category = 9" + him},
        {person, "поле «Дивизион»", "дивизион 9 в файле без названия"});
    // Divisions are matched by name on import, without regard to case, so the two could not be
    // told apart there. Nobody is in either of them: the clash alone refuses the export.
    row("two divisions whose names differ in case",
        {"INSERT INTO divizions (name, editable) VALUES ('Арбалет', 1)",
         "INSERT INTO divizions (name, editable) VALUES ('АРБАЛЕТ', 1)"},
        {"дивизион «АРБАЛЕТ»", "поле «Название»", "называется так же, как дивизион «Арбалет»"});
    // In this database the built-in division 3 has been renamed, so the user's name is unique
    // here. In a new database division 3 still has that name, and the user's division would be
    // taken for the built-in one.
    row("a user division named as a built-in one in a new database",
        {"UPDATE divizions SET name = 'Трад' WHERE id = 3",
         "INSERT INTO divizions (name, editable) VALUES ('Традиционный лук', 1)"},
        {"дивизион «Традиционный лук»", "поле «Название»",
         "называется так же, как встроенный дивизион «Традиционный лук»"});
    // clang-format on
}

// The export checks its file as the import will, here or on another computer: a value the
// import would refuse writes no file, and the message names the person or the division and
// the field to correct.
void TestPeopleCsv::exportRefusesWhatTheImportWould()
{
    QFETCH(QStringList, statements);
    QFETCH(QStringList, named);
    QFETCH(bool, textInNumber);
    // Qt Test runs this slot anew for each row of the table, so the skip affects just the current
    // row.
    if (textInNumber && TestDatabase::isMysql())
        QSKIP("a database server keeps no text in a number column");
    for (const Place place : {Place::Register, Place::Competition}) {
        TestDatabase db;
        const TestDatabase::Sample sample = db.fillSample();
        // The sample leaves the register empty, so the same person is added there. The statements
        // can then address him by last name in either table.
        QVariantMap him = person(QStringLiteral("Иванов"), QStringLiteral("Иван"));
        him.insert(QStringLiteral("category"), 2);
        db.insert(QStringLiteral("peoples"), him);
        QString error;
        // The export must succeed before the statements run. Without this, a refusal below could
        // have a cause that has nothing to do with them.
        QVERIFY2(!PeopleExchange::exportPeople(place, sample.compId, &error).isEmpty(),
                 qPrintable(error));

        const QString table =
            place == Place::Register ? QStringLiteral("peoples") : QStringLiteral("archers");
        // Some statements name their table themselves and have no %1; calling arg() on those would
        // only give a warning from Qt.
        for (const QString &statement : statements)
            db.exec(statement.contains(QLatin1String("%1")) ? statement.arg(table) : statement);
        QVERIFY(PeopleExchange::exportPeople(place, sample.compId, &error).isEmpty());
        QVERIFY2(error.startsWith(QStringLiteral("Спортсмены не экспортированы")),
                 qPrintable(error));
        // The message must contain each of the texts: who or what is wrong, the field, and the
        // reason where the row gives one.
        for (const QString &text : named)
            QVERIFY2(error.contains(text),
                     qPrintable(QStringLiteral("«%1» is not named in «%2»").arg(text, error)));
    }
}

// Makes a main() with a QCoreApplication, enough for tests without windows. The .moc file is
// included after it because a class with Q_OBJECT that is defined in a .cpp file needs its
// generated code in the same file.
QTEST_GUILESS_MAIN(TestPeopleCsv)
#include "tst_peoplecsv.moc"
