// Storage rules of competitions: all-or-nothing creation and editing, deleting a
// competition with every row that belongs to it, storable rounds, template files.

#include "core/competitions/competitionstore.h"
#include "core/competitions/competitiontemplates.h"
#include "testdatabase.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTest>

using namespace CompetitionStore;

// Runs the CompetitionStore functions and the template loader, and judges most results by
// comparing a text dump of the whole database before and after a call. The store functions take no
// database argument, so each test that uses them first constructs its own TestDatabase, which also
// keeps the data rows of one test from affecting each other. Failure tests follow one path: fill
// the tables, install a trigger with refuse, take the dump, call the store, then require the same
// dump and an error. The position of the dump matters, because whatever is written after it must
// be gone again when the store refuses. Two shared helpers supply a valid competition and a
// competition with rows in its dependent tables.
class TestCompetitionStore : public QObject
{
    Q_OBJECT

private:
    // Builds a competition the store accepts, so a test can spoil a single field and know which
    // one caused the refusal. The judge, the divisions and the logo are filled because create has
    // to insert into judges, comp_final_set, comp_norm_set and images for the triggers on those
    // tables to fire. The round ids come from earlier insertRound calls; an empty list gives a
    // competition without rounds.
    static Competition sampleCompetition(const QList<int> &roundIds)
    {
        Competition c;
        c.title = QStringLiteral("Кубок");
        c.city = QStringLiteral("Тверь");
        c.cdate = QStringLiteral("01.06.2024");
        c.cdate2 = QStringLiteral("02.06.2024");
        // Shifts travel as typed text, and the store itself checks that they are a whole number
        // from 1 to 99.
        c.shifts = QStringLiteral("2");
        c.roundIds = roundIds;
        c.judges = {{QStringLiteral("Орлов"), QStringLiteral("Главный судья"), QStringLiteral("ВК"),
                     QStringLiteral("Тверь"), 1, 1}};
        c.divisions = {{2, 2, 0, 0}, {1, 1, 0, 0}, {3, 1, 0, 0}};
        c.leftLogo = logo();
        return c;
    }

