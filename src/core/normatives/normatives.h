#pragma once

// Normative sets: the results an archer must reach to be awarded a sport level, read from
// the program's normatives file of a country, and the rule that awards the levels.
//
// The file: root element "competitions"; one "competition" element per set (attributes
// "id" and "title") with "normative" elements at any depth (attributes "gender" 0 men /
// 1 women, "level" the sport-level code, "result" the threshold, 0 or less for none, and
// "rounds": "2" or absent for the total of all rounds, anything else for one round).

#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include <array>

namespace Normatives {

struct Normative
{
    int gender = 0;
    int level = 0;
    int result = 0;
    bool allRounds = true; // false: the sum of one round (the first or the second shot)
};

struct Set
{
    int id = 0;
    QString title;
    QList<Normative> normatives; // in file order
};

// The levels a normative can award; rows outside them, or of another gender than 0 and 1,
// are not used.
constexpr int MinLevel = 1;
constexpr int MaxLevel = 9;
bool isUsable(const Normative &n);

// ":/normatives_<country>.xml".
QString resourcePath(const QString &country);
// The country whose file the program reads for `country`: the country itself when the
// program carries its normatives, otherwise "RU".
QString countryWithNormatives(const QString &country);

// Every set of the file in document order (also those without normatives). *ok is false
// when the file cannot be read or parsed; the list is then empty.
QList<Set> read(const QString &path, bool *ok = nullptr);
QList<Set> parse(const QByteArray &xml, bool *ok = nullptr);

// The thresholds of one division, by list and level code; 0 means no threshold.
// Lists: 0 total of all rounds, men; 1 total, women; 2 one round, men; 3 one round, women.
struct Thresholds
{
    std::array<std::array<int, MaxLevel + 1>, 4> lists{};
    bool any() const;
};

// The thresholds of every division that has an assignment row (division id, set id), rows
// in the order given: a later row's set replaces, level by level, the thresholds of an
// earlier row of the same division where it has one. A set id that names no set gives
// the division no thresholds.
QHash<int, Thresholds> thresholds(const QList<Set> &sets,
                                  const QList<QPair<int, int>> &assignments);

// The level an archer achieves: the highest level whose threshold is reached, a two-round
// threshold by the total and a one-round threshold by the sum of the first or the second
// round shot (round1, round2). The stored level stays as a floor while no two-round threshold
// is reached. `t` null (the division has no set) keeps the stored level.
int achievedLevel(const Thresholds *t, int gender, int storedLevel, int total, int round1,
                  int round2);

struct AssignReport
{
    bool ok = false;
    bool anySet = false; // some division of the competition has a set with thresholds
    int archers = 0;
    int changed = 0;
    QString error;
};

// Awards the levels of every archer of the competition (`archers`.`result_level`) from the
// sets its divisions name (`comp_norm_set`), in one transaction. The total is the sum of all
// the archer's round results; the one-round sums are those of the competition's first and
// second round in the order shot, its two lowest round numbers (rows of one number, per
// division or gender, are one round), whatever the numbers are. Writes nothing when no
// division has a set with thresholds.
AssignReport assign(int compId, const QList<Set> &sets,
                    const QSqlDatabase &db = QSqlDatabase::database());

} // namespace Normatives
