#pragma once

#include "core/api.h"
#include "core/appcontext.h"
#include "scoring/serieedit.h"
#include "testdatabase.h"

#include <QApplication>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <memory>

// A fresh database with the data service registered in the application context, as the
// program has it when the tab view is built.
struct ScoringFixture
{
    TestDatabase db;
    std::unique_ptr<API> api = std::make_unique<API>();

    ScoringFixture()
    {
        AppContext *app = AppContext::instance();
        app->api = api.get();
        // The division lookups are cached per process; every test has its own database.
        app->divizions(true);
        app->divizionsById(true);
        app->divizionNames(true);
        app->divizionShortNames(true);
    }
    ~ScoringFixture() { AppContext::instance()->api = nullptr; }

    // "result/extra_ten" of one series' shots in storage order, e.g. "9/0 10/0 10/1".
    QString shots(int archer, int round, int serie)
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT result, extra_ten FROM shots WHERE archer_id = ? AND round = ? "
                                             "AND serie = ? ORDER BY id"),
                              {archer, round, serie});
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
        return out.join(QLatin1Char(' '));
    }
    // The series row's sum, or -1 when there is no row.
    int seriesSum(int archer, int round, int serie)
    {
        const QVariant v = db.value(QStringLiteral("SELECT s FROM series WHERE archer_id = ? AND round = ? AND serie = ?"),
                                    {archer, round, serie});
        return v.isValid() ? v.toInt() : -1;
    }
    // "result nines tens extra_tens" of the archer's round row, "" when there is none.
    QString roundRow(int archer, int round)
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT result, nines, tens, extra_tens FROM round_results "
                                             "WHERE archer_id = ? AND round = ?"),
                              {archer, round});
        if (!q.next())
            return QString();
        return QStringLiteral("%1 %2 %3 %4")
            .arg(q.value(0).toInt())
            .arg(q.value(1).toInt())
            .arg(q.value(2).toInt())
            .arg(q.value(3).toInt());
    }
};

// The shot field that has the keyboard focus, if any.
inline ShotEdit *focusedField()
{
    return qobject_cast<ShotEdit *>(QApplication::focusWidget());
}

// Types one value into the focused shot field.
inline void typeIntoField(const QString &text)
{
    ShotEdit *f = focusedField();
    QVERIFY2(f, "no shot field has the focus");
    QTest::keyClicks(f, text);
}

inline void pressInField(Qt::Key key)
{
    ShotEdit *f = focusedField();
    QVERIFY2(f, "no shot field has the focus");
    QTest::keyClick(f, key);
}