    // A logo the competition takes: an image file (in the test's own working folder).
    static QString logo()
    {
        // The lambda runs once, on the first call, so the file is written a single time per test
        // run and later calls return the same absolute path. The fill is needed because a new
        // QImage holds uninitialised pixels.
        static const QString path = [] {
            const QString p = QDir::current().absoluteFilePath(QStringLiteral("left.png"));
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::white);
            image.save(p);
            return p;
        }();
        return path;
    }

    // Fills every table that holds rows of a competition, directly and through its archers
    // and teams.
    static void fillEverything(TestDatabase &db, int comp)
    {
        // The returned id ties together the rows below that carry no comp_id; a deletion can find
        // those only through the competition's archers.
        const int archer =
            db.addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0);
        db.addRound(comp, 1, 18, 10, 30, 0);
        db.addSeries(archer, 1, 1, {TestDatabase::X, 10, 9});
        // A shot whose comp_id is empty and one that names the competition.
        db.insert(QStringLiteral("shots"),
                  {{QStringLiteral("archer_id"), archer}, {QStringLiteral("result"), 5}});
        db.insert(QStringLiteral("shots"),
                  {{QStringLiteral("comp_id"), comp}, {QStringLiteral("result"), 6}});
        db.insert(QStringLiteral("comp_results"),
                  {{QStringLiteral("archer_id"), archer}, {QStringLiteral("tens"), 1}});
        db.insert(QStringLiteral("final_add_order"),
                  {{QStringLiteral("archer_id"), archer}, {QStringLiteral("forder"), 1}});
        // This row names both the competition and the archer, the next one only the archer, so
        // deleting finals by comp_id alone would leave the second row behind.
        db.insert(QStringLiteral("finals"),
                  {{QStringLiteral("comp_id"), comp}, {QStringLiteral("archer_id"), archer}});
        db.insert(QStringLiteral("finals"),
                  {{QStringLiteral("archer_id"), archer}, {QStringLiteral("final"), 8}});
        // One row is reachable only through the archer and the following one only through comp_id,
        // so a deletion has to use both conditions.
        db.insert(QStringLiteral("final_shots"),
                  {{QStringLiteral("archer_id"), archer}, {QStringLiteral("serie"), 1}});
        db.insert(QStringLiteral("final_shots"),
                  {{QStringLiteral("comp_id"), comp}, {QStringLiteral("serie"), 2}});
        db.insert(
            QStringLiteral("final_targets"),
            {{QStringLiteral("comp_id"), comp}, {QStringLiteral("target"), QStringLiteral("3")}});
        // The team id plays the same part as the archer id: team_members, team_rounds and
        // team_shots each get one row linked by team_id and one linked by comp_id.
        const int team =
            db.insert(QStringLiteral("teams"), {{QStringLiteral("comp_id"), comp},
                                                {QStringLiteral("title"), QStringLiteral("Т")}});
        db.insert(QStringLiteral("team_members"),
                  {{QStringLiteral("team_id"), team}, {QStringLiteral("archer_id"), archer}});
        // With no team_id and an archer_id of 0, this row can be found by comp_id only.
        db.insert(QStringLiteral("team_members"),
                  {{QStringLiteral("comp_id"), comp}, {QStringLiteral("archer_id"), 0}});
        db.insert(QStringLiteral("team_rounds"),
                  {{QStringLiteral("team_id"), team}, {QStringLiteral("round"), 4}});
        db.insert(QStringLiteral("team_rounds"),
                  {{QStringLiteral("comp_id"), comp}, {QStringLiteral("round"), 2}});
        db.insert(QStringLiteral("team_shots"),
                  {{QStringLiteral("team_id"), team}, {QStringLiteral("serie"), 1}});
        db.insert(QStringLiteral("team_shots"),
                  {{QStringLiteral("comp_id"), comp}, {QStringLiteral("serie"), 2}});
        db.insert(QStringLiteral("judges"), {{QStringLiteral("comp_id"), comp},
                                             {QStringLiteral("judge"), QStringLiteral("Орлов")}});
        db.insert(QStringLiteral("images"), {{QStringLiteral("comp_id"), comp},
                                             {QStringLiteral("path"), QStringLiteral("a.png")}});
        db.insert(QStringLiteral("disciplines"), {{QStringLiteral("comp_id"), comp},
                                                  {QStringLiteral("title"), QStringLiteral("Д")}});
        db.insert(QStringLiteral("comp_final_set"),
                  {{QStringLiteral("comp_id"), comp}, {QStringLiteral("final_type"), 2}});
        db.insert(QStringLiteral("comp_norm_set"),
                  {{QStringLiteral("comp_id"), comp}, {QStringLiteral("norm_id"), 3}});
        // The template_id of 1 is also used by schedule rows without a competition in the removal
        // test, so these rows must be deleted by comp_id; going by template_id would take the
        // general ones too.
        db.insert(QStringLiteral("schedule_template_days"), {{QStringLiteral("comp_id"), comp},
                                                             {QStringLiteral("template_id"), 1},
                                                             {QStringLiteral("day"), 1}});
        db.insert(QStringLiteral("schedule_template_item"), {{QStringLiteral("comp_id"), comp},
                                                             {QStringLiteral("template_id"), 1},
                                                             {QStringLiteral("day"), 1}});
    }

