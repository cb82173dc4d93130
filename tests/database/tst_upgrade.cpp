// The upgrade of older files: each older layout reaches the full schema with its data
// carried over, a second run changes nothing, and tables or columns that the steps skip
// are made all the same.
#include "testdatabase.h"

#include "core/database.h"
#include "core/exchange/competitionexchange.h"
#include "core/schema.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// A query and the rows it must give: fields joined by '|', rows by ';', NULL as "NULL".
struct Check
{
    // Written in SQLite's SQL; rows() passes it through forBackend(), so a query here must be one
    // that the patterns there can turn into the server's.
    QString sql;
    // Compared as text, so a query that gives more than one row has to fix their order with ORDER
    // BY. A query without rows matches the empty string.
    QString rows;
};
using Checks = QList<Check>;

struct Case
{
    const char *name;
    // Statements as runScript() splits them, ended by ";" and a line break. Empty for a file
    // without tables.
    QString script;
    Checks checks;
};

// The older layouts and the checks are written in SQLite's SQL. On a server an older layout
// is the same tables with self-numbering keys, text dates and a length where SQLite needs
// none, and a list of values in id order is a GROUP_CONCAT with ORDER BY.
QString forBackend(const QString &sql)
{
    if (!TestDatabase::isMysql())
        return sql;
    QString s = sql;
    // The phrase is replaced as a whole, so "id integer primary key" becomes "id integer NOT NULL
    // AUTO_INCREMENT PRIMARY KEY" and stays a complete column definition. Many of the scripts'
    // inserts give no id and rely on the server to number the row.
    s.replace(QStringLiteral("integer primary key"),
              QStringLiteral("integer NOT NULL AUTO_INCREMENT PRIMARY KEY"), Qt::CaseInsensitive);
    // Limited to table definitions, as the words could also stand in the data of other statements.
    // The test looks at the first characters and minds case, so the statement has to come trimmed,
    // as runScript() passes it.
    if (s.startsWith(QLatin1String("CREATE TABLE"))) {
        // "dd.MM.yyyy" dates were never valid in a server's date columns.
        static const QRegularExpression dates(QStringLiteral("\\b(datetime|date)\\b"));
        // The word boundaries keep column names whole: "bdate date" becomes "bdate text" and
        // "cdate datetime" becomes "cdate text".
        s.replace(dates, QStringLiteral("text"));
    }
    // The lookahead passes over a varchar that has its length: "title varchar)" becomes "title
    // varchar(255))", while "varchar(128)" stays. A server refuses the type without a length.
    static const QRegularExpression bareVarchar(QStringLiteral("\\bvarchar\\b(?!\\s*\\()"));
    s.replace(bareVarchar, QStringLiteral("varchar(255)"));
    // Matches one fixed shape: a list of a column taken from a subquery of the same column, which
    // \1 demands, sorted by id. The third group takes what stands between the table and ORDER BY,
    // a WHERE clause or nothing.
    static const QRegularExpression list(QStringLiteral(
        "group_concat\\((\\w+), ','\\) FROM \\(SELECT \\1 FROM (\\w+)(.*) ORDER BY id\\)"));
    // For example "group_concat(serie, ',') FROM (SELECT serie FROM final_shots ORDER BY id)"
    // becomes "GROUP_CONCAT(serie ORDER BY id SEPARATOR ',') FROM final_shots". The sort moves
    // into the function, as a server wants a name for a subquery in FROM and need not keep its
    // order.
    s.replace(list, QStringLiteral("GROUP_CONCAT(\\1 ORDER BY id SEPARATOR ',') FROM \\2\\3"));
    return s;
}

QString rows(TestDatabase &db, const QString &sql)
{
    // Joins fields and rows the way Check::rows is written, so three divisions read as
    // "1|2;2|1;3|100". It takes no bound values; a test that needs them calls db.rows() itself.
    return db.rows(forBackend(sql)).join(QLatin1Char(';'));
}

QString columnOrder(TestDatabase &db, const QString &table)
{
    // The record lists the fields in the order the table declares them. missingColumns() asks for
    // presence alone, so a changed order shows here and not there.
    const QSqlRecord record = db.db().record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names.join(QLatin1Char(','));
}

// Runs statements separated by ";" at the end of a line.
void runScript(TestDatabase &db, const QString &script)
{
    // A ";" inside a line does not split, so a text value may hold one. The line break has to
    // follow each statement but the last, also where script() joins parts; otherwise two
    // statements would go to the database as one.
    const QStringList statements = script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    for (const QString &statement : statements) {
        // Whitespace left after the last separator is no statement. Trimming also brings CREATE
        // TABLE to the front for forBackend().
        if (!statement.trimmed().isEmpty())
            db.exec(forBackend(statement.trimmed()));
    }
}

QStringList missingColumns(TestDatabase &db)
{
    // Collects names such as "finals.duel3". Columns that the schema does not list are passed
    // over, so what an older layout has beyond it does not count as a difference.
    QStringList missing;
    for (const Schema::Table &table : Schema::tables()) {
        // For a table that does not exist the record is empty, so all its columns are reported and
        // a missing table needs no test of its own.
        const QSqlRecord record = db.db().record(table.name);
        for (const Schema::Column &column : table.columns) {
            if (!record.contains(column.name))
                missing.append(table.name + QLatin1Char('.') + column.name);
        }
    }
    return missing;
}

