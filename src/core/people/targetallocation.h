#pragma once

// Target positions and the automatic allocation of archers to target butts.
//
// The dialog and the command that runs it are in settargets.h (runSetTargets).
// Everything here is free of widgets; allocate() reads and writes the default connection.
// Typed and imported targets are stored through normalizeTarget() so that the allocation,
// the brackets and the printouts compare like with like.

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

namespace TargetAllocation {

// The letters of the positions on a butt, position 1 being "a". A butt has at most six.
inline constexpr int maxPositions = 6;
QString positionLetter(int position); // "" outside 1..6

// The stored form of a target text: decimal butt number without leading zeros followed
// by one lower-case position letter ("12c"). Typed or imported texts are brought into that
// form: surrounding and inner blanks are dropped, a Cyrillic letter that looks like a
// Latin one (А, В, С, Е and their small forms) is read as that Latin letter, and Latin
// letters become lower case. A text that is no "number + letter" keeps its characters
// after that mapping (so nothing typed is lost); an empty text stays empty.
QString normalizeTarget(const QString &text);

// Butt number of a target in stored form ("12c" -> 12); 0 when the text is not exactly
// one butt number followed by one letter.
int buttOf(const QString &target);

// One archer as the allocation sees it.
struct Archer
{
    int id = 0;
    int category = 0;
    int gender = 0;
    int shift = 1;
    int level = 0;
    QString city;
    QString target; // stored form, "" when not placed
};

struct Parameters
{
    int butts = 0;          // B
    int shifts = 1;         // S
    bool clear = false;     // empty every target first
    QVector<int> positions; // positions of butt b at index b - 1; <= 0: the butt is not used
};

struct Placement
{
    int archerId;
    QString target;
    bool operator==(const Placement &o) const
    {
        return archerId == o.archerId && target == o.target;
    }
};

// The allocation rule on an in-memory list (targets of `archers` are updated in place).
// Shift by shift (1..S), division by division in `divisionOrder`, men before women, the
// free positions are filled in passes: the first pass of a group offers one position,
// later passes as many as the group still has unplaced archers; candidates are taken in
// ascending level order, and an archer is passed over for a butt while the butt already
// holds `allowance` archers of the same city, division, gender and shift. The allowance
// starts at 1 for every shift and grows after every pass. A group gets at most nine
// passes. More than six positions on a butt are cut to six.
QList<Placement> run(QVector<Archer> &archers, const QList<int> &divisionOrder,
                     const Parameters &params);

struct Outcome
{
    bool ok = false;         // the new targets are stored
    QList<Placement> placed; // the placements made (stored when ok)
    QString error;           // why nothing was stored
};

// Reads the archers of the competition, applies `clear`, runs the rule and writes the new
// targets, all in one transaction: when a statement fails nothing is changed.
Outcome allocate(int compId, const Parameters &params, const QList<int> &divisionOrder);

// Division ids in the order of the division records (AppContext::divizions()).
QList<int> divisionIds(const QList<QHash<QString, QString>> &divizions);

} // namespace TargetAllocation
