#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next modal dialog with the given object name: polls the top-level widgets
// from the event loop until the dialog is shown, then hands it to `act` (which fills it and
// calls accept() or reject()). A dialog that never shows leaves the poll after ~5 s, so a
// test fails on its own checks instead of hanging.
inline void whenShown(const QString &objectName, std::function<void(QWidget *)> act,
                      int attemptsLeft = 500)
{
    QTimer::singleShot(10, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == objectName && w->isVisible()) {
                act(w);
                return;
            }
        }
        if (attemptsLeft > 0)
            whenShown(objectName, act, attemptsLeft - 1);
    });
}