// The lookups every upgraded file must index, written out here rather than taken from the
// list the upgrade itself uses, so that an index dropped from that list is noticed.
QStringList expectedIndexes()
{
    QStringList names{
        "idx_archers_comp_id",
        "idx_series_archer_id",
        "idx_images_comp_id",
        "idx_rounds_comp_id",
        "idx_round_results_archer_id",
        "idx_comp_results_archer_id",
        "idx_finals_comp_id",
        "idx_finals_archer_id",
        "idx_final_targets_comp_id",
        "idx_judges_comp_id",
        "idx_final_shots_comp_id",
        "idx_final_shots_archer_id",
        "idx_shots_archer_id",
        "idx_teams_comp_id",
        "idx_team_members_comp_id",
        "idx_team_members_team_id",
        "idx_team_members_archer_id",
        "idx_team_rounds_comp_id",
        "idx_team_rounds_team_id",
        "idx_comp_final_set_comp_id",
        "idx_team_shots_comp_id",
        "idx_team_shots_team_id",
        "idx_disciplines_comp_id",
        "idx_comp_norm_set_comp_id",
        "idx_final_add_order_archer_id",
        "idx_schedule_template_days_template_id",
        "idx_schedule_template_item_template_id",
    };
    // Sorted since the list is compared whole with db.indexes(); the order above is free.
    names.sort();
    return names;
}

// The rows of final_shots whose end number is above 6, removed from a dump.
QString withoutLongShootOffs(const QString &dump)
{
    // Remembers across lines whether the current one belongs to final_shots: a line starting with
    // '[' opens a table's part of the dump, and the lines up to the next such line are that
    // table's rows.
    bool inFinalShots = false;
    QStringList kept;
    for (const QString &line : dump.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inFinalShots = line == QLatin1String("[final_shots]");
        else if (inFinalShots) {
            // Takes what stands between "|serie=" and the next '|': a row holding
            // "|serie=7|result=9" gives "7". The leading '|' ties the match to a whole field name.
            const QString serie =
                line.section(QStringLiteral("|serie="), 1).section(QLatin1Char('|'), 0, 0);
            // A line without that field gives an empty text, which toInt() turns into 0, so it is
            // kept. End 6 stays and end 7 goes, the same border that the upgrade is tested for.
            if (serie.toInt() > 6)
                continue;
        }
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}

// What happens to category depends on the tables beside this one: 0 is expected to become 1 when
// the script has no divizions table, while 2 stays 2 when it has one. Like the texts below, this
// ends in ";" and a line break so that script() can put another part after it.
const char *const kOldArchers =
    "CREATE TABLE archers (id integer primary key, lastname varchar(128), firstname varchar(128),"
    " middlename varchar(128) default '', year int default 1990, gender int default 0,"
    " level int default 0, category int default 0, target varchar(3) default '');\n";

// Archers of the layout that first had competitions, before the divisions table.
const char *const kOldArchersOfCompetitions =
    "CREATE TABLE archers (id integer primary key, lastname varchar(128), firstname varchar(128),"
    " middlename varchar(128) default '', year int default 1990, gender int default 0,"
    " level int default 0, category int default 0, target varchar(3) default '',"
    " comp_id int default 0);\n";

// The shots of a series are six columns here, with p4 to p6 left at 0 for a series of three. A
// zero can thus be a miss or a shot that was never there, which is why the upgrade has to look at
// how many shots the round had.
const char *const kOldSeries =
    "CREATE TABLE series (id integer primary key, archer_id int, round int, serie int,"
    " p1 int default 0, p2 int default 0, p3 int default 0, p4 int default 0, p5 int default 0,"
    " p6 int default 0, s int default 0);\n";

// Its presence decides what an upgrade does: with a shots table the p columns are not turned into
// rows, and the counts of tens and inner tens are made from the rows it already holds.
const char *const kOldShots =
    "CREATE TABLE shots (id integer primary key, comp_id int, serie int, round int, archer_id int,"
    " result int, extra_ten int default 0);\n";

// The literals hold Cyrillic text, so they are decoded as UTF-8. Nothing is put between the parts;
// each has to bring its own ";" and line break.
QString script(std::initializer_list<const char *> parts)
{
    QString text;
    for (const char *part : parts)
        text += QString::fromUtf8(part);
    return text;
}

} // namespace

// Lets Checks be stored in a QVariant, as a column of a test table needs. The macro specialises a
// template of Qt's, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Checks)

class TestUpgrade : public QObject
{
    Q_OBJECT

private:
    void addCases(const QList<Case> &cases)
    {
        // The column names must be those that upgradeAndCheck() fetches, since QFETCH looks them
        // up by name when the test runs.
        QTest::addColumn<QString>("script");
        QTest::addColumn<Checks>("checks");
        for (const Case &c : cases)
            QTest::newRow(c.name) << c.script << c.checks;
    }

