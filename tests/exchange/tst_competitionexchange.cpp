// The competition exchange file: a rich competition comes back whole (into the same and
// into a fresh database), hostile files touch nothing outside the new competition, a file
// with a value its column cannot hold is refused whole, and a broken or oversized file
// writes nothing at all.
#include "core/competitions/competitionstore.h"
#include "core/exchange/columnrules.h"
#include "core/exchange/competitionexchange.h"
#include "core/exchange/exchangefile.h"

#include "competitioncanonical.h"
#include "testdatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>

namespace {

// Ids of the rows that fillRich makes. The mutations get them so that they can point a file at
// rows which exist in the database but belong to the other competition.
struct Rich
{
    int compId = 0;
    int otherCompId = 0;
    int foreignArcher = 0; // an archer of the other competition
    // In order of insertion, a1 to a4. The mutation tables count the file's archers from 1 in the
    // same order, so a new archer put between them would shift those row numbers.
    QList<int> archers;
};

} // namespace

// The test functions that need a database make their own TestDatabase as a local, and a
// data-driven function makes one for each row, so no test sees rows left by another. The image
// folder is the state they share.
class TestCompetitionExchange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTripIntoTheSameDatabase();
    void roundTripIntoAFreshDatabase();
    void exportOfAMissingCompetition();
    void hostileFiles_data();
    void hostileFiles();
    void valuesThatDoNotFitRefuseTheFile_data();
    void valuesThatDoNotFitRefuseTheFile();
    void failedStatementLeavesDatabaseAsItWas();
    void oversizedFileIsRefusedUnread();
    void logoPaths_data();
    void logoPaths();
    void oldFilesStillImport();
    void typedValues_data();
    void typedValues();

private:
    // Fills db with two competitions and returns their ids. The expected numbers in most tests are
    // worked out from these rows, so a changed value here has to be followed there.
    Rich fillRich(TestDatabase &db);
    // Checks that every reference of the new competition's rows stays inside it.
    void verifyContained(TestDatabase &db, int compId);

    // Must outlive the tests: the logo paths stored in the images table lie in this folder, and an
    // import drops a logo whose file is gone. The folder is deleted together with the test object.
    QTemporaryDir m_files;
    // Full paths of two image files, set once in initTestCase and put into the images table by
    // fillRich.
    QString m_logo1, m_logo2;
};

// Qt Test runs this before the test functions and runs none of them if it fails, so they can take
// both logo files for granted.
void TestCompetitionExchange::initTestCase()
{
    SKIP_UNLESS_BACKEND_AVAILABLE();
    QVERIFY(m_files.isValid());
    m_logo1 = m_files.filePath(QStringLiteral("left.png"));
    m_logo2 = m_files.filePath(QStringLiteral("right.png"));
    // Real images are needed, not just files with the right name: the import looks at the file and
    // drops a logo that is no image. The pixels of a new QImage are undefined until fill sets
    // them.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(m_logo1));
    QVERIFY(image.save(m_logo2));
}

