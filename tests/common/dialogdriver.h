#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Drives dialogs that a command under test opens with exec(): the answer is scheduled
// before the command runs, polls the top-level widgets from the event loop, and acts on the
// dialog as soon as it is up. A dialog that never shows ends the poll after ~5 s, so a test
// fails on its own checks instead of hanging.

// How long a blocking message box may stay up unanswered before the guard against such boxes
// (messageboxguard.cpp) fails the running test: far longer than any expected answer takes,
// far shorter than a time-out.
inline constexpr int kUnansweredBoxGraceMs = 1000;

// A test that keeps a box open on purpose (to answer it later itself) marks it, so that
// the guard against unanswered boxes (messageboxguard.cpp) leaves it alone.
inline constexpr char kHeldByTest[] = "vantrelHeldByTest";
inline void holdOpen(QWidget *box)
{
    box->setProperty(kHeldByTest, true);
}

// Answers the next dialog with the given object name once it is shown (and, when it is
// modal, once it is the active modal widget, so a dialog waiting under a message box is not
// acted on too early). `act` fills it and accepts or rejects it; `shown` (optional) is set
// when it was seen.
inline void whenShown(const QString &objectName, std::function<void(QWidget *)> act,
                      bool *shown = nullptr, int attemptsLeft = 500)
{
    QTimer::singleShot(10, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == objectName && w->isVisible()
                && (!w->isModal() || w == QApplication::activeModalWidget())) {
                if (shown)
                    *shown = true;
                act(w);
                return;
            }
        }
        if (attemptsLeft > 0)
            whenShown(objectName, act, shown, attemptsLeft - 1);
    });
}

// Answers the next modal widget of any kind (a message box, an input dialog, a file
// dialog) with `act`.
inline void whenModal(std::function<void(QWidget *)> act, int attemptsLeft = 500)
{
    QTimer::singleShot(10, [=] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            act(w);
            return;
        }
        if (attemptsLeft > 0)
            whenModal(act, attemptsLeft - 1);
    });
}
