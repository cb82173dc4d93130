#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers the next dialog with the given object name as soon as it is shown: polls the
// top-level widgets from the event loop and hands the dialog to `act`, which fills it and
// accepts or rejects it. A dialog that never shows ends the poll after ~5 s, so the test
// fails on its own checks instead of hanging. `shown` (optional) is set when it was seen.
inline void whenShown(const QString &objectName, std::function<void(QWidget *)> act,
                      bool *shown = nullptr, int attemptsLeft = 500)
{
    QTimer::singleShot(10, [=] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == objectName && w->isVisible()
                && w == QApplication::activeModalWidget()) {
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