// Rows are made in the order of their references: divisions, competitions, archers and results,
// then teams, members and settings. Values are chosen to sit inside the limits of the rounds and
// matches, since the refusal tests change one thing in this fixture and expect exactly that place
// to be named.
Rich TestCompetitionExchange::fillRich(TestDatabase &db)
{
    Rich r;
    // A user division that rows of the competition refer to: archer 3, round 2, the first
    // discipline and the second row of both settings tables. Its id differs between databases, so
    // an import has to translate it by name.
    const int crossbow =
        db.insert(QStringLiteral("divizions"), {{QStringLiteral("name"), QStringLiteral("Арбалет")},
                                                {QStringLiteral("shortname"), QStringLiteral("АР")},
                                                {QStringLiteral("editable"), 1},
                                                {QStringLiteral("od"), 5},
                                                {QStringLiteral("one_gender"), 1}});
    // No row of the competition refers to this division, yet the file carries it as row 2 of its
    // divisions. The tests of two equal names and of a used division without a name change that
    // row.
    const int longbow = db.insert(QStringLiteral("divizions"),
                                  {{QStringLiteral("name"), QStringLiteral("Длинный лук")},
                                   {QStringLiteral("shortname"), QStringLiteral("ДЛ")},
                                   {QStringLiteral("editable"), 1}});
    Q_UNUSED(longbow);

    // A second competition beside the exported one. Hostile files name its id and its archer, and
    // an import that wrote there would show when the dumps are compared.
    r.otherCompId = db.addCompetition(QStringLiteral("Чужое"));
    r.foreignArcher =
        db.addArcher(r.otherCompId, QStringLiteral("Чужой"), QStringLiteral("Олег"), 2, 0);
    db.addSeries(r.foreignArcher, 1, 1, {10, 10, 9});
    // Gives the table a row of its own, because one hostile file brings rows for this table and
    // another sets people_id to 1.
    db.insert(QStringLiteral("peoples"), {{QStringLiteral("lastname"), QStringLiteral("Реестров")},
                                          {QStringLiteral("firstname"), QStringLiteral("Пётр")}});

    // Both publishing keys are filled here, so that verifyContained, which wants them blank in the
    // imported competition, would notice a key that was copied.
    r.compId = db.addCompetition(QStringLiteral("Кубок области"), QStringLiteral("12.05.2024"),
                                 {{QStringLiteral("city"), QStringLiteral("Тверь")},
                                  {QStringLiteral("cdate2"), QStringLiteral("13.05.2024")},
                                  {QStringLiteral("template_id"), 3},
                                  {QStringLiteral("shifts"), 2},
                                  {QStringLiteral("usex"), 1},
                                  {QStringLiteral("teams"), 1},
                                  {QStringLiteral("mixes"), 1},
                                  {QStringLiteral("hedit"), QStringLiteral("secret-edit")},
                                  {QStringLiteral("hpub"), QStringLiteral("public")}});
    const int c = r.compId;
    // Images and competition refer to each other: an image needs comp_id, the competition needs
    // the image ids in logo1 and logo2. So the competition is inserted first without logos and
    // updated once both images have ids.
    const int img1 = db.insert(QStringLiteral("images"),
                               {{QStringLiteral("comp_id"), c}, {QStringLiteral("path"), m_logo1}});
    const int img2 = db.insert(QStringLiteral("images"),
                               {{QStringLiteral("comp_id"), c}, {QStringLiteral("path"), m_logo2}});
    db.exec(QStringLiteral("UPDATE competitions SET logo1 = ?, logo2 = ? WHERE id = ?"),
            {img1, img2, c});
    // Round 1 has 10 series and 30 shots, hence 3 shots a series, at most 30 points a series and
    // 300 in the round. The refusal table expects these limits in its messages. Round 2 is the one
    // that names a division, which the fresh database test reads back.
    db.addRound(c, 1, 18, 10, 30, 1);
    db.addRound(c, 2, 18, 10, 30, 1, crossbow, 2);

    // An invalid QVariant is bound as SQL NULL. That is not the same as an empty string, and the
    // round trip must keep the two apart.
    const QVariant null;
    // The archer with the most data: two rounds, two matches, six match series and a place in both
    // teams. Most refusals of nested rows are tried on him.
    const int a1 = db.addArcher(c, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0,
                                {{QStringLiteral("middlename"), QStringLiteral("Петрович")},
                                 {QStringLiteral("bdate"), QStringLiteral("07.03.2005")},
                                 {QStringLiteral("target"), QStringLiteral("3a")},
                                 {QStringLiteral("level"), 6},
                                 {QStringLiteral("result_level"), 7},
                                 {QStringLiteral("city"), QStringLiteral("Тверь")},
                                 {QStringLiteral("traner"), QStringLiteral("Сидоров")},
                                 {QStringLiteral("misc"), QStringLiteral("левша")}});
    const int a2 = db.addArcher(c, QStringLiteral("Петров"), QStringLiteral("Пётр"), 2, 0,
                                {{QStringLiteral("target"), QStringLiteral("3b")}});
    // Two columns are set to NULL explicitly, so that the round trip can show NULL coming back as
    // NULL and not as an empty text.
    const int a3 =
        db.addArcher(c, QStringLiteral("Сидорова"), QStringLiteral("Анна"), crossbow, 1,
                     {{QStringLiteral("middlename"), null}, {QStringLiteral("bdate"), null}});
    // An archer without a single shot who has dropped out. She must still be exported and counted,
    // and her six flags and notes mix zeros and ones so that swapped or defaulted columns would
    // show.
    const int a4 = db.addArcher(c, QStringLiteral("Кузнецова"), QStringLiteral("Ольга"), 2, 1,
                                {{QStringLiteral("dropped"), 1},
                                 {QStringLiteral("dropped_comment"), QStringLiteral("травма")},
                                 {QStringLiteral("final"), 0},
                                 {QStringLiteral("comp"), 0},
                                 {QStringLiteral("teams"), 1},
                                 {QStringLiteral("team_finals"), 1}});
    r.archers = {a1, a2, a3, a4};
    // The inner ten counts as 10, so round 1 gives 10+10+9 and 9+9+8, together 55, with two tens,
    // one of them inner, and three nines. Round 2 gives 10+8+7 = 25 with one ten. His shots 1 to 6
    // are of round 1 and 7 to 9 of round 2, which the refusal table relies on.
    db.addSeries(a1, 1, 1, {TestDatabase::X, 10, 9});
    db.addSeries(a1, 1, 2, {9, 9, 8});
    db.addSeries(a1, 2, 1, {10, 8, 7});
    db.addSeries(a2, 1, 1, {10, TestDatabase::X, TestDatabase::X});
    db.addSeries(a3, 2, 1, {5, 6, 7});

    // A semi-final won after a shoot-off, and the gold medal match.
    db.insert(QStringLiteral("finals"), {{QStringLiteral("comp_id"), c},
                                         {QStringLiteral("archer_id"), a1},
                                         {QStringLiteral("final"), 2},
                                         {QStringLiteral("result"), 5},
                                         {QStringLiteral("competitor"), a2},
                                         {QStringLiteral("pair"), 1},
                                         {QStringLiteral("target"), QStringLiteral("7")},
                                         {QStringLiteral("fn"), 1},
                                         {QStringLiteral("winer"), 1},
                                         {QStringLiteral("duel"), 1},
                                         {QStringLiteral("set_result"), QStringLiteral("6")}});
    // The loser's view of the same semi-final, with winer and duel negated. The two rows name each
    // other's archers, so whichever archer is imported first refers to one who has no new id yet.
    db.insert(QStringLiteral("finals"), {{QStringLiteral("comp_id"), c},
                                         {QStringLiteral("archer_id"), a2},
                                         {QStringLiteral("final"), 2},
                                         {QStringLiteral("result"), 5},
                                         {QStringLiteral("competitor"), a1},
                                         {QStringLiteral("pair"), 1},
                                         {QStringLiteral("fn"), 2},
                                         {QStringLiteral("winer"), -1},
                                         {QStringLiteral("duel"), -1},
                                         {QStringLiteral("set_result"), null}});
    // A match still without result and opponent: competitor 0 stands for nobody, and the checks on
    // references leave it out. In the test with foreign archer ids this row gets an opponent too
    // and counts among the dropped ones.
    db.insert(QStringLiteral("finals"), {{QStringLiteral("comp_id"), c},
                                         {QStringLiteral("archer_id"), a1},
                                         {QStringLiteral("final"), 1},
                                         {QStringLiteral("result"), null},
                                         {QStringLiteral("competitor"), 0},
                                         {QStringLiteral("pair"), 1}});
    // Series 1 to 5 are ends of three arrows with 27 points each, series 6 is the single shoot-off
    // arrow with 10. Both values are legal for their kind: at most 30 for an end and 10 for one
    // arrow.
    for (int serie = 1; serie <= 6; ++serie)
        db.insert(QStringLiteral("final_shots"),
                  {{QStringLiteral("comp_id"), c},
                   {QStringLiteral("archer_id"), a1},
                   {QStringLiteral("final"), 2},
                   {QStringLiteral("serie"), serie},
                   {QStringLiteral("result"), serie == 6 ? 10 : 27}});
    // This row has no comp_id; it belongs to the competition through its archer alone.
    db.insert(QStringLiteral("final_add_order"),
              {{QStringLiteral("archer_id"), a2},
               {QStringLiteral("forder"), 1},
               {QStringLiteral("comment"), QStringLiteral("жребий")}});

    // The first team of the file, of kind "t". Its limits differ from those of the mixed team
    // below, so the order of the two inserts matters to the tests that address teams by row.
    const int team =
        db.insert(QStringLiteral("teams"), {{QStringLiteral("comp_id"), c},
                                            {QStringLiteral("title"), QStringLiteral("Тверь-1")},
                                            {QStringLiteral("city"), QStringLiteral("Тверь")},
                                            {QStringLiteral("points"), 120},
                                            {QStringLiteral("category"), 2},
                                            {QStringLiteral("gender"), 0},
                                            {QStringLiteral("extras"), 3},
                                            {QStringLiteral("tens"), 5},
                                            {QStringLiteral("nines"), 4},
                                            {QStringLiteral("ttype"), QStringLiteral("t")}});
    // The mixed team, kind "m" and gender 2, a value that teams may have and archers may not. City
    // and the counts are not given, so the columns' defaults take part in the round trip too.
    const int mixed =
        db.insert(QStringLiteral("teams"), {{QStringLiteral("comp_id"), c},
                                            {QStringLiteral("title"), QStringLiteral("Тверь микс")},
                                            {QStringLiteral("points"), 90},
                                            {QStringLiteral("category"), 2},
                                            {QStringLiteral("gender"), 2},
                                            {QStringLiteral("ttype"), QStringLiteral("m")}});
    // Four memberships in all, with archer 1 in both teams: the 4 that hostileFiles expects. The
    // first pair is spelled out because it fixes the element type of the list; the braces after it
    // are converted to that type.
    for (const auto &[t, a] : {std::pair{team, a1}, {team, a2}, {mixed, a1}, {mixed, a4}})
        db.insert(QStringLiteral("team_members"), {{QStringLiteral("comp_id"), c},
                                                   {QStringLiteral("team_id"), t},
                                                   {QStringLiteral("archer_id"), a},
                                                   {QStringLiteral("points"), 30}});
    // Here competitor is the id of a team, not of an archer. This row and the next name each
    // other, so the import has to know both new team ids before it can fill them in.
    db.insert(QStringLiteral("team_rounds"), {{QStringLiteral("comp_id"), c},
                                              {QStringLiteral("team_id"), team},
                                              {QStringLiteral("round"), 1},
                                              {QStringLiteral("result"), 4},
                                              {QStringLiteral("competitor"), mixed},
                                              {QStringLiteral("pair"), 1},
                                              {QStringLiteral("winer"), 1},
                                              {QStringLiteral("duel"), 1},
                                              {QStringLiteral("duel_result"), QStringLiteral("28")},
                                              {QStringLiteral("ttype"), QStringLiteral("t")}});
    db.insert(QStringLiteral("team_rounds"), {{QStringLiteral("comp_id"), c},
                                              {QStringLiteral("team_id"), mixed},
                                              {QStringLiteral("round"), 1},
                                              {QStringLiteral("result"), 4},
                                              {QStringLiteral("competitor"), team},
                                              {QStringLiteral("pair"), 1},
                                              {QStringLiteral("winer"), -1},
                                              {QStringLiteral("duel"), -1},
                                              {QStringLiteral("ttype"), QStringLiteral("m")}});
    // The one team_shots row: series 5, the shoot-off arrow, with 9 points. The trigger in
    // failedStatementLeavesDatabaseAsItWas refuses exactly result 9, so with another number here
    // that import would succeed and the test would fail.
    db.insert(QStringLiteral("team_shots"), {{QStringLiteral("comp_id"), c},
                                             {QStringLiteral("team_id"), team},
                                             {QStringLiteral("final"), 1},
                                             {QStringLiteral("serie"), 5},
                                             {QStringLiteral("result"), 9}});

    // The crossbow discipline comes first and the final of division 2 second. The round trip
    // compares both rows by id, so titles and final flags must come back in this order.
    db.insert(QStringLiteral("disciplines"),
              {{QStringLiteral("comp_id"), c},
               {QStringLiteral("category"), crossbow},
               {QStringLiteral("gender"), 1},
               {QStringLiteral("title"), QStringLiteral("Арбалет 18 м")},
               {QStringLiteral("final"), 0}});
    db.insert(QStringLiteral("disciplines"), {{QStringLiteral("comp_id"), c},
                                              {QStringLiteral("category"), 2},
                                              {QStringLiteral("gender"), 0},
                                              {QStringLiteral("title"), QStringLiteral("Финал КЛ")},
                                              {QStringLiteral("final"), 1}});
    // Two judges, one printed and one not. The second has neither pos nor city, so unset text
    // columns go through the exchange as well.
    db.insert(QStringLiteral("judges"), {{QStringLiteral("comp_id"), c},
                                         {QStringLiteral("judge"), QStringLiteral("Орлов")},
                                         {QStringLiteral("category"), QStringLiteral("ВК")},
                                         {QStringLiteral("pos"), QStringLiteral("Главный судья")},
                                         {QStringLiteral("city"), QStringLiteral("Тверь")},
                                         {QStringLiteral("print"), 1},
                                         {QStringLiteral("jorder"), 1}});
    db.insert(QStringLiteral("judges"), {{QStringLiteral("comp_id"), c},
                                         {QStringLiteral("judge"), QStringLiteral("Соколова")},
                                         {QStringLiteral("category"), QStringLiteral("1К")},
                                         {QStringLiteral("print"), 0},
                                         {QStringLiteral("jorder"), 2}});
    // One settings row for the built-in division 2 and one for the crossbow in both tables: the
    // first id may stay as it is, the second has to be translated on import.
    for (const int category : {2, crossbow}) {
        db.insert(QStringLiteral("comp_final_set"), {{QStringLiteral("comp_id"), c},
                                                     {QStringLiteral("category"), category},
                                                     {QStringLiteral("gender"), 0},
                                                     {QStringLiteral("final_type"), 2},
                                                     {QStringLiteral("team_final_type"), 1}});
        db.insert(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), c},
                                                    {QStringLiteral("category"), category},
                                                    {QStringLiteral("norm_id"), 2}});
    }
    return r;
}

