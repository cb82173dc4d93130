// The schedule templates editor: general templates, a competition's own copy (also of a
// competition not stored yet), loading stored days with gaps, closing days, moving
// entries, drags that do not come from the editor, and durations: whole minutes or none
// (NULL in the integer column), anything else refused before anything is written.

#include "core/competitions/competitionstore.h"
#include "mainwindow/competitions/scheduletemplates.h"
#include "mainwindow/dialoghooks.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

namespace {

// Gives each stored day as "day|start_time", for example "2|10:30:00". The comp_id tells whose
// days they are: 0 for the general template, -1 for a competition not stored yet, a positive id
// for a competition's own copy.
QStringList days(TestDatabase &db, int templateId, int compId)
{
    return db.rows(QStringLiteral("SELECT day, start_time FROM schedule_template_days WHERE "
                                  "template_id = ? AND comp_id = ? "
                                  "ORDER BY day"),
                   {templateId, compId});
}

QStringList items(TestDatabase &db, int templateId, int compId)
{
    return db.rows(
        QStringLiteral("SELECT day, n, itype, length, etext, comment FROM schedule_template_item "
                       "WHERE template_id = ? AND comp_id = ? ORDER BY day, n"),
        {templateId, compId});
}

// A general template "Два дня": day 1 with an event and a group, day 2 with one event.
int addGeneralTemplate(TestDatabase &db)
{
    const int id = db.insert(QStringLiteral("schedule_templates"),
                             {{QStringLiteral("title"), QStringLiteral("Два дня")}});
    // The inserts here and below leave comp_id out, and the tests look for these rows under 0, so
    // they rely on that being the column's default.
    for (int day : {1, 2}) {
        db.insert(QStringLiteral("schedule_template_days"),
                  {{QStringLiteral("template_id"), id},
                   {QStringLiteral("day"), day},
                   {QStringLiteral("start_time"), QStringLiteral("09:00:00")}});
    }
    // The order is day, n, itype, length, etext, comment, as in the INSERT below. An itype of 0 is
    // an event and 1 a group; the group carries a null QString because it has no duration.
    const QVariantList entries[] = {
        {1, 1, 0, 30, QStringLiteral("Разминка"), QStringLiteral("поле 1")},
        {1, 2, 1, QString(), QStringLiteral("Квалификация"), QString()},
        {2, 1, 0, 120, QStringLiteral("Финалы"), QString()}};
    // Each list holds six values; the template id put in front makes the seven that the
    // placeholders take, in the column order of the statement.
    for (const QVariantList &e : entries) {
        db.exec(QStringLiteral("INSERT INTO schedule_template_item (template_id, day, n, itype, "
                               "length, etext, comment) "
                               "VALUES (?,?,?,?,?,?,?)"),
                QVariantList{id} + e);
    }
    return id;
}

// Searches all descendants of the parent and returns the first match, or nullptr. The day tabs
// have buttons with the same tooltips, so a test passes the tab's own widget to reach one day, and
// the editor itself for a button outside the days. The text must equal the tooltip exactly, so a
// tooltip reworded in the editor has to change here too.
QPushButton *buttonWithToolTip(QWidget *parent, const QString &toolTip)
{
    for (QPushButton *b : parent->findChildren<QPushButton *>()) {
        if (b->toolTip() == toolTip)
            return b;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots one by one on a single object, with init() before and cleanup()
// after each test and each data row. Every test makes its own TestDatabase, so stored rows do not
// carry over; the list of warnings is the one thing the tests share.
class TestScheduleTemplates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }

    void init()
    {
        // The object lives through all tests, so without this the counts of warnings would include
        // those of earlier tests and data rows.
        m_warnings.clear();
        // A warning is recorded instead of shown, so no dialog waits for a click while the test
        // runs. The window title is dropped; only the text is kept for comparison.
        DialogHooks::warning() = [this](QWidget *, const QString &, const QString &text) {
            m_warnings.append(text);
        };
    }

    // The hook captures this object. Qt Test calls cleanup() after a failed test too, so the hook
    // does not stay behind in that case either.
    void cleanup() { DialogHooks::reset(); }

    void competitionCopyLeavesTheGeneralTemplate()
    {
        TestDatabase db;
        const int id = addGeneralTemplate(db);
        // The general rows are read before the editor exists, as the state that the competition's
        // save must not change.
        const QStringList generalDays = days(db, id, 0);
        const QStringList generalItems = items(db, id, 0);

        // Competition 5 has no rows of its own yet, so the editor has to show the general days
        // while saving under 5.
        ScheduleTemplates editor(id, 5, false, nullptr);
        QCOMPARE(editor.nameEdit->text(), QStringLiteral("Два дня"));
        QCOMPARE(editor.days.size(), 2);
        QCOMPARE(editor.days[0]->entries().size(), 2);
        // One change of each kind follows: a start time, the text of an entry, and an added entry.
        // Each has to turn up in the copy under 5 and nowhere else.
        editor.startTimes[1]->setTime(QTime(10, 30));
        editor.days[1]->entries()[0]->text->setText(QStringLiteral("Финалы ЛП"));
        buttonWithToolTip(editor.tabs->widget(0), QStringLiteral("Добавить группу"))->click();
        editor.saveTemplate();

        QVERIFY(editor.edited);
        QCOMPARE(days(db, id, 0), generalDays);
        QCOMPARE(items(db, id, 0), generalItems);
        QCOMPARE(days(db, id, 5), (QStringList{"1|09:00:00", "2|10:30:00"}));
        // The added group comes last in day 1, so it gets n = 3, with no duration and no title:
        // "1|3|1|NULL||". Day 2 keeps its length of 120 under the new text.
        QCOMPARE(items(db, id, 5),
                 (QStringList{"1|1|0|30|Разминка|поле 1", "1|2|1|NULL|Квалификация|",
                              "1|3|1|NULL||", "2|1|0|120|Финалы ЛП|"}));

        // The copy is what the competition opens next time; saving the general template
        // leaves the copy alone.
        ScheduleTemplates again(id, 5, true, nullptr);
        QCOMPARE(again.days[1]->entries()[0]->text->text(), QStringLiteral("Финалы ЛП"));
        ScheduleTemplates general(0, 0, false, nullptr);
        // The combo box keeps template ids as item data; findData() turns the id into the index to
        // select. Selecting it loads that template's days into the editor.
        general.templatesCombo->setCurrentIndex(general.templatesCombo->findData(id));
        general.days[0]->entries()[0]->text->setText(QStringLiteral("Открытие"));
        general.saveTemplate();
        QCOMPARE(items(db, id, 0).first(), QStringLiteral("1|1|0|30|Открытие|поле 1"));
        QCOMPARE(items(db, id, 5).first(), QStringLiteral("1|1|0|30|Разминка|поле 1"));
    }

    // Follows a pending copy, kept under comp_id -1, through both of its ends: taken over by a
    // created competition, or deleted when the creation is cancelled.
    void unsavedCompetitionNeverOverwritesTheGeneralTemplate()
    {
        TestDatabase db;
        const int id = addGeneralTemplate(db);
        const QStringList generalItems = items(db, id, 0);

        ScheduleTemplates editor(id, -1, false, nullptr);
        editor.days[0]->entries()[0]->text->setText(QStringLiteral("Своя разминка"));
        editor.saveTemplate();
        QCOMPARE(items(db, id, 0), generalItems);
        QVERIFY(editor.edited);

        // Creating the competition takes the copy over; nothing pending is left.
        CompetitionStore::Competition c;
        c.title = QStringLiteral("Кубок");
        c.scheduleTemplate = id;
        // The value agrees with editor.edited above. With the template id it describes a
        // competition whose pending rows create() has to move from -1 to the new id.
        c.scheduleEdited = 1;
        const int comp = CompetitionStore::create(c);
        QVERIFY(comp > 0);
        QCOMPARE(items(db, id, comp).first(), QStringLiteral("1|1|0|30|Своя разминка|поле 1"));
        // The rows have to be moved and not just copied: a copy left under -1 could be mistaken
        // for the pending schedule of the next new competition.
        QCOMPARE(days(db, id, -1), QStringList());
        QCOMPARE(items(db, id, 0), generalItems);

        // A cancelled creation drops its copy.
        ScheduleTemplates second(id, -1, false, nullptr);
        second.saveTemplate();
        // Saving stores a pending copy even when nothing was changed. The check also makes sure
        // that deletePending() has something to delete, or the empty lists below would prove
        // nothing.
        QVERIFY(!days(db, id, -1).isEmpty());
        CompetitionStore::deletePending();
        QCOMPARE(days(db, id, -1), QStringList());
        QCOMPARE(items(db, id, -1), QStringList());
    }

    void storedDaysWithGaps()
    {
        TestDatabase db;
        const int id = db.insert(QStringLiteral("schedule_templates"),
                                 {{QStringLiteral("title"), QStringLiteral("С пропусками")}});
        // The days go in out of order, so the editor has to sort them by number and cannot lean on
        // the order of insertion.
        for (int day : {3, 1, 7}) {
            // The start time follows from the day: day 3 starts at "03:00". The item below gets no
            // length, which is read back as NULL.
            db.insert(QStringLiteral("schedule_template_days"),
                      {{QStringLiteral("template_id"), id},
                       {QStringLiteral("day"), day},
                       {QStringLiteral("start_time"), QStringLiteral("0%1:00").arg(day)}});
            db.insert(QStringLiteral("schedule_template_item"),
                      {{QStringLiteral("template_id"), id},
                       {QStringLiteral("day"), day},
                       {QStringLiteral("n"), 1},
                       {QStringLiteral("itype"), 0},
                       {QStringLiteral("etext"), QStringLiteral("День %1").arg(day)}});
        }
        ScheduleTemplates editor(0, 0, false, nullptr);
        editor.templatesCombo->setCurrentIndex(editor.templatesCombo->findData(id));
        QCOMPARE(editor.days.size(), 3);
        // Positions follow the sorted days 1, 3, 7: index 2 is day 7, and index 1 is day 3 with
        // its start at 03:00.
        QCOMPARE(editor.days[2]->entries()[0]->text->text(), QStringLiteral("День 7"));
        QCOMPARE(editor.startTimes[1]->time(), QTime(3, 0));
        editor.saveTemplate();
        // Saving numbers the days by position, so 1, 3, 7 become 1, 2, 3. The texts still name the
        // old days, which shows that each entry stayed with its own day.
        QCOMPARE(items(db, id, 0),
                 (QStringList{"1|1|0|NULL|День 1|", "2|1|0|NULL|День 3|", "3|1|0|NULL|День 7|"}));
    }

    void closedDayKeepsTheOthers()
    {
        TestDatabase db;
        ScheduleTemplates editor(0, 0, false, nullptr);
        // A new template starts with one day, so the two addDay() calls below make three.
        editor.addTemplate();
        editor.nameEdit->setText(QStringLiteral("Три дня"));
        editor.addDay();
        editor.addDay();
        // Taken before any tab closes, because the indexes shift: this widget is at 2 now and at 1
        // after the first tab is closed.
        QWidget *third = editor.tabs->widget(2);
        editor.tabCloseRequest(0);
        // The remaining tabs keep their titles while editing; only saving numbers the days anew.
        QCOMPARE(editor.tabs->tabText(0), QStringLiteral("День 2"));
        QCOMPARE(editor.tabs->tabText(1), QStringLiteral("День 3"));
        // The button was made when its day was the third, and it must still add to that day now
        // that it is the second. An index remembered from its creation would point past the end of
        // the list.
        buttonWithToolTip(third, QStringLiteral("Добавить событие"))->click();
        QCOMPARE(editor.days[1]->entries().size(), 1);
        // Two tabs are left at this point. The first call closes "День 2", and the second is
        // refused, so the day with the added event remains.
        editor.tabCloseRequest(0);
        editor.tabCloseRequest(0); // the last day stays
        QCOMPARE(editor.days.size(), 1);
        editor.saveTemplate();
        QCOMPARE(days(db, editor.templateId, 0).size(), 1);
        // The former third day is stored as day 1. A new event starts with 30 minutes, which is
        // why a length appears that no one typed.
        QCOMPARE(items(db, editor.templateId, 0), QStringList{"1|1|0|30||"});
    }

    // "+" with a template shown starts a new one; saving stores it beside the shown one,
    // which stays as it was stored. A second save updates the new template.
    void plusAddsATemplate()
    {
        TestDatabase db;
        const int summer = addGeneralTemplate(db);
        db.exec(QStringLiteral("UPDATE schedule_templates SET title = ? WHERE id = ?"),
                {QStringLiteral("Летний"), summer});
        // Read after the title was changed and before the editor opens, to compare with at the
        // end.
        const QStringList summerDays = days(db, summer, 0);
        const QStringList summerItems = items(db, summer, 0);
        ScheduleTemplates editor(0, 0, false, nullptr);
        editor.templatesCombo->setCurrentIndex(editor.templatesCombo->findData(summer));
        QCOMPARE(editor.nameEdit->text(), QStringLiteral("Летний"));

        buttonWithToolTip(&editor, QStringLiteral("Добавить шаблон"))->click();
        // An id of 0 means that the template is not stored yet; saveTemplate() replaces it with
        // the new row's id.
        QCOMPARE(editor.templateId, 0);
        QCOMPARE(editor.nameEdit->text(), QString());
        QCOMPARE(editor.days.size(), 1);
        QCOMPARE(editor.days[0]->entries().size(), 0);
        // toInt() also gives 0 for an invalid QVariant, so this holds for an entry with id 0 as
        // well as for no selection at all.
        QCOMPARE(editor.templatesCombo->currentData().toInt(), 0);
        editor.nameEdit->setText(QStringLiteral("Зимний"));
        buttonWithToolTip(editor.tabs->widget(0), QStringLiteral("Добавить событие"))->click();
        editor.days[0]->entries()[0]->text->setText(QStringLiteral("Открытие"));
        editor.saveTemplate();
        const int winter = editor.templateId;
        QVERIFY(winter > 0 && winter != summer);
        QCOMPARE(editor.templatesCombo->currentData().toInt(), winter);

        // Replaces the 30 minutes a new event starts with, so the row read back as 15 can only
        // come from the second save.
        editor.days[0]->entries()[0]->duration->setText(QStringLiteral("15"));
        editor.saveTemplate();
        // Two titles after two saves show that the second one did not insert another template. The
        // ids grow, so the earlier template comes first.
        QCOMPARE(db.rows(QStringLiteral("SELECT title FROM schedule_templates ORDER BY id")),
                 (QStringList{"Летний", "Зимний"}));
        QCOMPARE(days(db, summer, 0), summerDays);
        QCOMPARE(items(db, summer, 0), summerItems);
        QCOMPARE(items(db, winter, 0), QStringList{"1|1|0|15|Открытие|"});

        // Each shows its own days again.
        editor.templatesCombo->setCurrentIndex(editor.templatesCombo->findData(summer));
        QCOMPARE(editor.days.size(), 2);
        QCOMPARE(editor.days[0]->entries()[0]->text->text(), QStringLiteral("Разминка"));
    }

    void movingEntries()
    {
        TestDatabase db;
        const int id = addGeneralTemplate(db);
        ScheduleTemplates editor(id, 0, false, nullptr);
        ScheduleItemsList *first = editor.days[0];
        ScheduleItemsList *second = editor.days[1];
        // The pointer names the entry itself, so it stays right whatever its line. Position 3 puts
        // it behind the second of two entries, and position 1 in front of the first. Day 1 becomes
        // group, warm-up; its new first entry, the group, then goes to day 2.
        ScheduleItemWidget *warmUp = first->entries()[0];
        // Within the day: the warm-up goes after the group.
        first->moveItem(warmUp, 3);
        // Into the other day, in front of its event.
        second->moveItem(first->entries()[0], 1);
        editor.saveTemplate();
        QCOMPARE(items(db, id, 0), (QStringList{"1|1|0|30|Разминка|поле 1",
                                                "2|1|1|NULL|Квалификация|", "2|2|0|120|Финалы|"}));
    }

    void dragFromElsewhereIsIgnored()
    {
        TestDatabase db;
        const int id = addGeneralTemplate(db);
        ScheduleTemplates editor(id, 0, false, nullptr);
        editor.show();
        // The window has to be on screen: isVisible() is false for every child of a hidden window,
        // so the checks at the end would say nothing about the drag.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        ScheduleItemsList *list = editor.days[0];
        QMimeData files;
        // A file URL, such as a file manager would offer, in place of the editor's own drag data.
        // The file need not exist.
        files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/schedule.txt"))});
        const QPoint inside = list->viewport()->rect().center();
        QDragEnterEvent enter(inside, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        // Drag events reach a scroll area through its viewport, and their positions are relative
        // to it. sendEvent() delivers at once, so the events can live on the stack. Enter, move
        // and drop follow in the order of a real drag.
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(inside, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(QPointF(inside), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);

        // The drag must add and remove nothing, hide no entry, and leave no indicator showing.
        QCOMPARE(list->entries().size(), 2);
        for (ScheduleItemWidget *entry : list->entries())
            QVERIFY(entry->isVisible());
        QVERIFY(!list->indicator->isVisible());
    }

    // A new template with an event of the typed duration and a group heading. A duration that
    // is no whole number of minutes is refused with a message naming the day and line, and
    // nothing is written; an empty one is stored as none.
    void typedDuration_data()
    {
        QTest::addColumn<QString>("typed");
        // "NULL" is the text that rows() gives for a missing value, so it can be put straight into
        // the expected line.
        QTest::addColumn<QString>("stored"); // empty: refused

        // clang-format off
        QTest::newRow("minutes")       << "45"     << "45";
        QTest::newRow("blanks around") << " 90 "   << "90";
        // Zero is a duration of its own and must not turn into none.
        QTest::newRow("zero")          << "0"      << "0";
        QTest::newRow("empty")         << ""       << "NULL";
        QTest::newRow("blanks only")   << "   "    << "NULL";
        QTest::newRow("text")          << "ок.30"  << "";
        // Refused as a whole: neither rounded nor cut to 1.
        QTest::newRow("fraction")      << "1.5"    << "";
        QTest::newRow("negative")      << "-5"     << "";
        // clang-format on
    }

    void typedDuration()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TestDatabase db;
        ScheduleTemplates editor(0, 0, false, nullptr);
        editor.addTemplate();
        editor.nameEdit->setText(QStringLiteral("Один день"));
        editor.addDay();
        QWidget *second = editor.tabs->widget(1);
        buttonWithToolTip(second, QStringLiteral("Добавить группу"))->click();
        buttonWithToolTip(second, QStringLiteral("Добавить событие"))->click();
        ScheduleItemWidget *event = editor.days[1]->entries()[1];
        event->duration->setText(typed);
        event->text->setText(QStringLiteral("Разминка"));
        // Leaves the faulty day, so that the check of currentIndex() below can only pass if the
        // refused save went back to it.
        editor.tabs->setCurrentIndex(0);
        editor.saveTemplate();

        if (stored.isEmpty()) {
            QCOMPARE(m_warnings.size(), 1);
            // The message quotes the text as typed, and its day and line count from 1, while tab
            // index 1 below is the same day 2.
            QCOMPARE(m_warnings.first(),
                     QStringLiteral("Шаблон не сохранён.\nПродолжительность в минутах (день 2, "
                                    "строка 2): нужно целое число от 0 и больше, а введено \"%1\"")
                         .arg(typed));
            QCOMPARE(editor.tabs->currentIndex(), 1);
            QCOMPARE(editor.templateId, 0);
            // The id stays 0 and both tables stay empty, so the check of durations has to come
            // before the first insert, not halfway through the save.
            QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM schedule_templates")).toInt(),
                     0);
            QCOMPARE(
                db.value(QStringLiteral("SELECT count(*) FROM schedule_template_days")).toInt(), 0);
            return;
        }
        QCOMPARE(m_warnings, QStringList());
        const int id = editor.templateId;
        QVERIFY(id > 0);
        // Day 1 has no entries and so gives no rows here. For " 90 " the second line reads
        // "2|2|0|90|Разминка|", without the blanks.
        QCOMPARE(items(db, id, 0),
                 (QStringList{"2|1|1|NULL||", QStringLiteral("2|2|0|%1|Разминка|").arg(stored)}));
        // Read back, no duration is an empty field.
        ScheduleTemplates again(id, 0, false, nullptr);
        QCOMPARE(again.days[1]->entries()[1]->duration->text(),
                 stored == QLatin1String("NULL") ? QString() : stored);
    }

    // Earlier versions stored a group's duration as an empty text, and any typed text for an
    // event; only SQLite keeps text in the integer column. Such a template reads as it did;
    // saving it again refuses the text until it is mended, and leaves the stored rows alone.
    void durationsStoredAsText()
    {
        if (TestDatabase::isMysql())
            QSKIP("only SQLite keeps text in an integer column");
        TestDatabase db;
        const int id = db.insert(QStringLiteral("schedule_templates"),
                                 {{QStringLiteral("title"), QStringLiteral("Старый")}});
        db.insert(QStringLiteral("schedule_template_days"),
                  {{QStringLiteral("template_id"), id},
                   {QStringLiteral("day"), 1},
                   {QStringLiteral("start_time"), QStringLiteral("09:00:00")}});
        // The lengths are written into the statement as text literals, so an empty text really is
        // stored, not NULL. SQLite keeps text that is no number as it is, even in an integer
        // column. Each of the three rows takes the id once.
        db.exec(QStringLiteral("INSERT INTO schedule_template_item (template_id, day, n, itype, "
                               "length, etext, comment) VALUES (?,1,1,1,'','Квалификация',''), "
                               "(?,1,2,0,'ок.30','Разминка',''), (?,1,3,0,'','Открытие','')"),
                {id, id, id});
        const QStringList before = items(db, id, 0);

        ScheduleTemplates editor(id, 0, false, nullptr);
        // These pointers are used again after the refused save, so that save must not rebuild the
        // entries, or the user's input would be lost with them.
        const QList<ScheduleItemWidget *> entries = editor.days[0]->entries();
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0]->groupTitle->text(), QStringLiteral("Квалификация"));
        QCOMPARE(entries[1]->duration->text(), QStringLiteral("ок.30"));
        QCOMPARE(entries[2]->duration->text(), QString());
        editor.saveTemplate();
        // Only 'ок.30' is refused. The two empty texts count as no duration, for the group and for
        // the event alike.
        QCOMPARE(m_warnings.size(), 1);
        QVERIFY2(m_warnings.first().contains(QStringLiteral("(день 1, строка 2)")),
                 qPrintable(m_warnings.first()));
        QCOMPARE(items(db, id, 0), before);

        entries[1]->duration->setText(QStringLiteral("30"));
        editor.saveTemplate();
        // Still the one warning from the first save, so the mended template was accepted without
        // another.
        QCOMPARE(m_warnings.size(), 1);
        // Saving also turns the old empty texts into NULL, which puts all three rows into the
        // present form.
        QCOMPARE(items(db, id, 0), (QStringList{"1|1|1|NULL|Квалификация|", "1|2|0|30|Разминка|",
                                                "1|3|0|NULL|Открытие|"}));
    }

private:
    // Filled by the hook that init() installs, in the order in which the warnings come.
    QStringList m_warnings;
};

// The editor is a widget, so the tests need the full application object that this macro creates.
// The moc file is included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestScheduleTemplates)
#include "tst_scheduletemplates.moc"
