// Linked into every test program that has widgets (tests/CMakeLists.txt).
//
// A message box shown with exec() that nobody answers keeps the test waiting in it until
// CTest ends the program at its time-out, and the log then says nothing of why. The boxes a
// test expects are answered within a few turns of the event loop (whenShown / whenModal of
// dialogdriver.h, a test's own poll, or DialogHooks replaced so that no box shows at all).
// So a box that blocks (application-modal, as exec() makes it) and is still up after a short
// grace was not expected: the running test fails at once, naming the box's text, and the box
// is closed as with Escape so that the test runs on to its end. Boxes opened without
// blocking (open(), window-modal), and boxes a test holds open on purpose (holdOpen of
// dialogdriver.h), are left to the test.

#include "dialogdriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

// Counts the showings of a box, so that a check left over from an earlier showing of the
// same box does not act on a later one.
const char *const kShowings = "vantrelGuardShowings";

class MessageBoxGuard : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *box = qobject_cast<QMessageBox *>(watched);
            if (box && box->isWindow() && box->windowModality() == Qt::ApplicationModal)
                watch(box);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void watch(QMessageBox *box)
    {
        const int showing = box->property(kShowings).toInt() + 1;
        box->setProperty(kShowings, showing);
        QPointer<QMessageBox> guarded(box);
        QTimer::singleShot(kUnansweredBoxGraceMs, box, [guarded, showing] {
            if (!guarded || !guarded->isVisible() || guarded->property(kShowings).toInt() != showing
                || guarded->property(kHeldByTest).toBool())
                return;
            QString text = guarded->text();
            if (!guarded->informativeText().isEmpty())
                text += QLatin1Char('\n') + guarded->informativeText();
            const QByteArray message = QStringLiteral("unexpected message box \"%1\": %2")
                                           .arg(guarded->windowTitle(), text)
                                           .toUtf8();
            QTest::qFail(message.constData(), __FILE__, __LINE__);
            // Escape's answer where the box has one (Cancel, No, or its only button).
            guarded->close();
            if (guarded && guarded->isVisible())
                guarded->reject();
        });
    }
};

void installGuard()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->installEventFilter(new MessageBoxGuard(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installGuard)