    // Builds the layout, upgrades it, checks it, upgrades it again and finds it unchanged.
    void upgradeAndCheck()
    {
        QFETCH(QString, script);
        QFETCH(Checks, checks);
        // Blank, because the script has to meet a database without tables: its own CREATE TABLE
        // would fail where the full schema is already made.
        TestDatabase db(TestDatabase::Blank);
        runScript(db, script);

        QVERIFY(Database::upgrade(db.db(), TestDatabase::isMysql()));
        QCOMPARE(missingColumns(db), QStringList());
        // The count catches a table too many, which missingColumns() does not see, such as a copy
        // left behind after a table was made anew.
        QCOMPARE(db.tables().size(), 25);
        QCOMPARE(db.indexes(), expectedIndexes());
        for (const Check &check : checks)
            QCOMPARE(rows(db, check.sql), check.rows);

        // Rows and layout are both kept, as a step could change one without the other. If the step
        // that raises category ran again, an archer's 0 that had become 1 would now be 2 and the
        // dumps would differ.
        const QString data = db.dump();
        const QString schema = db.schemaText();
        QVERIFY(Database::upgrade(db.db(), TestDatabase::isMysql()));
        QCOMPARE(db.dump(), data);
        QCOMPARE(db.schemaText(), schema);
    }

private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    // Which steps take effect depends on the tables and columns a script makes. In the second case
    // there is no shots table, so the p columns become rows: four series of six give 24. Series
    // sums are added up by archer and round, 28 + 23 = 51 for the first. There is no divizions
    // table either, so categories 0 and 1 become 1 and 2. Rounds without numbers are counted per
    // competition: in id order, competitions 1, 2, 1, 2, 1 give 1, 1, 2, 2, 3.
    void olderLayouts_data()
    {
        // In the case with rounds of three, 30 shots over 10 series make three a series. The first
        // becomes 10, 9, 9; in the third a 9 in p5 carries the zero before it along, giving
        // 9,9,9,0,9. Round 2 is not in the table, so its series becomes six shots. Round 1 adds up
        // to 28 + 10 + 36 = 74. For team 1, the members' shots 10, 10, 9 and 10, 9 hold two inner
        // tens, so extras, tens and nines are 2, 3 and 2.
        addCases({
            {"empty file",
             QString(),
             {{"SELECT id, od FROM divizions ORDER BY id", "1|2;2|1;3|100"},
              {"SELECT count(*) FROM archers", "0"}}},

            {"archers without later columns, series with p1 to p6 only",
             script(
                 {kOldArchers, kOldSeries,
                  "INSERT INTO archers (lastname, firstname, category) VALUES ('Иванов', 'Иван', "
                  "0), ('Петрова', 'Анна', 1);\n"
                  "INSERT INTO series (archer_id, round, serie, p1, p2, p3, p4, p5, p6, s) VALUES"
                  " (1, 1, 1, 10, 9, 9, 0, 0, 0, 28), (1, 1, 2, 8, 8, 7, 0, 0, 0, 23),"
                  " (1, 2, 1, 10, 10, 10, 0, 0, 0, 30), (2, 1, 1, 9, 9, 9, 9, 9, 9, 54);\n"}),
             {// A: one row per archer and round with the sum and empty counts
              {"SELECT archer_id, round, result, nines, tens, extra_tens FROM round_results ORDER "
               "BY archer_id, round",
               "1|1|51|NULL|NULL|NULL;1|2|30|NULL|NULL|NULL;2|1|54|NULL|NULL|NULL"},
              // C: six shots per series, zeros included
              {"SELECT count(*) FROM shots", "24"},
              {"SELECT comp_id, archer_id, round, serie, result, extra_ten FROM shots"
               " WHERE archer_id = 1 AND round = 1 AND serie = 1 ORDER BY id",
               "0|1|1|1|10|0;0|1|1|1|9|0;0|1|1|1|9|0;0|1|1|1|0|0;0|1|1|1|0|0;0|1|1|1|0|0"},
              {"SELECT group_concat(result, ',') FROM (SELECT result FROM shots WHERE archer_id = "
               "2 ORDER BY id)",
               "9,9,9,9,9,9"},
              // B ran before the shots existed
              {"SELECT count(*) FROM comp_results", "0"},
              // E: the division numbers grow by one
              {"SELECT id, category FROM archers ORDER BY id", "1|1;2|2"},
              {"SELECT comp_id, city, bdate, people_id, result_level, shift, misc, comp, final, "
               "teams,"
               " team_finals, ext_id, dropped, dropped_comment, region, phone FROM archers WHERE "
               "id = 1",
               "0||NULL|0|0|1||1|1|0|0|0|0||NULL|NULL"}}},

            // A series carries the shots of its round (three here) and every later field that
            // is not 0; a series whose round or archer is unknown carries all six.
            {"series with p1 to p6 in rounds of three shots",
             script(
                 {kOldArchersOfCompetitions, kOldSeries,
                  "CREATE TABLE rounds (id integer primary key, comp_id int, distance int "
                  "default 18, series int, shots int, target int, category int default 0, n "
                  "int default 1, gender int default 0);\n"
                  "INSERT INTO rounds (comp_id, distance, series, shots, target, n) VALUES"
                  " (1, 70, 10, 30, 1, 1), (2, 18, 10, 60, 1, 1);\n"
                  "INSERT INTO archers (id, lastname, comp_id, category) VALUES (1, 'Иванов', "
                  "1, 1), (2, 'Петров', 2, 1);\n"
                  "INSERT INTO series (archer_id, round, serie, p1, p2, p3, p4, p5, p6, s) VALUES"
                  " (1, 1, 1, 10, 9, 9, 0, 0, 0, 28), (1, 1, 2, 10, 0, 0, 0, 0, 0, 10),"
                  " (1, 1, 3, 9, 9, 9, 0, 9, 0, 36), (1, 2, 1, 8, 8, 8, 0, 0, 0, 24),"
                  " (2, 1, 1, 9, 9, 9, 0, 0, 0, 27), (3, 1, 1, 7, 7, 7, 0, 0, 0, 21);\n"}),
             {{"SELECT archer_id, round, serie, count(*) FROM shots GROUP BY archer_id, round,"
               " serie ORDER BY archer_id, round, serie",
               "1|1|1|3;1|1|2|3;1|1|3|5;1|2|1|6;2|1|1|6;3|1|1|6"},
              {"SELECT group_concat(result, ',') FROM (SELECT result FROM shots WHERE archer_id = "
               "1 AND round = 1 AND serie = 2 ORDER BY id)",
               "10,0,0"},
              {"SELECT group_concat(result, ',') FROM (SELECT result FROM shots WHERE archer_id = "
               "1 AND round = 1 AND serie = 3 ORDER BY id)",
               "9,9,9,0,9"},
              {"SELECT archer_id, round, result FROM round_results ORDER BY archer_id, round",
               "1|1|74;1|2|24;2|1|27;3|1|21"}}},

            {"competitions of the first layout",
             script({"CREATE TABLE competitions (id integer primary key, title varchar(255) "
                     "default '',"
                     " city varchar(255), cdate datetime);\n"
                     "INSERT INTO competitions (title, city, cdate) VALUES ('Кубок', 'Казань', "
                     "'01.05.2010');\n"}),
             {{"SELECT title, template_id, cdate2, logo1, logo2, shifts, teams, mixes, hedit, hpub,"
               " schedule_template, schedule_edited, usex FROM competitions",
               "Кубок|0|NULL|NULL|NULL|1|0|0|||0|0|1"}}},

            {"rounds without division, number and gender",
             script({"CREATE TABLE rounds (id integer primary key, comp_id int, distance int "
                     "default 18,"
                     " series int, shots int, target int);\n"
                     "INSERT INTO rounds (comp_id, distance, series, shots, target) VALUES (1, 70, "
                     "12, 72, 1);\n"}),
             {{"SELECT distance, category, n, gender FROM rounds", "70|NULL|1|0"}}},

            // Each row was a round of its own: numbered in the order made, per competition.
            {"rounds of two competitions without numbers",
             script({"CREATE TABLE rounds (id integer primary key, comp_id int, distance int "
                     "default 18, series int, shots int, target int);\n"
                     "INSERT INTO rounds (comp_id, distance, series, shots, target) VALUES (1, 70, "
                     "12, 36, 1), (2, 50, 12, 36, 1), (1, 60, 12, 36, 1), (2, 30, 12, 36, 1), "
                     "(1, 50, 12, 36, 1);\n"}),
             {{"SELECT comp_id, distance, n FROM rounds ORDER BY id",
               "1|70|1;2|50|1;1|60|2;2|30|2;1|50|3"}}},

            // Numbered rounds keep their numbers, also when a later column is added.
            {"rounds with numbers, without gender",
             script({"CREATE TABLE rounds (id integer primary key, comp_id int, distance int "
                     "default 18, series int, shots int, target int, category int, n int "
                     "default 1);\n"
                     "INSERT INTO rounds (comp_id, distance, series, shots, target, category, n) "
                     "VALUES (1, 70, 12, 36, 1, 1, 1), (1, 70, 12, 36, 1, 2, 1), (1, 60, 12, 36, "
                     "1, 0, 2);\n"}),
             {{"SELECT category, n, gender FROM rounds ORDER BY id", "1|1|0;2|1|0;0|2|0"}}},

            {"round results without counts",
             script({"CREATE TABLE round_results (id integer primary key, archer_id int, round "
                     "int, result int);\n"
                     "INSERT INTO round_results (archer_id, round, result) VALUES (1, 1, 280);\n"}),
             {{"SELECT archer_id, round, result, nines, tens, extra_tens FROM round_results",
               "1|1|280|0|0|0"}}},

            {"people register without coach, phone and note",
             script({"CREATE TABLE peoples (id integer primary key, lastname varchar(128), "
                     "firstname varchar(128),"
                     " middlename varchar(128) default NULL, bdate date, gender int default 0, "
                     "level int default 0,"
                     " category int default 0, city varchar(128) default '', region varchar(128) "
                     "default '',"
                     " dept varchar(128) default '', school varchar(128) default '');\n"
                     "INSERT INTO peoples (lastname, firstname, category) VALUES ('Сидоров', "
                     "'Олег', 1);\n"}),
             {{"SELECT lastname, category, traner, phone, misc FROM peoples",
               "Сидоров|2|NULL|NULL|NULL"}}},

            {"finals of the first layout",
             script({"CREATE TABLE finals (id integer primary key, comp_id int, archer_id int, "
                     "final int default 32,"
                     " result int, competitor int default 0, pair int default 0);\n"
                     "INSERT INTO finals (comp_id, archer_id, final, result, pair) VALUES (1, 5, "
                     "8, 140, 1);\n"}),
             {{"SELECT final, result, pair, target, set_result, fn, winer, duel, duel2, duel3 FROM "
               "finals",
               "8|140|1|NULL|NULL|0|0|0|0|0"}}},

            {"judges without print flag and order",
             script({"CREATE TABLE judges (id integer primary key, comp_id int, judge varchar(128),"
                     " category varchar(128), pos varchar(128), city varchar(128));\n"
                     "INSERT INTO judges (comp_id, judge) VALUES (1, 'Судьина');\n"}),
             {{"SELECT judge, print, jorder FROM judges", "Судьина|0|100"}}},

            {"teams without kind and counts, with members and shots",
             script({kOldShots,
                     "CREATE TABLE teams (id integer primary key, comp_id int, title varchar(64), "
                     "city varchar(64),"
                     " points integer default 0, category integer);\n"
                     "CREATE TABLE team_members (id integer primary key, comp_id integer, team_id "
                     "integer,"
                     " archer_id integer, points integer);\n"
                     "INSERT INTO teams (id, comp_id, title) VALUES (1, 1, 'Казань'), (2, 1, "
                     "'Уфа'), (3, 1, 'Без состава');\n"
                     "INSERT INTO team_members (comp_id, team_id, archer_id) VALUES (1, 1, 1), (1, "
                     "1, 2), (1, 2, 3);\n"
                     "INSERT INTO shots (archer_id, round, serie, result, extra_ten) VALUES"
                     " (1, 1, 1, 10, 1), (1, 1, 1, 10, 0), (1, 1, 1, 9, 0), (2, 1, 1, 10, 1), (2, "
                     "2, 1, 9, 0),"
                     " (3, 1, 1, 8, 0);\n"}),
             {// D: inner tens, tens and nines of the members' shots, every round
              {"SELECT id, ttype, gender, extras, tens, nines FROM teams ORDER BY id",
               "1|t|0|2|3|2;2|t|0|0|0|0;3|t|0|0|0|0"},
              // B: tens and inner tens per archer
              {"SELECT archer_id, nines, tens, extratens FROM comp_results ORDER BY archer_id",
               "1|NULL|2|1;2|NULL|1|1"},
              // C does not run: the shots table was there
              {"SELECT count(*) FROM shots", "6"}}},

            {"team matches of the first layout",
             script({"CREATE TABLE team_rounds (id integer primary key, comp_id integer, team_id "
                     "integer,"
                     " round integer, result integer, competitor int default 0, pair int default 0,"
                     " target varchar(4), fn int default 0, winer int default 0, duel int default "
                     "0);\n"
                     "INSERT INTO team_rounds (comp_id, team_id, round, result) VALUES (1, 1, 4, "
                     "0);\n"}),
             {{"SELECT round, ttype, duel_result, set_result FROM team_rounds", "4|t||NULL"}}},

            {"divisions without order",
             script({kOldArchers,
                     "CREATE TABLE divizions (id integer primary key, name varchar(128), shortname "
                     "varchar(4),"
                     " editable integer);\n"
                     "INSERT INTO divizions VALUES (1, 'Блочный лук', 'БЛ', 0), (2, 'Классический "
                     "лук', 'КЛ', 0),"
                     " (3, 'Традиционный лук', 'ТЛ', 0), (4, 'Арбалет', 'АР', 1);\n"
                     "INSERT INTO archers (lastname, category) VALUES ('Иванов', 2);\n"}),
             {// F: recurve first, compound second, the others 100
              {"SELECT id, name, od, one_gender FROM divizions ORDER BY id",
               "1|Блочный лук|2|0;2|Классический лук|1|0;3|Традиционный лук|100|0;4|Арбалет|100|0"},
              // E does not run: the divisions were there
              {"SELECT category FROM archers", "2"}}},

            {"no divisions yet: archers, register, teams and bracket butts renumbered, rounds not",
             script(
                 {kOldArchers,
                  "CREATE TABLE peoples (id integer primary key, lastname varchar(128), firstname "
                  "varchar(128),"
                  " middlename varchar(128) default NULL, bdate date, gender int default 0, level "
                  "int default 0,"
                  " category int default 0, city varchar(128) default '', region varchar(128) "
                  "default '',"
                  " dept varchar(128) default '', school varchar(128) default '', traner "
                  "varchar(128) default '',"
                  " phone varchar(128) default '', misc varchar(255));\n"
                  "CREATE TABLE rounds (id integer primary key, comp_id int, distance int default "
                  "18, series int,"
                  " shots int, target int, category int default 0, n int default 1, gender int "
                  "default 0);\n"
                  "CREATE TABLE teams (id integer primary key, comp_id int, title varchar(64), "
                  "city varchar(64), points integer default 0, category integer);\n"
                  "CREATE TABLE final_targets (id integer primary key, comp_id int, final int, "
                  "category int, gender int, pair int, archer_id int default 0, target "
                  "varchar(4));\n"
                  "INSERT INTO archers (lastname, category) VALUES ('А', 0), ('Б', 1), ('В', 2);\n"
                  "INSERT INTO peoples (lastname, category) VALUES ('Г', 0), ('Д', 1);\n"
                  "INSERT INTO rounds (comp_id, category) VALUES (1, 1);\n"
                  "INSERT INTO teams (comp_id, title, category) VALUES (1, 'Казань', 1), (1, "
                  "'Уфа', 2);\n"
                  "INSERT INTO final_targets (comp_id, final, category, gender, pair, archer_id, "
                  "target) VALUES (1, 8, 1, 0, 1, 2, '3');\n"}),
             {{"SELECT group_concat(category, ',') FROM (SELECT category FROM archers ORDER BY id)",
               "1,2,3"},
              {"SELECT group_concat(category, ',') FROM (SELECT category FROM peoples ORDER BY id)",
               "1,2"},
              // A team and a bracket butt keep their archers' division.
              {"SELECT group_concat(category, ',') FROM (SELECT category FROM teams ORDER BY id)",
               "2,3"},
              {"SELECT category, archer_id FROM final_targets", "2|2"},
              {"SELECT category FROM rounds", "1"},
              {"SELECT id, od FROM divizions ORDER BY id", "1|2;2|1;3|100"}}},

            {"elimination formats and disciplines of the first layout",
             script({"CREATE TABLE comp_final_set (id integer primary key, comp_id integer,"
                     " category integer default 0, gender integer default 0, final_type integer);\n"
                     "CREATE TABLE disciplines (id integer primary key, comp_id int, category int, "
                     "gender int,"
                     " title varchar);\n"
                     "INSERT INTO comp_final_set (comp_id, category, gender, final_type) VALUES "
                     "(1, 2, 0, 2);\n"
                     "INSERT INTO disciplines (comp_id, category, gender, title) VALUES (1, 2, 0, "
                     "'Классический лук');\n"}),
             {{"SELECT final_type, team_final_type FROM comp_final_set", "2|0"},
              {"SELECT title, final FROM disciplines", "Классический лук|0"}}},
        });
    }
    // Runs once for each case above, with a database of its own. A failed QCOMPARE leaves
    // upgradeAndCheck() but not its caller, so nothing that relies on success should be put after
    // the call.
    void olderLayouts() { upgradeAndCheck(); }

