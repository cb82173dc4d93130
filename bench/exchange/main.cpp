// Exports a competition of many archers with every series, shot, bracket and team into a
// file and imports it into a fresh database, beside a bare copy of the same rows from one
// database file into another; then imports a large Ianseo CSV file. Prints the times.
// Usage: bench_exchange [archers] [csv lines]

#include "core/database.h"
#include "core/exchange/competitionexchange.h"
#include "core/exchange/exchangefile.h"
#include "core/exchange/ianseocsv.h"
#include "core/sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>

namespace {

// Shared by all of main's reporting. The stream buffers its text, so main flushes after each run
// to show progress while the next run works.
QTextStream out(stdout);

// A database file of the current schema on its own connection, set up as the program
// sets up its file.
QSqlDatabase openFile(const QString &path, const QString &connection)
{
    // The connection is registered with Qt under this name and the returned value is a handle to
    // it. Each caller passes a name not yet in use, because adding a name a second time replaces
    // the earlier connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open())
        qFatal("cannot open %s", qPrintable(path));
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    if (!Database::upgrade(db))
        qFatal("cannot upgrade %s", qPrintable(path));
    return db;
}

// Inserts one row and returns its id. Table and column names go into the SQL text and the values
// are bound. The row needs at least one column, since SQLite does not accept empty column and
// value lists. No error is examined here; the caller finds out at commit.
qint64 insert(Sql::Transaction &t, const QString &table, const QVariantMap &row)
{
    // QVariantMap is sorted by key, so keys() and values() come in the same order and each
    // placeholder meets its own column. For three columns, "?,?,?," loses its last character and
    // becomes "?,?,?".
    const QStringList columns = row.keys();
    QSqlQuery q = t.query(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(table, columns.join(QLatin1Char(',')),
                                   QStringLiteral("?,").repeated(columns.size()).chopped(1)),
                          row.values());
    return q.lastInsertId().toLongLong();
}

// Filled by fill() and printed by main, so that the timings can be read against the size of the
// competition.
struct Counts
{
    int rows = 0;
};

// A competition of `archers` archers: two rounds of ten series of three shots, brackets of
// 32 per division and gender with their ends, manual orders, teams of three with matches.
int fill(QSqlDatabase db, int archers, Counts *counts)
{
    // The fixed seed makes the scores repeat from one start of the program to the next, so timings
    // of different builds are taken on the same shots.
    QRandomGenerator rng(7);
    Sql::Transaction t(db);
    // Every insert in fill goes through this lambda, which keeps the row count complete. One
    // archer alone gives 83 rows: the archer, and for each of two rounds 30 shots, 10 series and
    // one result. With 4000 archers that is 332000 rows before brackets and teams.
    const auto add = [&](const QString &table, const QVariantMap &row) {
        ++counts->rows;
        return insert(t, table, row);
    };
    // The new division's id serves as the fourth category beside 1, 2 and 3. bareCopy picks up
    // this row by its condition id > 3.
    const int division =
        int(add(QStringLiteral("divizions"), {{QStringLiteral("name"), QStringLiteral("Арбалет")},
                                              {QStringLiteral("shortname"), QStringLiteral("АР")},
                                              {QStringLiteral("editable"), 1}}));
    const int comp = int(add(QStringLiteral("competitions"),
                             {{QStringLiteral("title"), QStringLiteral("Большой турнир")},
                              {QStringLiteral("city"), QStringLiteral("Казань")},
                              {QStringLiteral("cdate"), QStringLiteral("01.06.2024")},
                              {QStringLiteral("shifts"), 4},
                              {QStringLiteral("teams"), 1},
                              {QStringLiteral("mixes"), 1}}));
    // The 10 series and 30 shots declared here must agree with the loops below, which write 10
    // series of 3 shots for each round.
    for (int n = 1; n <= 2; ++n)
        add(QStringLiteral("rounds"), {{QStringLiteral("comp_id"), comp},
                                       {QStringLiteral("n"), n},
                                       {QStringLiteral("distance"), 70},
                                       {QStringLiteral("series"), 10},
                                       {QStringLiteral("shots"), 30},
                                       {QStringLiteral("target"), 1}});
    for (const int category : {1, 2, 3, division}) {
        add(QStringLiteral("comp_final_set"), {{QStringLiteral("comp_id"), comp},
                                               {QStringLiteral("category"), category},
                                               {QStringLiteral("final_type"), 2}});
        add(QStringLiteral("comp_norm_set"), {{QStringLiteral("comp_id"), comp},
                                              {QStringLiteral("category"), category},
                                              {QStringLiteral("norm_id"), 1}});
    }
    const int categories[] = {1, 2, 3, division};
    // Archer ids by category and gender, in order of creation. That order decides the bracket
    // places and the team line-ups below. The hash does not promise an order of its groups, but
    // the number of rows written does not depend on it.
    QHash<QPair<int, int>, QList<qint64>> groups;
    for (int i = 0; i < archers; ++i) {
        // The category changes with every archer and the gender after every four, so eight archers
        // in a row cover all eight groups. Archer 5 gets categories[1], which is 2, and gender 1.
        // With 4000 archers each group has 500.
        const int category = categories[i % 4];
        const int gender = (i / 4) % 2;
        const qint64 archer =
            add(QStringLiteral("archers"),
                {{QStringLiteral("comp_id"), comp},
                 {QStringLiteral("lastname"), QStringLiteral("Фамилия%1").arg(i)},
                 {QStringLiteral("firstname"), QStringLiteral("Имя%1").arg(i % 97)},
                 {QStringLiteral("middlename"), QStringLiteral("Отчество")},
                 {QStringLiteral("bdate"), QStringLiteral("01.01.2000")},
                 {QStringLiteral("gender"), gender},
                 {QStringLiteral("category"), category},
                 {QStringLiteral("city"), QStringLiteral("Город%1").arg(i % 50)},
                 {QStringLiteral("shift"), 1 + i % 4},
                 {QStringLiteral("target"),
                  QStringLiteral("%1%2").arg(1 + i / 16 % 40).arg(QChar(u'a' + i % 4))}});
        groups[{category, gender}].append(archer);
        for (int round = 1; round <= 2; ++round) {
            int total = 0, tens = 0, nines = 0, xs = 0;
            for (int serie = 1; serie <= 10; ++serie) {
                int sum = 0;
                for (int shot = 0; shot < 3; ++shot) {
                    // Gives 6 to 11, where 11 marks an extra ten: it scores 10 and is counted both
                    // in tens and in xs. Shots of 11, 9 and 10 make a sum of 29 and add two tens,
                    // one nine and one x.
                    const int value = 6 + int(rng.bounded(6));
                    const bool x = value == 11;
                    const int result = x ? 10 : value;
                    sum += result;
                    tens += result == 10;
                    nines += result == 9;
                    xs += x;
                    add(QStringLiteral("shots"), {{QStringLiteral("comp_id"), comp},
                                                  {QStringLiteral("archer_id"), archer},
                                                  {QStringLiteral("round"), round},
                                                  {QStringLiteral("serie"), serie},
                                                  {QStringLiteral("result"), result},
                                                  {QStringLiteral("extra_ten"), x ? 1 : 0}});
                }
                // The series sums and the round totals are built from the very shots written
                // above, so the three tables agree with each other. A round total is at most 300.
                total += sum;
                add(QStringLiteral("series"), {{QStringLiteral("archer_id"), archer},
                                               {QStringLiteral("round"), round},
                                               {QStringLiteral("serie"), serie},
                                               {QStringLiteral("s"), sum}});
            }
            add(QStringLiteral("round_results"), {{QStringLiteral("archer_id"), archer},
                                                  {QStringLiteral("round"), round},
                                                  {QStringLiteral("result"), total},
                                                  {QStringLiteral("tens"), tens},
                                                  {QStringLiteral("nines"), nines},
                                                  {QStringLiteral("extra_tens"), xs}});
        }
    }
    // Brackets of 32: every stage down to the medal matches, with ends and a shoot-off.
    for (const QList<qint64> &group : std::as_const(groups)) {
        // A group with fewer than 32 archers gives a shorter list, and the loops below go by its
        // real size.
        QList<qint64> stage = group.mid(0, 32);
        // The first four of the bracket get manual places 1 to 4, or as many as there are.
        for (int i = 0; i < 4 && i < stage.size(); ++i)
            add(QStringLiteral("final_add_order"),
                {{QStringLiteral("archer_id"), stage.at(i)},
                 {QStringLiteral("forder"), i + 1},
                 {QStringLiteral("comment"), QStringLiteral("жребий")}});
        // The stage halves together with final: 32 archers at 16, then 16 at 8, 8 at 4, 4 at 2,
        // and the last 2 at 1. That makes 31 matches for a full bracket, stored as 62 rows in
        // finals and 310 in final_shots. A smaller group also starts at 16 and stops once fewer
        // than two archers remain.
        for (int final = 16; final >= 1 && stage.size() >= 2; final /= 2) {
            QList<qint64> next;
            // Takes neighbours as opponents. With an odd number the last archer has no partner,
            // gets no match and does not go on.
            for (int p = 0; p + 1 < stage.size(); p += 2) {
                const qint64 a = stage.at(p), b = stage.at(p + 1);
                // A match is stored as two rows, one from each side, with the competitor and the
                // sign of winer swapped. For p = 2 both rows have pair 2, the winner has fn 3 with
                // result 6 and the loser fn 4 with result 4.
                for (const auto &[me, other, won] : {std::tuple{a, b, 1}, std::tuple{b, a, -1}}) {
                    add(QStringLiteral("finals"),
                        {{QStringLiteral("comp_id"), comp},
                         {QStringLiteral("archer_id"), me},
                         {QStringLiteral("final"), final},
                         {QStringLiteral("result"), won > 0 ? 6 : 4},
                         {QStringLiteral("competitor"), other},
                         {QStringLiteral("pair"), p / 2 + 1},
                         {QStringLiteral("fn"), p + (won > 0 ? 1 : 2)},
                         {QStringLiteral("winer"), won},
                         {QStringLiteral("target"), QString::number(p / 2 + 1)}});
                    for (int serie = 1; serie <= 5; ++serie)
                        add(QStringLiteral("final_shots"), {{QStringLiteral("comp_id"), comp},
                                                            {QStringLiteral("archer_id"), me},
                                                            {QStringLiteral("final"), final},
                                                            {QStringLiteral("serie"), serie},
                                                            {QStringLiteral("result"), 27}});
                }
                // The first of each pair is the winner written above, so it alone moves on, and
                // the order of the list is kept for the next stage.
                next.append(a);
            }
            stage = next;
        }
    }
    // Teams of three with one round of matches.
    QList<qint64> teams;
    // Collects team ids over all groups, since the matches below are drawn from one common list.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        const QList<qint64> &group = it.value();
        // Three neighbours make a team, and the limit of 240 allows at most 80 teams in a group.
        // In a group of 10 the starts are 0, 3 and 6, and the tenth archer stays without a team.
        for (int i = 0; i + 2 < group.size() && i < 240; i += 3) {
            const qint64 team =
                add(QStringLiteral("teams"),
                    {{QStringLiteral("comp_id"), comp},
                     {QStringLiteral("title"), QStringLiteral("Команда %1").arg(teams.size())},
                     {QStringLiteral("category"), it.key().first},
                     {QStringLiteral("gender"), it.key().second},
                     {QStringLiteral("points"), 1800},
                     {QStringLiteral("ttype"), QStringLiteral("t")}});
            // Appended only after the insert, so the title takes the number of teams made so far:
            // the first is 0, and numbering runs on across groups.
            teams.append(team);
            for (int m = 0; m < 3; ++m)
                add(QStringLiteral("team_members"), {{QStringLiteral("comp_id"), comp},
                                                     {QStringLiteral("team_id"), team},
                                                     {QStringLiteral("archer_id"), group.at(i + m)},
                                                     {QStringLiteral("points"), 600}});
        }
    }
    // Neighbours in the list play each other, and a last team without a neighbour gets no match.
    // The pair number wraps after eight: i = 18 is the tenth match, and 9 % 8 + 1 gives pair 2.
    for (int i = 0; i + 1 < teams.size(); i += 2) {
        // As with the archers, each match is written once from either side; both rows carry the
        // same pair number.
        for (const auto &[me, other] :
             {std::pair{teams.at(i), teams.at(i + 1)}, {teams.at(i + 1), teams.at(i)}}) {
            add(QStringLiteral("team_rounds"), {{QStringLiteral("comp_id"), comp},
                                                {QStringLiteral("team_id"), me},
                                                {QStringLiteral("round"), 8},
                                                {QStringLiteral("result"), 5},
                                                {QStringLiteral("competitor"), other},
                                                // a 1/8 stage has eight pairs
                                                {QStringLiteral("pair"), i / 2 % 8 + 1},
                                                {QStringLiteral("ttype"), QStringLiteral("t")}});
            for (int serie = 1; serie <= 4; ++serie)
                add(QStringLiteral("team_shots"), {{QStringLiteral("comp_id"), comp},
                                                   {QStringLiteral("team_id"), me},
                                                   {QStringLiteral("final"), 8},
                                                   {QStringLiteral("serie"), serie},
                                                   {QStringLiteral("result"), 55}});
        }
    }
    // The only check of all the inserts above: no single one is tested on the way, and the program
    // stops here if the commit reports failure.
    if (!t.commit())
        qFatal("fill failed: %s", qPrintable(t.error()));
    return comp;
}

