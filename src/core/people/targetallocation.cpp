/*
 * Gives the archers of a competition their butts and positions and stores them as targets such as
 * "3b". allocate reads the archers, lets run place them in memory and writes the placements back
 * within the same transaction. run works through shifts, then divisions in the given order, then
 * genders, and makes up to nine passes over the butts for each group, relaxing the limit on
 * archers of one city from pass to pass. An archer's target, the butt noted for him and the
 * shift's set of occupied targets must change together.
 */
#include "core/people/targetallocation.h"

#include "core/scoring/scorerules.h"
#include "core/sql.h"

#include <QDebug>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace TargetAllocation {

namespace {
// maxPositions must not exceed the number of letters here: a position beyond them would get an
// empty letter, and its target would be a bare number.
const QString kLetters = QStringLiteral("abcdef");

} // namespace

QString positionLetter(int position)
{
    if (position < 1 || position > maxPositions)
        return QString();
    return kLetters.mid(position - 1, 1);
}

QString normalizeTarget(const QString &text)
{
    // One rule for every place that stores a target (the archers table's cells too).
    return ScoreRules::normalizeTarget(text);
}

// "12C" gives 12; an empty text or a bare "12" gives 0, which matches no real butt because they
// are numbered from 1.
int buttOf(const QString &target)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)[A-Za-z]$"));
    const QRegularExpressionMatch m = form.match(target);
    if (!m.hasMatch())
        return 0;
    return m.captured(1).toInt();
}

// Changes the targets in `archers` itself and returns the new placements in the order made.
// Archers whose division is not listed, whose gender is not 0 or 1, or whose shift is outside 1 to
// params.shifts are not placed.
QList<Placement> run(QVector<Archer> &archers, const QList<int> &divisionOrder,
                     const Parameters &params)
{
    QList<Placement> placed;
    QHash<int, QSet<QString>> occupied; // shift -> targets taken in that shift

    if (params.clear) {
        for (Archer &a : archers)
            a.target.clear();
    } else {
        // Targets kept from before block their positions, and through buttOfArcher they count
        // towards the city limit too.
        for (const Archer &a : archers)
            if (!a.target.isEmpty())
                occupied[a.shift].insert(normalizeTarget(a.target));
    }

    // A butt without an entry in params.positions has no places; the clamp keeps each position
    // within the range positionLetter accepts.
    auto positionsOf = [&](int butt) {
        const int p = butt - 1 < params.positions.size() ? params.positions.at(butt - 1) : 0;
        return std::clamp(p, 0, maxPositions);
    };

    // The butt of every archer's target, kept in step with the placements.
    QVector<int> buttOfArcher(archers.size());
    for (int i = 0; i < archers.size(); ++i)
        buttOfArcher[i] = buttOf(normalizeTarget(archers[i].target));

    // Archers placed on butt b of this shift with the same city, division and gender.
    auto sameCityOnButt = [&](const Archer &c, int butt) {
        int n = 0;
        for (int i = 0; i < archers.size(); ++i) {
            const Archer &a = archers[i];
            if (buttOfArcher[i] == butt && a.category == c.category && a.gender == c.gender
                && a.shift == c.shift && a.city == c.city)
                ++n;
        }
        return n;
    };

    for (int s = 1; s <= params.shifts; ++s) {
        qDebug() << "shift:" << s;
        // Starts at 1 for each shift and grows after every pass; it is not reset between groups,
        // so a later group begins with the limit the previous one ended on.
        int allowance = 1;
        for (int d : divisionOrder) {
            for (int g = 0; g <= 1; ++g) {
                qDebug() << "category:" << d << g;
                // Candidates of the group in ascending level order; the id keeps equal
                // levels in a fixed order from run to run.
                QVector<int> group;
                for (int i = 0; i < archers.size(); ++i)
                    if (archers[i].category == d && archers[i].gender == g && archers[i].shift == s)
                        group.append(i);
                std::stable_sort(group.begin(), group.end(), [&](int l, int r) {
                    if (archers[l].level != archers[r].level)
                        return archers[l].level < archers[r].level;
                    return archers[l].id < archers[r].id;
                });

                // The number of free positions a pass may try. The first pass tries one; later
                // passes get the count of archers still without a target, and a tried position
                // costs one even if nobody fits it.
                int budget = 1;
                for (int pass = 1; pass <= 9; ++pass) {
                    for (int b = 1; b <= params.butts; ++b) {
                        const int positions = positionsOf(b);
                        bool leaveButt = false;
                        for (int p = 1; p <= positions && !leaveButt; ++p) {
                            const QString key = QString::number(b) + positionLetter(p);
                            if (occupied[s].contains(key))
                                continue;
                            if (budget == 0) {
                                leaveButt = true;
                                break;
                            }
                            --budget;
                            for (int i : group) {
                                Archer &c = archers[i];
                                if (!c.target.isEmpty())
                                    continue;
                                // With allowance 1 nobody from the same city, division and gender
                                // may be on the butt yet; with 2, one may. A position that nobody
                                // fits stays free for a later pass with a looser limit.
                                if (sameCityOnButt(c, b) <= allowance - 1) {
                                    c.target = key;
                                    buttOfArcher[i] = b;
                                    occupied[s].insert(key);
                                    placed.append({c.id, key});
                                    qDebug() << c.id << key;
                                    break;
                                }
                            }
                        }
                    }
                    ++allowance;
                    budget = 0;
                    for (const Archer &a : archers)
                        if (a.category == d && a.gender == g && a.target.isEmpty())
                            ++budget;
                    // Ends the passes once nobody of this division and gender lacks a target;
                    // archers still unplaced after the ninth pass stay without one.
                    if (budget <= 0)
                        break;
                }
            }
        }
    }
    return placed;
}

