#include "database.h"

#include "core/scoring/scorerules.h"
#include "schema.h"
#include "sql.h"
#include "sqldialect.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTimer>

#include <vector>

namespace Database {

namespace {

void failure(QString *error, const QString &text)
{
    qWarning().noquote() << text;
    if (error)
        *error = text;
}

// A database file that does not exist yet is made here rather than by SQLite: its folder
// first when that is missing too (a new account, or a file chosen in a folder not made
// yet), and the file readable and writable by its owner only, since it holds personal data
// (names, birth dates, phone numbers). SQLite gives its journal files the same mode. An
// existing file is left as it is. False, with the reason, only when the folder cannot be
// made; a file that cannot be created is left to SQLite to report.
bool prepareNewFile(const QString &path, QString *reason)
{
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return true;
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        *reason =
            QStringLiteral("не удалось создать папку %1").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    QFile file(path);
    // NewOnly: a file that appeared meanwhile is not truncated.
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Writes nothing that stays: a transaction with one change, rolled back.
bool canWrite(QSqlDatabase &db, QString *reason)
{
    Sql::Transaction t(db);
    t.exec(QStringLiteral("CREATE TABLE vantrel_write_probe (x integer)"));
    const bool ok = t.ok();
    t.rollback();
    if (!ok)
        *reason = t.error();
    return ok;
}

// ---------------------------------------------------------------------------------------
// The upgrade

class Upgrader;
using Action = void (Upgrader::*)();

// One row of the step table. A step probes its table or columns with one-row queries and,
// for what is missing, creates the table or adds the columns, then runs its follow-up.
struct Step
{
    enum Kind {
        CreateTable, // probe `id`; create the table when it is missing
        AddEach,     // probe each column in turn; add each one that is missing
        AddGroup,    // probe the first column; when it is missing add all the columns
        Always,      // no probe: run the follow-up every time
    };

    int number = 0;
    Kind kind = Always;
    QString table;
    QStringList columns;
    Action then = nullptr;      // after a creation or addition (every time for Always)
    QString thenAfter;          // AddEach: the follow-up runs only when this column was added
    bool logsError = false;     // log the step query's last error afterwards
    int next = 0;               // after a creation, go on at this step
    bool endsWhenFound = false; // the table exists: the steps end here

    Step &followedBy(Action action, const char *afterColumn = nullptr)
    {
        then = action;
        thenAfter = QString::fromLatin1(afterColumn);
        return *this;
    }
    Step &logError()
    {
        logsError = true;
        return *this;
    }
    Step &goOnAt(int step)
    {
        next = step;
        return *this;
    }
    Step &endIfFound()
    {
        endsWhenFound = true;
        return *this;
    }
};

Step create(int number, const char *table)
{
    Step s;
    s.number = number;
    s.kind = Step::CreateTable;
    s.table = QString::fromLatin1(table);
    return s;
}

Step addEach(int number, const char *table, const QStringList &columns)
{
    Step s = create(number, table);
    s.kind = Step::AddEach;
    s.columns = columns;
    return s;
}

// Probes the first column, adds them all.
Step addGroup(int number, const char *table, const QStringList &columns)
{
    Step s = addEach(number, table, columns);
    s.kind = Step::AddGroup;
    return s;
}

Step always(int number, Action action)
{
    Step s;
    s.number = number;
    s.then = action;
    return s;
}

class Upgrader
{
public:
    Upgrader(QSqlDatabase db, bool isMysql)
        : m_db(db), m_dialect(SqlDialect::forMysql(isMysql)), m_q(db)
    {}

    bool run();

    // Follow-ups of the steps: data carried over into new tables and columns
    void numberRounds();
    void carryRoundTotals();
    void fillCompResults();
    void carryOldSeriesShots();
    void computeTeamCounts();
    void seedDivisions();
    void orderDivisions();
    void deleteLongShootOffs();
    void createTeamMembers();

private:
    static const std::vector<Step> &steps();
    static int indexOf(int stepNumber);

    int runStep(const Step &step); // index of the next step, -1 to end
    bool completeSchema();
    void numberServerKeys();
    void keepKeysGrowing();
    void createIndexes();

    bool probe(const QString &table, const QString &column);
    bool createTable(const QString &table);
    bool addColumn(const QString &table, const QString &column);
    void logLastError();
    void copyIntegerRows(const QString &select, const QString &insertSql);

    QSqlDatabase m_db;
    SqlDialect m_dialect;
    QSqlQuery m_q; // the step query: every statement runs here unless a follow-up needs more
};

// The steps in their order. A created table already holds the columns that the steps it
// jumps over would add. The numbers only name the steps, for the jumps and the log.
// clang-format off
const std::vector<Step> &Upgrader::steps()
{
    static const std::vector<Step> table = {
        create  ( 1, "archers").goOnAt(6),
        addEach ( 2, "archers", {"comp_id", "city", "bdate", "people_id", "result_level", "shift", "misc"}),
        addGroup( 3, "archers", {"comp", "final", "teams", "team_finals"}),
        addGroup( 4, "archers", {"ext_id"}),
        addGroup( 5, "archers", {"dropped", "dropped_comment"}),
        create  ( 6, "series"),
        create  ( 7, "competitions").goOnAt(14),
        addGroup( 8, "competitions", {"hedit", "hpub"}),
        addEach ( 9, "competitions", {"template_id", "cdate2"}),
        addGroup(10, "competitions", {"logo1", "logo2"}),
        addGroup(11, "competitions", {"shifts"}),
        addGroup(12, "competitions", {"teams", "mixes"}),
        addGroup(13, "competitions", {"schedule_template", "schedule_edited"}),
        addGroup(14, "competitions", {"usex"}),
        create  (15, "images"),
        create  (16, "rounds").goOnAt(18),
        addEach (17, "rounds", {"category", "n", "gender"}).followedBy(&Upgrader::numberRounds, "n"),
        create  (18, "round_results").followedBy(&Upgrader::carryRoundTotals),
        addGroup(19, "round_results", {"nines", "tens", "extra_tens"}),
        create  (20, "comp_results").followedBy(&Upgrader::fillCompResults),
        create  (21, "peoples").logError(),
        addGroup(22, "archers", {"region", "dept", "school", "traner", "phone"}).logError(),
        addGroup(23, "peoples", {"traner", "phone"}).logError(),
        addGroup(24, "peoples", {"misc"}),
        create  (25, "finals").logError(),
        addGroup(26, "finals", {"set_result"}),
        addGroup(27, "finals", {"fn", "winer"}),
        addGroup(28, "finals", {"target"}),
        create  (29, "final_targets"),
        always  (30, &Upgrader::deleteLongShootOffs),
        create  (31, "judges"),
        addEach (32, "judges", {"print", "jorder"}),
        addGroup(33, "finals", {"duel"}),
        addGroup(34, "finals", {"duel2", "duel3"}),
        create  (35, "final_shots").logError(),
        create  (36, "shots").followedBy(&Upgrader::carryOldSeriesShots),
        create  (37, "teams").followedBy(&Upgrader::createTeamMembers).logError(),
        addEach (38, "teams", {"gender", "ttype"}),
        addGroup(39, "teams", {"extras", "tens", "nines"}).followedBy(&Upgrader::computeTeamCounts),
        create  (40, "team_rounds").logError(),
        addGroup(41, "team_rounds", {"duel_result"}).logError(),
        addGroup(42, "team_rounds", {"ttype"}).logError(),
        create  (43, "divizions").followedBy(&Upgrader::seedDivisions),
        addGroup(44, "divizions", {"od"}).followedBy(&Upgrader::orderDivisions),
        addGroup(45, "divizions", {"one_gender"}),
        create  (46, "comp_final_set"),
        addGroup(47, "comp_final_set", {"team_final_type"}),
        create  (48, "team_shots"),
        addGroup(49, "team_rounds", {"set_result"}),
        create  (50, "disciplines"),
        addGroup(51, "disciplines", {"final"}),
        create  (52, "comp_norm_set"),
        create  (53, "final_add_order"),
        create  (54, "schedule_templates").endIfFound(),
        create  (55, "schedule_template_days"),
        create  (56, "schedule_template_item"),
    };
    return table;
}
// clang-format on

int Upgrader::indexOf(int stepNumber)
{
    const std::vector<Step> &all = steps();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].number == stepNumber)
            return int(i);
    }
    return -1;
}

