// The dialogs asked before printing: the shift choice, the sections of the combined
// protocol, and the column options of the printed lists.
#include "core/appcontext.h"
#include "dialogdriver.h"
#include "mainwindow/printing/printselect.h"
#include "mainwindow/printing/shifts.h"
#include "reports/templatesoptions.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>

// Opens the shift, print section and template option dialogs, drives their widgets and checks what
// each one shows, returns or stores. Modal dialogs block their caller, so a handler passed to
// whenShown is registered first and then closes the dialog from inside the call. The other dialogs
// are built on the stack and inspected without being shown. The tests share the application
// settings, which are emptied before each run, so key counts and defaults do not depend on test
// order.
class TestPrintDialogs : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void shifts_data();
    void shifts();
    void shiftsCancelled();
    void printSelect();

    void optionsPages();
    void optionsCancelWritesNothing();
    void optionsStoreEveryKey();

private:
    // Searches all descendants, so widgets on pages that are not current are found too. The
    // accessible name holds the settings key plus its suffix, for example
    // "archers_list_target_width". Null means that no such widget exists, and optionsPages relies
    // on that to prove an editor is absent.
    static QWidget *byKey(QWidget *dialog, const QString &key)
    {
        for (QWidget *w : dialog->findChildren<QWidget *>())
            if (w->accessibleName() == key)
                return w;
        return nullptr;
    }
};

void TestPrintDialogs::init()
{
    // Qt Test calls this before every test function and every data row.
    AppContext::instance()->settings->clear();
}

void TestPrintDialogs::shifts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("untick");
    QTest::addColumn<QList<int>>("chosen");
    QTest::newRow("all three") << 3 << QList<int>{} << QList<int>{1, 2, 3};
    QTest::newRow("second left out") << 3 << QList<int>{2} << QList<int>{1, 3};
    // Accepting with nothing ticked yields an empty list, which differs from the empty optional of
    // a cancelled dialog.
    QTest::newRow("none ticked") << 2 << QList<int>{1, 2} << QList<int>{};
    QTest::newRow("no shifts") << 0 << QList<int>{} << QList<int>{};
}