    // Tables and columns that the steps alone would leave missing.
    void completeness_data()
    {
        // These layouts stop partway through a group of additions: round_results has nines but not
        // tens and extra_tens, finals has duel2 but not duel3. A step that took one column as
        // proof of the rest would leave gaps. The scripts store values other than the defaults,
        // such as nines 3 and duel2 4, so a column overwritten while its neighbours are added
        // shows as well.
        addCases({
            {"schedule templates without days and items",
             script(
                 {"CREATE TABLE schedule_templates (id integer primary key, title varchar(128));\n"
                  "INSERT INTO schedule_templates (title) VALUES ('Два дня');\n"}),
             {{"SELECT title FROM schedule_templates", "Два дня"},
              {"SELECT count(*) FROM schedule_template_days", "0"},
              {"SELECT count(*) FROM schedule_template_item", "0"}}},

            {"teams without team members",
             script({"CREATE TABLE teams (id integer primary key, comp_id int, title varchar(64), "
                     "city varchar(64),"
                     " points integer default 0, category integer, ttype varchar(2) default 't',"
                     " gender integer default 0, extras integer default 0, tens integer default 0,"
                     " nines integer default 0);\n"
                     "INSERT INTO teams (comp_id, title, extras, tens, nines) VALUES (1, 'Казань', "
                     "1, 2, 3);\n"}),
             {{"SELECT title, extras, tens, nines FROM teams", "Казань|1|2|3"},
              {"SELECT count(*) FROM team_members", "0"}}},

            {"archers with comp but without final, teams, team_finals",
             script(
                 {"CREATE TABLE archers (id integer primary key, lastname varchar(128), firstname "
                  "varchar(128),"
                  " middlename varchar(128) default '', year int default 1990, gender int default "
                  "0,"
                  " level int default 0, category int default 0, target varchar(3) default '',"
                  " comp_id int default 0, city varchar(128) default '', bdate date, people_id int "
                  "default 0,"
                  " result_level int default 0, shift int default 1, misc varchar(255) default '',"
                  " comp tinyint default 1);\n"
                  "INSERT INTO archers (lastname, comp) VALUES ('Иванов', 0);\n"}),
             {{"SELECT comp, final, teams, team_finals, ext_id, dropped FROM archers",
               "0|1|0|0|0|0"}}},

            {"teams with inner tens but without tens and nines",
             script({"CREATE TABLE teams (id integer primary key, comp_id int, title varchar(64), "
                     "city varchar(64),"
                     " points integer default 0, category integer, ttype varchar(2) default 't',"
                     " gender integer default 0, extras integer default 0);\n"
                     "INSERT INTO teams (comp_id, title, extras) VALUES (1, 'Казань', 5);\n"}),
             {{"SELECT extras, tens, nines FROM teams", "5|0|0"}}},

            {"round results with nines only",
             script({"CREATE TABLE round_results (id integer primary key, archer_id int, round "
                     "int, result int,"
                     " nines int default 0);\n"
                     "INSERT INTO round_results (archer_id, round, result, nines) VALUES (1, 1, "
                     "250, 3);\n"}),
             {{"SELECT result, nines, tens, extra_tens FROM round_results", "250|3|0|0"}}},

            {"finals with the second duel but not the third",
             script(
                 {"CREATE TABLE finals (id integer primary key, comp_id int, archer_id int, final "
                  "int default 32,"
                  " result int, competitor int default 0, pair int default 0, set_result "
                  "varchar(4) default NULL,"
                  " fn int default 0, winer int default 0, target varchar(4), duel int default 0,"
                  " duel2 int default 0);\n"
                  "INSERT INTO finals (comp_id, archer_id, duel2) VALUES (1, 1, 4);\n"}),
             {{"SELECT duel, duel2, duel3 FROM finals", "0|4|0"}}},

            {"people register with coach but without phone",
             script({"CREATE TABLE peoples (id integer primary key, lastname varchar(128), "
                     "firstname varchar(128),"
                     " middlename varchar(128) default NULL, bdate date, gender int default 0, "
                     "level int default 0,"
                     " category int default 0, city varchar(128) default '', region varchar(128) "
                     "default '',"
                     " dept varchar(128) default '', school varchar(128) default '', traner "
                     "varchar(128));\n"
                     "INSERT INTO peoples (lastname, traner) VALUES ('Сидоров', 'Петров');\n"}),
             {{"SELECT traner, phone, misc FROM peoples", "Петров|NULL|NULL"}}},
        });
    }
    void completeness() { upgradeAndCheck(); }