// The whole run is one transaction: a new file is written once instead of once per
// statement, and a run that is cut off leaves the file as it was. The statements run on the
// step query rather than through the guard: the probes fail by design, and a step that
// fails (a column an old file already has under another definition) must not undo the
// others; completeSchema() judges the outcome. Without a transaction (none could be begun)
// the steps run one by one.
bool Upgrader::run()
{
    Sql::Transaction t(m_db);
    const std::vector<Step> &all = steps();
    for (int i = 0; i >= 0 && i < int(all.size());)
        i = runStep(all[size_t(i)]);
    const bool complete = completeSchema();
    numberServerKeys();
    keepKeysGrowing();
    createIndexes();
    if (t.ok() && !t.commit()) {
        qWarning() << "cannot commit the upgrade" << t.error();
        return false;
    }
    return complete;
}

int Upgrader::runStep(const Step &step)
{
    const int following = indexOf(step.number) + 1;
    bool changed = false;
    bool followUp = false;
    switch (step.kind) {
    case Step::Always:
        (this->*step.then)();
        return following;
    case Step::CreateTable:
        if (probe(step.table, QStringLiteral("id")))
            return step.endsWhenFound ? -1 : following;
        createTable(step.table);
        changed = followUp = true;
        break;
    case Step::AddEach:
        for (const QString &column : step.columns) {
            if (!probe(step.table, column)) {
                addColumn(step.table, column);
                changed = true;
                followUp = followUp || step.thenAfter.isEmpty() || column == step.thenAfter;
            }
        }
        break;
    case Step::AddGroup:
        if (!probe(step.table, step.columns.first())) {
            for (const QString &column : step.columns)
                addColumn(step.table, column);
            changed = followUp = true;
        }
        break;
    }
    if (changed)
        qDebug() << "upgrade step" << step.number << step.table << step.columns;
    if (followUp && step.then)
        (this->*step.then)();
    if (changed && step.logsError)
        logLastError();
    return changed && step.next ? indexOf(step.next) : following;
}

