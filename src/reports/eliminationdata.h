#pragma once

#include "reports/scoretext.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What the elimination documents read of a competition's brackets, read set-wise: one
// statement per table for the whole competition. Individual brackets are the `finals` rows
// of the competition's archers with their `final_shots`; team brackets the `team_rounds`
// rows of its teams with their `team_shots`.
namespace EliminationData {

// One entrant (archer or team) in one stage. Stage 0 holds the final places (fn 1 to 4).
struct Entry
{
    int entrant = 0;
    int stage = 0;
    int fn = 0;
    int pair = 0;
    int competitor = 0;
    int duel = 0;
    int winner = 0; // winer: 1 won, -1 lost, 0 undecided
    QString setResult;
    QString target;
};

struct Shot
{
    int serie = 0;
    int result = 0;
};

class Brackets
{
public:
    // Series 1 .. endSeries are the ends of a match, later ones the shoot-off arrows.
    explicit Brackets(int endSeries = 5) : m_endSeries(endSeries) {}

    void addEntry(const Entry &entry);
    void addShot(int entrant, int stage, const Shot &shot);

    const QList<Entry> &entries() const { return m_entries; }
    // The entries of one entrant, in the order read (largest stage first).
    QList<Entry> entriesOf(int entrant) const;
    // The entrant's entry in a stage; null when there is none.
    const Entry *find(int entrant, int stage) const;
    // The shots of an entrant in a stage, ordered by series and then as stored.
    QList<Shot> shots(int entrant, int stage) const;

    // The entrant's side of the match in a stage, for the score text. Without an entry in
    // that stage the set result is empty and there is neither a shoot-off tick nor an
    // opponent: nothing of another stage is taken over.
    ScoreText::Match match(int entrant, int stage) const;

private:
    int m_endSeries;
    QList<Entry> m_entries;
    QHash<QPair<int, int>, int> m_index;         // (entrant, stage) -> index in m_entries
    QHash<int, QList<int>> m_byEntrant;          // entrant -> indexes
    QHash<QPair<int, int>, QList<Shot>> m_shots; // (entrant, stage)
};

// The individual brackets of a competition: ends are series 1 to 5, the shoot-off series 6.
Brackets individual(int compId);
// The team brackets: ends are series 1 to 4, the shoot-off arrows series 5.
Brackets teams(int compId);

// A division's elimination settings (the first `comp_final_set` row of the competition and
// division); 0 where there is none.
struct FinalSettings
{
    int finalType = 0;     // 1 cumulative score, 2 set system
    int teamFinalType = 0; // 1 the team stage is one cumulative round
};
QHash<int, FinalSettings> finalSettings(int compId);

// The final type of the individual matches of a division: 1 cumulative, 2 set system.
bool individualCumulative(const QHash<int, FinalSettings> &settings, int category);
// The team results' reading: cumulative when the team stage is one round, else as the
// division's final type.
bool teamResultsCumulative(const QHash<int, FinalSettings> &settings, int category);

// A row of a stage's target list.
struct TargetRow
{
    int stage = 0;
    int category = 0;
    int gender = 0;
    int pair = 0;
    QString target;
};
// The target lists of the competition's individual brackets, in stage, pair and stored
// order.
QList<TargetRow> targetRows(int compId);

struct Team
{
    int id = 0;
    QString title;
    QString city;
    int category = 0;
    int gender = 0;
    int points = 0;
    QStringList members; // "lastname firstname", in the order they were added
};
// The teams of a competition in id order, with their members.
QList<Team> teamList(int compId);

} // namespace EliminationData