// The competition's rows copied as they are, table by table, with prepared statements in
// one transaction: the least any copy of the same rows costs.
int bareCopy(QSqlDatabase from, QSqlDatabase to, int comp)
{
    // Tables such as series and final_shots are selected through their archers or teams, so these
    // subqueries limit them to the one competition.
    const QString archers = QStringLiteral("(SELECT id FROM archers WHERE comp_id = %1)").arg(comp);
    const QString teams = QStringLiteral("(SELECT id FROM teams WHERE comp_id = %1)").arg(comp);
    // Competition, archers and teams come before the rows that point to them. The table name is
    // later cut out of these texts, so a new entry must keep the form "SELECT * FROM table" with
    // single spaces. fill writes nothing to disciplines, images and judges; they are still
    // queried.
    const QStringList selects{
        QStringLiteral("SELECT * FROM competitions WHERE id = %1").arg(comp),
        QStringLiteral("SELECT * FROM divizions WHERE id > 3"),
        QStringLiteral("SELECT * FROM archers WHERE comp_id = %1").arg(comp),
        QStringLiteral("SELECT * FROM series WHERE archer_id IN %1").arg(archers),
        QStringLiteral("SELECT * FROM shots WHERE archer_id IN %1").arg(archers),
        QStringLiteral("SELECT * FROM round_results WHERE archer_id IN %1").arg(archers),
        QStringLiteral("SELECT * FROM finals WHERE archer_id IN %1").arg(archers),
        QStringLiteral("SELECT * FROM final_shots WHERE archer_id IN %1").arg(archers),
        QStringLiteral("SELECT * FROM final_add_order WHERE archer_id IN %1").arg(archers),
        QStringLiteral("SELECT * FROM teams WHERE comp_id = %1").arg(comp),
        QStringLiteral("SELECT * FROM team_members WHERE team_id IN %1").arg(teams),
        QStringLiteral("SELECT * FROM team_rounds WHERE team_id IN %1").arg(teams),
        QStringLiteral("SELECT * FROM team_shots WHERE team_id IN %1").arg(teams),
        QStringLiteral("SELECT * FROM rounds WHERE comp_id = %1").arg(comp),
        QStringLiteral("SELECT * FROM disciplines WHERE comp_id = %1").arg(comp),
        QStringLiteral("SELECT * FROM images WHERE comp_id = %1").arg(comp),
        QStringLiteral("SELECT * FROM judges WHERE comp_id = %1").arg(comp),
        QStringLiteral("SELECT * FROM comp_final_set WHERE comp_id = %1").arg(comp),
        QStringLiteral("SELECT * FROM comp_norm_set WHERE comp_id = %1").arg(comp),
    };
    int rows = 0;
    // The transaction is on the target only; the source is just read. One commit for all tables
    // keeps the wait for the disk from being repeated for each row.
    Sql::Transaction t(to);
    for (const QString &select : selects) {
        QSqlQuery read(from);
        // Has to be set before exec. It lets Qt pass rows on one at a time without keeping those
        // already read, which matters for hundreds of thousands of shots.
        read.setForwardOnly(true);
        if (!read.exec(select))
            qFatal("read failed");
        // The column names come from the query itself and are known even when it returns no rows.
        // They fit the target because openFile has brought both files to the same schema.
        const QSqlRecord record = read.record();
        // Sections count from 0: SELECT, *, FROM, and then the table name as number 3.
        const QString table = select.section(QLatin1Char(' '), 3, 3);
        QStringList columns;
        for (int i = 0; i < record.count(); ++i)
            columns.append(record.fieldName(i));
        QSqlQuery write(to);
        // SELECT * brings the ids along, so references between the tables stay valid without any
        // renumbering. If the target already holds a row with the same key, REPLACE puts the
        // source's row in its place.
        write.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                          .arg(table, columns.join(QLatin1Char(',')),
                               QStringLiteral("?,").repeated(columns.size()).chopped(1)));
        // The statement is prepared once for the table and only bound again for each row.
        // Positions match because the column list was built from the same record that read
        // returns.
        while (read.next()) {
            for (int i = 0; i < columns.size(); ++i)
                write.bindValue(i, read.value(i));
            t.run(write);
            ++rows;
        }
    }
    if (!t.commit())
        qFatal("copy failed: %s", qPrintable(t.error()));
    return rows;
}