// Mends what the steps leave out: a table or column the steps skip (the schedule tables
// after an existing `schedule_templates`, `team_members` after an existing `teams`, a
// column added together with a probe column that already exists) is made here, from the
// same definitions. Data carry-overs never run here.
bool Upgrader::completeSchema()
{
    bool complete = true;
    for (const Schema::Table &table : Schema::tables()) {
        if (!probe(table.name, QStringLiteral("id"))) {
            qDebug() << "completing the schema: creating" << table.name;
            if (!createTable(table.name) && m_db.record(table.name).isEmpty()) {
                qWarning() << "cannot create" << table.name << m_q.lastError();
                complete = false;
                continue;
            }
        }
        for (const Schema::Column &column : table.columns) {
            if (probe(table.name, column.name))
                continue;
            qDebug() << "completing the schema: adding" << table.name << column.name;
            if (!addColumn(table.name, column.name)) {
                qWarning() << "cannot add" << table.name << column.name << m_q.lastError();
                complete = false;
            }
        }
    }
    return complete;
}

// A server database of an earlier version numbers only the keys of `archers` by itself;
// inserts into its other tables fail. Their keys are made to number themselves here.
void Upgrader::numberServerKeys()
{
    const QString list = m_dialect.keysNotNumbered();
    if (list.isEmpty())
        return;
    QStringList tables;
    QSqlQuery q(m_db);
    if (!q.exec(list))
        qWarning() << "cannot list the keys to number" << q.lastError();
    while (q.next())
        tables.append(q.value(0).toString());
    for (const QString &table : std::as_const(tables)) {
        if (!Schema::table(table))
            continue;
        qDebug() << "numbering the keys of" << table;
        for (const QString &statement : m_dialect.numberKeys(table)) {
            if (!m_q.exec(statement))
                qWarning() << "cannot number the keys of" << table << m_q.lastError();
        }
    }
}