    // Older tables keep their columns first; added columns follow in the order of the steps.
    void columnOrderOfUpgradedTables()
    {
        TestDatabase db(TestDatabase::Blank);
        runScript(db,
                  QStringLiteral("CREATE TABLE competitions (id integer primary key, title "
                                 "varchar(255) default '', city varchar(255), cdate datetime);\n"
                                 "CREATE TABLE finals (id integer primary key, comp_id int, "
                                 "archer_id int, final int default 32,"
                                 " result int, competitor int default 0, pair int default 0);\n"));
        QVERIFY(Database::upgrade(db.db(), TestDatabase::isMysql()));
        // The first four columns are the script's own, the twelve after them were added. On SQLite
        // the order also has to survive making the table anew for its growing keys, since ALTER
        // TABLE cannot add AUTOINCREMENT to a key.
        QCOMPARE(
            columnOrder(db, QStringLiteral("competitions")),
            QStringLiteral(
                "id,title,city,cdate,hedit,hpub,template_id,cdate2,logo1,logo2,shifts,teams,mixes,"
                "schedule_template,schedule_edited,usex"));
        // Seven columns of the script, then seven added ones. target stands between winer and duel
        // because that is when it is added, so moving a step would change this list.
        QCOMPARE(
            columnOrder(db, QStringLiteral("finals")),
            QStringLiteral(
                "id,comp_id,archer_id,final,result,competitor,pair,set_result,fn,winer,target,duel,"
                "duel2,duel3"));
    }

