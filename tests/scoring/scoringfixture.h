#pragma once

#include "dialogdriver.h"
#include "scoring/serieedit.h"
#include "servicefixture.h"

#include <QApplication>
#include <QMap>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

// The data service fixture with readers of the stored shots, series and round rows.
struct ScoringFixture : ServiceFixture
{
    // "result/extra_ten" of one series' shots in storage order, e.g. "9/0 10/0 10/1".
    QString shots(int archer, int round, int serie)
    {
        QSqlQuery q = db.exec(
            QStringLiteral("SELECT result, extra_ten FROM shots WHERE archer_id = ? AND round = ? "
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
        const QVariant v = db.value(
            QStringLiteral("SELECT s FROM series WHERE archer_id = ? AND round = ? AND serie = ?"),
            {archer, round, serie});
        return v.isValid() ? v.toInt() : -1;
    }
    // "result nines tens extra_tens" of the archer's round row, "" when there is none.
    QString roundRow(int archer, int round)
    {
        QSqlQuery q =
            db.exec(QStringLiteral("SELECT result, nines, tens, extra_tens FROM round_results "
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

// What an operation changed, from two TestDatabase::dump() texts: "table.column=new value"
// for every changed field of a row that exists in both, "+table" / "-table" for a row
// inserted or deleted. Sorted, so a test compares it with a plain list.
inline QStringList dumpChanges(const QString &before, const QString &after)
{
    using Rows = QMap<QString, QMap<QString, QString>>; // "table#id" -> column -> value
    auto parse = [](const QString &dump) {
        Rows rows;
        QString table;
        for (const QString &line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1Char('['))) {
                table = line.mid(1, line.size() - 2);
                continue;
            }
            QMap<QString, QString> fields;
            for (const QString &f : line.split(QLatin1Char('|'))) {
                const int eq = f.indexOf(QLatin1Char('='));
                fields.insert(f.left(eq), f.mid(eq + 1));
            }
            rows.insert(table + QLatin1Char('#') + fields.value(QStringLiteral("id")), fields);
        }
        return rows;
    };
    const Rows a = parse(before);
    const Rows b = parse(after);
    QStringList out;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        const QString table = it.key().section(QLatin1Char('#'), 0, 0);
        if (!b.contains(it.key())) {
            out << QLatin1Char('-') + table;
            continue;
        }
        const QMap<QString, QString> &now = b[it.key()];
        for (auto f = now.cbegin(); f != now.cend(); ++f) {
            if (it.value().value(f.key()) != f.value())
                out << table + QLatin1Char('.') + f.key() + QLatin1Char('=') + f.value();
        }
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        if (!a.contains(it.key()))
            out << QLatin1Char('+') + it.key().section(QLatin1Char('#'), 0, 0);
    }
    out.sort();
    return out;
}