// Archers and competitions never give a deleted row's id to a new one. A file table that an
// earlier version made gives the highest id again once its row is deleted; it is made anew
// with keys that only grow, with its columns, rows and ids as they were, and the engine counts
// on from the highest id it holds. All or nothing: a table that cannot be made anew stays.
void Upgrader::keepKeysGrowing()
{
    const QString reused = m_dialect.keysReused();
    if (reused.isEmpty())
        return;
    const QString savepoint = QStringLiteral("vantrel_keys");
    for (const Schema::Table &table : Schema::tables()) {
        if (!table.keysOnlyGrow())
            continue;
        QSqlQuery q(m_db);
        q.prepare(reused);
        q.addBindValue(table.name);
        if (!q.exec() || !q.next())
            continue;
        QList<SqlDialect::DeclaredColumn> columns;
        q.prepare(m_dialect.declaredColumns());
        q.addBindValue(table.name);
        q.exec();
        while (q.next())
            columns.append({q.value(0).toString(), q.value(1).toString(),
                            q.value(3).isNull() ? QString() : q.value(3).toString(),
                            q.value(2).toInt() != 0, q.value(4).toInt() != 0});
        q.finish();
        const QStringList statements = m_dialect.keepKeysGrowing(table.name, columns);
        if (statements.isEmpty()) {
            qWarning() << "the keys of" << table.name << "cannot be made to only grow";
            continue;
        }
        qDebug() << "keys that only grow:" << table.name;
        m_q.exec(QStringLiteral("SAVEPOINT ") + savepoint);
        for (const QString &statement : statements) {
            if (!m_q.exec(statement)) {
                qWarning() << "the keys of" << table.name << "still may be given again"
                           << m_q.lastError();
                m_q.exec(QStringLiteral("ROLLBACK TO ") + savepoint);
                break;
            }
        }
        m_q.exec(QStringLiteral("RELEASE ") + savepoint);
    }
}

void Upgrader::createIndexes()
{
    for (const Schema::Index &index : Schema::indexes()) {
        if (!m_q.exec(m_dialect.createIndex(index)))
            qWarning() << "cannot create index" << index.name() << m_q.lastError();
    }
}

bool Upgrader::probe(const QString &table, const QString &column)
{
    m_q.exec(m_dialect.probe(table, column));
    const bool found = m_q.lastError().type() == QSqlError::NoError;
    m_q.finish();
    return found;
}

bool Upgrader::createTable(const QString &table)
{
    const Schema::Table *t = Schema::table(table);
    Q_ASSERT(t);
    return m_q.exec(m_dialect.createTable(*t));
}

bool Upgrader::addColumn(const QString &table, const QString &column)
{
    const Schema::Column *c = Schema::column(table, column);
    Q_ASSERT(c);
    return m_q.exec(m_dialect.addColumn(*c));
}

void Upgrader::logLastError()
{
    qDebug() << m_q.lastError();
}

// Runs select on Q and inserts every row it gives through insert, each value read as an
// integer; then logs the error of the selection.
void Upgrader::copyIntegerRows(const QString &select, const QString &insertSql)
{
    m_q.exec(select);
    QSqlQuery insert(m_db);
    insert.prepare(insertSql);
    const int columns = m_q.record().count();
    while (m_q.next()) {
        for (int i = 0; i < columns; ++i)
            insert.addBindValue(m_q.value(i).toInt());
        insert.exec();
    }
    logLastError();
}

// Before rounds had numbers, every round row of a competition was a round of its own: the
// rows are numbered in the order they were made, so that the series stored under rounds 1,
// 2, ... keep their headings.
void Upgrader::numberRounds()
{
    QList<QPair<QVariant, int>> rows; // id, competition
    m_q.exec(QStringLiteral("SELECT id, comp_id FROM rounds ORDER BY comp_id, id"));
    while (m_q.next())
        rows.append({m_q.value(0), m_q.value(1).toInt()});
    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("UPDATE rounds SET n = ? WHERE id = ?"));
    int n = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        n = i > 0 && rows.at(i).second == rows.at(i - 1).second ? n + 1 : 1;
        update.addBindValue(n);
        update.addBindValue(rows.at(i).first);
        update.exec();
    }
}

// A new round_results table takes the round totals of the series; the counts stay empty.
void Upgrader::carryRoundTotals()
{
    copyIntegerRows(
        QStringLiteral("SELECT archer_id, round, sum(s) FROM series GROUP BY archer_id, round"),
        QStringLiteral("INSERT INTO round_results (archer_id, round, result) VALUES(?,?,?)"));
}

// A new comp_results table takes, per archer, the number of tens and of inner tens.
void Upgrader::fillCompResults()
{
    copyIntegerRows(
        QStringLiteral("SELECT archer_id, count(*), sum(CASE WHEN extra_ten = 1 THEN 1 ELSE 0 END)"
                       " FROM shots WHERE result = 10 GROUP BY archer_id"),
        QStringLiteral("INSERT INTO comp_results (archer_id, tens, extratens) VALUES(?,?,?)"));
}