    void secondRunOnAFilledFileChangesNothing()
    {
        // This file gets the full layout when it is made and not by an upgrade, so here the first
        // upgrade is already the one that must find nothing to do.
        TestDatabase db;
        db.fillSample();
        // Taken after the sample is filled in, so its archers, rounds, series and shots are under
        // the comparison too.
        const QString data = db.dump();
        const QString schema = db.schemaText();
        QVERIFY(Database::upgrade(db.db(), TestDatabase::isMysql()));
        QCOMPARE(db.dump(), data);
        QCOMPARE(db.schemaText(), schema);
    }

    // An older file numbered new archers and competitions on from the highest id left, so a
    // deleted last archer's id went to the next one entered, and a tablet's series for him
    // landed there. After the upgrade no id is given twice; the rows keep their ids.
    void deletedIdsAreNeverGivenAgain_data()
    {
        // The two cases share one body, so table and column names travel as data and are put into
        // the statements with arg(); they cannot be bound as values.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("name");     // a column to fill
        QTest::addColumn<QString>("defaults"); // columns a new row takes by default, and theirs
        QTest::addColumn<QString>("values");
        // The seven defaults in turn: middlename empty, year 1990, category 0, target empty, shift
        // 1, misc empty, final 1. A row entered after the upgrade keeps category 0: raising it by
        // one is for rows that were there before.
        QTest::newRow("archers") << script({kOldArchers,
                                            "INSERT INTO archers (lastname, category) VALUES "
                                            "('А', 0), ('Б', 1), ('В', 2);\n"})
                                 << "archers"
                                 << "lastname"
                                 << "middlename, year, category, target, shift, misc, final"
                                 << "|1990|0||1||1";
        // city is NULL, shifts 1, hedit empty and usex 1. An upgraded file gives hedit an empty
        // text where a new file has NULL, as defaultsOfANewFile() in tst_schema.cpp expects.
        QTest::newRow("competitions")
            << script({"CREATE TABLE competitions (id integer primary key, title varchar(255) "
                       "default '', city varchar(255), cdate datetime);\n"
                       "INSERT INTO competitions (title) VALUES ('А'), ('Б'), ('В');\n"})
            << "competitions"
            << "title"
            << "city, shifts, hedit, usex"
            << "NULL|1||1";
    }
    void deletedIdsAreNeverGivenAgain()
    {
        QFETCH(QString, script);
        QFETCH(QString, table);
        QFETCH(QString, name);
        QFETCH(QString, defaults);
        QFETCH(QString, values);
        TestDatabase db(TestDatabase::Blank);
        runScript(db, script);
        QVERIFY(Database::upgrade(db.db(), TestDatabase::isMysql()));
        const QString kept = QStringLiteral("SELECT id, %1 FROM %2 ORDER BY id").arg(name, table);
        // A table made anew must take its rows over with their ids: series and shots point to an
        // archer by id, and fresh numbers would part them.
        QCOMPARE(rows(db, kept), QStringLiteral("1|А;2|Б;3|В"));
        QCOMPARE(missingColumns(db), QStringList());
        // In SQLite a dropped table takes its indexes with it, so they have to be there again once
        // the new table stands in its place.
        QCOMPARE(db.indexes(), expectedIndexes());

        db.exec(QStringLiteral("DELETE FROM %1 WHERE id = 3").arg(table));
        // Numbering on from the 2 that is left would give 3 again; 4 shows that the table
        // remembers the deleted id.
        QCOMPARE(db.insert(table, {{name, QStringLiteral("Г")}}), 4);
        // The columns keep their declarations.
        QCOMPARE(rows(db, QStringLiteral("SELECT %1 FROM %2 WHERE id = 4").arg(defaults, table)),
                 values);
        // A later start keeps counting on.
        QVERIFY(Database::upgrade(db.db(), TestDatabase::isMysql()));
        // Again the last row goes, now after a second upgrade. The highest id left is 2, yet 5
        // follows; an upgrade that made the table anew once more and took the count from its rows
        // would lead to 3.
        db.exec(QStringLiteral("DELETE FROM %1 WHERE id = 4").arg(table));
        QCOMPARE(db.insert(table, {{name, QStringLiteral("Д")}}), 5);
        QCOMPARE(rows(db, kept), QStringLiteral("1|А;2|Б;5|Д"));
    }