// Builds a semicolon-separated file with a header of 21 columns and as many rows; with 0 lines
// only the header is left.
QByteArray csvText(int lines)
{
    QStringList text{
        QStringLiteral("Code;Session;Division;Class;Target;IndQ;IndF;TeamQ;TeamF;Mixed;"
                       "Фамилия;Имя;Пол;Код;Город;Дата рождения;Разряд;E1;E2;E3;Клуб")};
    // Each arg() fills the lowest marker still open, so the calls must follow the numbers, and %1
    // and %6 are filled in two places by one call. Row 6 gives division C, target 7A, gender M,
    // city number 6 and date 2004-05-07. The day is padded to two digits and runs from 01 to 28.
    // The three empty fields before the club are E1 to E3.
    for (int i = 0; i < lines; ++i)
        text.append(
            QStringLiteral(
                "%1;1;%2;SM;%3A;1;1;0;0;0;Фамилия%1;Имя%4;%5;TVR;Город%6;2004-05-%7;%8;;;;Клуб %6")
                .arg(i)
                .arg(i % 3 ? QStringLiteral("R") : QStringLiteral("C"))
                .arg(1 + i % 40)
                .arg(i % 97)
                .arg(i % 2 ? QStringLiteral("F") : QStringLiteral("M"))
                .arg(i % 50)
                .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                .arg(i % 11));
    // In this encoding a Cyrillic letter is one byte, so the parser is given text that is not
    // UTF-8. The last row has no line break after it.
    QStringEncoder encode("windows-1251");
    return encode(text.join(QStringLiteral("\r\n")));
}