// Used after successful imports. A failed QCOMPARE in here marks the test as failed but returns
// from this helper only; the caller goes on.
void TestCompetitionExchange::verifyContained(TestDatabase &db, int compId)
{
    const QVariantList id{compId};
    // The LEFT JOIN keeps members whose archer does not exist, with a.id as NULL. The condition
    // thus counts both dangling references and archers of another competition, while an inner join
    // would miss the first kind.
    QCOMPARE(
        db.value(
              QStringLiteral(
                  "SELECT COUNT(*) FROM team_members m LEFT JOIN archers a ON a.id = m.archer_id "
                  "WHERE m.comp_id = ? AND (a.id IS NULL OR a.comp_id <> m.comp_id)"),
              id)
            .toInt(),
        0);
    // Competitor 0 means no opponent. Without the exception the join would find no archer 0 and
    // count an open match as a broken reference.
    QCOMPARE(
        db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM finals f LEFT JOIN archers a ON a.id = f.competitor "
                     "WHERE f.comp_id = ? AND f.competitor <> 0 AND (a.id IS NULL OR a.comp_id <> "
                     "f.comp_id)"),
                 id)
            .toInt(),
        0);
    // The same check against teams, because competitor in team_rounds is a team id. An archer's id
    // stored here by mistake would pass the check above but not this one.
    QCOMPARE(
        db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM team_rounds r LEFT JOIN teams t ON t.id = r.competitor "
                     "WHERE r.comp_id = ? AND r.competitor <> 0 AND (t.id IS NULL OR t.comp_id <> "
                     "r.comp_id)"),
                 id)
            .toInt(),
        0);
    // Divisions are shared by all competitions and have no comp_id to compare, so it is enough
    // that the division exists. Category 0 names none.
    QCOMPARE(
        db.value(QStringLiteral(
                     "SELECT COUNT(*) FROM archers a LEFT JOIN divizions d ON d.id = a.category "
                     "WHERE a.comp_id = ? AND a.category <> 0 AND d.id IS NULL"),
                 id)
            .toInt(),
        0);
    // The publishing keys never come from a file.
    const QStringList keys =
        db.rows(QStringLiteral("SELECT hedit, hpub FROM competitions WHERE id = ?"), id);
    // rows joins the columns with "|" and writes NULL as the word, so both keys must be NULL or
    // both empty. One of each fails, as does a key with text.
    QVERIFY(keys == QStringList{QStringLiteral("NULL|NULL")}
            || keys == QStringList{QStringLiteral("|")});
}

// The copy is put beside its original, so its rows get new ids and the two exports cannot be equal
// as they stand. They are compared in canonical form, and after that the values most easily lost
// are read straight from the tables, where an error made alike by both exports cannot hide.
void TestCompetitionExchange::roundTripIntoTheSameDatabase()
{
    TestDatabase db;
    const Rich r = fillRich(db);
    // Counted before the import, since the database already has every division the file names. The
    // table is compared as well as the report's number, so a division that was created but not
    // reported would be found.
    const int divisionsBefore = db.value(QStringLiteral("SELECT COUNT(*) FROM divizions")).toInt();
    QString error;
    const QJsonObject exported = CompetitionExchange::exportCompetition(r.compId, &error);
    QVERIFY2(!exported.isEmpty(), qPrintable(error));

    // Through the file's text, as the commands do.
    QJsonObject document;
    // An object handed over in memory would skip the writing and reading of numbers, nulls and
    // non-Latin text.
    QVERIFY(Exchange::parseObject(Exchange::documentText(exported), &document, &error));
    const CompetitionExchange::ImportReport report =
        CompetitionExchange::importCompetition(document);
    QVERIFY2(report.ok(), qPrintable(report.error));
    // An import adds a competition; it must not write over the one the file came from, even though
    // that one is still there.
    QVERIFY(report.competitionId != r.compId);
    // All four, with the archer who dropped out and has no shots.
    QCOMPARE(report.archers, 4);
    QCOMPARE(report.teams, 2);
    QCOMPARE(report.dropped, 0);
    QCOMPARE(report.divisionsCreated, 0);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM divizions")).toInt(), divisionsBefore);

    // The imported competition is exported in turn. Whatever the import lost or changed is then
    // missing or different in this second document.
    const QJsonObject again = CompetitionExchange::exportCompetition(report.competitionId);
    QCOMPARE(prettyJson(canonicalCompetition(again)), prettyJson(canonicalCompetition(exported)));
    verifyContained(db, report.competitionId);

    // What earlier versions lost comes back: counts, flags, kinds, notes, and NULL as NULL.
    const QVariantList id{report.competitionId};
    QCOMPARE(db.rows(QStringLiteral("SELECT teams, mixes FROM competitions WHERE id = ?"), id),
             QStringList{QStringLiteral("1|1")});
    // Worked out in fillRich: round 1 is 55 with tens 2, extra_tens 1 and nines 3, so an inner ten
    // counts in both tens columns. Round 2 is 25 with a single ten.
    QCOMPARE(
        db.rows(QStringLiteral(
                    "SELECT r.round, r.result, r.tens, r.extra_tens, r.nines FROM round_results r "
                    "JOIN archers a ON a.id = r.archer_id WHERE a.comp_id = ? AND a.lastname = ? "
                    "ORDER BY r.round"),
                {report.competitionId, QStringLiteral("Иванов")}),
        (QStringList{QStringLiteral("1|55|2|1|3"), QStringLiteral("2|25|1|0|0")}));
    // Ordering by id shows the order of insertion, so this also checks that the import writes the
    // rows in the order of the file.
    QCOMPARE(db.rows(QStringLiteral(
                         "SELECT title, final FROM disciplines WHERE comp_id = ? ORDER BY id"),
                     id),
             (QStringList{QStringLiteral("Арбалет 18 м|0"), QStringLiteral("Финал КЛ|1")}));
    QCOMPARE(
        db.rows(QStringLiteral("SELECT ttype, gender FROM teams WHERE comp_id = ? ORDER BY id"),
                id),
        (QStringList{QStringLiteral("t|0"), QStringLiteral("m|2")}));
    QCOMPARE(
        db.rows(QStringLiteral("SELECT ttype FROM team_rounds WHERE comp_id = ? ORDER BY id"), id),
        (QStringList{QStringLiteral("t"), QStringLiteral("m")}));
    // Checks the mixed zeros and ones given to archer 4 one by one: dropped with its note, then 0,
    // 0, 1, 1.
    QCOMPARE(
        db.rows(QStringLiteral(
                    "SELECT dropped, dropped_comment, final, comp, teams, team_finals FROM archers "
                    "WHERE comp_id = ? AND lastname = ?"),
                {report.competitionId, QStringLiteral("Кузнецова")}),
        QStringList{QStringLiteral("1|травма|0|0|1|1")});
    // An empty string in place of NULL would print as "|" and fail here.
    QCOMPARE(
        db.rows(QStringLiteral(
                    "SELECT middlename, bdate FROM archers WHERE comp_id = ? AND lastname = ?"),
                {report.competitionId, QStringLiteral("Сидорова")}),
        QStringList{QStringLiteral("NULL|NULL")});
    // The note comes along, while both links to records outside the competition are 0 in the copy.
    QCOMPARE(db.rows(QStringLiteral("SELECT people_id, ext_id, misc FROM archers WHERE comp_id = "
                                    "? AND lastname = ?"),
                     {report.competitionId, QStringLiteral("Иванов")}),
             QStringList{QStringLiteral("0|0|левша")});
}