private slots:
    // Qt Test calls this slot before the others, and a skip raised here passes over all the test
    // functions.
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    // Each row names a table that create writes to. If create stopped inserting into one of them,
    // the trigger would not fire and the row would fail, because create would succeed.
    void createFailureLeavesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("competition row") << QStringLiteral("competitions");
        QTest::newRow("judge") << QStringLiteral("judges");
        QTest::newRow("final type") << QStringLiteral("comp_final_set");
        QTest::newRow("normative set") << QStringLiteral("comp_norm_set");
        QTest::newRow("logo") << QStringLiteral("images");
    }

    void createFailureLeavesNothing()
    {
        QFETCH(QString, table);
        TestDatabase db;
        // Existing data gives a faulty rollback something to damage, which an empty database would
        // not show.
        db.fillSample();
        db.refuse(QStringLiteral("BEFORE INSERT ON %1").arg(table), QStringLiteral("disk full"));
        // Taken before the pending rounds are inserted, so the final comparison also requires a
        // failed create to delete those rounds, not merely to undo its own inserts.
        const QString before = db.dump();

        // Rounds are stored before their competition exists, with -1 in place of its id, and
        // create receives their ids. The check below makes sure both were really stored; otherwise
        // there would be nothing to clean up.
        const QList<int> pending{insertRound(-1, {18, 10, 30, 0, 0, 0, 1}),
                                 insertRound(-1, {18, 10, 30, 0, 0, 0, 2})};
        QVERIFY(pending[0] > 0 && pending[1] > 0);
        QString error;
        QCOMPARE(create(sampleCompetition(pending), &error), -1);
        QVERIFY(error.contains(QStringLiteral("disk full")));
        QCOMPARE(db.dump(), before);
    }

    // What the competition dialog types is checked again by the store, whoever calls it: a
    // refused competition leaves nothing (its pending rounds included), a refused edit
    // changes nothing.
    void storeRefusesTypedValues_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shifts");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("outcome"); // refused: the error's start; else shifts stored
        // clang-format off
        QTest::newRow("shifts as a word")    << "Кубок" << "две" << true
            << QStringLiteral("Колличество смен: нужно целое число от 1 до 99, а введено \"две\"");
        // Zero is a number but lies just under the lower bound of 1. Expected errors are matched
        // letter for letter from their start, so the store's message and these strings have to
        // change together.
        QTest::newRow("no shifts")           << "Кубок" << "0"   << true
            << QStringLiteral("Колличество смен: нужно целое число от 1 до 99");
        // 100 is the first value above the upper bound; the accepted 99 below marks the other side
        // of it.
        QTest::newRow("a hundred shifts")    << "Кубок" << "100" << true
            << QStringLiteral("Колличество смен: нужно целое число от 1 до 99");
        // An empty field gets its own ending in the message instead of an echo of what was typed.
        QTest::newRow("shifts left empty")   << "Кубок" << ""    << true
            << QStringLiteral("Колличество смен: нужно целое число от 1 до 99, а поле пустое");
        // Two blanks count as no title. The shifts are valid here, so only the title can cause the
        // refusal.
        QTest::newRow("title of blanks")     << "  "    << "2"   << true
            << QStringLiteral("Название соревнования: нужен непустой текст");
        QTest::newRow("99 shifts")           << "Кубок" << "99"  << false << "99";
        // Surrounding blanks are dropped before storing: " 3 " is accepted and reads back as "3".
        QTest::newRow("shifts among blanks") << "Кубок" << " 3 " << false << "3";
        // clang-format on
    }

    void storeRefusesTypedValues()
    {
        QFETCH(QString, title);
        QFETCH(QString, shifts);
        QFETCH(bool, refused);
        QFETCH(QString, outcome);
        TestDatabase db;
        // A valid competition for update to work on, stored before the dump so that a refused edit
        // can be compared with it.
        const int comp = create(sampleCompetition({}));
        QVERIFY(comp > 0);
        const QString before = db.dump();
        // This pending round is inserted after the dump, so a refused create passes only if it
        // removes the round as well.
        Competition typed = sampleCompetition({insertRound(-1, {18, 10, 30, 0, 0, 0, 1})});
        typed.title = title;
        typed.shifts = shifts;
        const QString sql = QStringLiteral("SELECT shifts FROM competitions WHERE id = ?");

        QString error;
        const int created = create(typed, &error);
        if (refused) {
            QCOMPARE(created, -1);
            QVERIFY2(error.startsWith(outcome), qPrintable(error));
            QCOMPARE(db.dump(), before);
            // Cleared so that the check after update cannot pass on the message left by create.
            error.clear();
            // The same values go through update, which must refuse them with the same message and
            // leave the stored competition alone.
            QVERIFY(!update(comp, typed, &error));
            QVERIFY2(error.startsWith(outcome), qPrintable(error));
            QCOMPARE(db.dump(), before);
        } else {
            QVERIFY2(created > 0, qPrintable(error));
            // Read back as text, because the outcome is the normalised form and not what was
            // typed.
            QCOMPARE(db.value(sql, {created}).toString(), outcome);
            QVERIFY2(update(comp, typed, &error), qPrintable(error));
            QCOMPARE(db.value(sql, {comp}).toString(), outcome);
        }
    }

    void updateWritesAllOrNothing()
    {
        TestDatabase db;
        const int comp = create(sampleCompetition({}));
        QVERIFY(comp > 0);
        const QString stored = db.dump();

        // A failing statement midway leaves the competition as it was.
        db.refuse(QStringLiteral("BEFORE INSERT ON comp_norm_set"));
        Competition changed = sampleCompetition({});
        // Title and judges both differ from the stored ones, so any part of the edit that survived
        // the failure would show in the dump.
        changed.title = QStringLiteral("Другое");
        changed.judges.clear();
        QVERIFY(!update(comp, changed));
        QCOMPARE(db.dump(), stored);
        // Without this, the next update could fail because of the trigger, and the test would no
        // longer show that a missing competition is refused.
        db.dropTrigger();

        // A competition deleted while its dialog was open: nothing is written for it, and the
        // rounds added under its id meanwhile do not wait for the next competition with that id.
        QVERIFY(remove(comp).ok);
        // Taken after the removal but before the stray round is added, so equality at the end
        // means the refused update deleted that round.
        const QString removed = db.dump();
        db.addRound(comp, 1, 18, 10, 30, 0);
        QString error;
        QVERIFY(!update(comp, changed, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(db.dump(), removed);
    }

    void removeDeletesEveryRowOfTheCompetition()
    {
        TestDatabase db;
        // What must survive: another competition with the same kinds of rows, the register,
        // the general schedule template.
        const int other = db.addCompetition(QStringLiteral("Другой"));
        fillEverything(db, other);
        db.insert(QStringLiteral("peoples"),
                  {{QStringLiteral("lastname"), QStringLiteral("Петров")}});
        db.insert(QStringLiteral("schedule_templates"),
                  {{QStringLiteral("title"), QStringLiteral("Два дня")}});
        db.insert(QStringLiteral("schedule_template_days"),
                  {{QStringLiteral("template_id"), 1}, {QStringLiteral("day"), 1}});
        db.insert(QStringLiteral("schedule_template_item"),
                  {{QStringLiteral("template_id"), 1}, {QStringLiteral("day"), 1}});
        // The expected end state: everything stored so far must outlive the removal of the two
        // competitions added next.
        const QString survivors = db.dump();

        const int comp = db.addCompetition(QStringLiteral("Удаляемый"));
        fillEverything(db, comp);
        const TestDatabase::Sample sample = db.fillSample();
        QVERIFY(db.dump() != survivors);

        QString error;
        // Competitions are removed from the newest back, and nextCurrent names the last added of
        // those left: first comp, then other.
        RemoveResult result = remove(sample.compId, &error);
        QVERIFY2(result.ok, qPrintable(error));
        QCOMPARE(result.nextCurrent, comp);
        result = remove(comp, &error);
        QVERIFY2(result.ok, qPrintable(error));
        QCOMPARE(result.nextCurrent, other);
        QCOMPARE(db.dump(), survivors);

        // A competition that receives the freed id (SQLite hands it out again) finds nothing
        // of the old one.
        QCOMPARE(db.insert(QStringLiteral("competitions"),
                           {{QStringLiteral("id"), comp},
                            {QStringLiteral("title"), QStringLiteral("Новый")}}),
                 comp);

        // After this only the competition with the reused id is left, so removing it has no
        // successor to offer and nextCurrent is -1.
        QVERIFY(remove(other).ok);
        QCOMPARE(remove(comp).nextCurrent, -1);
    }

    // The deletion is one transaction: a statement refused at any step leaves every row in
    // place, and the reason reaches the caller.
    void removeFailureLeavesEverything_data()
    {
        QTest::addColumn<QString>("table");
        // A delete trigger fires only for rows that are actually deleted, so fillEverything must
        // leave at least one row in each table listed here. A new table that holds competition
        // rows belongs both there and in this list.
        for (const char *table : {"shots",
                                  "round_results",
                                  "series",
                                  "comp_results",
                                  "final_add_order",
                                  "finals",
                                  "final_shots",
                                  "team_members",
                                  "team_rounds",
                                  "team_shots",
                                  "final_targets",
                                  "teams",
                                  "archers",
                                  "rounds",
                                  "judges",
                                  "images",
                                  "disciplines",
                                  "comp_final_set",
                                  "comp_norm_set",
                                  "schedule_template_days",
                                  "schedule_template_item",
                                  "competitions"})
            QTest::newRow(table) << QString::fromLatin1(table);
    }
    void removeFailureLeavesEverything()
    {
        QFETCH(QString, table);
        TestDatabase db;
        const int comp = db.addCompetition(QStringLiteral("Удаляемый"));
        fillEverything(db, comp);
        db.refuse(QStringLiteral("BEFORE DELETE ON %1").arg(table), QStringLiteral("disk full"));
        // Taken once all rows are in place, so a deletion that stopped partway and kept its
        // earlier steps would differ from it.
        const QString before = db.dump();
        QString error;
        QVERIFY(!remove(comp, &error).ok);
        QVERIFY2(error.contains(QStringLiteral("disk full")), qPrintable(error));
        QCOMPARE(db.dump(), before);
    }

    // Ids that no stored competition has, 0 and -1, must be refused outright. The row inserted
    // first has no competition and gives the dump something to lose if such an id were matched
    // against general rows.
    void removeRefusesTheGeneralTemplateId()
    {
        TestDatabase db;
        db.insert(QStringLiteral("schedule_template_days"),
                  {{QStringLiteral("template_id"), 1}, {QStringLiteral("day"), 1}});
        const QString before = db.dump();
        QVERIFY(!remove(0).ok);
        QVERIFY(!remove(-1).ok);
        QCOMPARE(db.dump(), before);
    }

    // Both counts must be positive: zero in either one or a negative series makes the round
    // unstorable.
    void storableRounds_data()
    {
        QTest::addColumn<int>("series");
        QTest::addColumn<int>("shots");
        QTest::addColumn<bool>("stored");
        QTest::newRow("usual") << 6 << 36 << true;
        QTest::newRow("no series") << 0 << 36 << false;
        QTest::newRow("no shots") << 10 << 0 << false;
        QTest::newRow("negative series") << -6 << 36 << false;
    }

    void storableRounds()
    {
        QFETCH(int, series);
        QFETCH(int, shots);
        QFETCH(bool, stored);
        TestDatabase db;
        // Only the two counts are set; the other fields keep the defaults of RoundRow, so the
        // outcome depends on the counts alone.
        RoundRow row;
        row.series = series;
        row.shots = shots;
        // A positive result is the id of the new row; the count that follows confirms that a
        // refused round left no row and an accepted one left exactly one.
        QCOMPARE(insertRound(-1, row) > 0, stored);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM rounds")).toInt(), stored ? 1 : 0);
        // A round dialog with one unstorable column stores none of its columns.
        RoundRow good;
        // The good round comes first in the list, so with series 0 in the second one insertRounds
        // must return no ids at all, not the id of the first.
        good.series = 6;
        good.shots = 36;
        QCOMPARE(insertRounds(-1, {good, row}).isEmpty(), !stored);
    }

    // Titles are listed in the order load returns them, since the list comparison is sensitive to
    // order as well as content.
    void templateFiles_data()
    {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("RU") << QStringLiteral("RU")
                            << QStringList{"12+12",           "18+18",    "50+30",       "70+70",
                                           "90+90",           "30+50+70", "90+70+50+30", "М1",
                                           "(50+50)/(70+70)", "50+50",    "3D"};
        QTest::newRow("KZ") << QStringLiteral(
            "KZ") << QStringList{"12+12", "М4 (18+18)", "М3 (25+25)", "50+30",
                                 "70+70", "90+90",      "30+50+70",   "М1(90/70+70/60+50+30)"};
        // A country without templates yields an empty list; the loop is then skipped and both
        // final comparisons hold with nothing read.
        QTest::newRow("no file") << QStringLiteral("XX") << QStringList{};
    }

    // No TestDatabase is needed here: load gets only the country code, and isStorable judges a row
    // by itself.
    void templateFiles()
    {
        QFETCH(QString, country);
        QFETCH(QStringList, titles);
        const QList<CompetitionTemplates::Template> templates = CompetitionTemplates::load(country);
        QStringList read;
        // A set drops repeats, so if two of the 11 RU templates shared an id it would hold 10 and
        // the last comparison would fail.
        QSet<int> ids;
        for (const auto &t : templates) {
            read.append(t.title);
            ids.insert(t.id);
            for (const auto &r : t.rounds) {
                // Template rounds are copied into the row type the store uses, so a template
                // offering a round that insertRound would refuse is caught here, with its title in
                // the message.
                RoundRow row;
                row.series = r.series;
                row.shots = r.shots;
                QVERIFY2(isStorable(row), qPrintable(t.title));
            }
        }
        QCOMPARE(read, titles);
        // Every entry must find its own template.
        QCOMPARE(ids.size(), templates.size());
    }
};

// The guiless main creates a QCoreApplication, which is enough because QImage needs no window
// system. The moc include after it is required since the Q_OBJECT class is defined in a source
// file.
QTEST_GUILESS_MAIN(TestCompetitionStore)
#include "tst_competitionstore.moc"
