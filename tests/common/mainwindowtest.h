#pragma once

#include "core/api.h"
#include "core/appcontext.h"
#include "mainwindow/mainwindow.h"
#include "servicefixture.h"
#include "testdatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QObject>
#include <QSettings>
#include <QSqlDatabase>
#include <QTest>

#include <memory>

// The base of the tests that drive the real main window offscreen, in the private home
// directory the test runner gives them, on the database file the program opens there.
class MainWindowTest : public QObject
{
protected:
    static QString dbPath() { return QDir::home().filePath(QStringLiteral("dornel.db")); }

    // Before each test: no database file, empty settings and a new data service.
    void startFresh()
    {
        QFile::remove(dbPath());
        AppContext::instance()->settings->clear();
        AppContext::instance()->settings->sync();
        m_api = std::make_unique<API>();
    }

    // After each test: every window closed, the data service and the database connection gone.
    void closeAll()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            delete w;
        AppContext::instance()->api = nullptr;
        m_api.reset();
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }

    // Puts the sample competition into the database file before a window is built on it;
    // returns the sample's ids.
    static TestDatabase::Sample seedSample()
    {
        TestDatabase::Sample sample;
        {
            TestDatabase db;
            sample = db.fillSample();
            if (!db.saveCopy(dbPath()))
                qFatal("cannot copy the sample database");
        }
        return sample;
    }

    // A main window on the database file, made the active window, with the division lookups
    // read from that file.
    std::unique_ptr<MainWindow> openWindow()
    {
        auto w = std::make_unique<MainWindow>(m_api.get());
        ServiceFixture::reloadDivisions();
        QApplication::setActiveWindow(w.get());
        if (!QTest::qWaitForWindowActive(w.get()))
            qWarning("main window not active");
        return w;
    }

    std::unique_ptr<API> m_api;
};