void TestPrintDialogs::shifts()
{
    QFETCH(int, count);
    QFETCH(QList<int>, untick);
    QFETCH(QList<int>, chosen);
    QStringList texts;
    whenShown("Shifts", [&](QWidget *w) {
        auto *d = qobject_cast<Shifts *>(w);
        for (QCheckBox *box : d->shiftBoxes) {
            // The state is recorded before the box is unticked below, so the expected texts end in
            // "on" even for boxes that the row leaves out.
            texts.append(box->text() + '/' + box->accessibleName() + '/'
                         + (box->isChecked() ? "on" : "off"));
            if (untick.contains(box->text().toInt()))
                box->setChecked(false);
        }
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    const std::optional<QList<int>> result = Shifts::choose(count);
    QVERIFY(result.has_value());
    QCOMPARE(*result, chosen);
    // This size check must come first: it ends the test on a mismatch, before at(i) could run past
    // the list.
    QCOMPARE(texts.size(), count);
    // Both %1 places take the same number, so i = 0 expects "1/1/on": text and accessible name are
    // equal and count from 1.
    for (int i = 0; i < count; ++i)
        QCOMPARE(texts.at(i), QStringLiteral("%1/%1/on").arg(i + 1));
}

void TestPrintDialogs::shiftsCancelled()
{
    Shifts probe(2);
    QCOMPARE(probe.windowTitle(), "Смены");
    whenShown("Shifts", [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    QVERIFY(!Shifts::choose(2).has_value());
}

void TestPrintDialogs::printSelect()
{
    PrintSelect d;
    QCOMPARE(d.windowTitle(), "Что печатать");
    // The order here fixes the digit positions in states(): teams is the fifth digit, regionsList
    // the last.
    const QList<QCheckBox *> sections = {d.fullResults, d.results,    d.finalResults,
                                         d.finalGrids,  d.teams,      d.teamsResults,
                                         d.judgesList,  d.regionsList};
    auto states = [&] {
        QString s;
        for (QCheckBox *box : sections)
            s += box->isChecked() ? '1' : '0';
        return s;
    };
    QVERIFY(d.all->isChecked());
    QCOMPARE(states(), "11111110");
    QCOMPARE(d.regionsList->text(), "Список регионов");
    // The box starts checked, and setting it to checked again would signal nothing, so it is
    // cleared first to make the next call a real change.
    d.all->setChecked(false);
    QCOMPARE(states(), "00000000");
    d.all->setChecked(true);
    QCOMPARE(states(), "11111111");
    // One section does not change "Все".
    d.teams->setChecked(false);
    QVERIFY(d.all->isChecked());
    QCOMPARE(states(), "11110111");
}

void TestPrintDialogs::optionsPages()
{
    // Must be stored before the dialog is built for the title check below to find it in place of
    // the default.
    AppContext::instance()->settings->setValue("archers_list_target_title", "Щит");
    TemplatesOptions d;
    QCOMPARE(d.windowTitle(), "Шаблоны");
    QCOMPARE(d.reportList->count(), 9);
    QCOMPARE(d.reportList->item(0)->text(), "Список участников");
    QCOMPARE(d.pages->count(), 9);
    QCOMPARE(d.pages->currentIndex(), 0);
    d.reportList->setCurrentRow(3);
    QCOMPARE(d.pages->currentIndex(), 3);

    // A fixed column's box cannot be changed; an option without width has no editors.
    auto *fixed = qobject_cast<QCheckBox *>(byKey(&d, "archers_list_n_enabled"));
    QVERIFY(fixed && fixed->isChecked() && !fixed->isEnabled());
    auto *off = qobject_cast<QCheckBox *>(byKey(&d, "archers_list_shift_enabled"));
    QVERIFY(off && !off->isChecked() && off->isEnabled());
    auto *option = qobject_cast<QCheckBox *>(byKey(&d, "results0_movetonextpage_enabled"));
    QVERIFY(option && !option->isChecked() && option->isEnabled());
    QVERIFY(!byKey(&d, "results0_movetonextpage_width"));
    QVERIFY(!byKey(&d, "results0_movetonextpage_title"));
    // Stored values show over the defaults.
    auto *title = qobject_cast<QLineEdit *>(byKey(&d, "archers_list_target_title"));
    QVERIFY(title);
    QCOMPARE(title->text(), "Щит");
    auto *width = qobject_cast<QLineEdit *>(byKey(&d, "archers_list_target_width"));
    QCOMPARE(width->text(), "61");
    // Typed keys pass through the editor's input checks, while setText() would bypass a validator.
    QTest::keyClicks(width, "px"); // a width takes digits only
    QCOMPARE(width->text(), "61");
}

void TestPrintDialogs::optionsCancelWritesNothing()
{
    TemplatesOptions d;
    // Changes one box so that the rejected dialog has an edit to discard.
    qobject_cast<QCheckBox *>(byKey(&d, "results2_dept_enabled"))->setChecked(false);
    d.reject();
    QVERIFY(AppContext::instance()->settings->allKeys().isEmpty());
}

void TestPrintDialogs::optionsStoreEveryKey()
{
    {
        TemplatesOptions d;
        // An emptied width stores the default width.
        qobject_cast<QLineEdit *>(byKey(&d, "judges_list_city_width"))->clear();
        whenShown("TemplatesOptions", [](QWidget *w) {
            w->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        QCOMPARE(d.exec(), int(QDialog::Accepted));
        // 9 reports: 52 columns with a box, 51 with width and heading.
        QCOMPARE(d.checkBoxes.size(), 52);
        QCOMPARE(d.widthEdits.size(), 51);
    }
    QSettings *settings = AppContext::instance()->settings;
    // One enabled key per box, plus a width and a title key for each column that has them: 154 in
    // all. The box without editors is results0_movetonextpage. Untouched options are counted too,
    // so accepting writes the defaults as well.
    QCOMPARE(settings->allKeys().size(), 52 + 51 + 51);
    QCOMPARE(settings->value("judges_list_city_width").toString(), "530");
    QCOMPARE(settings->value("archers_list_shift_enabled").toBool(), false);
    QCOMPARE(settings->value("archers_list_n_enabled").toBool(), true);
    QCOMPARE(settings->value("results4_norm_title").toString(), "Нор-тив");
}

QTEST_MAIN(TestPrintDialogs)
#include "tst_printdialogs.moc"