// A new shots table takes the shots of the series stored the old way, p1 to p6. A series
// holds the shots that a series of its round holds, as the archer's competition has it, and
// any later field that is not 0; the trailing zeros beyond were no shots. A series whose round
// is not known gives all six, zeros included.
void Upgrader::carryOldSeriesShots()
{
    constexpr int fields = 6;
    QHash<QPair<int, int>, ScoreRules::RoundRows> rounds; // by competition and round number
    m_q.exec(
        QStringLiteral("SELECT comp_id, n, category, gender, series, shots, target FROM rounds"));
    while (m_q.next())
        rounds[{m_q.value(0).toInt(), m_q.value(1).toInt()}].add(
            m_q.value(2).toInt(), m_q.value(3).toInt(), m_q.value(4).toInt(), m_q.value(5).toInt(),
            m_q.value(6).toInt());
    m_q.finish();

    QSqlQuery series(m_db);
    series.setForwardOnly(true);
    series.exec(QStringLiteral(
        "SELECT s.archer_id, s.round, s.serie, s.p1, s.p2, s.p3, s.p4, s.p5, s.p6, a.id, a.comp_id,"
        " a.category, a.gender FROM series s LEFT JOIN archers a ON a.id = s.archer_id"
        " ORDER BY s.id"));
    QSqlQuery insert(m_db);
    insert.prepare(QStringLiteral(
        "INSERT INTO shots (comp_id, archer_id, serie, round, result) VALUES (?,?,?,?,?)"));
    while (series.next()) {
        const auto round = rounds.constFind({series.value(10).toInt(), series.value(1).toInt()});
        const int held =
            series.value(9).isNull() || round == rounds.cend()
                ? 0
                : round->limitFor(series.value(11).toInt(), series.value(12).toInt()).seriesShots;
        int kept = held > 0 ? qMin(held, fields) : fields;
        for (int p = kept; p < fields; ++p) {
            if (series.value(3 + p).toInt() != 0)
                kept = p + 1;
        }
        for (int p = 0; p < kept; ++p) {
            insert.addBindValue(0);
            insert.addBindValue(series.value(0));
            insert.addBindValue(series.value(2));
            insert.addBindValue(series.value(1));
            insert.addBindValue(series.value(3 + p));
            insert.exec();
        }
    }
}

// New team count columns take the counts of inner tens, tens and nines over the members'
// shots; a team without members keeps 0.
void Upgrader::computeTeamCounts()
{
    struct Counts
    {
        int extras = 0;
        int tens = 0;
        int nines = 0;
    };
    QSqlQuery members(m_db);
    members.exec(QStringLiteral(
        "SELECT tm.archer_id, tm.team_id,"
        " (SELECT count(*) FROM shots s WHERE s.archer_id = tm.archer_id AND s.result = 10 AND "
        "s.extra_ten = 1),"
        " (SELECT count(*) FROM shots s WHERE s.archer_id = tm.archer_id AND s.result = 10),"
        " (SELECT count(*) FROM shots s WHERE s.archer_id = tm.archer_id AND s.result = 9)"
        " FROM teams t LEFT JOIN team_members tm ON tm.team_id = t.id"));
    QMap<int, Counts> sums;
    while (members.next()) {
        Counts &c = sums[members.value(1).toInt()];
        c.extras += members.value(2).toInt();
        c.tens += members.value(3).toInt();
        c.nines += members.value(4).toInt();
    }
    QDebug log = qDebug();
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        log << it.key() << it->extras << it->tens << it->nines;
    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("UPDATE teams SET extras = ?, tens = ?, nines = ? WHERE id = ?"));
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        update.addBindValue(it->extras);
        update.addBindValue(it->tens);
        update.addBindValue(it->nines);
        update.addBindValue(it.key());
        update.exec();
    }
}

// A new divizions table gets the three built-in divisions, numbered 1 to 3, so the
// division numbers held before grow by one: the archers' and the register's, and those of the
// rows that name a division beside archers (teams, the butts of the bracket matches), which
// keep their members' division. A round's 0 stands for every division and stays.
void Upgrader::seedDivisions()
{
    m_q.prepare(
        QStringLiteral("INSERT INTO divizions (id, name, shortname, editable) VALUES (?,?,?,?)"));
    for (const BuiltInDivision &d : builtInDivisions) {
        m_q.addBindValue(d.id);
        m_q.addBindValue(QString::fromUtf8(d.name));
        m_q.addBindValue(QString::fromUtf8(d.shortName));
        m_q.addBindValue(0);
        m_q.exec();
    }
    m_q.exec(QStringLiteral("UPDATE archers SET category=category+1"));
    m_q.exec(QStringLiteral("UPDATE peoples SET category=category+1"));
    m_q.exec(QStringLiteral("UPDATE teams SET category=category+1"));
    m_q.exec(QStringLiteral("UPDATE final_targets SET category=category+1"));
}