// An exported competition must not depend on the ids of the database it came from. The target has
// the same divisions under other ids and lacks one, so the import has to find divisions by name,
// create the missing one and rewrite every category.
void TestCompetitionExchange::roundTripIntoAFreshDatabase()
{
    QJsonObject exported;
    {
        // The exchange functions take no database argument, so source and target must not be alive
        // together. The block ends the source first, and the exported object is all that leaves
        // it.
        TestDatabase source;
        const Rich r = fillRich(source);
        // A user division that no row uses, marked as not editable in the source.
        source.insert(QStringLiteral("divizions"),
                      {{QStringLiteral("name"), QStringLiteral("Ножи")},
                       {QStringLiteral("shortname"), QStringLiteral("Н")},
                       {QStringLiteral("editable"), 0}});
        exported = CompetitionExchange::exportCompetition(r.compId);
        QVERIFY(!exported.isEmpty());
    }
    TestDatabase target;
    // The same divisions under other ids.
    const int longbow = target.insert(QStringLiteral("divizions"),
                                      {{QStringLiteral("name"), QStringLiteral("Длинный лук")},
                                       {QStringLiteral("shortname"), QStringLiteral("ДЛ")},
                                       {QStringLiteral("editable"), 1}});
    target.insert(QStringLiteral("divizions"), {{QStringLiteral("name"), QStringLiteral("Пусто")},
                                                {QStringLiteral("editable"), 1}});
    const int crossbow = target.insert(QStringLiteral("divizions"),
                                       {{QStringLiteral("name"), QStringLiteral("Арбалет")},
                                        {QStringLiteral("shortname"), QStringLiteral("АР")},
                                        {QStringLiteral("editable"), 1},
                                        {QStringLiteral("od"), 5},
                                        {QStringLiteral("one_gender"), 1}});
    // Guards the setup: if an id were the same in both databases, the test would pass without any
    // translation.
    QVERIFY(longbow != 5 && crossbow != 4);

    const CompetitionExchange::ImportReport report =
        CompetitionExchange::importCompetition(exported);
    QVERIFY2(report.ok(), qPrintable(report.error));
    // Crossbow and longbow are found by name, so "Ножи" is the one division that has to be made,
    // though no row of the competition uses it.
    QCOMPARE(report.divisionsCreated, 1);
    QCOMPARE(prettyJson(canonicalCompetition(
                 CompetitionExchange::exportCompetition(report.competitionId))),
             prettyJson(canonicalCompetition(exported)));
    verifyContained(target, report.competitionId);
    // Round 2 must carry this database's id of the crossbow. Round 1 has no division and is left
    // out by the condition.
    QCOMPARE(
        target.rows(QStringLiteral(
                        "SELECT DISTINCT category FROM rounds WHERE comp_id = ? AND category <> 0"),
                    {report.competitionId}),
        QStringList{QString::number(crossbow)});
    // The source had 0 in this column. A division created by an import is editable whatever the
    // source said.
    QCOMPARE(target.rows(QStringLiteral("SELECT editable FROM divizions WHERE name = ?"),
                         {QStringLiteral("Ножи")}),
             QStringList{QStringLiteral("1")});
}

// No competition has the id -1. An empty object is the sign of failure, and the reason must be
// given in error.
void TestCompetitionExchange::exportOfAMissingCompetition()
{
    TestDatabase db;
    QString error;
    QVERIFY(CompetitionExchange::exportCompetition(-1, &error).isEmpty());
    QVERIFY(!error.isEmpty());
}

using Mutation = std::function<void(QJsonObject &competition, const Rich &r)>;
// Needed so that Qt Test can keep a std::function in a test data column and QFETCH can take it out
// again. The macro has to stand outside any namespace and before the first addColumn<Mutation>.
Q_DECLARE_METATYPE(Mutation)

namespace {

// Applies f to every element of an array member of o.
void eachElement(QJsonObject &o, const QString &key, const std::function<void(QJsonObject &)> &f)
{
    // Qt's JSON classes are values: the array, and below it every element, is a copy. Changes
    // reach the document because each element is put back into the array and the array into o.
    // With a missing key the array is empty, f is not called, and an empty array is inserted.
    QJsonArray array = o.value(key).toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QJsonObject e = array.at(i).toObject();
        f(e);
        array[i] = e;
    }
    o.insert(key, array);
}

} // namespace

// Each row changes a good document and states what must be left of it. The fixture has 4
// memberships, so members stays 4 throughout; dropped counts rows of known tables that the import
// had to leave out.
void TestCompetitionExchange::hostileFiles_data()
{
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<int>("members"); // team members expected in the new competition
    QTest::addColumn<int>("dropped"); // rows left out and reported

    // Tables that do not belong to a competition file are passed over without being counted, hence
    // 0 dropped.
    QTest::newRow("unknown tables") << Mutation([](QJsonObject &c, const Rich &) {
        c.insert(QStringLiteral("peoples"),
                 QJsonArray{QJsonObject{{QStringLiteral("lastname"), QStringLiteral("Вставной")}}});
        c.insert(QStringLiteral("sqlite_master"),
                 QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}}});
        c.insert(QStringLiteral("final_targets"),
                 QJsonArray{QJsonObject{{QStringLiteral("comp_id"), 1}}});
        // A known table in the wrong place: members belong under teams, so those under an archer
        // must add no membership.
        eachElement(c, QStringLiteral("archers"), [](QJsonObject &a) {
            a.insert(QStringLiteral("team_members"),
                     QJsonArray{QJsonObject{{QStringLiteral("team_id"), 1}}});
        });
    }) << 4 << 0;
    // The rows themselves are good, so they are imported and only the extra columns are ignored.
    // That the archers do not follow the foreign comp_id is seen from the count of 4 in the new
    // competition.
    QTest::newRow("unknown columns") << Mutation([](QJsonObject &c, const Rich &r) {
        eachElement(c, QStringLiteral("archers"), [&](QJsonObject &a) {
            a.insert(QStringLiteral("comp_id"), r.otherCompId);
            a.insert(QStringLiteral("people_id"), 1);
            a.insert(QStringLiteral("ext_id"), 77);
            // A member name made of SQL text. Were names from the file joined into the statement,
            // it would close the column list and start a second statement.
            a.insert(QStringLiteral("lastname) VALUES ('x'); DROP TABLE peoples; --"),
                     QStringLiteral("x"));
        });
        eachElement(c, QStringLiteral("rounds"), [&](QJsonObject &round) {
            round.insert(QStringLiteral("comp_id"), r.otherCompId);
        });
    }) << 4 << 0;
    // Both teams get one foreign member, which makes 2 rows, and the three finals of archers 1 and
    // 2 get a foreign opponent, which makes 3. Together 5 are dropped, and the 4 good memberships
    // stay.
    QTest::newRow("foreign archer ids") << Mutation([](QJsonObject &c, const Rich &r) {
        eachElement(c, QStringLiteral("teams"), [&](QJsonObject &t) {
            QJsonArray members = t.value(QStringLiteral("team_members")).toArray();
            members.append(QJsonObject{{QStringLiteral("archer_id"), r.foreignArcher},
                                       {QStringLiteral("points"), 1}});
            t.insert(QStringLiteral("team_members"), members);
        });
        eachElement(c, QStringLiteral("archers"), [&](QJsonObject &a) {
            eachElement(a, QStringLiteral("finals"), [&](QJsonObject &f) {
                f.insert(QStringLiteral("competitor"), r.foreignArcher);
                f.insert(QStringLiteral("archer_id"), r.foreignArcher);
            });
        });
    }) << 4 << 5;
    // The file is accepted and the keys are not; verifyContained looks at both columns.
    QTest::newRow("publishing keys") << Mutation([](QJsonObject &c, const Rich &) {
        c.insert(QStringLiteral("hedit"), QStringLiteral("stolen"));
        c.insert(QStringLiteral("hpub"), QStringLiteral("stolen"));
    }) << 4 << 0;
    // The id of an existing competition must not turn the import into a change of that
    // competition. Ids of owners inside nested rows are ignored too: a row belongs to the team it
    // stands under.
    QTest::newRow("competition id") << Mutation([](QJsonObject &c, const Rich &r) {
        c.insert(QStringLiteral("id"), r.otherCompId);
        c.insert(QStringLiteral("comp_id"), r.otherCompId);
        eachElement(c, QStringLiteral("teams"), [&](QJsonObject &t) {
            t.insert(QStringLiteral("comp_id"), r.otherCompId);
            eachElement(t, QStringLiteral("team_rounds"), [&](QJsonObject &tr) {
                tr.insert(QStringLiteral("team_id"), 1);
                tr.insert(QStringLiteral("comp_id"), r.otherCompId);
            });
        });
    }) << 4 << 0;
    // Repeats the first member of each team, so the first team lists a1, a2, a1. The second
    // mention is dropped in both teams: 2 dropped, 4 kept.
    QTest::newRow("duplicated members") << Mutation([](QJsonObject &c, const Rich &) {
        eachElement(c, QStringLiteral("teams"), [&](QJsonObject &t) {
            QJsonArray members = t.value(QStringLiteral("team_members")).toArray();
            members.append(members.at(0));
            t.insert(QStringLiteral("team_members"), members);
        });
    }) << 4 << 2;
}

// Unlike values that do not fit, these changes do not refuse the file: the import succeeds and
// leaves out what does not belong. The new competition is then checked, removed, and the rest of
// the database compared with its state before.
void TestCompetitionExchange::hostileFiles()
{
    QFETCH(Mutation, mutate);
    QFETCH(int, members);
    QFETCH(int, dropped);
    TestDatabase db;
    const Rich r = fillRich(db);
    QJsonObject document = CompetitionExchange::exportCompetition(r.compId);
    // toObject gives a copy, so the changed competition has to be put back into the document
    // below.
    QJsonObject c = document.value(QStringLiteral("competition")).toObject();
    mutate(c, r);
    document.insert(QStringLiteral("competition"), c);
    // Taken after fillRich and before the import, so the difference is the work of the import
    // alone.
    const QString before = db.dump();

    const CompetitionExchange::ImportReport report =
        CompetitionExchange::importCompetition(document);
    QVERIFY2(report.ok(), qPrintable(report.error));
    verifyContained(db, report.competitionId);
    QCOMPARE(report.dropped, dropped);
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM team_members WHERE comp_id = ?"),
                      {report.competitionId})
                 .toInt(),
             members);
    // No hostile row may cost or add an archer.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM archers WHERE comp_id = ?"),
                      {report.competitionId})
                 .toInt(),
             4);

    // Without the new competition the database is what it was: nothing else was touched.
    QString error;
    // The removal takes away what belongs to the new competition. A row the import left under
    // another competition, or in a table of no competition, would stay and make the dumps differ.
    QVERIFY2(CompetitionStore::remove(report.competitionId, &error).ok, qPrintable(error));
    QCOMPARE(db.dump(), before);
}

