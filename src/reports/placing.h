#pragma once

#include <QList>

#include <utility>

// Who takes a place in a ranked group. An archer withdrawn from the competition keeps his
// line in the documents that list every archer but takes no place and pushes nobody down:
// the qualification results, the final results, the winners list and the results workbook
// all place a group through here, so none of them ranks a withdrawn archer.
namespace Placing {

// An entrant of a group and its position among the entrants that take a place (from 1);
// 0 for a withdrawn entrant.
template <typename T>
struct Placed
{
    T entrant;
    int position = 0;

    bool takesPlace() const { return position > 0; }
};

// The group in printing order: the entrants still in the competition in the order given,
// numbered from 1, then the withdrawn ones in the order given, without a position.
template <typename T, typename IsWithdrawn>
QList<Placed<T>> withdrawnLast(const QList<T> &ordered, const IsWithdrawn &isWithdrawn)
{
    QList<Placed<T>> placed;
    QList<Placed<T>> withdrawn;
    for (const T &entrant : ordered) {
        if (isWithdrawn(entrant))
            withdrawn.append({entrant, 0});
        else
            placed.append({entrant, int(placed.size()) + 1});
    }
    placed.append(std::move(withdrawn));
    return placed;
}

// The first `count` places of a group, as a winners list shows them: withdrawn entrants
// never appear there.
template <typename T>
QList<Placed<T>> podium(const QList<Placed<T>> &group, int count = 3)
{
    QList<Placed<T>> out;
    for (const Placed<T> &p : group)
        if (p.takesPlace() && p.position <= count)
            out.append(p);
    return out;
}

} // namespace Placing
