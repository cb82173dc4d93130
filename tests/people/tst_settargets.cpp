/*
 * Checks the dialog that asks for butts, shifts and positions, and the command that opens it and
 * stores the resulting targets. The dialog tests read its widgets and the Parameters built from
 * them. The command tests run against a test database and compare full dumps to show what was or
 * was not written. Since exec() and the command block until the dialog closes, each test queues
 * its user actions with whenShown() or a zero timer before making the blocking call.
 */
#include "core/api.h"
#include "core/people/targetallocation.h"
#include "mainwindow/people/settargets.h"
#include "scoring/tableitems.h"

#include "dialogdriver.h"
#include "testdatabase.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

using TargetAllocation::Parameters;

// The target allocation dialog and the command that runs it; the rule itself is tested in
// tst_targetallocation.
class TestSetTargets : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before the other slots, and a skip here keeps them all from running.
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void dialogRows();
    void dialogRefusesMoreThanSixPositions();
    void dialogParameters();
    void commandRunsDialog();
    void commandReportsFailedWrite();
};

void TestSetTargets::dialogRows()
{
    SetTargets dialog(3, nullptr);
    QCOMPARE(dialog.shifts->value(), 3);
    QCOMPARE(dialog.tableWidget->rowCount(), 1);

    // Each butt has one row: its number in column 0 and its positions in column 1, which start at
    // 4.
    dialog.targets->setValue(3);
    QCOMPARE(dialog.tableWidget->rowCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(dialog.tableWidget->item(i, 0)->text(), QString::number(i + 1));
        QCOMPARE(dialog.tableWidget->item(i, 1)->text(), QStringLiteral("4"));
        QVERIFY(dynamic_cast<NumberItem *>(dialog.tableWidget->item(i, 1)));
    }
    dialog.tableWidget->item(0, 1)->setText(QStringLiteral("2"));
    dialog.tableWidget->item(1, 1)->setText(QStringLiteral("2"));
    // Going down to one butt removes rows 1 and 2 with their typed values. Row 0 survives with its
    // 2, and the rows added back start from 4.
    dialog.targets->setValue(1);
    dialog.targets->setValue(3);
    QCOMPARE(dialog.tableWidget->item(0, 1)->text(), QStringLiteral("2")); // kept
    QCOMPARE(dialog.tableWidget->item(1, 1)->text(), QStringLiteral("4")); // row was dropped
}

void TestSetTargets::dialogRefusesMoreThanSixPositions()
{
    SetTargets dialog(1, nullptr);
    dialog.targets->setValue(2);
    // Row 1 is butt 2, so oversizedButts() reports 2 and not the row index.
    dialog.tableWidget->item(1, 1)->setText(QStringLiteral("7"));

    bool warned = false;
    whenShown(QStringLiteral("tooManyPositions"), [&](QWidget *w) {
        warned = true;
        static_cast<QMessageBox *>(w)->accept();
        // Still open after the warning: close it from outside.
        QTimer::singleShot(0, &dialog, [&] { dialog.done(QDialog::Rejected); });
    });
    // Queued before exec(), so accept() runs inside the dialog's own event loop.
    QTimer::singleShot(0, &dialog, &SetTargets::accept);
    // Rejected comes from the done() call in the handler above. Had accept() closed the dialog,
    // the result would be Accepted.
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(warned);
    QCOMPARE(dialog.oversizedButts(), QList<int>{2});

    // Six is the limit itself and still passes.
    dialog.tableWidget->item(1, 1)->setText(QStringLiteral("6"));
    QTimer::singleShot(0, &dialog, &SetTargets::accept);
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
}

void TestSetTargets::dialogParameters()
{
    SetTargets dialog(2, nullptr);
    dialog.targets->setValue(3);
    // Text that is no number counts as 0 positions, so the third butt gives 0 in the list below.
    dialog.tableWidget->item(2, 1)->setText(QStringLiteral("x"));
    // Differs from the 2 given to the constructor, to show that parameters() reads the widget.
    dialog.shifts->setValue(4);
    dialog.clear_r->setChecked(true);
    const Parameters p = dialog.parameters();
    QCOMPARE(p.butts, 3);
    QCOMPARE(p.shifts, 4);
    QVERIFY(p.clear);
    QCOMPARE(p.positions, (QVector<int>{4, 4, 0}));
}

void TestSetTargets::commandRunsDialog()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Кубок"), "01.06.2024", {{"shifts", 2}});
    const int archer = db.addArcher(comp, "Иванов", "Иван", 2, 0, {{"target", "7c"}});
    API api;

    // The dump shows that a cancelled dialog writes nothing, even though its fields were changed
    // before reject().
    const QString before = db.dump();
    whenShown("SetTargets", [](QWidget *w) {
        auto *d = static_cast<SetTargets *>(w);
        QCOMPARE(d->shifts->value(), 2);
        d->targets->setValue(2);
        d->clear_r->setChecked(true);
        d->reject();
    });
    QVERIFY(!runSetTargets(nullptr, comp, 2, {1, 2, 3}, &api));
    QCOMPARE(db.dump(), before);

    whenShown("SetTargets", [](QWidget *w) {
        auto *d = static_cast<SetTargets *>(w);
        d->targets->setValue(2);
        // With clearing on, 7c is given up and the only archer is placed anew on 1a.
        d->clear_r->setChecked(true);
        d->accept();
    });
    QVERIFY(runSetTargets(nullptr, comp, 2, {1, 2, 3}, &api));
    QCOMPARE(db.value("SELECT target FROM archers WHERE id = ?", {archer}).toString(),
             QStringLiteral("1a"));
    // The data service's copy carries the new target.
    QCOMPARE(api.archersCache.size(), 1);
    QCOMPARE(api.archersCache.at(0).toObject().value("target").toString(), QStringLiteral("1a"));
}

// A write refused by the database changes nothing, and the command tells the user why.
void TestSetTargets::commandReportsFailedWrite()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Кубок"));
    db.addArcher(comp, "Иванов", "Иван", 2, 0, {{"target", "7c"}});
    for (const char *name : {"Петров", "Сидоров", "Орлов"})
        db.addArcher(comp, QString::fromUtf8(name), "И", 2, 0);
    // 1a is the first place handed out, so the refusal strikes as soon as an archer without a
    // target is placed.
    db.refuse(QStringLiteral("BEFORE UPDATE ON archers"), QStringLiteral("disk full"),
              QStringLiteral("NEW.target = '1a'"));
    const QString before = db.dump();

    whenShown("SetTargets", [](QWidget *w) {
        auto *d = static_cast<SetTargets *>(w);
        d->targets->setValue(1);
        d->clear_r->setChecked(false);
        d->accept();
    });
    QString told;
    // Registered before the command starts, because the message box opens while runSetTargets() is
    // still running.
    whenShown(QStringLiteral("writeFailed"), [&told](QWidget *w) {
        told = static_cast<QMessageBox *>(w)->text();
        static_cast<QMessageBox *>(w)->accept();
    });
    // The result is true although the write failed: it follows the accepted dialog, and the
    // failure reaches the user through the message box.
    QVERIFY(runSetTargets(nullptr, comp, 1, {1, 2, 3}, nullptr));
    QVERIFY2(told.contains(QStringLiteral("disk full")), qPrintable(told));
    QCOMPARE(db.dump(), before);
}

QTEST_MAIN(TestSetTargets)
#include "tst_settargets.moc"