namespace {

// Sets `member` of row `row` (from 1) of the array `table` of o; an undefined value removes it.
void setMember(QJsonObject &o, const QString &table, int row, const QString &member,
               const QJsonValue &value)
{
    // Works on copies like eachElement: the row goes back into the array and the array into o, or
    // the change would be lost.
    QJsonArray rows = o.value(table).toArray();
    QJsonObject r = rows.at(row - 1).toObject();
    if (value.isUndefined())
        r.remove(member);
    else
        r.insert(member, value);
    // The row must exist: row 1 is index 0, and the index operator does not lengthen the array.
    rows[row - 1] = r;
    o.insert(table, rows);
}

// The same for a row of a table of an archer or team (`owner` from 1).
void setNested(QJsonObject &c, const QString &owners, int owner, const QString &table, int row,
               const QString &member, const QJsonValue &value)
{
    // One level more than setMember: the owner is copied out, changed there and put back into its
    // list. Row numbers are counted within this owner, so row 1 of the series of archer 3 is his
    // own first series.
    QJsonArray list = c.value(owners).toArray();
    QJsonObject o = list.at(owner - 1).toObject();
    setMember(o, table, row, member, value);
    list[owner - 1] = o;
    c.insert(owners, list);
}

// The change is made later, when the test function calls the returned mutation. The value is
// captured as a copy but member only as a pointer, so it has to be a string literal or something
// else that lives as long.
Mutation archer(int row, const char *member, const QJsonValue &value)
{
    return [=](QJsonObject &c, const Rich &) {
        setMember(c, QStringLiteral("archers"), row, QLatin1String(member), value);
    };
}

// For tables that stand under an archer, such as shots, series or finals. The first number picks
// the archer, the second the row in his table.
Mutation ofArcher(int archer, const char *table, int row, const char *member,
                  const QJsonValue &value)
{
    return [=](QJsonObject &c, const Rich &) {
        setNested(c, QStringLiteral("archers"), archer, QLatin1String(table), row,
                  QLatin1String(member), value);
    };
}

// For tables directly under the competition. Inside the function, row is the parameter, which
// hides the function of the same name.
Mutation row(const char *table, int row, const char *member, const QJsonValue &value)
{
    return [=](QJsonObject &c, const Rich &) {
        setMember(c, QLatin1String(table), row, QLatin1String(member), value);
    };
}

} // namespace

