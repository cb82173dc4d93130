#pragma once

#include "reports/reportcontext.h"
#include "reports/reportdocument.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rows of the blank forms (archer cards, score cards, match cards and team cards): the
// few texts printed in the heads of the cards, one record per card. Built set-wise and
// without rendering, like the other documents' rows.
namespace DocumentRows {

// A round as the cards see it.
struct CardRound
{
    int number = 0;   // n
    int distance = 0; // metres (330 stands for the 3-30 course)
    int category = 0; // 0: every division
    int gender = 0;   // 0: all, 1: men, 2: women
    int series = 0;
    int shots = 0;
};

// The rounds of a competition and the shape that chooses a card's layout.
struct CardRounds
{
    QList<CardRound> rounds; // by number, then entry order
    // The cards count distances by it: a competition whose round numbers have gaps (a
    // round deleted) has as many distances as numbers.
    int distinctNumbers = 0;
    int shots = 0;        // the largest number of shots of a round; 0 without rounds
    int arrowsPerEnd = 0; // of the first round with the most shots; 0 when unknown

    // The distance texts ("70", "3-30") of the rounds an archer of the division and gender
    // shoots (rounds of division 0 and gender 0 are shot by everyone), in round order.
    QStringList distancesFor(int category, int gender) const;
};
CardRounds cardRounds(int compId);

// The number of the butt in a target text: its first run of digits ("12" of "12B"); empty
// when it has none.
QString buttNumber(const QString &target);
// The order of the butts as the cards are handed out: by butt number, then by the position
// letter ("2a" before "10a", "10a" before "10b"); targets without a number first.
bool buttLess(const QString &a, const QString &b);

// Archer cards: one record per archer of the given shifts, in the text order of the
// targets. The print_32 ... print_4 flags switch off the match blocks of stages that the
// archer's group (division and gender; one group for a one-gender division, counted over
// every shift) is too small to reach.
QList<ReportRecord> archerCards(const ReportContext &context, const CardRounds &rounds,
                                const QList<int> &shifts);

// Score cards: every archer in butt order (buttLess). With at most two round rows
// consecutive archers of one butt share a card (A with B, C with D); otherwise, and for an
// archer whose butt partner is missing, a card holds one archer.
QList<ReportRecord> scoreCards(const ReportContext &context, const CardRounds &rounds);

// Match cards of the eliminations: one record per archer, in the text order of the targets.
QList<ReportRecord> finalCards(const ReportContext &context);

// Team score cards: one record per team and mixed team, by division id and points. The
// team total (the team's points, which leave out a withdrawn member; none while no member
// that counts has a result) stands under "sum" and again under "sum<m+1>" for m members, and
// "print_sum<m>" is "1": the card prints it on the line of the team's last member when the
// team has two or three members.
QList<ReportRecord> teamCards(const ReportContext &context);

} // namespace DocumentRows
