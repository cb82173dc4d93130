// Eliminations against the bare database work they stand on, on a 400-archer competition in
// 8 division/gender groups of 50, every archer with four round results:
//  - seeding every group's 1/16 bracket (one read of the ranking, one transaction) beside a
//    bare read of the same ranking and bare inserts of the same rows in one transaction;
//  - a complete progression of one bracket from 1/16 to the placings (32 ticks, each its
//    own transaction) beside the same number of transactions that read the same rows (the
//    archer, his bracket, the target lists) and write the same rows (target marks
//    included) bare.
// The file is opened as the program opens it (WAL, synchronous=FULL) unless --normal.
//
//   bench_finals [--runs N] [--normal]
#include "benchcommon.h"
#include "core/appcontext.h"
#include "core/finals/bracket.h"
#include "core/finals/individualprogress.h"
#include "core/finals/seeding.h"
#include "core/finals/targetlayout.h"
#include "core/sql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlQuery>

#include <algorithm>

namespace {

// Larger than the 32 places that 16 pairs offer, so each group has more ranked archers than a 1/16
// bracket can hold.
constexpr int kGroupSize = 50;
constexpr int kRounds = 4;
// Used both as a number of pairs and as a stage: seedBracket() takes it as the size, while the
// bare rows store it in the final column and stagesFrom() starts from it.
constexpr int kPairs = 16;

using namespace Bench;

// Filled by position as {category, gender}, so the order of the fields matters. The category is
// the id of a division row, the gender 0 or 1.
struct Group
{
    int category = 0;
    int gender = 0;
};

// Writes the whole fixture through the default connection and returns the id of the competition.
// It opens no transaction itself: main() wraps the call in one, as otherwise each of the 2000
// archer and result inserts would be a commit of its own.
int fill(QList<DivizionRecord> *divisions, QList<Group> *groups)
{
    QSqlQuery q;
    must(q.exec(QStringLiteral("INSERT INTO divizions (name, shortname, editable, od, one_gender)"
                               " VALUES ('Арбалет', 'АР', 1, 3, 0)")),
         "division");
    must(q.exec(QStringLiteral("INSERT INTO competitions (title, city, cdate, cdate2) VALUES"
                               " ('Finals', 'Town', '01.06.2024', '02.06.2024')")),
         "competition");
    // Has to be read before q runs anything else, since it is the id of the last row that q
    // inserted.
    const int comp = q.lastInsertId().toInt();
    *divisions = AppContext::instance()->divizions(true);
    // Two groups per division, gender 0 and then 1. Later code relies on this order only in that
    // groups.first() is the bracket played through.
    for (const DivizionRecord &d : std::as_const(*divisions))
        for (int g = 0; g < 2; ++g)
            groups->append({d.value(QStringLiteral("id")).toInt(), g});

    QSqlQuery archer, result;
    archer.prepare(QStringLiteral("INSERT INTO archers (comp_id, lastname, firstname, category,"
                                  " gender, target) VALUES (?,?,?,?,?,?)"));
    result.prepare(QStringLiteral("INSERT INTO round_results (archer_id, round, result, tens,"
                                  " extra_tens, nines) VALUES (?,?,?,?,?,?)"));
    // Runs on across the groups, so that names and targets do not repeat. Four archers share a
    // target: n = 5 gives 5 / 4 + 1 = 2 and the letter 'a' + 1, which is "2b".
    int n = 0;
    for (const Group &g : std::as_const(*groups)) {
        for (int i = 0; i < kGroupSize; ++i, ++n) {
            archer.addBindValue(comp);
            archer.addBindValue(QStringLiteral("Lastname%1").arg(n));
            archer.addBindValue(QStringLiteral("Name%1").arg(n));
            archer.addBindValue(g.category);
            archer.addBindValue(g.gender);
            archer.addBindValue(QStringLiteral("%1%2").arg(n / 4 + 1).arg(QChar(u'a' + n % 4)));
            must(archer.exec(), "archer");
            const int id = archer.lastInsertId().toInt();
            for (int r = 1; r <= kRounds; ++r) {
                // Some equal totals, told apart by the counts.
                result.addBindValue(id);
                result.addBindValue(r);
                // Archers i = 0 and 1 both shoot 301 to 304, a total of 1210; i = 2 and 3 both
                // total 1198. Within such a pair i % 3 always differs, so the tens separate them
                // and the ranking does not hang on the order of the rows.
                result.addBindValue(300 - (i / 2) * 3 + r);
                result.addBindValue(10 + i % 3);
                result.addBindValue(i % 2);
                result.addBindValue(5 + i % 5);
                must(result.exec(), "round result");
            }
        }
    }
    return comp;
}

// The bracket of one group after seeding, as rows for the in-memory progression.
QList<Bracket::Row> bracketRows(int comp, const Group &g)
{
    QList<Bracket::Row> rows;
    // The join with archers is what narrows the rows to one group, by the category and gender of
    // the archer.
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT f.id, f.archer_id, f.final, f.pair, f.competitor, f.fn FROM"
                       " finals f JOIN archers a ON a.id = f.archer_id WHERE f.comp_id = ? AND"
                       " a.category = ? AND a.gender = ? ORDER BY f.id"),
        {comp, g.category, g.gender});
    must(Sql::run(q), "bracket rows");
    while (q.next()) {
        Bracket::Row r;
        r.id = q.value(0).toLongLong();
        r.entrant = q.value(1).toInt();
        r.stage = q.value(2).toInt();
        r.pair = q.value(3).toInt();
        r.competitor = q.value(4).toInt();
        r.fn = q.value(5).toInt();
        rows.append(r);
    }
    return rows;
}

