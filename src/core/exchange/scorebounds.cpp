/*
 * Narrows the column rules for an archer's score rows to what the file's own rounds allow him. The
 * constructor groups the round rows by round number, setArcher turns them into limits for one
 * archer and tallies his shots and counts, and check holds a single row against those limits and
 * tallies. setArcher has to run for an archer before check sees his rows, because check only reads
 * the state left there. Refusals go out through the FileChecker.
 */
#include "core/exchange/scorebounds.h"

#include "core/exchange/columnrules.h"
#include "core/exchange/exchangefile.h"
#include "core/exchange/filechecker.h"

namespace Exchange {

namespace {

const char *const kCounts[] = {"nines", "tens", "extra_tens"};

// A missing member and one that is no integer both read as 0, so callers cannot tell them from a
// stored 0.
qint64 integer(const QJsonObject &o, const char *member)
{
    qint64 n = 0;
    return integerOf(o.value(QLatin1String(member)), &n) ? n : 0;
}

// The column's rule with its largest value lowered to `most`.
ColumnRule atMost(const QString &table, const QString &column, qint64 most)
{
    // The bound can only tighten: a column maximum already below `most` stays as it is.
    ColumnRule rule = columnRule(table, column);
    rule.max = qMin(rule.max, most);
    return rule;
}

ColumnRule oneOf(const QString &table, const QString &column, const QList<int> &values)
{
    // The column's own codes are dropped first, so `values` alone make up the list; the rest of
    // the rule is kept.
    ColumnRule rule = columnRule(table, column);
    rule.codes.clear();
    for (const int v : values)
        rule.codes.append(v);
    return rule;
}

} // namespace

ScoreBounds::ScoreBounds(const QJsonArray &rounds)
{
    // A row whose shape the rounds' own check refuses (later: the archers come first) bounds
    // nothing, so that the refusal names the round.
    const auto fits = [](const QJsonObject &r, const char *column, bool required) {
        const QString name = QLatin1String(column);
        if (!r.contains(name))
            return !required;
        QVariant stored;
        QString why;
        // A value that passes its rule but comes out null is a misfit only for a required column.
        return storedValue(columnRule(QStringLiteral("rounds"), name), r.value(name), &stored, &why)
               && (!required || !stored.isNull());
    };
    for (const QJsonValue &v : rounds) {
        const QJsonObject r = v.toObject();
        if (!fits(r, "n", true) || !fits(r, "series", true) || !fits(r, "shots", true)
            || !fits(r, "target", true) || !fits(r, "category", false) || !fits(r, "gender", false))
            continue;
        // Rows that share one "n" gather under the same key, and an absent category or gender goes
        // in as 0.
        m_rounds[int(integer(r, "n"))].add(int(integer(r, "category")), int(integer(r, "gender")),
                                           int(integer(r, "series")), int(integer(r, "shots")),
                                           int(integer(r, "target")));
    }
}

void ScoreBounds::setArcher(const QJsonObject &archer)
{
    // The tallies below are built with ++ and +=, so anything left from the previous archer would
    // be charged to this one.
    m_limits.clear();
    m_shots = 0;
    m_counts.clear();
    m_seriesShots.clear();
    m_roundShots.clear();
    const int category = int(integer(archer, "category"));
    const int gender = int(integer(archer, "gender"));
    // m_shots takes in every round kept from the file, also those in which the archer has no rows.
    for (auto it = m_rounds.cbegin(); it != m_rounds.cend(); ++it) {
        const ScoreRules::RoundLimit limit = it->limitFor(category, gender);
        m_limits.insert(it.key(), limit);
        m_shots += limit.shots;
    }
    // Tallied ahead of the checks, since one row cannot show that its series or round holds too
    // many.
    for (const QJsonValue &v : archer.value(QStringLiteral("shots")).toArray()) {
        const QJsonObject shot = v.toObject();
        const int round = int(integer(shot, "round"));
        ++m_seriesShots[{round, int(integer(shot, "serie"))}];
        ++m_roundShots[round];
    }
    for (const QJsonValue &v : archer.value(QStringLiteral("round_results")).toArray()) {
        for (const char *count : kCounts)
            m_counts[QLatin1String(count)] += integer(v.toObject(), count);
    }
}

bool ScoreBounds::check(FileChecker &file, const QString &table, const QJsonObject &row,
                        const QString &place) const
{
    if (table != u"series" && table != u"shots" && table != u"round_results")
        return true;
    const auto member = [&](const ColumnRule &rule, const char *name) {
        return file.member(rule, row, QLatin1String(name), place);
    };
    const int round = int(integer(row, "round"));
    const auto limit = m_limits.constFind(round);
    if (limit == m_limits.cend())
        return true;
    if (table != u"round_results") {
        ColumnRule serie = atMost(table, QStringLiteral("serie"), limit->series);
        serie.min = qMax<qint64>(serie.min, 1);
        if (!member(serie, "serie"))
            return false;
    }
    if (table == u"series")
        return member(atMost(table, QStringLiteral("s"), limit->seriesMax()), "s");
    if (table == u"shots") {
        // The tally covers the whole series, so its first row checked is already refused: with 3
        // shots allowed and 4 in the file, the check does not wait for the fourth.
        const qint64 inSeries = m_seriesShots.value({round, int(integer(row, "serie"))});
        if (inSeries > limit->seriesShots)
            return file.refuse(place, QStringLiteral("serie"),
                               QStringLiteral("в серии круга не больше %1 выстрелов, а в файле %2")
                                   .arg(limit->seriesShots)
                                   .arg(inSeries));
        if (m_roundShots.value(round) > limit->shots)
            return file.refuse(place, QStringLiteral("round"),
                               QStringLiteral("в круге не больше %1 выстрелов, а в файле %2")
                                   .arg(limit->shots)
                                   .arg(m_roundShots.value(round)));
        const QList<int> scores = ScoreRules::scoresOf(limit->face);
        if (!member(oneOf(table, QStringLiteral("result"), scores), "result"))
            return false;
        // Only a 10 takes the inner-ten mark, and never on the face of its own 11.
        const bool ten = integer(row, "result") == 10 && limit->face != ScoreRules::SpecialFace;
        return member(
            oneOf(table, QStringLiteral("extra_ten"), ten ? QList<int>{0, 1} : QList<int>{0}),
            "extra_ten");
    }
    if (table != u"round_results")
        return true;
    if (!member(atMost(table, QStringLiteral("result"), limit->totalMax()), "result"))
        return false;
    for (const char *count : kCounts) {
        const QString column = QLatin1String(count);
        // What the archer's other rows leave of the shots of his rounds.
        const qint64 others = m_counts.value(column) - integer(row, count);
        // Example: the rounds have 60 shots and two rows claim 20 and 45 tens. The first may hold
        // 60 - 45 = 15 and is refused. When the other rows alone exceed the shots, the maximum
        // stops at 0 instead of going negative, so a row that claims 0 is not refused for their
        // excess.
        if (!member(atMost(table, column, qMax<qint64>(0, m_shots - others)), count))
            return false;
    }
    return true;
}

} // namespace Exchange