// Every row makes one value of the good fixture wrong and gives the start of the message expected
// for it. Where a rule depends on other rows, those are adjusted too, so that no other rule
// refuses the file first.
void TestCompetitionExchange::valuesThatDoNotFitRefuseTheFile_data()
{
    QTest::addColumn<Mutation>("mutate");
    QTest::addColumn<QString>("place"); // what the message must name
    // Builds the place as messages write it: at("teams", 2, "gender") gives «teams», row 2, column
    // «gender», with a colon. Rows of nested tables are numbered within their archer or team. Text
    // added with + comes after the colon and also fixes the reason, not just the place.
    const auto at = [](const char *table, int row, const char *column) {
        return QStringLiteral("таблица «%1», строка %2, столбец «%3»:")
            .arg(QLatin1String(table))
            .arg(row)
            .arg(QLatin1String(column));
    };
    // setMember removes the member when it gets an undefined value, which is how a file without
    // the column is made.
    const QJsonValue missing(QJsonValue::Undefined);

    // clang-format off
    // Values of the wrong kind.
    QTest::newRow("shot score as text") << ofArcher(1, "shots", 2, "result", QStringLiteral("десять"))
        << at("shots", 2, "result");
    // JSON has its own type for true, and it must not slip through as the number 1.
    QTest::newRow("true in an integer column") << archer(2, "level", true) << at("archers", 2, "level");
    QTest::newRow("array in an integer column") << row("teams", 1, "points", QJsonArray{120})
        << at("teams", 1, "points");
    // The real total is 55; a fraction must be refused and not rounded or cut to it.
    QTest::newRow("fraction") << ofArcher(1, "round_results", 1, "result", 55.5)
        << at("round_results", 1, "result");
    QTest::newRow("reference as text") << Mutation([](QJsonObject &c, const Rich &) {
        setNested(c, QStringLiteral("teams"), 1, QStringLiteral("team_members"), 2,
                  QStringLiteral("archer_id"), QStringLiteral("1 OR 1=1"));
    }) << at("team_members", 2, "archer_id");
    QTest::newRow("number in a text column") << row("judges", 1, "city", 5) << at("judges", 1, "city");
    QTest::newRow("object in a text column") << archer(1, "traner", QJsonObject{})
        << at("archers", 1, "traner");
    // The columns of the competition itself are reported as row 1 of the table competitions.
    QTest::newRow("title as an array") << Mutation([](QJsonObject &c, const Rich &) {
        c.insert(QStringLiteral("title"), QJsonArray{QStringLiteral("Кубок")});
    }) << at("competitions", 1, "title");
    // In the file a logo is the id of a row in images, not a path.
    QTest::newRow("logo as text") << Mutation([](QJsonObject &c, const Rich &) {
        c.insert(QStringLiteral("logo2"), QStringLiteral("left.png"));
    }) << at("competitions", 1, "logo2");
    QTest::newRow("division order as text") << row("divizions", 1, "od", QStringLiteral("сто"))
        << at("divizions", 1, "od");

    // Numbers outside what the program stores in the column.
    QTest::newRow("gender 2^53") << archer(1, "gender", 9007199254740992.0) << at("archers", 1, "gender");
    // Teams may have 0, 1 and also 2 for mixed teams, so the first wrong value is 3.
    QTest::newRow("team gender") << row("teams", 2, "gender", 3) << at("teams", 2, "gender");
    QTest::newRow("flag") << archer(4, "dropped", 2) << at("archers", 4, "dropped");
    QTest::newRow("level") << archer(1, "result_level", 11) << at("archers", 1, "result_level");
    // -1 is a legal result_level and means that no level was reached, so the first value below the
    // range is -2.
    QTest::newRow("level below none") << archer(2, "result_level", -2) << at("archers", 2, "result_level");
    // One more than the largest signed 32-bit number.
    QTest::newRow("shift 2^31") << archer(2, "shift", 2147483648.0) << at("archers", 2, "shift");
    QTest::newRow("target face") << row("rounds", 2, "target", 5) << at("rounds", 2, "target");
    QTest::newRow("shots of a round") << row("rounds", 1, "shots", 0) << at("rounds", 1, "shots");
    // 12 fits no face. 11 is tested apart below, because there it depends on the face of the
    // round.
    QTest::newRow("shot score") << ofArcher(2, "shots", 1, "result", 12) << at("shots", 1, "result");
    // Cut to 32 bits this would be 0, a total that looks valid.
    QTest::newRow("round total 2^32") << ofArcher(1, "round_results", 2, "result", 4294967296.0)
        << at("round_results", 2, "result");
    QTest::newRow("negative count") << ofArcher(1, "round_results", 1, "tens", -1)
        << at("round_results", 1, "tens");
    // Scores beyond the file's own rounds: round 1 has 10 series of 3 shots on the "1-10"
    // face, and the first archer shoots 60 shots in his two rounds.
    QTest::newRow("11 on a ten face") << ofArcher(2, "shots", 1, "result", 11)
        << at("shots", 1, "result") + " нужно одно из чисел 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, а в файле 11";
    // Shot 3 is the 9 of the first series. An inner ten must also be a ten, so the two columns are
    // checked together.
    QTest::newRow("an inner ten that is a 9") << ofArcher(1, "shots", 3, "extra_ten", 1)
        << at("shots", 3, "extra_ten");
    // Round 1 on "5,8,10,11" and the first archer's 9s there made 8s: only his first
    // shot, an inner ten, does not fit, as that face scores its own 11 and marks no ten.
    QTest::newRow("an inner ten on 5,8,10,11") << Mutation([](QJsonObject &c, const Rich &r) {
        // A helper returns a mutation, which is called at once with the same arguments. This lets
        // one test row make several changes.
        row("rounds", 1, "target", 4)(c, r);
        // Shots 3 to 6 are 9, 9, 9 and 8. All become 8, which the new face has, so that no score
        // is refused before the inner ten of shot 1.
        for (int shot = 3; shot <= 6; ++shot)
            ofArcher(1, "shots", shot, "result", 8)(c, r);
    }) << at("shots", 1, "extra_ten") + " нужно одно из чисел 0, а в файле 1";
    // 3 shots of at most 10 make 30, so 31 is the first sum that cannot be.
    QTest::newRow("series sum beyond its 3 shots") << ofArcher(1, "series", 1, "s", 31)
        << at("series", 1, "s") + " нужно целое число от 0 до 30";
    // 30 shots of at most 10 make 300.
    QTest::newRow("round total beyond its 30 shots") << ofArcher(1, "round_results", 1, "result", 301)
        << at("round_results", 1, "result") + " нужно целое число от 0 до 300";
    QTest::newRow("tens beyond the archer's 60 shots") << ofArcher(1, "round_results", 1, "tens", 60)
        << at("round_results", 1, "tens");
    QTest::newRow("series number") << ofArcher(3, "series", 1, "serie", 0) << at("series", 1, "serie");
    QTest::newRow("series beyond the round's 10") << ofArcher(1, "series", 2, "serie", 11)
        << at("series", 2, "serie") + " нужно целое число от 1 до 10";
    // Shot 4 is the first of series 2. Moved to series 1 it makes four shots there, and the
    // message names the first shot of that series, row 1, not the row that was changed.
    QTest::newRow("a series of 4 shots in a round of 3 a series") << ofArcher(1, "shots", 4, "serie", 1)
        << at("shots", 1, "serie") + " в серии круга не больше 3 выстрелов, а в файле 4";
    // Two series and 5 shots against the archer's two series of three, 6 shots. His total is
    // lowered from 55 to 50, the most that 5 shots can give, so that the rule on totals does not
    // refuse the file before the count of shots does.
    QTest::newRow("6 shots in a round of 5") << Mutation([](QJsonObject &c, const Rich &r) {
        row("rounds", 1, "series", 2)(c, r);
        row("rounds", 1, "shots", 5)(c, r);
        ofArcher(1, "round_results", 1, "result", 50)(c, r);
    }) << at("shots", 1, "round") + " в круге не больше 5 выстрелов, а в файле 6";
    QTest::newRow("stage that is none") << ofArcher(1, "finals", 1, "final", 3) << at("finals", 1, "final");
    // A match is won, lost or open: 1, -1 or 0.
    QTest::newRow("match outcome") << ofArcher(1, "finals", 1, "winer", 2) << at("finals", 1, "winer");
    QTest::newRow("end score") << ofArcher(1, "final_shots", 6, "result", 100)
        << at("final_shots", 6, "result");
    QTest::newRow("team points") << row("teams", 1, "points", -120) << at("teams", 1, "points");
    // A team match is four ends of six arrows of at most 10, a mixed team's of four: the
    // first team is a team, the second a mixed team.
    QTest::newRow("team match total beyond its ends") << Mutation([](QJsonObject &c, const Rich &) {
        setNested(c, QStringLiteral("teams"), 1, QStringLiteral("team_rounds"), 1,
                  QStringLiteral("result"), 241);
    }) << at("team_rounds", 1, "result") + " нужно целое число от 0 до 240, а в файле 241";
    // 4 ends of 4 arrows make 160, so a total that is fine for the first team can be too much for
    // the second.
    QTest::newRow("mixed team match total beyond its ends") << Mutation([](QJsonObject &c, const Rich &) {
        setNested(c, QStringLiteral("teams"), 2, QStringLiteral("team_rounds"), 1,
                  QStringLiteral("result"), 161);
    }) << at("team_rounds", 1, "result") + " нужно целое число от 0 до 160, а в файле 161";
    // The fixture's row is a shoot-off arrow. It is first made an end by renumbering it from
    // series 5 to 4; only then does the limit of 6 x 10 = 60 apply, which 61 breaks.
    QTest::newRow("team end beyond six arrows") << Mutation([](QJsonObject &c, const Rich &) {
        setNested(c, QStringLiteral("teams"), 1, QStringLiteral("team_shots"), 1,
                  QStringLiteral("serie"), 4);
        setNested(c, QStringLiteral("teams"), 1, QStringLiteral("team_shots"), 1,
                  QStringLiteral("result"), 61);
    }) << at("team_shots", 1, "result") + " нужно целое число от 0 до 60, а в файле 61";
    // An individual match is five ends of three arrows and a shoot-off of single arrows
    // (series 6): the first archer's sixth row is his shoot-off arrow. The first team's one
    // row is a shoot-off arrow (series 5).
    QTest::newRow("individual end beyond three arrows") << ofArcher(1, "final_shots", 1, "result", 31)
        << at("final_shots", 1, "result") + " нужно целое число от 0 до 30, а в файле 31";
    QTest::newRow("individual shoot-off arrow of 11") << ofArcher(1, "final_shots", 6, "result", 11)
        << at("final_shots", 6, "result") + " нужно целое число от 0 до 10, а в файле 11";
    // 45 would be a possible end of six arrows, but in series 5 a single arrow is shot, so the
    // limit is 10.
    QTest::newRow("team shoot-off arrow of 45") << Mutation([](QJsonObject &c, const Rich &) {
        setNested(c, QStringLiteral("teams"), 1, QStringLiteral("team_shots"), 1,
                  QStringLiteral("result"), 45);
    }) << at("team_shots", 1, "result") + " нужно целое число от 0 до 10, а в файле 45";
    // Rows after the shoot-off's series would be deleted at the next start.
    QTest::newRow("individual row numbered 7") << ofArcher(1, "final_shots", 6, "serie", 7)
        << at("final_shots", 6, "serie") + " нужно целое число от 1 до 6, а в файле 7";
    QTest::newRow("team row numbered 6") << Mutation([](QJsonObject &c, const Rich &) {
        setNested(c, QStringLiteral("teams"), 1, QStringLiteral("team_shots"), 1,
                  QStringLiteral("serie"), 6);
    }) << at("team_shots", 1, "serie") + " нужно целое число от 1 до 5, а в файле 6";
    QTest::newRow("judge order 2^31") << row("judges", 2, "jorder", 2147483648.0)
        << at("judges", 2, "jorder");
    // 0 is what references use for nobody or nothing, so a row with this id could not be referred
    // to.
    QTest::newRow("id 0") << archer(3, "id", 0) << at("archers", 3, "id");
    QTest::newRow("negative reference") << archer(1, "category", -2) << at("archers", 1, "category");

    // Archers without names.
    QTest::newRow("empty last name") << archer(2, "lastname", QStringLiteral("")) << at("archers", 2, "lastname");
    // A first name may be blank, as typedValues shows, but it still has to be text.
    QTest::newRow("first name as a number") << archer(3, "firstname", 5) << at("archers", 3, "firstname");
    QTest::newRow("null last name") << archer(1, "lastname", QJsonValue::Null) << at("archers", 1, "lastname");
    QTest::newRow("no last name") << archer(4, "lastname", missing) << at("archers", 4, "lastname");

    // Divisions that the file does not carry with a name: nobody is left out for his
    // division, the file is refused. The crossbow (the file's first division) is the third
    // archer's, the second round's, the first discipline's and the second settings'.
    QTest::newRow("no divisions listed") << Mutation([](QJsonObject &c, const Rich &) {
        c.remove(QStringLiteral("divizions"));
    }) << at("archers", 3, "category") + " дивизион";
    QTest::newRow("division without a name") << row("divizions", 1, "name", QStringLiteral(""))
        << at("archers", 3, "category") + " дивизион";
    QTest::newRow("division name null") << row("divizions", 1, "name", QJsonValue::Null)
        << at("archers", 3, "category") + " дивизион";
    // Renumbers the longbow to 50, takes away its name and moves archer 2 there. The message must
    // say that division 50 has no name, which differs from one that is not in the file.
    QTest::newRow("unused division without a name") << Mutation([](QJsonObject &c, const Rich &) {
        setMember(c, QStringLiteral("divizions"), 2, QStringLiteral("id"), 50);
        setMember(c, QStringLiteral("divizions"), 2, QStringLiteral("name"), QStringLiteral(""));
        setMember(c, QStringLiteral("archers"), 2, QStringLiteral("category"), 50);
    }) << at("archers", 2, "category") + " дивизион 50 в файле без названия";
    // 42 is neither built in nor listed in the file. The rows after this one try the same number
    // in each other table that has a category.
    QTest::newRow("archer of an unknown division") << archer(1, "category", 42)
        << at("archers", 1, "category") + " дивизион 42 не найден среди дивизионов файла";
    QTest::newRow("team of an unknown division") << row("teams", 2, "category", 42)
        << at("teams", 2, "category") + " дивизион 42";
    QTest::newRow("round of an unknown division") << row("rounds", 1, "category", 42)
        << at("rounds", 1, "category") + " дивизион 42";
    QTest::newRow("discipline of an unknown division") << row("disciplines", 2, "category", 42)
        << at("disciplines", 2, "category") + " дивизион 42";
    QTest::newRow("final settings of an unknown division") << row("comp_final_set", 1, "category", 42)
        << at("comp_final_set", 1, "category") + " дивизион 42";
    QTest::newRow("normative settings of an unknown division") << row("comp_norm_set", 1, "category", 42)
        << at("comp_norm_set", 1, "category") + " дивизион 42";
    // Divisions are found by name: two of one name would become one, and one named as a
    // built-in division would take its archers there.
    QTest::newRow("two divisions of one name") << row("divizions", 2, "name", QStringLiteral(" арбалет "))
        << at("divizions", 2, "name") + " дивизион « арбалет » называется так же, как дивизион «Арбалет»";
    QTest::newRow("division named as a built-in one") << row("divizions", 1, "name", QStringLiteral("БЛОЧНЫЙ лук"))
        << at("divizions", 1, "name") + " дивизион «БЛОЧНЫЙ лук» называется так же, как встроенный";

    // Rows and tables that are no rows and tables.
    QTest::newRow("row that is a number") << Mutation([](QJsonObject &c, const Rich &) {
        QJsonArray rounds = c.value(QStringLiteral("rounds")).toArray();
        rounds.append(5);
        c.insert(QStringLiteral("rounds"), rounds);
    }) << QStringLiteral("таблица «rounds», строка 3:");
    // Here there are not even rows, so the message stops at the table.
    QTest::newRow("table that is an object") << Mutation([](QJsonObject &c, const Rich &) {
        c.insert(QStringLiteral("judges"), QJsonObject{});
    }) << QStringLiteral("таблица «judges»:");
    // clang-format on
}