// A new display order: the recurve division first, then the compound one; the others 100.
void Upgrader::orderDivisions()
{
    m_q.exec(QStringLiteral("UPDATE divizions set od=1 WHERE id=2"));
    m_q.exec(QStringLiteral("UPDATE divizions set od=2 WHERE id=1"));
}

// Shoot-off arrows beyond the sixth end of an individual match are dropped at every start.
void Upgrader::deleteLongShootOffs()
{
    m_q.exec(QStringLiteral("DELETE FROM final_shots where serie>6"));
}

void Upgrader::createTeamMembers()
{
    createTable(QStringLiteral("team_members"));
}

} // namespace

QString chooseSqlitePath()
{
    const QString name = QString::fromLatin1(fileName);
    QString path = QDir::homePath() + QLatin1Char('/') + name;
    const QString installed = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, name);
    if (installed.isEmpty() && QFile::exists(QDir::current().filePath(name)))
        path = QDir::currentPath() + QLatin1Char('/') + name;
    qDebug() << path;
    return path;
}

// Series arrive from many tablets at once. With the rollback journal every commit waits for
// several disk flushes, and a burst of requests served in one pass of the event loop stalls
// the desk for far too long; the write-ahead log needs one flush per commit. Full sync stays
// on, so a series that a tablet was told is stored survives a power cut.
static void useWriteAheadLog(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !q.next()
        || q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        qWarning() << "the database stays in its journal mode:" << q.lastError().text();
    q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
}

// The file itself must hold every committed change soon after it was made: secretaries copy
// "dornel.db" to a stick or send it on while the program runs, and changes still waiting in
// the write-ahead log would be missing from such a copy. A passive checkpoint every couple of
// seconds moves them into the file; it costs nothing while the log is empty and never waits
// for a reader.
static void keepFileCurrent(const QString &connectionName)
{
    static QPointer<QTimer> timer;
    if (timer || !QCoreApplication::instance())
        return;
    timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(checkpointIntervalMs);
    QObject::connect(timer, &QTimer::timeout, [connectionName] { checkpoint(connectionName); });
    timer->start();
}

bool openSqlite(const QString &path, QString *error)
{
    qDebug() << QDateTime::currentDateTime() << Q_FUNC_INFO << path;
    const QString file = QDir::toNativeSeparators(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    if (!db.isValid()) {
        failure(error,
                QStringLiteral("Не удалось открыть базу данных %1: драйвер QSQLITE недоступен")
                    .arg(file));
        return false;
    }
    db.setDatabaseName(path);
    QString reason;
    if (!prepareNewFile(path, &reason)) {
        failure(error, QStringLiteral("Не удалось открыть базу данных %1: %2").arg(file, reason));
        return false;
    }
    if (!db.open()) {
        failure(error, QStringLiteral("Не удалось открыть базу данных %1: %2")
                           .arg(file, db.lastError().text()));
        return false;
    }
    if (!canWrite(db, &reason)) {
        failure(error, QStringLiteral("Нельзя записать в базу данных %1: %2").arg(file, reason));
        return false;
    }
    useWriteAheadLog(db);
    keepFileCurrent(db.connectionName());
    return true;
}

bool openClone(const QString &name, QString *error)
{
    QSqlDatabase db =
        QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), name);
    if (!db.open()) {
        failure(error, QStringLiteral("Не удалось открыть второе соединение с базой данных: %1")
                           .arg(db.lastError().text()));
        return false;
    }
    if (db.driverName() == QLatin1String("QSQLITE"))
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return true;
}

bool upgrade(QSqlDatabase db, bool isMysql)
{
    qDebug() << Q_FUNC_INFO << db.databaseName() << isMysql;
    if (!db.isOpen()) {
        qWarning() << "the database is not open, nothing to upgrade:" << db.databaseName();
        return false;
    }
    const bool complete = Upgrader(db, isMysql).run();
    checkpoint(db.connectionName());
    return complete;
}

void checkpoint(const QString &connectionName)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    if (!db.isOpen() || db.driverName() != QLatin1String("QSQLITE"))
        return;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
        qDebug() << "checkpoint:" << q.lastError().text();
}

} // namespace Database
