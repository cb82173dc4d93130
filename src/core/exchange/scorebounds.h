#pragma once

#include "core/scoring/scorerules.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

namespace Exchange {

class FileChecker;

// What a competition file may hold for an archer's scores, taken from the file's own rounds
// and the archer's division and gender (ScoreRules::RoundRows), as the series writes and the
// results table keep them: a shot is a score of his face, a series sum and a round total lie
// within what the series' or the round's shots score on it (ScoreRules::maxScore), and his
// nines, tens and inner tens over all his round rows within the shots of the rounds. A series
// lies within its round's series and holds no more shots than a series of the round, nor the
// round more than its shots. A row of a round that the file does not carry (earlier versions
// wrote files without their rounds) is held to its column's rule alone. The column rules
// (Exchange::columnRule) are checked first; these narrow them.
class ScoreBounds
{
public:
    ScoreBounds() = default;
    // The file's "rounds" rows; a row that its own columns' rules refuse counts as none.
    explicit ScoreBounds(const QJsonArray &rounds);

    // The archer whose rows are checked next.
    void setArcher(const QJsonObject &archer);

    // The members of one row of the archer's "series", "shots" or "round_results" (other
    // tables pass); a member beyond them is refused through file, like any member.
    bool check(FileChecker &file, const QString &table, const QJsonObject &row,
               const QString &place) const;

private:
    QMap<int, ScoreRules::RoundRows> m_rounds;
    QMap<int, ScoreRules::RoundLimit> m_limits;   // of the current archer, by round number
    qint64 m_shots = 0;                           // of all his rounds
    QHash<QPair<int, int>, qint64> m_seriesShots; // his shots by round and series
    QHash<int, qint64> m_roundShots;              // his shots by round
    QHash<QString, qint64> m_counts;              // his nines, tens and inner tens over his rows
};

} // namespace Exchange
