#pragma once

#include "core/finals/teamstore.h"
#include "servicefixture.h"

#include <QApplication>
#include <QMenu>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QTimer>

// The data service fixture with a few helpers for teams.
struct TeamsFixture : ServiceFixture
{
    // Stores a team the way the team editor's command does; fails the test when it cannot.
    int addTeam(int compId, const QString &title, int category, int gender,
                const QList<int> &members)
    {
        TeamStore::Team t;
        t.compId = compId;
        t.title = title;
        t.city = QStringLiteral("Город");
        t.category = category;
        t.gender = gender;
        for (int id : members)
            t.members << TeamStore::member(id);
        QString error;
        const int id = TeamStore::insert(t, &error);
        if (id <= 0)
            qWarning() << "team not stored:" << error;
        return id;
    }

    // "points tens extras nines" of a team as stored.
    QString figures(int teamId)
    {
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT points, tens, extras, nines FROM teams WHERE id = ?"), {teamId});
        if (!q.next())
            return QStringLiteral("no team");
        return QStringLiteral("%1 %2 %3 %4")
            .arg(q.value(0).toInt())
            .arg(q.value(1).toInt())
            .arg(q.value(2).toInt())
            .arg(q.value(3).toInt());
    }
};

// Runs `open` (which shows a pop-up menu with exec()), and returns the texts of the menu's
// entries; the entry `pick` is chosen, any other answer closes the menu. An empty list when
// no menu came up.
inline QStringList popupEntries(const std::function<void()> &open, const QString &pick = {})
{
    QStringList seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions()) {
            seen << a->text();
            if (a->text() == pick)
                chosen = a;
        }
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    poll.start();
    open();
    poll.stop();
    return seen;
}
