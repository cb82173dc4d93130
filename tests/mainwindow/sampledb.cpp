// Writes a small competition database for looking at the program: the shared sample
// competition plus a few more archers with cities, targets and series.
//
//     mainwin_sampledb <path of the database file to write>
#include "testdatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

// The exit code tells the outcomes apart: 2 for a wrong number of arguments, 1 when the database
// does not open or the copy cannot be written, 0 once it is saved. All rows go into db first, and
// the path given is touched by saveCopy() at the end.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program's own name counts as an argument, so one path makes two.
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: mainwin_sampledb <database file>\n";
        return 2;
    }
    TestDatabase db;
    if (!db.isOpen())
        return 1;
    const TestDatabase::Sample s = db.fillSample();
    const struct
    {
        const char *last, *first, *city, *target;
        int category, gender, level;
    } more[] = {
        {"Александрова-Щербакова", "Екатерина", "Нижний Новгород", "2a", 2, 1, 8},
        {"Кондратьев", "Святослав", "Санкт-Петербург", "2b", 2, 0, 7},
        {"Ёлкина", "Юлия", "Екатеринбург", "3a", 1, 1, 6},
        {"Шевчук", "Григорий", "Ростов-на-Дону", "3b", 1, 0, 9},
        {"Фёдоров", "Илья", "Казань", "4a", 3, 0, 3},
        {"Хабибуллина", "Эльвира", "Уфа", "4b", 3, 1, 4},
    };
    QList<int> ids;
    for (const auto &p : more) {
        ids.append(db.addArcher(s.compId, QString::fromUtf8(p.last), QString::fromUtf8(p.first),
                                p.category, p.gender,
                                {{QStringLiteral("city"), QString::fromUtf8(p.city)},
                                 {QStringLiteral("target"), QString::fromLatin1(p.target)},
                                 {QStringLiteral("level"), p.level},
                                 {QStringLiteral("bdate"), QStringLiteral("2007")}}));
    }
    // The indexes follow the order of the rows in more: ids[0] is Александрова-Щербакова, ids[3]
    // Шевчук. A row inserted further up would hand these series to other archers; ids[2] and
    // ids[5] get none.
    db.addSeries(ids[0], 1, 1, {TestDatabase::X, 10, 10});
    db.addSeries(ids[0], 1, 2, {10, 9, 9});
    db.addSeries(ids[1], 1, 1, {9, 8, 8});
    db.addSeries(ids[3], 1, 1, {10, 10, 9});
    db.addSeries(ids[4], 1, 1, {7, 6, 5});
    db.exec(QStringLiteral("UPDATE archers SET city = 'Казань' WHERE city IS NULL OR city = ''"));
    const QStringList sampleTargets = {QStringLiteral("1a"), QStringLiteral("1b"),
                                       QStringLiteral("1c"), QStringLiteral("1d"),
                                       QStringLiteral("5a")};
    // value() gives an empty string past the fifth target, where at() would be out of range, so a
    // larger sample would leave its further archers with an empty target.
    for (int i = 0; i < s.archerIds.size(); ++i)
        db.exec(QStringLiteral("UPDATE archers SET target = ? WHERE id = ?"),
                {sampleTargets.value(i), s.archerIds.at(i)});

    const QString target = args.at(1);
    if (!db.saveCopy(target)) {
        QTextStream(stderr) << "cannot write " << target << "\n";
        return 1;
    }
    return 0;
}
