// Measures the target allocation rule and the search over a large list; prints the times.
// Usage: bench_people [archers]

#include "core/people/targetallocation.h"
#include "mainwindow/people/search.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTextStream>

// Builds a random but repeatable list of archers, since the generator's seed is fixed, and times
// three placements of it. It then fills a model with ten times as many rows and times one search
// for the last row's text. Building the inputs stays outside both timings.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 600;
    QTextStream out(stdout);

    QRandomGenerator rng(42);
    QVector<TargetAllocation::Archer> archers;
    for (int i = 0; i < count; ++i) {
        TargetAllocation::Archer a;
        a.id = i + 1;
        a.category = 1 + int(rng.bounded(3));
        a.gender = int(rng.bounded(2));
        a.shift = 1 + int(rng.bounded(3));
        a.level = int(rng.bounded(11));
        a.city = QStringLiteral("Город %1").arg(rng.bounded(12));
        archers.append(a);
    }
    TargetAllocation::Parameters p;
    // With 600 archers: 600 / 3 = 200, (200 + 3) / 4 = 50, plus 2 gives 52 butts, or 624 places
    // over three shifts.
    p.butts = (count / 3 + 3) / 4 + 2; // enough butts of four for one shift
    p.shifts = 3;
    p.positions = QVector<int>(p.butts, 4);

    for (int run = 0; run < 3; ++run) {
        // Every run starts from the same list, whatever the placement does to its argument.
        QVector<TargetAllocation::Archer> copy = archers;
        QElapsedTimer t;
        t.start();
        const auto placed = TargetAllocation::run(copy, {1, 2, 3}, p);
        out << "allocation: " << count << " archers, " << p.butts
            << " butts x 4, 3 shifts: " << placed.size() << " placed in " << t.nsecsElapsed() / 1e6
            << " ms\n";
    }

    QStandardItemModel model(count * 10, 2);
    for (int r = 0; r < model.rowCount(); ++r)
        model.setData(model.index(r, 1), QStringLiteral("Фамилия%1").arg(r));
    QElapsedTimer t;
    t.start();
    // With 600 archers the pattern is "фамилия5999" while the cell holds "Фамилия5999", so finding
    // it depends on a match that ignores case.
    const int row =
        Search::matchingRow(&model, 1,
                            Search::pattern(QStringLiteral("фамилия%1").arg(model.rowCount() - 1),
                                            Search::Mode::Wildcard),
                            0);
    out << "search: last of " << model.rowCount() << " rows (row " << row << ") in "
        << t.nsecsElapsed() / 1e6 << " ms\n";
    return 0;
}