    // When the archers cannot be made anew, they stay as they were, every row and column with
    // them: the step that failed is undone with all before it.
    void archersThatCannotBeMadeAnewStayAsTheyWere_data()
    {
        // Statements that run after the archers are made and filled, since the view names that
        // table.
        QTest::addColumn<QString>("inTheWay");
        QTest::addColumn<QString>("left"); // a query on what was in the way, and its rows
        QTest::addColumn<QString>("leftRows");
        // The first statement fails.
        QTest::newRow("a table of the new table's name")
            << "CREATE TABLE vantrel_keys_archers (x int);\n"
               "INSERT INTO vantrel_keys_archers (x) VALUES (7);\n"
            << "SELECT x FROM vantrel_keys_archers"
            << "7";
        // The last one fails, after the old table is gone: SQLite renames no table while a view
        // names a table that is not there.
        QTest::newRow("a view of the archers")
            << "CREATE VIEW named AS SELECT lastname FROM archers;\n"
            << "SELECT lastname FROM named ORDER BY lastname"
            << "А;Б";
    }
    void archersThatCannotBeMadeAnewStayAsTheyWere()
    {
        QFETCH(QString, inTheWay);
        QFETCH(QString, left);
        QFETCH(QString, leftRows);
        if (TestDatabase::isMysql())
            QSKIP("a server's tables are never made anew");
        TestDatabase db(TestDatabase::Blank);
        runScript(db, QString::fromUtf8(kOldArchers)
                          + QStringLiteral("INSERT INTO archers (lastname, category) VALUES ('А', "
                                           "0), ('Б', 1);\n")
                          + inTheWay);
        // The upgrade is expected to report success although the archers could not be made anew,
        // so its result does not tell a caller that they keep their old numbering.
        QVERIFY(Database::upgrade(db.db(), false));
        // Ids and names are as before, and the categories have gone from 0 and 1 to 1 and 2: the
        // renumbering holds although making the table anew was undone, so the two do not stand or
        // fall together.
        QCOMPARE(rows(db, QStringLiteral("SELECT id, lastname, category FROM archers ORDER BY id")),
                 QStringLiteral("1|А|1;2|Б|2"));
        QCOMPARE(missingColumns(db), QStringList());
        // The second case fails after the old table was dropped, so the index is there only if it
        // came back with the table or was made later.
        QVERIFY(db.indexes().contains(QStringLiteral("idx_archers_comp_id")));
        // What was in the way is left as it was: the other table keeps its 7, and the view still
        // reads both archers under the table's own name.
        QCOMPARE(rows(db, left), leftRows);
    }