Outcome allocate(int compId, const Parameters &params, const QList<int> &divisionOrder)
{
    Outcome outcome;
    Sql::Transaction t;
    QVector<Archer> archers;
    QSqlQuery q = t.query(QStringLiteral("SELECT id, category, gender, shift, level, city, target "
                                         "FROM archers WHERE comp_id = ?"),
                          {compId});
    while (q.next()) {
        Archer a;
        a.id = q.value(0).toInt();
        a.category = q.value(1).toInt();
        a.gender = q.value(2).toInt();
        a.shift = q.value(3).toInt();
        a.level = q.value(4).toInt();
        a.city = q.value(5).toString();
        a.target = q.value(6).toString();
        archers.append(a);
    }
    q.finish();

    if (t.ok())
        outcome.placed = run(archers, divisionOrder, params);
    // Must come before the placements are written, or it would erase them. It also leaves archers
    // who got no place with an empty target.
    if (params.clear)
        t.exec(QStringLiteral("UPDATE archers SET target = '' WHERE comp_id = ?"), {compId});
    QSqlQuery w = Sql::prepared(QStringLiteral("UPDATE archers SET target = ? WHERE id = ?"), {},
                                t.database());
    for (const Placement &p : std::as_const(outcome.placed)) {
        w.bindValue(0, p.target);
        w.bindValue(1, p.archerId);
        if (!t.run(w))
            break;
    }
    // outcome.placed stays filled when the commit fails, so ok has to be checked before the list
    // is used.
    outcome.ok = t.commit();
    if (!outcome.ok) {
        outcome.error = t.error();
        qWarning() << "target allocation not stored:" << outcome.error;
    }
    return outcome;
}

// Keeps the order of the rows, which matters when the ids serve as divisionOrder: earlier
// divisions choose their positions first.
QList<int> divisionIds(const QList<QHash<QString, QString>> &divizions)
{
    QList<int> ids;
    for (const auto &d : divizions)
        ids.append(d.value(QStringLiteral("id")).toInt());
    return ids;
}

} // namespace TargetAllocation
