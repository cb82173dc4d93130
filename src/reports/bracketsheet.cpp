/*
 * Turns bracket entries, target rows and final places into the flat record of one printed sheet.
 * Everything hangs on a running slot number: stageBase and placeBase add up the slots of the
 * stages before, and record adds a position to that base to form its keys. The steps inside record
 * depend on their order: entries go in first, then byes fill places still empty, then planned
 * targets pass over the byes, and last the entries' own targets replace planned ones.
 */
#include "reports/bracketsheet.h"

#include "core/finals/bracket.h"

#include <QHash>
#include <QSet>

namespace BracketSheet {

namespace {

QString number(int n)
{
    return QString::number(n);
}

QString key(int slot, const char *suffix = "")
{
    return QStringLiteral("field") + number(slot) + QLatin1String(suffix);
}

} // namespace

const QList<int> &gridSizes()
{
    static const QList<int> sizes{1, 2, 4, 8, 16, 32};
    return sizes;
}

QList<int> stagesOf(int largest)
{
    // A size without a grid gives an empty list; stageBase then finds no stage and returns -1, and
    // record stops with the titles alone.
    if (!gridSizes().contains(largest))
        return {};
    return Bracket::stagesFrom(largest);
}

int slotCount(int stage)
{
    return stage == 1 ? 4 : 2 * stage;
}

int stageBase(int largest, int stage)
{
    // On a sheet from stage 4 the bases are 0 for stage 4, 8 for stage 2 and 8 + 4 = 12 for the
    // medal matches, so the place lines start after slot 16.
    int base = 0;
    for (const int s : stagesOf(largest)) {
        if (s == stage)
            return base;
        base += slotCount(s);
    }
    return -1;
}

int placeBase(int largest)
{
    const int medal = stageBase(largest, 1);
    return medal < 0 ? -1 : medal + slotCount(1);
}

int placeLines(int largest)
{
    return largest == 1 ? 2 : 3;
}

QList<int> gridOrder(int count)
{
    if (count == 2)
        return {1, 2};
    if (count < 4 || (count & (count - 1)) != 0)
        return {};
    // Built from the order of half the size. For 8 the half is 1, 4, 3, 2 and the result 1, 8, 5,
    // 4, 3, 6, 7, 2: every neighbouring pair adds up to 9.
    const QList<int> half = gridOrder(count / 2);
    QList<int> order;
    for (int i = 0; i < half.size(); ++i) {
        const int s = half.at(i);
        const int mirror = count + 1 - s;
        if (i % 2 == 0)
            order << s << mirror;
        else
            order << mirror << s;
    }
    return order;
}

QList<int> columnOrder(int stage)
{
    return stage == 1 ? QList<int>{1, 2, 3, 4} : gridOrder(slotCount(stage));
}

QList<int> targetPositions(int largest, int stage)
{
    const int count = slotCount(stage);
    // A line that no position claims keeps 0, which record takes as "nobody stands here" and
    // skips.
    QList<int> positions(count, 0);
    if (stageBase(largest, stage) < 0)
        return {};
    for (int fn = 1; fn <= count; ++fn) {
        int line = 0;
        if (stage == largest) {
            if (fn > 2 * stage)
                continue; // the bronze match is never seeded
            const int pair = Bracket::pairOfSeed(fn, stage);
            line = 2 * (pair - 1) + (fn <= stage ? 1 : 2);
        } else if (stage == 1 && fn > 2) {
            line = fn; // the semifinal losers take the bronze lines in their order
        } else if (const auto step = Bracket::step(2 * stage, fn)) {
            // Position fn is filled by the winner of pair fn one stage earlier, hence the lookup
            // with 2 * stage.
            line = step->toTarget;
        }
        if (line >= 1 && line <= count)
            positions[line - 1] = fn;
    }
    return positions;
}

ReportRecord record(const Sheet &sheet, QStringList *skipped)
{
    ReportRecord r = sheet.titles;
    auto skip = [skipped](const QString &why) {
        if (skipped)
            skipped->append(why);
    };
    const int largest = sheet.largest;
    if (stagesOf(largest).isEmpty()) {
        skip(QStringLiteral("no grid for stage %1").arg(largest));
        return r;
    }

    QHash<int, QString> ownTargets; // slot -> the entry's own target
    int lastSeeded = 0;
    for (const Entry &e : sheet.entries) {
        const int base = stageBase(largest, e.stage);
        if (base < 0 || e.fn < 1 || e.fn > slotCount(e.stage)) {
            skip(QStringLiteral("entry at stage %1 position %2").arg(e.stage).arg(e.fn));
            continue;
        }
        const int slot = base + e.fn;
        // The first entry at a position wins. The test is for the key, not its text, so an entry
        // with an empty name also holds its slot.
        if (r.contains(key(slot))) {
            skip(QStringLiteral("second entry at stage %1 position %2").arg(e.stage).arg(e.fn));
            continue;
        }
        r.insert(key(slot), e.name);
        r.insert(key(slot, "n"), number(slot));
        if (!e.score.isEmpty())
            r.insert(key(slot, "r"), e.score);
        if (!e.target.isEmpty())
            ownTargets.insert(slot, e.target);
        if (e.stage == largest)
            lastSeeded = qMax(lastSeeded, e.fn);
    }

    // Byes: the places of the largest stage after its last seeded entry.
    if (lastSeeded > 0) {
        // With largest stage 4 and the last entry at position 6, slots 7 and 8 become byes. A gap
        // before position 6 stays blank, and without any entry in this stage there are no byes at
        // all.
        for (int fn = lastSeeded + 1; fn <= 2 * largest; ++fn) {
            const int slot = fn; // the largest stage starts the sheet
            if (r.value(key(slot)).isEmpty())
                r.insert(key(slot), QStringLiteral("bye"));
        }
    }

    // Targets: the planned butt of every slot of a listed pair, unless the entry there has
    // its own; byes get none.
    QHash<int, QList<int>> positionsOfStage;
    for (const TargetRow &t : sheet.targets) {
        const int base = stageBase(largest, t.stage);
        // Keeps the index used below within the stage's lines. The medal matches have 4 slots, so
        // pair 2, the bronze match, passes.
        if (base < 0 || t.pair < 1 || 2 * t.pair > slotCount(t.stage) || t.indexInPair < 0
            || t.indexInPair > 1) {
            skip(QStringLiteral("target of stage %1 pair %2").arg(t.stage).arg(t.pair));
            continue;
        }
        auto it = positionsOfStage.find(t.stage);
        if (it == positionsOfStage.end())
            it = positionsOfStage.insert(t.stage, targetPositions(largest, t.stage));
        const int fn = it->value(2 * (t.pair - 1) + t.indexInPair);
        // Happens on the sheet of the medal matches alone: its bronze positions are not seeded, so
        // target rows of pair 2 end here.
        if (fn < 1) {
            skip(QStringLiteral("target of stage %1 pair %2").arg(t.stage).arg(t.pair));
            continue;
        }
        const int slot = base + fn;
        if (r.value(key(slot)) != QLatin1String("bye"))
            r.insert(key(slot, "t"), t.target);
    }
    for (auto it = ownTargets.cbegin(); it != ownTargets.cend(); ++it)
        r.insert(key(it.key(), "t"), it.value());

    // The place lines: the first three final places.
    const int places = placeBase(largest);
    for (const Entry &p : sheet.placings) {
        if (p.fn < 1 || p.fn > 4) {
            skip(QStringLiteral("final place %1").arg(p.fn));
            continue;
        }
        // Place 4 is valid input but has no line, so it is dropped without a note; so is place 3
        // when the grid prints two lines.
        if (p.fn <= placeLines(largest))
            r.insert(key(places + p.fn), p.name);
    }
    return r;
}

} // namespace BracketSheet