// Milliseconds with their fraction since the timer was last started. Reading does not stop it, so
// main can take a part time and then the full time from one timer.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Created before the first database is opened, since Qt loads its SQL drivers as plugins and
    // relies on the application object for that.
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, so the default applies only when the argument
    // is absent.
    const int archers = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 4000;
    const int csvLines = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5000;
    // Holds every database and exchange file of the benchmark and is deleted with its contents
    // when main returns.
    QTemporaryDir dir;

    QSqlDatabase source =
        openFile(dir.filePath(QStringLiteral("source.db")), QStringLiteral("source"));
    Counts counts;
    // Done once and outside the timing; all runs then export and copy the same source.
    const int comp = fill(source, archers, &counts);
    out << "competition: " << archers << " archers, " << counts.rows << " rows\n";

    QList<double> exports, imports, copies;
    // An odd number, so that the median is a value really measured.
    const int runs = 5;
    for (int run = 1; run <= runs; ++run) {
        const QString file = dir.filePath(QStringLiteral("competition%1.json").arg(run));
        QElapsedTimer t;
        // Export time runs from the first read of the database until the file is written. readMs
        // is taken on the way and is a part of exportMs, not an addition to it.
        t.start();
        QString error;
        const QJsonObject document = CompetitionExchange::exportCompetition(comp, &error, source);
        const double readMs = ms(t);
        // An empty document means the export failed, and then nothing is written. Either failure
        // leaves its reason in error.
        if (document.isEmpty()
            || !Exchange::writeFile(file, Exchange::documentText(document), &error))
            qFatal("export failed: %s", qPrintable(error));
        const double exportMs = ms(t);

        // Opened before the timer restarts, so creating the schema does not count as import time.
        QSqlDatabase target = openFile(dir.filePath(QStringLiteral("target%1.db").arg(run)),
                                       QStringLiteral("target%1").arg(run));
        t.restart();
        QByteArray bytes;
        QJsonObject parsed;
        // Reading and parsing the file belong to the measured import, as they do when a user
        // imports one. Parsing is tried only if reading succeeded.
        if (!Exchange::readFile(file, Exchange::MaxJsonFileSize, &bytes, &error)
            || !Exchange::parseObject(bytes, &parsed, &error))
            qFatal("read failed: %s", qPrintable(error));
        const CompetitionExchange::ImportReport report =
            CompetitionExchange::importCompetition(parsed, target);
        if (!report.ok())
            qFatal("import failed: %s", qPrintable(report.error));
        const double importMs = ms(t);

        // A new file again, prepared before the restart, so that the copy begins from the same
        // state as the import.
        QSqlDatabase copy = openFile(dir.filePath(QStringLiteral("copy%1.db").arg(run)),
                                     QStringLiteral("copy%1").arg(run));
        t.restart();
        const int copied = bareCopy(source, copy, comp);
        const double copyMs = ms(t);

        out << "run " << run << ": export " << exportMs << " ms (rows to JSON " << readMs << " ms, "
            << bytes.size() / 1024 / 1024 << " MB), import " << importMs << " ms (" << report.rows
            << " rows); bare copy " << copyMs << " ms (" << copied << " rows)\n";
        out.flush();
        exports.append(exportMs);
        imports.append(importMs);
        copies.append(copyMs);
        for (const QString &name :
             {QStringLiteral("target%1").arg(run), QStringLiteral("copy%1").arg(run)}) {
            QSqlDatabase::database(name).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    // Takes the list by value, so sorting leaves the caller's order alone. It needs at least one
    // element; of five values it returns the third smallest.
    const auto median = [](QList<double> v) {
        std::sort(v.begin(), v.end());
        return v.at(v.size() / 2);
    };
    // The ratios divide one median by another; they are not medians of the ratios of single runs.
    // A value of 3 means three times the cost of the bare copy.
    out << "median: export " << median(exports) << " ms, import " << median(imports)
        << " ms, bare copy " << median(copies) << " ms; export / copy "
        << median(exports) / median(copies) << ", import / copy "
        << median(imports) / median(copies) << "\n";

    // The text is built once, before any timer starts, and parsed anew in each run.
    const QByteArray csv = csvText(csvLines);
    for (int run = 1; run <= 3; ++run) {
        QSqlDatabase target = openFile(dir.filePath(QStringLiteral("csv%1.db").arg(run)),
                                       QStringLiteral("csv%1").arg(run));
        QSqlQuery q(target);
        // The archers need a competition to belong to, so each new database gets one first, and
        // its id is passed to the import.
        q.exec(QStringLiteral("INSERT INTO competitions (title) VALUES ('CSV')"));
        const int csvComp = q.lastInsertId().toInt();
        QElapsedTimer t;
        // The time covers parsing and writing the archers, but neither the schema nor the
        // competition row.
        t.start();
        const IanseoCsv::Parsed parsed = IanseoCsv::parse(csv);
        const IanseoCsv::ImportReport r = IanseoCsv::importArchers(parsed.archers, csvComp, target);
        if (!r.ok)
            qFatal("csv import failed: %s", qPrintable(r.error));
        out << "csv run " << run << ": " << csvLines << " lines (" << csv.size() / 1024 << " KB), "
            << r.added << " archers in " << ms(t) << " ms\n";
        out.flush();
    }
    return 0;
}
