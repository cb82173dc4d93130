// A test program with the message-box guard that meets message boxes, run by
// tst_messageboxguard: each test function shows one box with exec(), as a command under
// test does, and leaves it to the guard or holds it open itself.
#include "dialogdriver.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

class GuardProbe : public QObject
{
    Q_OBJECT
private slots:
    // Nobody answers: the guard fails this test and closes the box. Should it not, the box
    // goes after a while all the same, and this test passes.
    void unansweredBox()
    {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Проба"),
                        QStringLiteral("Никто не ответил"));
        QTimer::singleShot(5 * kUnansweredBoxGraceMs, &box, &QMessageBox::accept);
        box.exec();
    }

    // The test holds the box open past the grace and answers it then itself.
    void heldBox()
    {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Проба"),
                        QStringLiteral("Ответит сам тест"), QMessageBox::Yes | QMessageBox::No);
        holdOpen(&box);
        QTimer::singleShot(3 * kUnansweredBoxGraceMs, &box,
                           [&box] { box.button(QMessageBox::Yes)->click(); });
        QCOMPARE(box.exec(), int(QMessageBox::Yes));
    }
};

QTEST_MAIN(GuardProbe)
#include "guardprobe.moc"
