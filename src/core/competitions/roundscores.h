#pragma once

// A change of a competition's rounds against what its archers have already shot.
//
// A round changed after scoring (fewer series or shots, another face) or removed can leave
// scores that it no longer holds. Such a change is checked first (check()): what would be
// left over is named with the number of archers. The change is stored only
// together with the removal of exactly those scores (apply()): the series that no longer
// fit go, and the archer's round row is recounted from the series that remain, so totals,
// rankings, documents and the competition file count only what the rounds as they stand
// can hold. The check covers everything stored in the round that changes, so scores that an
// older version left beyond that round are named (and can be removed) as well.
//
// Widget-free; the competition dialog asks the user between check() and apply().

#include "core/competitions/competitionstore.h"
#include "core/scoring/scorerules.h"

#include <QList>
#include <QString>

namespace RoundScores {

// One change of the rounds list: the rows of round number n replaced (by none: the round
// goes), or one row removed.
struct Change
{
    static Change replace(int n, const QList<CompetitionStore::RoundRow> &rows);
    static Change removeRow(int rowId);

    int n = 0;
    QList<CompetitionStore::RoundRow> rows;
    int rowId = -1; // the row removed; -1 for a replacement
};

// What an archer has stored that the rounds, as they would stand, cannot hold.
struct Misfit
{
    int archerId = 0;
    int round = 0;
    int face = -1; // the archer's face in the round after the change
    ScoreRules::RoundFit fit;
    bool operator==(const Misfit &o) const
    {
        return archerId == o.archerId && round == o.round && fit == o.fit;
    }
};

struct Leftover
{
    QList<Misfit> misfits; // by archer
    // The round that changes as it would stand (no rows: it goes), for the text.
    ScoreRules::RoundRows round;
    bool isEmpty() const { return misfits.isEmpty(); }
    int archerCount() const;
    // What the user is asked about: one line per kind of score, with the number of archers,
    // and what going on does.
    QString text() const;
};

// What the change would leave over. False, with *error, when the rows cannot be read.
bool check(int compId, const Change &change, Leftover *leftover, QString *error);

// Stores the change and removes what it leaves over, in one transaction: either all of it
// takes effect or nothing does. When what the change leaves over is no longer `consented`
// (a tablet stored a series meanwhile), nothing is stored and *error says so. Replacing a
// round by the rows it has already leaves its rows (and their ids) as they are.
bool apply(int compId, const Change &change, const Leftover &consented, QString *error);

} // namespace RoundScores
