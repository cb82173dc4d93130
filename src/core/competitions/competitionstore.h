#pragma once

// Widget-free storage rules of a competition: creating, updating and deleting a
// competition with everything that belongs to it, and the pending rows (comp_id -1) that
// the competition dialog writes while a new competition is still being described.
//
// Every function works on the default database connection and binds every value.
// Writes that belong together run in one transaction: they either all take effect or
// none does.

#include <QList>
#include <QString>
#include <QVariant>

namespace Sql {
class Transaction;
}

namespace CompetitionStore {

// One row of the round dialog's result: a combination of division, gender, distance and
// target face of one round number.
struct RoundRow
{
    int distance = 18; // metres; 330 and 345 are the 3D ranges "3-30" and "3-45"
    int series = 0;    // number of series of the round
    int shots = 0;     // number of shots of the whole round
    int target = 0;    // index of the target face
    int category = 0;  // division id, 0 for every division
    int gender = 0;    // 0 all, 1 men, 2 women
    int n = 1;         // round number
    bool operator==(const RoundRow &o) const
    {
        return distance == o.distance && series == o.series && shots == o.shots
               && target == o.target && category == o.category && gender == o.gender && n == o.n;
    }
    bool operator!=(const RoundRow &o) const { return !(*this == o); }
};

struct Judge
{
    QString judge;
    QString pos;
    QString category;
    QString city;
    int print = 0;
    int jorder = 0;
};

// Settings of one division in one competition.
struct DivisionSetting
{
    int category = 0;
    int finalType = 0;     // 1 cumulative score, 2 set system
    int teamFinalType = 0; // 1 one round for all teams, 0 brackets
    int normId = 0;        // normative set, 0 none
};

// Everything the competition dialog hands over to be stored.
struct Competition
{
    QString title;
    QString city;
    QString cdate;                        // "dd.MM.yyyy"
    QString cdate2;                       // "dd.MM.yyyy"
    QString shifts = QStringLiteral("1"); // as the competition dialog starts
    bool usex = false;
    bool teams = false;
    bool mixes = false;
    int templateId = 0;
    int scheduleTemplate = 0;
    int scheduleEdited = 0;
    QList<int> roundIds;
    QList<Judge> judges;
    QList<DivisionSetting> divisions;
    QString leftLogo;
    QString rightLogo;
};

// Distance codes of the round dialog's distance list, in list order.
const QList<int> &distanceMetres();
// Short text of a stored distance as the rounds list shows it ("3-30", "3-45", "70").
QString distanceText(int metres);
// Item text of the round dialog's distance list for a stored distance ("70 метров").
QString distanceItemText(int metres);
// Target face names, indexed by the stored target index.
const QStringList &targetFaces();
// Gender names of rounds: 0 "Все", 1 "Мужчины", 2 "Женщины".
const QStringList &roundGenders();

// A round row can be stored only with at least one series and one shot: the round
// tables and the tablet set-up divide by both.
bool isStorable(const RoundRow &round);

// Inserts one `rounds` row for compId (-1 for a competition not stored yet).
// Returns the new row's id, or -1 when the row is not storable or the insert failed.
int insertRound(int compId, const RoundRow &round, QString *error = nullptr);

// Inserts the rows of one round dialog, all or none. Returns the new ids in row order,
// empty on failure (also when a row is not storable).
QList<int> insertRounds(int compId, const QList<RoundRow> &rows, QString *error = nullptr);

// Replaces every row of round number n by the given rows inside the write t. It does not look
// at what the archers have shot: a change of rounds goes through RoundScores::apply, which
// calls it.
void replaceRounds(Sql::Transaction &t, int compId, int n, const QList<RoundRow> &rows);

// The rows of round number n of the competition, in the order they were stored.
QList<RoundRow> roundRows(int compId, int n);

// Largest round number of the competition, 0 when it has none.
int maxRoundNumber(int compId);

// Removes every pending row: rounds and schedule copies with comp_id -1.
void deletePending();

// Whether the typed values of a competition may be stored: a title that is more than
// blanks, a number of shifts from 1 to 99, and logos that are empty or images
// (CompetitionExchange::isUsableLogo, the rule by which the competition file keeps a
// logo), so that the competition file takes the competition back whole. Otherwise false,
// and *why names the field by its label in the competition dialog and says what it takes
// («Колличество смен: нужно целое число от 1 до 99, а введено "две"»). *shifts (optional)
// receives the number as it is stored.
bool storable(const Competition &competition, QString *why, QVariant *shifts = nullptr);

// Stores a new competition with its rounds (re-pointed from roundIds), judges,
// division settings, logos and its pending schedule copy. Returns the new id, or -1 on
// failure or for a competition that is not storable(); then nothing of it is left in the
// database, the pending rows included, and *error says why.
int create(const Competition &competition, QString *error = nullptr);

// Writes an edited competition back. Writes nothing and returns false when the
// competition is not storable(), no longer exists (its orphaned rounds are removed) or a
// statement fails.
bool update(int compId, const Competition &competition, QString *error = nullptr);

// Reads a stored competition (without its round ids). Returns false when it does not
// exist.
bool load(int compId, Competition *competition);

struct RemoveResult
{
    bool ok = false;
    int nextCurrent = -1; // largest remaining competition id, -1 when none is left
};

// Deletes the competition and every row that belongs to it, in one transaction.
RemoveResult remove(int compId, QString *error = nullptr);

} // namespace CompetitionStore