// The ticks of a whole bracket: in every stage the row of each pair with the lower fn wins.
// perTick receives what each tick writes, with the ids the database gives new rows (the
// next ones after the largest), so that the same writes can be replayed bare.
QList<QPair<int, int>> ticksOf(QList<Bracket::Row> rows, QList<Bracket::Changes> *perTick)
{
    // Works on its own copy of the rows, which each tick replaces with its result. Ticks and
    // perTick grow together, so index k means the same tick in both.
    QList<QPair<int, int>> ticks;
    qint64 nextId = 1;
    for (const Bracket::Row &r : std::as_const(rows))
        nextId = std::max(nextId, r.id + 1);
    // The stages must be played in this order, because the rows of a later stage come from the
    // winners set in the earlier ones.
    for (const int stage : Bracket::stagesFrom(kPairs)) {
        // The winners of a stage are picked before any of its ticks runs, since the ticks replace
        // rows. The map is sorted by pair, so the ticks go in pair order; with equal fn the first
        // row stays.
        QMap<int, Bracket::Row> winners; // pair -> row with the lowest fn
        for (const Bracket::Row &r : std::as_const(rows)) {
            if (r.stage == stage && (!winners.contains(r.pair) || r.fn < winners[r.pair].fn))
                winners.insert(r.pair, r);
        }
        for (const Bracket::Row &w : std::as_const(winners)) {
            // A new progression for every tick, so that changes() holds what this one winner
            // causes and not the sum of the ticks before it.
            Bracket::Progression one(rows);
            one.setWinner(w.entrant, stage);
            perTick->append(one.changes());
            rows = one.rows();
            for (Bracket::Row &r : rows) {
                if (r.id == 0)
                    r.id = nextId++;
            }
            ticks.append({w.entrant, stage});
        }
    }
    return ticks;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Keeps debug and warning messages of the default category out of the report and their
    // printing out of the measured times.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false\ndefault.warning=false"));
    const QStringList args = app.arguments();
    const int runs = runsOption(args);
    const bool normal = args.contains(QStringLiteral("--normal"));

    // Deletes the directory with the database when it goes out of scope, so it has to live as long
    // as main() uses the file.
    QTemporaryDir dir;
    const QString file = openDatabase(dir);
    QSqlDatabase db = QSqlDatabase::database();
    // The setting belongs to the connection, and SQLite does not let it change inside a
    // transaction, hence its place before the fixture is written.
    if (normal)
        QSqlQuery(QStringLiteral("PRAGMA synchronous=NORMAL"));
    out << "database: " << file
        << (normal ? " (WAL, synchronous=NORMAL)"
                   : " (as the program opens it: WAL, synchronous=FULL)")
        << "\n";

    QList<DivizionRecord> divisions;
    QList<Group> groups;
    db.transaction();
    const int comp = fill(&divisions, &groups);
    db.commit();
    out << "fixture: " << groups.size() << " groups of " << kGroupSize << " archers, " << kRounds
        << " round results each\n";

    Seeding::Plan plan;
    plan.clearAll = true;
    for (const Group &g : std::as_const(groups))
        plan.brackets.append({{g.category, g.gender}, false, kPairs});

    // The bare work of a seeding: the same read, and the same rows inserted in one go.
    const Seeding::Snapshot reference = Seeding::Snapshot::read(comp);
    // Worked out ahead of the timed loop, so that the bare inserts are charged for database work
    // and not for ranking or pairing. The values stand in the column order of the INSERT below:
    // comp_id, archer_id, final, result, fn, pair, competitor.
    QList<QVariantList> seedRows;
    for (const Seeding::Choice &c : std::as_const(plan.brackets)) {
        QList<int> ids;
        for (const Seeding::Entrant &e : reference.ranking(c.key, false))
            ids.append(e.id);
        for (const Bracket::Seeded &s : Bracket::seedBracket(ids, kPairs))
            seedRows.append({comp, s.id, kPairs, 300, s.seed, s.pair, s.competitor});
    }

    QList<double> seeding, bareRead, bareInsert;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        const Seeding::Snapshot s = Seeding::Snapshot::read(comp);
        must(Seeding::write(s, plan), "seeding");
        seeding.append(t.nsecsElapsed() / 1e6);

        t.restart();
        QSqlQuery read = Sql::prepared(Seeding::Snapshot::readSql(), {comp, comp, comp});
        must(Sql::run(read), "bare read");
        int seen = 0;
        // SQLite produces rows as they are asked for, so the read is only measured in full when
        // the loop goes to the last row.
        while (read.next())
            seen += read.value(0).toInt() > 0;
        bareRead.append(t.nsecsElapsed() / 1e6);

        // The block ends before the time is taken, so closing the query and the transaction counts
        // too. The deletes are needed because the program has just seeded the same brackets in
        // this run.
        t.restart();
        {
            Sql::Transaction tx;
            tx.exec(QStringLiteral("DELETE FROM final_shots WHERE comp_id = ?"), {comp});
            tx.exec(QStringLiteral("DELETE FROM finals WHERE comp_id = ?"), {comp});
            // Prepared once and run for each row; after a run, addBindValue() starts again at the
            // first placeholder.
            QSqlQuery insert = Sql::prepared(
                QStringLiteral("INSERT INTO finals (comp_id, archer_id, final, result, fn, pair,"
                               " competitor) VALUES (?,?,?,?,?,?,?)"),
                {}, tx.database());
            for (const QVariantList &row : std::as_const(seedRows)) {
                for (const QVariant &v : row)
                    insert.addBindValue(v);
                tx.run(insert);
            }
            // Must stay inside the timed part: with synchronous=FULL the wait for the disk comes
            // at the commit.
            must(tx.commit(), "bare inserts");
        }
        bareInsert.append(t.nsecsElapsed() / 1e6);
    }
    // The last rows in finals are the bare ones, so the program seeds once more, untimed, to give
    // the layout and the progression its own rows to start from.
    must(Seeding::write(Seeding::Snapshot::read(comp), plan), "seeding");
    // The median is the element at size / 2 of the sorted times: the 8th smallest of 15 runs, and
    // the third smallest of 4, not a mean of the middle two.
    const double seedMs = median(seeding);
    // The sum of two medians, which need not come from the same run. If they are 2 ms each and the
    // seeding takes 6 ms, the ratio is 1.50.
    const double bareSeedMs = median(bareRead) + median(bareInsert);
    out << QStringLiteral("seeding %1 brackets of 1/16 (%2 rows): %3 ms; bare read %4 ms + bare"
                          " inserts %5 ms = %6 ms; ratio %7\n")
               .arg(plan.brackets.size())
               .arg(seedRows.size())
               .arg(seedMs, 0, 'f', 2)
               .arg(median(bareRead), 0, 'f', 2)
               .arg(median(bareInsert), 0, 'f', 2)
               .arg(bareSeedMs, 0, 'f', 2)
               .arg(seedMs / bareSeedMs, 0, 'f', 2);

    // Timed once and not per run. It comes after the last seeding and before finals is copied, so
    // anything it writes to those rows is part of the state each progression starts from.
    QElapsedTimer layout;
    layout.start();
    TargetLayout::Outcome placed;
    must(TargetLayout::assign(comp, divisions, &placed), "targets");
    out << QStringLiteral("target layout of every stage: %1 ms (%2 pairs placed, %3 without)\n")
               .arg(layout.nsecsElapsed() / 1e6, 0, 'f', 2)
               .arg(placed.pairsPlaced)
               .arg(placed.pairsWithoutTarget);

    // A whole bracket, twice over the same seeded rows: through the program, then bare.
    const Group g = groups.first();
    const QString snapshotFinals = QStringLiteral("finals_copy");
    QSqlQuery(QStringLiteral("DROP TABLE IF EXISTS %1").arg(snapshotFinals));
    // CREATE TABLE AS copies the values, ids included, but no keys or indexes. Restored rows
    // therefore keep the ids by which the recorded updates find them.
    must(QSqlQuery().exec(
             QStringLiteral("CREATE TABLE %1 AS SELECT * FROM finals").arg(snapshotFinals)),
         "copy");
    // Played in memory once, before the timing; both sides then follow the same list of ticks.
    QList<Bracket::Changes> perTick;
    const QList<QPair<int, int>> ticks = ticksOf(bracketRows(comp, g), &perTick);

    QList<double> progression, bareProgression;
    for (int run = 0; run < runs; ++run) {
        // Puts the finals rows of all groups back to the seeded state, as the previous pass has
        // left winners and later stages in them. The timer starts only afterwards.
        QSqlQuery(QStringLiteral("DELETE FROM finals"));
        QSqlQuery(QStringLiteral("INSERT INTO finals SELECT * FROM %1").arg(snapshotFinals));
        QElapsedTimer t;
        t.start();
        for (const auto &tick : ticks)
            must(IndividualProgress::setWinner(comp, tick.first, tick.second, true), "tick");
        progression.append(t.nsecsElapsed() / 1e6);

        QSqlQuery(QStringLiteral("DELETE FROM finals"));
        QSqlQuery(QStringLiteral("INSERT INTO finals SELECT * FROM %1").arg(snapshotFinals));
        t.restart();
        for (int k = 0; k < ticks.size(); ++k) {
            const Bracket::Changes &c = perTick.at(k);
            const int stage = ticks.at(k).second;
            // One transaction per tick, as on the program's side. A single one around the loop
            // would pay for one commit instead of 32 and the ratio would say little.
            Sql::Transaction tx;
            // The same reads: the archer, his bracket's rows and the target lists...
            QSqlQuery who = tx.query(IndividualProgress::Statements::archer(), {ticks.at(k).first});
            // The empty body is intended: fetching the rows is the work to be measured, their
            // values are not needed.
            while (who.next()) {
            }
            QSqlQuery rows = tx.query(IndividualProgress::Statements::bracketRows(false),
                                      {comp, stage, g.category, g.gender});
            while (rows.next()) {
            }
            // Asks for the stage after the one being decided, where the winner is going to need a
            // target.
            QSqlQuery lists = tx.query(IndividualProgress::Statements::targetLists(false),
                                       {comp, Bracket::nextStage(stage), g.category, g.gender});
            while (lists.next()) {
            }
            // ...and the same writes, target marks included.
            for (const Bracket::Row &r : c.updated) {
                // The values go by position, with the id last; the id is the one recorded in the
                // tick's changes.
                tx.exec(IndividualProgress::Statements::updateRow(),
                        {r.pair, r.competitor, r.fn, r.winner, r.target, r.id});
            }
            for (const Bracket::Row &r : c.inserted) {
                tx.exec(IndividualProgress::Statements::insertRow(),
                        {comp, r.entrant, r.stage, r.pair, r.competitor, r.fn, r.winner, r.target});
            }
            // An archer who moves on without a target has no mark to write, so that entry costs no
            // statement.
            for (const Bracket::Occupation &o : c.occupied) {
                if (!o.target.isEmpty())
                    tx.exec(QStringLiteral("UPDATE final_targets SET archer_id = ? WHERE comp_id"
                                           " = ? AND final = ? AND target = ? AND category = ?"
                                           " AND gender = ?"),
                            {o.entrant, comp, o.stage, o.target, g.category, g.gender});
            }
            must(tx.commit(), "bare tick");
        }
        bareProgression.append(t.nsecsElapsed() / 1e6);
    }
    // Each figure covers all ticks of one bracket; dividing it by the number of ticks gives the
    // average cost of setting one winner.
    const double progMs = median(progression);
    const double bareProgMs = median(bareProgression);
    out << QStringLiteral("progression of one bracket from 1/16 to the placings (%1 ticks): %2 ms;"
                          " bare reads and writes of the same rows %3 ms; ratio %4\n")
               .arg(ticks.size())
               .arg(progMs, 0, 'f', 2)
               .arg(bareProgMs, 0, 'f', 2)
               .arg(progMs / bareProgMs, 0, 'f', 2);
    out << "medians of " << runs << " runs\n";
    return 0;
}