// The opposite of hostileFiles: one value that does not fit is enough to refuse the whole file.
// The error must name the place, and the database must be as it was, without a half-written
// competition or a division created on the way.
void TestCompetitionExchange::valuesThatDoNotFitRefuseTheFile()
{
    QFETCH(Mutation, mutate);
    QFETCH(QString, place);
    TestDatabase db;
    const Rich r = fillRich(db);
    QJsonObject document = CompetitionExchange::exportCompetition(r.compId);
    QJsonObject c = document.value(QStringLiteral("competition")).toObject();
    mutate(c, r);
    document.insert(QStringLiteral("competition"), c);
    // Through the file's text, as the command reads it.
    QJsonObject parsed;
    QString error;
    QVERIFY(Exchange::parseObject(Exchange::documentText(document), &parsed, &error));
    // Taken before the import; after the refusal it must match without any removal.
    const QString before = db.dump();

    const CompetitionExchange::ImportReport report = CompetitionExchange::importCompetition(parsed);
    QVERIFY(!report.ok());
    // -1 is the id in a report of an import that made nothing.
    QCOMPARE(report.competitionId, -1);
    QVERIFY2(report.error.contains(place), qPrintable(report.error));
    QCOMPARE(db.dump(), before);
}

// Three ways to fail, from early to late: text that is no JSON, a document without a competition
// object, and a statement the database refuses when most rows are already written. The last one
// shows that the import takes back its own work.
void TestCompetitionExchange::failedStatementLeavesDatabaseAsItWas()
{
    TestDatabase db;
    const Rich r = fillRich(db);
    const QJsonObject document = CompetitionExchange::exportCompetition(r.compId);
    const QString before = db.dump();

    // A file cut in the middle.
    QByteArray text = Exchange::documentText(document);
    // Half of a JSON object has open braces, so the parser must refuse it before an import is
    // tried.
    text.truncate(text.size() / 2);
    QJsonObject parsed;
    QString error;
    QVERIFY(!Exchange::parseObject(text, &parsed, &error));
    QVERIFY(!error.isEmpty());
    // No competition object at all.
    QCOMPARE(CompetitionExchange::importCompetition(QJsonObject{{QStringLiteral("competition"), 5}})
                 .competitionId,
             -1);

    // A statement that fails after most rows are written: the last shot of the file.
    QSqlQuery trigger(db.db());
    // The fixture's single team shot has 9 points, so the trigger lets the rest of the import
    // through and stops at that row. MySQL and SQLite need different statements to raise the
    // error; both use the same text, which is looked for below.
    QVERIFY(trigger.exec(
        TestDatabase::isMysql()
            ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON team_shots FOR EACH ROW BEGIN "
                             "IF NEW.result = 9 THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                             "'refused'; END IF; END")
            : QStringLiteral(
                "CREATE TRIGGER refuse BEFORE INSERT ON team_shots WHEN NEW.result = 9 "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // A new dump, since the trigger itself is a change of the database. The failed import is
    // compared with this state, and the first dump is used again once the trigger is gone.
    const QString withTrigger = db.dump();
    const CompetitionExchange::ImportReport report =
        CompetitionExchange::importCompetition(document);
    QVERIFY(!report.ok());
    // The database's own message has to reach the user through the report.
    QVERIFY2(report.error.contains(QStringLiteral("refused")), qPrintable(report.error));
    QCOMPARE(db.dump(), withTrigger);
    QVERIFY(trigger.exec(QStringLiteral("DROP TRIGGER refuse")));
    QCOMPARE(db.dump(), before);
}

// The limit must hold while reading, not just by the size a file claims: a pipe has no size to ask
// for. So a regular file is tried on both sides of the limit and then a pipe that does not end.
void TestCompetitionExchange::oversizedFileIsRefusedUnread()
{
    constexpr qint64 limit = 64;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QByteArray bytes;
    QString error;

    // A regular file of the limit is read, one byte more is refused.
    const QString plain = dir.filePath(QStringLiteral("plain.json"));
    QFile file(plain);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Spaces will do, as readFile looks at the number of bytes and not at their meaning.
    file.write(QByteArray(limit, ' '));
    file.close();
    QVERIFY2(Exchange::readFile(plain, limit, &bytes, &error), qPrintable(error));
    QCOMPARE(bytes.size(), limit);
    // Appending one byte makes 65 with a limit of 64.
    QVERIFY(file.open(QIODevice::Append));
    file.write(" ");
    file.close();
    QVERIFY(!Exchange::readFile(plain, limit, &bytes, &error));

    // A pipe that holds more than the limit and whose writer stays open: a reader that reads
    // to the end waits until the writer closes, one that stops beyond the limit does not.
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("pipe.json")));
    // QFile cannot make a pipe, so the system call is used, with the path in the encoding of the
    // file system.
    QCOMPARE(::mkfifo(pipe.constData(), 0600), 0);
    // Opened for reading and writing, the descriptor is a reader of the pipe itself, so open does
    // not wait and the write below has someone to write to. Opening for writing alone with
    // O_NONBLOCK would fail as long as no reader is there.
    const int writer = ::open(pipe.constData(), O_RDWR | O_NONBLOCK); // waits for no reader
    QVERIFY(writer >= 0);
    const QByteArray content(limit + 1, ' ');
    // 65 bytes fit into the pipe's buffer, so they are written in one go before the reader starts.
    QCOMPARE(::write(writer, content.constData(), size_t(content.size())), ssize_t(content.size()));
    // The reader runs in its own thread, since a wrong one would block and the test could not end.
    // launch::async makes sure of a thread; a deferred call would start only at get.
    auto reading = std::async(std::launch::async, [&pipe] {
        QByteArray read;
        QString why;
        const bool ok = Exchange::readFile(QFile::decodeName(pipe), limit, &read, &why);
        return std::make_pair(ok, why);
    });
    // Not a measure of speed: the deadline only keeps a reader that waits for the end of the
    // pipe from hanging the test.
    const bool endedWhileOpen =
        reading.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    ::close(writer);
    // The writer is closed before this and before the checks. A reader that still waits then gets
    // its end of file and get returns. A check that failed earlier would leave the function with
    // the pipe open, and the future's destructor would wait for the thread without end.
    const auto [ok, why] = reading.get();
    QVERIFY2(endedWhileOpen, "the reader waited for the end of the file");
    QVERIFY(!ok);
    // The refusal must be for size and not, for instance, because a pipe could not be opened.
    QVERIFY2(why.contains(QStringLiteral("слишком большой")), qPrintable(why));
}

// {logo} and {dir} stand for the image and its folder and are replaced in the test function. Of
// all the paths, only a full path to an existing image file is kept.
void TestCompetitionExchange::logoPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("kept");
    QTest::newRow("image file") << QStringLiteral("{logo}") << true;
    QTest::newRow("relative path") << QStringLiteral("left.png") << false;
    QTest::newRow("missing file") << QStringLiteral("{dir}/none.png") << false;
    QTest::newRow("directory") << QStringLiteral("{dir}") << false;
    // The test function writes this file itself, so it exists and fails only for its content.
    QTest::newRow("not an image") << QStringLiteral("{dir}/notes.txt") << false;
    QTest::newRow("address") << QStringLiteral("http://example.org/logo.png") << false;
    QTest::newRow("network share") << QStringLiteral("//server/share/logo.png") << false;
    // It exists and can be opened, but reading it has no end, so it must be turned away without
    // being read through.
    QTest::newRow("device") << QStringLiteral("/dev/zero") << false;
}