    // A two-distance competition stored before rounds had numbers and series had shot rows:
    // each series keeps its round and the shots of a series of it, so the competition goes
    // through its own file.
    void olderCompetitionGoesThroughItsFile()
    {
        TestDatabase db(TestDatabase::Blank);
        // Both rounds have 10 series and 30 shots, so three a series. The script makes no shots
        // table; the rows that the export carries have to come from p1 to p6 in the upgrade.
        runScript(
            db, script({kOldArchersOfCompetitions, kOldSeries,
                        "CREATE TABLE competitions (id integer primary key, title varchar(255) "
                        "default '', city varchar(255), cdate datetime);\n"
                        "CREATE TABLE rounds (id integer primary key, comp_id int, distance int "
                        "default 18, series int, shots int, target int);\n"
                        "INSERT INTO competitions (title, cdate) VALUES ('Кубок', '01.05.2010');\n"
                        "INSERT INTO rounds (comp_id, distance, series, shots, target) VALUES"
                        " (1, 70, 10, 30, 1), (1, 60, 10, 30, 1);\n"
                        "INSERT INTO archers (lastname, firstname, comp_id, category) VALUES "
                        "('Иванов', 'Иван', 1, 1);\n"
                        "INSERT INTO series (archer_id, round, serie, p1, p2, p3, p4, p5, p6, s) "
                        "VALUES (1, 1, 1, 10, 9, 9, 0, 0, 0, 28), (1, 2, 1, 10, 10, 10, 0, 0, 0, "
                        "30);\n"}));
        QVERIFY(Database::upgrade(db.db(), TestDatabase::isMysql()));
        // The rounds get 1 and 2 in the order of their ids. Series refer to a round by that
        // number, so with 1 on both rows the series of round 2 would have no round to belong to.
        QCOMPARE(rows(db, QStringLiteral("SELECT distance, n FROM rounds ORDER BY id")),
                 QStringLiteral("70|1;60|2"));

        QString error;
        // The competition is the first row of its table and so has id 1. An empty object is taken
        // as failure, with the reason in error.
        const QJsonObject file = CompetitionExchange::exportCompetition(1, &error);
        QVERIFY2(!file.isEmpty(), qPrintable(error));
        const CompetitionExchange::ImportReport report =
            CompetitionExchange::importCompetition(file);
        QVERIFY2(report.ok(), qPrintable(report.error));
        // Asked for besides ok(), so an import that succeeds but leaves something out fails here.
        QCOMPARE(report.dropped, 0);
        // The id comes from the report because the original is still in the same database and its
        // rows would give the same result.
        const QVariantList copy{report.competitionId};
        // Round 1 has 10 + 9 + 9 = 28 and round 2 has 30, with three shots each. Shots padded to
        // six would leave the sums right, since the extra ones are 0, so it is the count that
        // shows them.
        QCOMPARE(db.rows(QStringLiteral("SELECT r.round, r.result, (SELECT count(*) FROM shots s "
                                        "WHERE s.archer_id = a.id AND s.round = r.round) FROM "
                                        "round_results r JOIN archers a ON a.id = r.archer_id "
                                        "WHERE a.comp_id = ? ORDER BY r.round"),
                         copy),
                 (QStringList{QStringLiteral("1|28|3"), QStringLiteral("2|30|3")}));
    }

    void shootOffsBeyondTheSixthEndAreDeleted()
    {
        // A file of the full layout: the deletion has to happen although no table or column is
        // missing.
        TestDatabase db;
        const TestDatabase::Sample sample = db.fillSample();
        // Ends 1 to 8 lie on both sides of the border, so 6 must stay and 7 must go.
        for (int serie = 1; serie <= 8; ++serie) {
            db.exec(QStringLiteral("INSERT INTO final_shots (comp_id, archer_id, final, serie, "
                                   "result) VALUES (?,?,?,?,?)"),
                    {sample.compId, sample.archerIds[0], 1, serie, 9});
        }
        // Holds all eight ends; the same text with the last two taken out is what the upgrade has
        // to leave.
        const QString before = db.dump();
        QVERIFY(Database::upgrade(db.db(), TestDatabase::isMysql()));
        QCOMPARE(rows(db, QStringLiteral("SELECT group_concat(serie, ',') FROM (SELECT serie FROM "
                                         "final_shots ORDER BY id)")),
                 QStringLiteral("1,2,3,4,5,6"));
        // Shows that those two rows are all that went: a change in another table, or in the six
        // rows kept, would make the texts differ.
        QCOMPARE(db.dump(), withoutLongShootOffs(before));
    }
};

QTEST_GUILESS_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
