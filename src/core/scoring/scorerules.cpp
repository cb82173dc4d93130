/*
 * Turns typed score and target texts into their stored form and checks stored rounds against what
 * a round allows. A shot field goes through fieldValue to a number and through shotFromValue to a
 * Shot, while isScoreOf tests shots already stored. RoundRows gathers the rows of one round
 * through add and hands out a RoundLimit per archer, which fitRound uses to decide which series
 * stay. The rows must be added before a limit is asked for, as the limit is a copy of the maxima
 * at that moment. The other functions depend on their arguments alone.
 */
#include "core/scoring/scorerules.h"

#include <algorithm>

#include <QJsonObject>
#include <QRegularExpression>

namespace ScoreRules {

QString faceName(int face)
{
    static const char *const names[FaceCount] = {"6-10", "1-10", "9-10", "5-10", "5,8,10,11"};
    if (face < 0 || face >= FaceCount)
        return QString();
    return QString::fromLatin1(names[face]);
}

int lowestValue(int face)
{
    // Indexed like the names in faceName, so the two arrays must change together.
    static const int lowest[FaceCount] = {6, 1, 9, 5, 5};
    if (face < 0 || face >= FaceCount)
        return 0;
    return lowest[face];
}

int highestValue(int face)
{
    return face == SpecialFace ? MaxShotValue : 10;
}

// The whole text has to be a number: "12B" gives 0, and so does a value beyond int. Callers
// therefore can't tell a typed 0 from unreadable text.
int textValue(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

int fieldValue(const QString &text, int lowest)
{
    if (text.isEmpty())
        return -1;
    int v = textValue(text);
    if (v == 0 && text == QLatin1String("."))
        v = 10;
    // With a lowest value of 6, "4" and "-1" both become 0, which keeps -1 free to mean an empty
    // field.
    return v >= lowest ? v : 0;
}

bool isPlausible(const QString &text, int face, int lowest, int highest)
{
    const int v = textValue(text);
    if (v < lowest || v > highest)
        return false;
    // No sum of 5, 8, 10 and 11 gives 6, 7 or 9 either, so the test also holds for a field with a
    // series sum.
    if (face == SpecialFace && (v == 6 || v == 7 || v == 9))
        return false;
    return true;
}

Shot shotFromValue(int value, int face, int lowest)
{
    int v = value;
    // The value -1 of an empty field ends here as a miss. An 11 then becomes {10, 1} on a ten face
    // and stays {11, 0} on the special face, while 12 passes through unchanged.
    if (v < 0 || (v > 0 && v < lowest))
        v = 0;
    if (face != SpecialFace && v == MaxShotValue)
        return {10, 1};
    return {v, 0};
}

int sumFromValue(int value, int lowest)
{
    // One hit already scores the face's lowest value, so a smaller positive sum can't come from
    // any hit.
    if (value < 0 || (value > 0 && value < lowest))
        return 0;
    return value;
}

bool isScoreOf(const Shot &shot, int face)
{
    if (shot.extraTen != 0 && (shot.extraTen != 1 || shot.result != 10 || face == SpecialFace))
        return false;
    return scoresOf(face).contains(shot.result);
}

QList<int> scoresOf(int face)
{
    if (face == SpecialFace)
        return {0, 5, 8, 10, 11};
    QList<int> scores{0};
    // The start is at least 1 because 0 is already in the list and an unknown face has 0 as its
    // lowest value. Face 0 gives 0, 6, 7, 8, 9, 10.
    for (int v = qMax(1, lowestValue(face)); v <= 10; ++v)
        scores.append(v);
    return scores;
}

// The objects carry no shot number, so their order in the array is the only record of the order of
// the shots.
QJsonArray shotObjects(const QList<Shot> &shots, int serie, int round)
{
    QJsonArray out;
    for (const Shot &s : shots)
        out.append(QJsonObject{
            {"serie", serie}, {"result", s.result}, {"round", round}, {"extra_ten", s.extraTen}});
    return out;
}

int seriesShotsAtMost(int series, int shots)
{
    if (series <= 0 || shots <= 0)
        return 0;
    // 32 shots in 6 series give 5 and a remainder, so 6. Adding the remainder separately avoids
    // the overflow that rounding up by addition could cause.
    return shots / series + (shots % series != 0 ? 1 : 0);
}

qint64 maxScore(qint64 shots, int face)
{
    return shots > 0 ? shots * highestValue(face) : 0;
}

int seriesSum(const QJsonArray &shots)
{
    int sum = 0;
    for (const QJsonValue &v : shots)
        sum += v.toObject().value(QLatin1String("result")).toInt();
    return sum;
}

// An inner ten counts in both tens and extraTens; an 11 of the special face counts in none of the
// three.
Counts countShots(const QJsonArray &shots)
{
    Counts c;
    for (const QJsonValue &v : shots) {
        const QJsonObject o = v.toObject();
        const int r = o.value(QLatin1String("result")).toInt();
        if (r == 9)
            ++c.nines;
        if (r == 10)
            ++c.tens;
        if (o.value(QLatin1String("extra_ten")).toInt() == 1)
            ++c.extraTens;
    }
    return c;
}

void FaceMap::add(int category, int roundGender, int face)
{
    // A second row for the same division and gender replaces the face of the first.
    m_faces.insert(qMakePair(category, roundGender), face);
}

int FaceMap::faceFor(int category, int archerGender) const
{
    // Archer genders are one below the round's: a man (0) of division 3 is looked up as (3,1),
    // (3,0), (0,1), then (0,0).
    const int roundGender = archerGender + 1;
    const QPair<int, int> keys[] = {
        {category, roundGender}, {category, 0}, {0, roundGender}, {0, 0}};
    for (const auto &k : keys) {
        auto it = m_faces.constFind(k);
        if (it != m_faces.constEnd())
            return it.value();
    }
    return -1;
}

void RoundRows::add(int category, int roundGender, int series, int shots, int face)
{
    m_empty = false;
    m_most.series = qMax(m_most.series, series);
    // Worked out per row, not from the maxima. Rows of 10 series with 30 shots and 6 series with
    // 36 shots hold 3 and 6 per series, so the result is 6; the maxima 10 and 36 would give only
    // 4.
    m_most.seriesShots = qMax(m_most.seriesShots, seriesShotsAtMost(series, shots));
    m_most.shots = qMax(m_most.shots, shots);
    m_faces.add(category, roundGender, face);
}

RoundLimit RoundRows::limitFor(int category, int archerGender) const
{
    RoundLimit limit = m_most;
    // Without a matching row the face is -1, which the score bounds treat as a ten face.
    limit.face = m_faces.faceFor(category, archerGender);
    return limit;
}

RoundFit fitRound(const StoredRound &stored, const RoundLimit *limit)
{
    RoundFit fit;
    QList<StoredSeries> series = stored.series;
    // Ascending order matters below, where takeLast has to remove the highest series number first.
    std::sort(series.begin(), series.end(),
              [](const StoredSeries &a, const StoredSeries &b) { return a.serie < b.serie; });
    // A null limit with nothing stored is no misfit, so such an archer needs no recount.
    if (!limit) {
        if (stored.hasRow || !series.isEmpty()) {
            fit.misfits = RoundGone;
            for (const StoredSeries &s : std::as_const(series))
                fit.seriesOut.append(s.serie);
            fit.recount = true;
        }
        return fit;
    }
    // Holds pointers into the sorted copy, so series must not be changed while kept is in use.
    QList<const StoredSeries *> kept;
    for (const StoredSeries &s : std::as_const(series)) {
        int misfit = 0;
        // Each series gets only the first reason that applies. A sum typed without shots passes
        // the shot tests and is held by the series bound alone.
        if (s.serie < 1 || s.serie > limit->series)
            misfit = SeriesBeyond;
        else if (s.shots.size() > limit->seriesShots)
            misfit = SeriesOverfull;
        else if (std::any_of(s.shots.cbegin(), s.shots.cend(),
                             [&](const Shot &shot) { return !isScoreOf(shot, limit->face); }))
            misfit = NotAScore;
        else if (s.sum < 0 || s.sum > limit->seriesMax())
            misfit = AboveBound;
        fit.misfits |= misfit;
        if (misfit)
            fit.seriesOut.append(s.serie);
        else
            kept.append(&s);
    }
    // The round as a whole: its last series go while it holds more than its shots.
    qint64 shots = 0;
    qint64 total = 0;
    for (const StoredSeries *s : std::as_const(kept)) {
        shots += s->shots.size();
        total += s->sum;
    }
    // Series that fit singly can still be too many together. With 10 series, 6 shots each and 36
    // shots allowed, seven full series hold 42, so the seventh goes and 36 remain. The points are
    // tested too, because sums typed without shots add nothing to the shot count.
    while (!kept.isEmpty() && (shots > limit->shots || total > limit->totalMax())) {
        const StoredSeries *last = kept.takeLast();
        shots -= last->shots.size();
        total -= last->sum;
        fit.misfits |= SeriesBeyond;
        fit.seriesOut.append(last->serie);
    }
    // The loop above adds numbers from the highest down, after those refused earlier, so the list
    // needs sorting again.
    std::sort(fit.seriesOut.begin(), fit.seriesOut.end());
    const auto beyond = [&](qint64 count) { return count < 0 || count > limit->shots; };
    // Once a series goes, the row is recounted anyway, so its own total and counts are tested only
    // when all series stay.
    if (!fit.seriesOut.isEmpty()) {
        fit.recount = true;
    } else if (stored.hasRow
               && (stored.total < 0 || stored.total > limit->totalMax() || beyond(stored.nines)
                   || beyond(stored.tens) || beyond(stored.extraTens))) {
        fit.misfits |= AboveBound;
        fit.recount = true;
    }
    return fit;
}

QList<int> splitCount(const QList<int> &held, const QList<int> &room, int total)
{
    QList<int> out;
    int kept = 0;
    for (qsizetype i = 0; i < held.size(); ++i) {
        // A row without a matching room entry gets room 0 and so drops to 0.
        out.append(qBound(0, held.at(i), room.value(i)));
        kept += out.last();
    }
    // Held {3, 5} with room {6, 6} and total 10 lacks 2, and the first row takes both: {5, 5}.
    // With total 2, six must go: the first row gives 3 and the second 3, leaving {0, 2}.
    for (qsizetype i = 0; i < out.size() && kept != total; ++i) {
        const int change = kept < total ? qMin(total - kept, room.value(i) - out.at(i))
                                        : -qMin(kept - total, out.at(i));
        out[i] += change;
        kept += change;
    }
    return out;
}

TargetKey targetItemKey(const QString &target)
{
    TargetKey k;
    if (!target.isEmpty())
        k.letter = target.right(1);
    // "7B" gives 7 and "12C" gives 12. Text of two characters is taken as one digit and a letter,
    // so a bare "12" gives number 1 and letter "2".
    const QString digits = target.size() <= 2 ? target.left(1) : target.left(2);
    k.number = textValue(digits);
    return k;
}

bool targetItemLess(const TargetKey &a, const TargetKey &b)
{
    if (a.number != b.number)
        return a.number < b.number;
    return a.letter < b.letter;
}

bool targetTextLess(const QString &a, const QString &b)
{
    // An empty text sorts before a filled one. Past this point "9D" comes before "10A", which text
    // order would reverse.
    if (a.isEmpty() || b.isEmpty())
        return a < b;
    const int na = textValue(a.left(a.size() - 1));
    const int nb = textValue(b.left(b.size() - 1));
    if (na == nb)
        return a.right(1) < b.right(1);
    return na < nb;
}

bool startsGroup(int prevCategory, int prevGender, int category, int gender, int oneGender)
{
    if (category != prevCategory)
        return true;
    // Any oneGender value other than 0 merges the genders of the division under one heading.
    return gender != prevGender && oneGender == 0;
}

namespace {

// Both cases map to the small Latin letter, so normalizeTarget has only real Latin capitals left
// to lower.
QChar latinLookalike(QChar c)
{
    switch (c.unicode()) {
    case 0x0410:
    case 0x0430:
        return QLatin1Char('a'); // А а
    case 0x0412:
    case 0x0432:
        return QLatin1Char('b'); // В в
    case 0x0421:
    case 0x0441:
        return QLatin1Char('c'); // С с
    case 0x0415:
    case 0x0435:
        return QLatin1Char('e'); // Е е
    default:
        return c;
    }
}

} // namespace

QString normalizeTarget(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        c = latinLookalike(c);
        // Limited to A to Z so that letters outside the mapping keep the case they were typed in.
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = c.toLower();
        out.append(c);
    }
    static const QRegularExpression form(QStringLiteral("^(\\d+)([a-z])$"));
    const QRegularExpressionMatch m = form.match(out);
    if (m.hasMatch()) {
        bool ok = false;
        // The conversion drops leading zeros: "012 C" becomes "012c" and then "12c". A number too
        // long for 64 bits fails and the text is returned with its digits as typed.
        const qlonglong butt = m.captured(1).toLongLong(&ok);
        if (ok)
            return QString::number(butt) + m.captured(2);
    }
    // Never a null text: an empty target is stored as '' (not NULL), like the column default.
    return out.isNull() ? QStringLiteral("") : out;
}

} // namespace ScoreRules