// A logo that cannot be used does not refuse the file. The competition is imported without it, no
// images row is written, logo1 stays unset, and the report counts the loss.
void TestCompetitionExchange::logoPaths()
{
    QFETCH(QString, path);
    QFETCH(bool, kept);
    QFile notes(m_files.filePath(QStringLiteral("notes.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("just text");
    notes.close();
    path.replace(QLatin1String("{logo}"), m_logo1).replace(QLatin1String("{dir}"), m_files.path());
    // The import runs in the folder of the images, so that a relative path names an image
    // file too: only the rule on relative paths keeps it out.
    const QString workingDir = QDir::currentPath();
    // The working directory belongs to the whole process, so it has to be put back for the tests
    // that follow. The guard does this also when a check below fails and returns early.
    QVERIFY(QDir::setCurrent(m_files.path()));
    const auto back = qScopeGuard([&workingDir] { QDir::setCurrent(workingDir); });
    // Makes sure that the relative path leads to a real file from here. Otherwise the row would
    // pass simply because the file is missing.
    if (QTest::currentDataTag() == QLatin1String("relative path"))
        QVERIFY(QFileInfo(path).isFile());

    TestDatabase db;
    // The smallest file with a logo: no archers, teams or rounds, which an import accepts. 9 is
    // the id of the image within the file, and logo1 refers to it; in the database the image gets
    // an id of its own.
    const QJsonObject document{
        {QStringLiteral("competition"),
         QJsonObject{
             {QStringLiteral("title"), QStringLiteral("С логотипом")},
             {QStringLiteral("logo1"), 9},
             {QStringLiteral("images"), QJsonArray{QJsonObject{{QStringLiteral("id"), 9},
                                                               {QStringLiteral("path"), path}}}}}}};
    const CompetitionExchange::ImportReport report =
        CompetitionExchange::importCompetition(document);
    QVERIFY(report.ok());
    QCOMPARE(report.logosDropped, kept ? 0 : 1);
    QCOMPARE(db.rows(QStringLiteral("SELECT path FROM images WHERE comp_id = ?"),
                     {report.competitionId}),
             kept ? QStringList{path} : QStringList());
    // A NULL in logo1 becomes 0 here, so a value above 0 means that a logo is set.
    const int logo = db.value(QStringLiteral("SELECT logo1 FROM competitions WHERE id = ?"),
                              {report.competitionId})
                         .toInt();
    QCOMPARE(logo > 0, kept);
}

void TestCompetitionExchange::oldFilesStillImport()
{
    // A file as earlier versions wrote it: NULL as "", no counts, no flags, team members
    // pointing at archers that come later in the file.
    const QByteArray text = R"({"competition": {
        "title": "Старый файл", "city": "", "cdate": "01.06.2020", "cdate2": "", "logo1": "",
        "logo2": "", "shifts": 1, "template_id": 0, "usex": 1,
        "archers": [{"id": 10, "lastname": "Первый", "firstname": "А", "middlename": "",
                     "bdate": "", "gender": 0, "level": "", "category": 2, "city": "",
                     "region": "", "dept": "", "school": "", "traner": "", "phone": "",
                     "shift": 1, "target": " 12 С ",
                     "series": [{"round": 1, "serie": 1, "s": 27}],
                     "shots": [], "round_results": [{"round": 1, "result": 27}],
                     "finals": [{"final": 2, "result": "", "competitor": 11, "pair": 1,
                                 "target": "", "fn": 1, "winer": 0, "duel": 0,
                                 "set_result": "", "duel2": 0, "duel3": 0}],
                     "final_shots": [], "final_add_order": []},
                    {"id": 11, "lastname": "Второй", "firstname": "Б", "category": 2}],
        "teams": [], "divizions": [], "rounds": [], "disciplines": [], "images": [],
        "judges": [], "comp_final_set": [], "comp_norm_set": []}})";
    TestDatabase db;
    QJsonObject document;
    QString error;
    QVERIFY(Exchange::parseObject(text, &document, &error));
    const CompetitionExchange::ImportReport report =
        CompetitionExchange::importCompetition(document);
    QVERIFY2(report.ok(), qPrintable(report.error));
    QCOMPARE(report.archers, 2);
    const QVariantList id{report.competitionId};
    // An empty level becomes NULL, but a level that is missing from the file becomes 0. The target
    // " 12 С " is stored as 12c, without spaces and in lower case, and a missing one as an empty
    // text.
    QCOMPARE(
        db.rows(QStringLiteral("SELECT target, level FROM archers WHERE comp_id = ? ORDER BY id"),
                id),
        (QStringList{QStringLiteral("12c|NULL"), QStringLiteral("|0")}));
    // The file has a total but no counts. They must stay unknown: a 0 would claim that the archer
    // shot no tens.
    QCOMPARE(db.rows(QStringLiteral("SELECT r.tens, r.extra_tens FROM round_results r JOIN archers "
                                    "a ON a.id = r.archer_id "
                                    "WHERE a.comp_id = ?"),
                     id),
             QStringList{QStringLiteral("NULL|NULL")});
    // The join goes through competitor, so it finds the second archer only if the file's id 11 was
    // changed to his new id. The empty result has become NULL.
    QCOMPARE(
        db.rows(
            QStringLiteral(
                "SELECT f.result, b.lastname FROM finals f JOIN archers b ON b.id = f.competitor "
                "WHERE f.comp_id = ?"),
            id),
        QStringList{QStringLiteral("NULL|Второй")});
    // In this file teams is the list of teams and sets no flag, so both flags are 0. An empty logo
    // is no logo.
    QCOMPARE(
        db.rows(QStringLiteral("SELECT teams, mixes, logo1 FROM competitions WHERE id = ?"), id),
        QStringList{QStringLiteral("0|0|NULL")});
}

// Gives a main with a QCoreApplication, so the tests need no display; QImage works without a GUI
// application.
QTEST_GUILESS_MAIN(TestCompetitionExchange)
// What a window checks before it stores a typed value: the column's own rule, read from text.
void TestCompetitionExchange::typedValues_data()
{
    // Table and column choose the rule, so the limits met here are those of the columns themselves
    // and not of a round or match. An invalid stored means that the text must be refused, and why
    // is then a part of the reason.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored"); // invalid: refused
    QTest::addColumn<QString>("why");     // a part of the reason

    // clang-format off
    QTest::newRow("whole number") << "archers" << "shift" << " 12 " << QVariant(12) << QString();
    // The upper limit itself still fits; 100 further down is the first that does not.
    QTest::newRow("largest") << "archers" << "shift" << "99" << QVariant(99) << QString();
    QTest::newRow("shift 0") << "archers" << "shift" << "0" << QVariant() << "от 1 до 99";
    QTest::newRow("no shifts") << "competitions" << "shifts" << "0" << QVariant() << "от 1 до 99";
    // Spaces alone count as empty where a text is required.
    QTest::newRow("blank title") << "competitions" << "title" << "  " << QVariant() << "нужен непустой текст";
    QTest::newRow("blank division") << "divizions" << "name" << "" << QVariant() << "нужен непустой текст";
    // The order of divisions may be negative, unlike counts and totals.
    QTest::newRow("division order") << "divizions" << "od" << "-3" << QVariant(-3) << QString();
    QTest::newRow("above the range") << "archers" << "shift" << "100" << QVariant()
        << "нужно целое число от 1 до 99, а введено \"100\"";
    QTest::newRow("text") << "competitions" << "shifts" << "две" << QVariant() << "а введено \"две\"";
    // The whole text has to be a number; reading just the leading 1 would store something the user
    // did not type.
    QTest::newRow("digits and a letter") << "archers" << "shift" << "1а" << QVariant() << "\"1а\"";
    QTest::newRow("fraction") << "round_results" << "result" << "5.5" << QVariant() << "\"5.5\"";
    QTest::newRow("negative") << "round_results" << "tens" << "-1" << QVariant() << "от 0 до";
    // An empty field has a message of its own, as there is no typed text to quote.
    QTest::newRow("blank number") << "round_results" << "result" << "  " << QVariant() << "а поле пустое";
    // Stands for no level and is stored as it is, although other numbers below zero are refused.
    QTest::newRow("no level") << "archers" << "result_level" << "-1" << QVariant(-1) << QString();
    // Archers have 0 or 1; the 2 of mixed teams belongs to the teams table.
    QTest::newRow("flag code") << "archers" << "gender" << "2" << QVariant() << "от 0 до 1";
    QTest::newRow("name") << "archers" << "lastname" << "Иванов" << QVariant("Иванов") << QString();
    QTest::newRow("blank name") << "archers" << "lastname" << " " << QVariant() << "нужен непустой текст";
    // Only the last name is required. An empty first name is stored as an empty text, which
    // differs from the invalid QVariant that marks a refusal.
    QTest::newRow("blank first name") << "archers" << "firstname" << "" << QVariant("") << QString();
    // clang-format on
}

// typedRule finds the rule of the column and typedValue applies it to the text, giving either the
// value to store or the reason for the refusal. No database is needed.
void TestCompetitionExchange::typedValues()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    QFETCH(QString, why);
    QVariant value;
    QString reason;
    const bool fits =
        Exchange::typedValue(Exchange::typedRule(table, column), typed, &value, &reason);
    QCOMPARE(fits, stored.isValid());
    if (fits) {
        // Compared as text, so 12 as a number and "12" are equal here; the type of the stored
        // value is not checked.
        QCOMPARE(value.toString(), stored.toString());
    } else {
        QVERIFY2(reason.contains(why), qPrintable(reason));
    }
}

#include "tst_competitionexchange.moc"
