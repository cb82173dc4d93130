#pragma once

#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QString>

// Scoring rules of the qualification rounds, free of widgets so that the tables,
// the series editor and the tests share one definition.
namespace ScoreRules {

// Target faces, indexed by the `target` column of `rounds`.
constexpr int FaceCount = 5;
constexpr int SpecialFace = 4;   // "5,8,10,11": 11 is a value of its own, not an inner ten
constexpr int MaxShotValue = 11; // the 11 of that face, the most of any; an inner ten is 10
QString faceName(int face);      // "" for an unknown index
int lowestValue(int face);       // lowest scoring value; 0 for an unknown index
// The most a shot scores on the face: 11 on "5,8,10,11", 10 on the others (an inner ten
// is 10) and on an unknown index, which the desk's editor scores as a ten face.
int highestValue(int face);

// Integer value of a field text in base 10; 0 when it is not a number.
int textValue(const QString &text);

// Value of one typed shot field: -1 for an empty field, "." is a ten, anything
// below the face's lowest value (negatives included) is a miss (0). 11 is returned
// as 11; shotFromValue decides what it means on the face.
int fieldValue(const QString &text, int lowest);

// The most a field of the desk's editor shows as plausible when it holds a series sum (two
// digits); a field that holds one shot goes up to MaxShotValue.
constexpr int MaxSumFieldValue = 60;

// Whether a typed field shows as plausible (green) or not (red): from the face's lowest value
// up to `highest`, on "5,8,10,11" without 6, 7 and 9. So a value that is stored as a miss (below
// the face, a letter) shows red, and so does a shot that no face scores.
bool isPlausible(const QString &text, int face, int lowest, int highest = MaxSumFieldValue);

struct Shot
{
    int result = 0;
    int extraTen = 0;
    bool operator==(const Shot &o) const { return result == o.result && extraTen == o.extraTen; }
};

// What is stored for a field value: empty fields and values below the lowest are
// misses; on faces 0..3 an 11 is an inner ten (10 with the X mark). A value above 11 is
// no score of any face: it is kept as typed, so that the series write refuses it and says
// why, instead of storing a shot the archer did not shoot.
Shot shotFromValue(int value, int face, int lowest);

// The series sum typed in the only-sum mode, as stored.
int sumFromValue(int value, int lowest);

// Whether a stored shot is a score of the face: on "5,8,10,11" 0, 5, 8, 10 or 11 without the
// inner-ten mark; on the others 0 or the face's lowest value to 10, the mark only on a 10. An
// unknown index is a ten face whose lowest value is 0.
bool isScoreOf(const Shot &shot, int face);
// The values a shot may have on the face, lowest first.
QList<int> scoresOf(int face);

// Shot objects {"serie","result","round","extra_ten"} of one series, as the data
// service stores them.
QJsonArray shotObjects(const QList<Shot> &shots, int serie, int round);

// The shots a series of a round holds: the round's shots divided by its series, rounded up
// (0 for a round without series or shots).
int seriesShotsAtMost(int series, int shots);

// What `shots` shots on the face can score at most: the one bound of a round. A series sum
// never goes beyond it for the shots its series holds, nor a round total for the round's
// shots, wherever the figure comes from (a tablet, a second desk, the desk's editors, the
// results table, a competition file).
qint64 maxScore(qint64 shots, int face);

// Plain total of the "result" values of shot objects (an inner ten adds 10).
int seriesSum(const QJsonArray &shots);

// Counts over stored shots.
struct Counts
{
    int nines = 0;
    int tens = 0;
    int extraTens = 0;
};
Counts countShots(const QJsonArray &shots);

// Target face per division and gender of one round. Rounds store gender 0 for all,
// 1 men, 2 women; archers 0 men, 1 women. Division 0 stands for every division.
class FaceMap
{
public:
    void add(int category, int roundGender, int face);
    // The face for an archer, most specific row first: own division and gender,
    // own division for all genders, every division and own gender, every division.
    // -1 when the round names no face for the archer.
    int faceFor(int category, int archerGender) const;
    bool isEmpty() const { return m_faces.isEmpty(); }

private:
    QHash<QPair<int, int>, int> m_faces;
};

// What one round lets an archer shoot and score.
struct RoundLimit
{
    int series = 0;      // series of the round
    int seriesShots = 0; // shots a series holds (seriesShotsAtMost)
    int shots = 0;       // shots of the round
    int face = -1;       // the archer's face; -1 when no row of the round names one
    qint64 seriesMax() const { return maxScore(seriesShots, face); }
    qint64 totalMax() const { return maxScore(shots, face); }
};

// The rows of one round number, one per division and gender at most. Any row admits a
// series, so the round holds the most series and shots of any of its rows; what a shot
// scores follows the archer's own face (FaceMap).
class RoundRows
{
public:
    void add(int category, int roundGender, int series, int shots, int face);
    bool isEmpty() const { return m_empty; }
    RoundLimit limitFor(int category, int archerGender) const;

private:
    bool m_empty = true;
    RoundLimit m_most;
    FaceMap m_faces;
};

// What an archer has stored in one round: his round row and his series, each with its sum
// and its shots in storage order (none for a sum typed alone).
struct StoredSeries
{
    int serie = 0;
    qint64 sum = 0;
    QList<Shot> shots;
};
struct StoredRound
{
    bool hasRow = false; // a round_results row
    qint64 total = 0;
    qint64 nines = 0;
    qint64 tens = 0;
    qint64 extraTens = 0;
    QList<StoredSeries> series;
};

// Why stored scores do not fit a round as it stands (flags).
enum Misfit {
    RoundGone = 1,      // the competition has no such round
    SeriesBeyond = 2,   // a series numbered beyond the round's series, or past its shots
    SeriesOverfull = 4, // a series with more shots than a series of the round holds
    NotAScore = 8,      // a shot that the archer's face does not score
    AboveBound = 16,    // a series sum, the round total or a count beyond what the shots reach
};

// What of an archer's stored round the round (limit; null when the competition no longer has
// it) cannot hold, and what is taken away so that the rest fits: every series that does not
// fit on its own (beyond the round's series, more shots than a series holds, a shot the face
// does not score, a sum beyond its shots), then the last series while the round would hold
// more shots or points than its shots. The round row is then recounted from the series that
// remain; a row whose total or counts alone go beyond the round is recounted as well. A
// round that is gone loses everything.
struct RoundFit
{
    int misfits = 0;      // Misfit flags; 0 when everything fits
    QList<int> seriesOut; // series numbers taken away, ascending
    bool recount = false; // the round row becomes what the remaining series and shots give
    bool fits() const { return misfits == 0; }
    bool operator==(const RoundFit &o) const
    {
        return misfits == o.misfits && seriesOut == o.seriesOut && recount == o.recount;
    }
};
RoundFit fitRound(const StoredRound &stored, const RoundLimit *limit);

// A count of an archer (nines, tens or inner tens) typed over all his rounds, split into the
// rounds' rows: held[i] is what round i's row holds now, room[i] the shots of that round (0
// for a row of a round the competition no longer has). Each row keeps what it holds as far
// as the total allows and never goes beyond its room; what the total adds goes to the first
// rounds with room left, what it takes away comes off the first rounds first. total lies in
// 0..the sum of room. A row's own series, when they change, recount that row alone, so a
// correction split this way is not counted twice.
QList<int> splitCount(const QList<int> &held, const QList<int> &room, int total);

// Butt number and position letter of a target text as the table items sort them:
// the number from the first two characters (the first one for texts of up to two
// characters), the letter is the last character.
struct TargetKey
{
    int number = 0;
    QString letter;
};
TargetKey targetItemKey(const QString &target);
bool targetItemLess(const TargetKey &a, const TargetKey &b);

// Target order of the round and archers tables: the number is everything but the last
// character; when either text is empty the texts compare as text.
bool targetTextLess(const QString &a, const QString &b);

// The stored form of a target text: decimal butt number without leading zeros followed
// by one lower-case position letter ("12c"). Typed or imported texts are brought into that
// form: surrounding and inner blanks are dropped, a Cyrillic letter that looks like a
// Latin one (А, В, С, Е and their small forms) is read as that Latin letter, and Latin
// letters become lower case. A text that is no "number + letter" keeps its characters
// after that mapping (so nothing typed is lost); an empty text stays empty (never null).
QString normalizeTarget(const QString &text);

// Whether a group heading row goes in front of an archer: on a change of division, or
// on a change of gender inside a division that does not merge the genders.
bool startsGroup(int prevCategory, int prevGender, int category, int gender, int oneGender);

} // namespace ScoreRules
