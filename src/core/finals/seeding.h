#pragma once

#include "core/appcontext.h"

#include <QHash>
#include <QList>
#include <QString>

// Seeding of the individual brackets from the qualification ranking, without widgets: the
// caller reads one snapshot of the ranking, shows the bracket choice and the tie dialogs,
// and hands what was chosen to write(), which stores every bracket in one transaction.
namespace Seeding {

// One archer who shoots the finals (the finals flag on, not withdrawn), with the sums of his
// qualification rounds and his stored manual order among tied archers.
struct Entrant
{
    int id = 0;
    QString lastname;
    QString firstname;
    int category = 0;
    int gender = 0;
    bool hasResult = false; // at least one round result
    int total = 0;
    int tens = 0;
    int extraTens = 0;
    int nines = 0;
    bool hasOrder = false; // a stored manual order
    int order = 0;
    QString comment;
};

// A bracket: one division and gender; a division whose genders shoot together is one
// bracket under gender 0.
struct BracketKey
{
    int category = 0;
    int gender = 0;
    bool operator==(const BracketKey &o) const
    {
        return category == o.category && gender == o.gender;
    }
};

// A bracket that can be filled, with its number of entrants.
struct BracketCount
{
    BracketKey key;
    int count = 0;
};

// The competition's entrants as one read of the database found them.
struct Snapshot
{
    int compId = 0;
    QList<Entrant> entrants; // by archer id

    // Reads every entrant of the competition with his sums and manual order in one statement.
    static Snapshot read(int compId, QString *error = nullptr);
    // That statement, bound with the competition id three times.
    static QString readSql();

    // The brackets with entrants, in the order of `divisions` (display order), men before
    // women; divisions whose "one_gender" is "1" give one bracket under gender 0. Archers of
    // a division that is not listed are in no bracket.
    QList<BracketCount> brackets(const QList<DivizionRecord> &divisions) const;
    // The counts by division id and gender, as the bracket choice dialog takes them.
    QHash<int, QHash<int, int>> counts(const QList<DivizionRecord> &divisions) const;
    // The entrants of one bracket, in ranking order.
    QList<Entrant> ranking(const BracketKey &key, bool mergedGenders) const;
    // Sets the manual order and comment of an entrant, as the tie dialog gives them.
    void setOrder(int archerId, int order, const QString &comment);
};

// The qualification order: total descending (an archer without results last), then tens,
// inner tens and nines descending, then the manual order ascending (an archer without one
// first), then the archer id.
bool ranksBefore(const Entrant &a, const Entrant &b);
// Whether two entrants have the same total, tens, inner tens and nines (a tie).
bool ties(const Entrant &a, const Entrant &b);
// The groups of two or more tied entrants of a ranking, in ranking order.
QList<QList<Entrant>> tieGroups(const QList<Entrant> &ranking);

// A bracket to fill and the number of pairs of its first stage.
struct Choice
{
    BracketKey key;
    bool mergedGenders = false;
    int pairs = 0;
};

struct Plan
{
    bool clearAll = false;  // remove every bracket row and end score of the competition first
    QList<Choice> brackets; // the brackets to fill, in order
    QList<int> orderedIds;  // archers whose manual order and comment the tie dialogs set
};

// Writes the plan from the snapshot in one transaction: each chosen bracket loses its old
// rows and their end scores, the manual orders are stored, and the first stage is seeded
// from the ranking. On failure nothing is written and `error` says why.
bool write(const Snapshot &snapshot, const Plan &plan, QString *error = nullptr);

} // namespace Seeding
