/*
 * Describes the database schema as constant data and gives the rest of the program typed,
 * read-only access to it. Two arrays of string literals, one row per column and one per index, are
 * turned into Table, Column and Index objects the first time tables() or indexes() is called, and
 * those lists are then kept and shared. Lookups by name go from table() to Table::column() and
 * hand out pointers into the shared list. No SQL is run here: the code only supplies names, column
 * definitions and their order.
 */
#include "schema.h"

namespace Schema {

namespace {

// One column of one table, as written in kSchema. The fields are plain pointers to string
// literals, so the array is initialised at compile time and is ready even if another static object
// asks for tables() during program start. QString fields would need constructors to run first.
struct Row
{
    // Repeated on each row of the same table. Rows of one table must stand together, because
    // buildTables() starts a new table whenever this value differs from the row before.
    const char *table;
    const char *column;
    // The type and default that follow the column name when the table is created. It may differ
    // from addedAs for the same column: archers.misc is created as a bare "varchar(255)" but added
    // with an empty-string default, so a change to one definition does not carry over to the
    // other.
    const char *createdAs; // nullptr: added by the upgrade only
    // The id rows all leave this null, and they have to: SQLite's ALTER TABLE cannot add a primary
    // key column. A column meant to reach databases that already exist needs a definition here,
    // since createdAs counts only when the table is new.
    const char *addedAs;   // nullptr: never added to an existing table
};

// clang-format off
// The whole schema. Tables stand in the order of their creation, columns in the order of
// a newly created database: the created columns, then those the upgrade adds in the same run.
// The ids of archers and competitions are never given twice ("autoincrement"): a tablet or a
// second desk may still send a series for a deleted archer, and it must not land on another.
const Row kSchema[] = {
//   table                      column             created as                     added by the upgrade as
    {"archers",                "id",              "integer primary key autoincrement", nullptr},
    {"archers",                "lastname",        "varchar(128)",                 nullptr},
    {"archers",                "firstname",       "varchar(128)",                 nullptr},
    {"archers",                "middlename",      "varchar(128) default ''",      nullptr},
    {"archers",                "year",            "int default 1990",             nullptr},
    {"archers",                "gender",          "int default 0",                nullptr},
    {"archers",                "level",           "int default 0",                nullptr},
    {"archers",                "category",        "int default 0",                nullptr},
    {"archers",                "target",          "varchar(3) default ''",        nullptr},
    {"archers",                "comp_id",         "int default 0",                "int default 0"},
    {"archers",                "city",            "varchar(128) default ''",      "varchar(128) default ''"},
    {"archers",                "bdate",           "date",                         "date"},
    {"archers",                "people_id",       "int default 0",                "int default 0"},
    {"archers",                "result_level",    "int default 0",                "int default 0"},
    {"archers",                "shift",           "int default 1",                "int default 1"},
    {"archers",                "misc",            "varchar(255)",                 "varchar(255) default ''"},
    {"archers",                "comp",            "tinyint default 1",            "tinyint default 1"},
    {"archers",                "final",           "tinyint default 1",            "tinyint default 1"},
    {"archers",                "teams",           "tinyint default 0",            "tinyint default 0"},
    {"archers",                "team_finals",     "tinyint default 0",            "tinyint default 0"},
    {"archers",                "ext_id",          "integer default 0",            "integer default 0"},
    {"archers",                "dropped",         "int default 0",                "integer default 0"},
    {"archers",                "dropped_comment", "varchar(255) default ''",      "varchar(255) default ''"},
    {"archers",                "region",          nullptr,                        "VARCHAR(128)"},
    {"archers",                "dept",            nullptr,                        "VARCHAR(128)"},
    {"archers",                "school",          nullptr,                        "VARCHAR(128)"},
    {"archers",                "traner",          nullptr,                        "VARCHAR(128)"},
    {"archers",                "phone",           nullptr,                        "VARCHAR(128)"},

    {"series",                 "id",              "integer primary key",          nullptr},
    {"series",                 "archer_id",       "int",                          nullptr},
    {"series",                 "round",           "int",                          nullptr},
    {"series",                 "serie",           "int",                          nullptr},
    {"series",                 "p1",              "int default 0",                nullptr},
    {"series",                 "p2",              "int default 0",                nullptr},
    {"series",                 "p3",              "int default 0",                nullptr},
    {"series",                 "p4",              "int default 0",                nullptr},
    {"series",                 "p5",              "int default 0",                nullptr},
    {"series",                 "p6",              "int default 0",                nullptr},
    {"series",                 "s",               "int default 0",                nullptr},

    {"competitions",           "id",              "integer primary key autoincrement", nullptr},
    {"competitions",           "title",           "varchar(255) default ''",      nullptr},
    {"competitions",           "city",            "varchar(255)",                 nullptr},
    {"competitions",           "cdate",           "datetime",                     nullptr},
    {"competitions",           "template_id",     "int default 0",                "int default 0"},
    {"competitions",           "cdate2",          "datetime",                     "datetime"},
    {"competitions",           "logo1",           "int",                          "int"},
    {"competitions",           "logo2",           "int",                          "int"},
    {"competitions",           "shifts",          "int default 1",                "int default 1"},
    {"competitions",           "teams",           "int default 0",                "int default 0"},
    {"competitions",           "mixes",           "int default 0",                "int default 0"},
    {"competitions",           "hedit",           "varchar(255)",                 "varchar(255) default ''"},
    {"competitions",           "hpub",            "varchar(255)",                 "varchar(255) default ''"},
    {"competitions",           "schedule_template", "int default 0",              "int default 0"},
    {"competitions",           "schedule_edited", "int default 0",                "int default 0"},
    {"competitions",           "usex",            nullptr,                        "int default 1"},

    {"images",                 "id",              "integer primary key",          nullptr},
    {"images",                 "comp_id",         "int",                          nullptr},
    {"images",                 "path",            "varchar(255)",                 nullptr},
    {"images",                 "idata",           "blob",                         nullptr},

    {"rounds",                 "id",              "integer primary key",          nullptr},
    {"rounds",                 "comp_id",         "int",                          nullptr},
    {"rounds",                 "distance",        "int default 18",               nullptr},
    {"rounds",                 "series",          "int",                          nullptr},
    {"rounds",                 "shots",           "int",                          nullptr},
    {"rounds",                 "target",          "int",                          nullptr},
    {"rounds",                 "category",        "int default 0",                "int"},
    {"rounds",                 "n",               "int default 1",                "int default 1"},
    {"rounds",                 "gender",          "int default 0",                "int default 0"},

    {"round_results",          "id",              "integer primary key",          nullptr},
    {"round_results",          "archer_id",       "int",                          nullptr},
    {"round_results",          "round",           "int",                          nullptr},
    {"round_results",          "result",          "int",                          nullptr},
    {"round_results",          "nines",           "int",                          "int default 0"},
    {"round_results",          "tens",            "int",                          "int default 0"},
    {"round_results",          "extra_tens",      "int",                          "int default 0"},

    {"comp_results",           "id",              "integer primary key",          nullptr},
    {"comp_results",           "archer_id",       "int",                          nullptr},
    {"comp_results",           "nines",           "int",                          nullptr},
    {"comp_results",           "tens",            "int",                          nullptr},
    {"comp_results",           "extratens",       "int",                          nullptr},

    {"peoples",                "id",              "integer primary key",          nullptr},
    {"peoples",                "lastname",        "varchar(128)",                 nullptr},
    {"peoples",                "firstname",       "varchar(128)",                 nullptr},
    {"peoples",                "middlename",      "varchar(128) default NULL",    nullptr},
    {"peoples",                "bdate",           "date",                         nullptr},
    {"peoples",                "gender",          "int default 0",                nullptr},
    {"peoples",                "level",           "int default 0",                nullptr},
    {"peoples",                "category",        "int default 0",                nullptr},
    {"peoples",                "city",            "varchar(128) default ''",      nullptr},
    {"peoples",                "region",          "varchar(128) default ''",      nullptr},
    {"peoples",                "dept",            "varchar(128) default ''",      nullptr},
    {"peoples",                "school",          "varchar(128) default ''",      nullptr},
    {"peoples",                "traner",          "varchar(128) default ''",      "VARCHAR(128)"},
    {"peoples",                "phone",           "varchar(128) default ''",      "VARCHAR(128)"},
    {"peoples",                "misc",            "varchar(255)",                 "VARCHAR(255)"},

    {"finals",                 "id",              "integer primary key",          nullptr},
    {"finals",                 "comp_id",         "int",                          nullptr},
    {"finals",                 "archer_id",       "int",                          nullptr},
    {"finals",                 "final",           "int default 32",               nullptr},
    {"finals",                 "result",          "int",                          nullptr},
    {"finals",                 "competitor",      "int default 0",                nullptr},
    {"finals",                 "pair",            "int default 0",                nullptr},
    {"finals",                 "target",          "varchar(4)",                   "varchar(4)"},
    {"finals",                 "set_result",      "varchar(4) default NULL",      "varchar(4) default NULL"},
    {"finals",                 "fn",              nullptr,                        "int default 0"},
    {"finals",                 "winer",           nullptr,                        "int default 0"},
    {"finals",                 "duel",            nullptr,                        "int default 0"},
    {"finals",                 "duel2",           nullptr,                        "int default 0"},
    {"finals",                 "duel3",           nullptr,                        "int default 0"},

    {"final_targets",          "id",              "integer primary key",          nullptr},
    {"final_targets",          "comp_id",         "int",                          nullptr},
    {"final_targets",          "final",           "int",                          nullptr},
    {"final_targets",          "category",        "int",                          nullptr},
    {"final_targets",          "gender",          "int",                          nullptr},
    {"final_targets",          "pair",            "int",                          nullptr},
    {"final_targets",          "archer_id",       "int default 0",                nullptr},
    {"final_targets",          "target",          "varchar(4)",                   nullptr},

    {"judges",                 "id",              "integer primary key",          nullptr},
    {"judges",                 "comp_id",         "int",                          nullptr},
    {"judges",                 "judge",           "varchar(128)",                 nullptr},
    {"judges",                 "category",        "varchar(128)",                 nullptr},
    {"judges",                 "pos",             "varchar(128)",                 nullptr},
    {"judges",                 "city",            "varchar(128)",                 nullptr},
    {"judges",                 "print",           "tinyint",                      "tinyint default 0"},
    {"judges",                 "jorder",          "int",                          "int default 100"},

    {"final_shots",            "id",              "integer primary key",          nullptr},
    {"final_shots",            "comp_id",         "int",                          nullptr},
    {"final_shots",            "archer_id",       "int",                          nullptr},
    {"final_shots",            "final",           "int default 32",               nullptr},
    {"final_shots",            "serie",           "int",                          nullptr},
    {"final_shots",            "result",          "int",                          nullptr},

    {"shots",                  "id",              "integer primary key",          nullptr},
    {"shots",                  "comp_id",         "int",                          nullptr},
    {"shots",                  "serie",           "int",                          nullptr},
    {"shots",                  "round",           "int",                          nullptr},
    {"shots",                  "archer_id",       "int",                          nullptr},
    {"shots",                  "result",          "int",                          nullptr},
    {"shots",                  "extra_ten",       "int default 0",                nullptr},

    {"teams",                  "id",              "integer primary key",          nullptr},
    {"teams",                  "comp_id",         "int",                          nullptr},
    {"teams",                  "title",           "varchar(64)",                  nullptr},
    {"teams",                  "city",            "varchar(64)",                  nullptr},
    {"teams",                  "points",          "integer default 0",            nullptr},
    {"teams",                  "category",        "integer",                      nullptr},
    {"teams",                  "ttype",           "varchar(2) default 't'",       "varchar(2) default 't'"},
    {"teams",                  "gender",          nullptr,                        "integer default 0"},
    {"teams",                  "extras",          nullptr,                        "integer default 0"},
    {"teams",                  "tens",            nullptr,                        "integer default 0"},
    {"teams",                  "nines",           nullptr,                        "integer default 0"},

    {"team_members",           "id",              "integer primary key",          nullptr},
    {"team_members",           "comp_id",         "integer",                      nullptr},
    {"team_members",           "team_id",         "integer",                      nullptr},
    {"team_members",           "archer_id",       "integer",                      nullptr},
    {"team_members",           "points",          "integer",                      nullptr},

    {"team_rounds",            "id",              "integer primary key",          nullptr},
    {"team_rounds",            "comp_id",         "integer",                      nullptr},
    {"team_rounds",            "team_id",         "integer",                      nullptr},
    {"team_rounds",            "round",           "integer",                      nullptr},
    {"team_rounds",            "result",          "integer",                      nullptr},
    {"team_rounds",            "competitor",      "int default 0",                nullptr},
    {"team_rounds",            "pair",            "int default 0",                nullptr},
    {"team_rounds",            "target",          "varchar(4)",                   nullptr},
    {"team_rounds",            "fn",              "int default 0",                nullptr},
    {"team_rounds",            "winer",           "int default 0",                nullptr},
    {"team_rounds",            "duel",            "int default 0",                nullptr},
    {"team_rounds",            "ttype",           "varchar(2) default 't'",       "varchar(2) default 't'"},
    {"team_rounds",            "duel_result",     nullptr,                        "varchar(6) default ''"},
    {"team_rounds",            "set_result",      nullptr,                        "varchar(4)"},

    {"divizions",              "id",              "integer primary key",          nullptr},
    {"divizions",              "name",            "varchar(128)",                 nullptr},
    {"divizions",              "shortname",       "varchar(4)",                   nullptr},
    {"divizions",              "editable",        "integer",                      nullptr},
    {"divizions",              "od",              nullptr,                        "int default 100"},
    {"divizions",              "one_gender",      nullptr,                        "int default 0"},

    {"comp_final_set",         "id",              "integer primary key",          nullptr},
    {"comp_final_set",         "comp_id",         "integer",                      nullptr},
    {"comp_final_set",         "category",        "integer default 0",            nullptr},
    {"comp_final_set",         "gender",          "integer default 0",            nullptr},
    {"comp_final_set",         "final_type",      "integer",                      nullptr},
    {"comp_final_set",         "team_final_type", "integer default 0",            "integer default 0"},

    {"team_shots",             "id",              "integer primary key",          nullptr},
    {"team_shots",             "comp_id",         "int",                          nullptr},
    {"team_shots",             "team_id",         "int",                          nullptr},
    {"team_shots",             "final",           "int default 32",               nullptr},
    {"team_shots",             "serie",           "int",                          nullptr},
    {"team_shots",             "result",          "int",                          nullptr},

    {"disciplines",            "id",              "integer primary key",          nullptr},
    {"disciplines",            "comp_id",         "int",                          nullptr},
    {"disciplines",            "category",        "int",                          nullptr},
    {"disciplines",            "gender",          "int",                          nullptr},
    {"disciplines",            "title",           "varchar",                      nullptr},
    {"disciplines",            "final",           nullptr,                        "int default 0"},

    {"comp_norm_set",          "id",              "integer primary key",          nullptr},
    {"comp_norm_set",          "comp_id",         "integer",                      nullptr},
    {"comp_norm_set",          "category",        "integer default 0",            nullptr},
    {"comp_norm_set",          "gender",          "integer default 0",            nullptr},
    {"comp_norm_set",          "norm_id",         "integer",                      nullptr},

    {"final_add_order",        "id",              "integer primary key",          nullptr},
    {"final_add_order",        "archer_id",       "integer",                      nullptr},
    {"final_add_order",        "forder",          "int",                          nullptr},
    {"final_add_order",        "comment",         "varchar(128)",                 nullptr},

    {"schedule_templates",     "id",              "integer primary key",          nullptr},
    {"schedule_templates",     "title",           "varchar(128)",                 nullptr},

    {"schedule_template_days", "id",              "integer primary key",          nullptr},
    {"schedule_template_days", "template_id",     "integer",                      nullptr},
    {"schedule_template_days", "day",             "integer",                      nullptr},
    {"schedule_template_days", "start_time",      "varchar(10)",                  nullptr},
    {"schedule_template_days", "comp_id",         "integer default 0",            nullptr},

    {"schedule_template_item", "id",              "integer primary key",          nullptr},
    {"schedule_template_item", "template_id",     "integer",                      nullptr},
    {"schedule_template_item", "day",             "integer",                      nullptr},
    {"schedule_template_item", "length",          "integer",                      nullptr},
    {"schedule_template_item", "etext",           "varchar(255)",                 nullptr},
    {"schedule_template_item", "comment",         "varchar(255)",                 nullptr},
    {"schedule_template_item", "itype",           "integer default 0",            nullptr},
    {"schedule_template_item", "n",               "integer",                      nullptr},
    {"schedule_template_item", "comp_id",         "integer default 0",            nullptr},
};

// Lookups by these columns are frequent: every per-archer and per-competition read.
const struct { const char *table; const char *column; } kIndexes[] = {
    {"archers",                "comp_id"},
    {"series",                 "archer_id"},
    {"images",                 "comp_id"},
    {"rounds",                 "comp_id"},
    {"round_results",          "archer_id"},
    {"comp_results",           "archer_id"},
    {"finals",                 "comp_id"},
    {"finals",                 "archer_id"},
    {"final_targets",          "comp_id"},
    {"judges",                 "comp_id"},
    {"final_shots",            "comp_id"},
    {"final_shots",            "archer_id"},
    {"shots",                  "archer_id"},
    {"teams",                  "comp_id"},
    {"team_members",           "comp_id"},
    {"team_members",           "team_id"},
    {"team_members",           "archer_id"},
    {"team_rounds",            "comp_id"},
    {"team_rounds",            "team_id"},
    {"comp_final_set",         "comp_id"},
    {"team_shots",             "comp_id"},
    {"team_shots",             "team_id"},
    {"disciplines",            "comp_id"},
    {"comp_norm_set",          "comp_id"},
    {"final_add_order",        "archer_id"},
    {"schedule_template_days", "template_id"},
    {"schedule_template_item", "template_id"},
};
// clang-format on

QString text(const char *s)
{
    // A null pointer becomes a null QString, which is how "no definition" travels from the arrays
    // to Column; readers test it with isEmpty(). Latin-1 decoding maps each byte to one character,
    // so the literals in the arrays should stay plain ASCII to come out unchanged.
    return s ? QString::fromLatin1(s) : QString();
}

// Folds the flat rows of kSchema into one Table per run of equal table names, in a single pass
// that keeps the order of both tables and columns. The 28 "archers" rows become one Table with 28
// columns; the "series" id row then differs in name and opens the second Table, which collects 11.
QList<Table> buildTables()
{
    // The table being filled is always the last element, so no map or search is needed while
    // grouping.
    QList<Table> result;
    // Taken by reference because a Row is only read; the order of this loop becomes the creation
    // order that tables() and tableNames() report.
    for (const Row &row : kSchema) {
        // Converted once per row and used three times below: to compare with the current table, to
        // name a new one, and to label the column.
        const QString name = text(row.table);
        // The empty check must come first, as last() may not be called on an empty list. Only the
        // latest table is compared, so a row placed away from its group would open a second Table
        // of the same name, and table() would find just the first of the two.
        if (result.isEmpty() || result.last().name != name)
            result.append(Table{name, {}});
        // last() is fetched again for each row instead of being held in a reference, because
        // appending a Table can move the list's elements. The column also stores its table's name,
        // so a Column passed around alone still tells where it belongs.
        result.last().columns.append(
            Column{name, text(row.column), text(row.createdAs), text(row.addedAs)});
    }
    // Both kinds of columns are in the result, created and upgrade-only; callers that build a new
    // table filter them with createdColumns().
    return result;
}

// Turns the index pairs into Index objects in the order of kIndexes. The names are not compared
// with kSchema here, so a column renamed there has to be renamed in kIndexes too.
QList<Index> buildIndexes()
{
    QList<Index> result;
    // Each pair gives a single-column index. A table with several entries, such as team_members
    // with comp_id, team_id and archer_id, gets three separate indexes and not one combined index.
    for (const auto &row : kIndexes)
        result.append(Index{text(row.table), text(row.column)});
    return result;
}

} // namespace

// Selects the columns that belong in the statement creating the table, in table order. For "teams"
// that is 7 of its 11 columns: gender, extras, tens and nines have no created form and are left to
// the upgrade.
QList<Column> Table::createdColumns() const
{
    QList<Column> result;
    for (const Column &c : columns) {
        // A null createdAs arrives here as an empty string, so this one test recognises the
        // upgrade-only columns. Without it, such a column would be passed on with a name but no
        // type.
        if (!c.createdAs.isEmpty())
            result.append(c);
    }
    // The list holds copies, so the caller may change it without touching the shared schema. It
    // would be empty for a table with upgrade-only columns; in kSchema each table has at least its
    // id created.
    return result;
}

// Tells whether an id, once used, is never handed out again, judged from the definition text of
// the id column. In kSchema this holds for archers and competitions. The other tables have a plain
// "integer primary key", where SQLite may reuse the highest id after its row is deleted.
bool Table::keysOnlyGrow() const
{
    // Inside a member function this name finds Table::column(), which hides the two-argument
    // function of the namespace, so the search stays within this table.
    const Column *key = column(QStringLiteral("id"));
    // The null check covers a table without an id column, for which the answer is false. The
    // keyword is matched in any letter case because SQL ignores case, and the definitions in
    // kSchema mix upper and lower case.
    return key && key->createdAs.contains(QLatin1String("autoincrement"), Qt::CaseInsensitive);
}

// Finds a column by name, whether it is created with the table or only added by the upgrade; a
// caller that needs to know which must look at createdAs and addedAs. The returned pointer points
// into this Table's own list, so it must not outlive the Table or a change to its columns.
const Column *Table::column(const QString &name) const
{
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would dangle as soon as the loop moved on.
    for (const Column &c : columns) {
        // The parameter hides the table's own name here, so this compares with the requested
        // column. The comparison is case-sensitive, unlike SQLite's own handling of names:
        // "Comp_Id" does not find "comp_id".
        if (c.name == name)
            return &c;
    }
    // An unknown name is an ordinary outcome, not an error, so the caller must check for null
    // before using the result.
    return nullptr;
}

// Gives the whole schema as one shared list in creation order. The reference and the pointers
// obtained from it through table() and column() stay valid until the program's statics are
// destroyed, because the list is const and is never rebuilt.
const QList<Table> &tables()
{
    // Built on the first call and then kept. C++ guarantees that a local static is initialised
    // once even when threads arrive together, so later callers can read the finished list without
    // a lock.
    static const QList<Table> all = buildTables();
    return all;
}

// Builds a new list of names on each call, in creation order, starting with "archers" and
// "series". A caller that loops often should keep the result.
QStringList tableNames()
{
    QStringList names;
    // Names come out once per table because buildTables() has already merged the rows; reading
    // kSchema directly would repeat a name for each column.
    for (const Table &t : tables())
        names.append(t.name);
    return names;
}

// Looks a table up by its exact, case-sensitive name with a linear search, which is cheap for a
// few dozen entries. It returns a pointer into the shared list, so the caller must neither delete
// nor modify it.
const Table *table(const QString &name)
{
    for (const Table &t : tables()) {
        // The first match wins, which is the complete table as long as its rows stand together in
        // kSchema.
        if (t.name == name)
            return &t;
    }
    // Reached for a name that kSchema does not contain, such as a table that exists only in the
    // database file.
    return nullptr;
}

// Two-step lookup, first the table and then the column within it. column("archers", "phone") finds
// an entry whose createdAs is empty and whose addedAs is "VARCHAR(128)", while column("series",
// "comp_id") gives null because series has no such column.
const Column *column(const QString &tableName, const QString &columnName)
{
    const Table *t = table(tableName);
    // An unknown table and an unknown column both end in null, so a caller that must tell them
    // apart has to call table() itself.
    return t ? t->column(columnName) : nullptr;
}

// Derives the index name from the table and the column, so the same pair gives the same name on
// every run and an existing index can be recognised by it. Changing the pattern would give new
// names to indexes that databases already hold under the old ones.
QString Index::name() const
{
    // The table is part of the name because SQLite index names are unique across the whole
    // database, and comp_id alone is indexed in many tables. For archers and comp_id the result is
    // "idx_archers_comp_id". Here table and column are the fields of the Index, not the lookup
    // functions, and passing both to one arg() call fills the two places in a single pass.
    return QStringLiteral("idx_%1_%2").arg(table, column);
}

// The indexes belonging to the schema, shared in the same way as tables(). They are kept apart
// from the Table objects, so code that handles one table must pick out its own entries by
// comparing the table field.
const QList<Index> &indexes()
{
    // Initialised separately from the table list, so asking for the indexes does not build the
    // tables, and the two functions can be called in either order.
    static const QList<Index> all = buildIndexes();
    return all;
}

} // namespace Schema
