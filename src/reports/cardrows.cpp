/*
 * Builds the records of the blank forms from a competition's archers, rounds and teams. The result
 * of cardRounds is handed to archerCards and scoreCards, which ask it for each archer's distances;
 * finalCards and teamCards work without rounds. Sorting comes before building: scoreCards pairs
 * neighbours in butt order, while archerCards and finalCards follow the plain text order of the
 * targets. When the query for rounds or teams fails, the caller gets an empty result, the same as
 * for a competition that has none.
 */
#include "reports/cardrows.h"

#include "core/appcontext.h"
#include "core/competitions/competitionstore.h"
#include "core/sql.h"

#include <QDebug>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace DocumentRows {

namespace {

QString number(int n)
{
    return QString::number(n);
}

QString fullName(const ReportArcher &a)
{
    return a.lastname + QLatin1Char(' ') + a.firstname;
}

// The text order of the targets (archers without a target first); entry order among equal
// targets.
QList<ReportArcher> byTarget(QList<ReportArcher> archers)
{
    // Compared as text, "10A" comes before "2A"; byButt is the numeric order.
    std::stable_sort(archers.begin(), archers.end(),
                     [](const ReportArcher &a, const ReportArcher &b) {
                         return QString::compare(a.target, b.target) < 0;
                     });
    return archers;
}

// The order in which the score cards are handed out: butt by butt, positions in order.
QList<ReportArcher> byButt(QList<ReportArcher> archers)
{
    std::stable_sort(
        archers.begin(), archers.end(),
        [](const ReportArcher &a, const ReportArcher &b) { return buttLess(a.target, b.target); });
    return archers;
}

void putDistances(ReportRecord &card, const QStringList &distances)
{
    // Numbered by place in the list, not by round number: an archer whose first distance belongs
    // to round 3 still gets it under "round1".
    for (qsizetype i = 0; i < distances.size(); ++i)
        card.insert(QStringLiteral("round%1").arg(i + 1), distances.at(i));
}

} // namespace

QStringList CardRounds::distancesFor(int category, int gender) const
{
    QStringList distances;
    for (const CardRound &r : rounds) {
        const bool division = r.category == 0 || r.category == category;
        // The two codes are shifted by one: a round uses 0 for everyone, 1 and 2 for the genders,
        // an archer 0 and 1. An archer of gender 1 therefore matches rounds of gender 2.
        const bool sex = r.gender == 0 || r.gender == gender + 1;
        if (division && sex)
            distances.append(CompetitionStore::distanceText(r.distance));
    }
    return distances;
}

CardRounds cardRounds(int compId)
{
    CardRounds result;
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT n, distance, category, gender, series, "
                                               "shots FROM rounds WHERE comp_id = ? "
                                               "ORDER BY n, id"),
                                {compId});
    if (!Sql::run(q))
        return result;
    // Several rows may share a round number, for instance one per division, so numbers are
    // collected once each instead of counting rows.
    QList<int> numbers;
    while (q.next()) {
        CardRound r;
        r.number = q.value(0).toInt();
        r.distance = q.value(1).toInt();
        r.category = q.value(2).toInt();
        r.gender = q.value(3).toInt();
        r.series = q.value(4).toInt();
        r.shots = q.value(5).toInt();
        result.rounds.append(r);
        if (!numbers.contains(r.number))
            numbers.append(r.number);
        // Strictly greater, so among rounds with equally many shots the first one keeps deciding
        // the arrows per end.
        if (r.shots > result.shots) {
            result.shots = r.shots;
            // 36 shots in 6 series give 6 arrows per end; 36 in 5 do not divide evenly and give 0.
            // The test for series above 0 also prevents a division by zero.
            result.arrowsPerEnd = r.series > 0 && r.shots % r.series == 0 ? r.shots / r.series : 0;
        }
    }
    result.distinctNumbers = int(numbers.size());
    return result;
}

QString buttNumber(const QString &target)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    return digits.match(target).captured(0);
}

bool buttLess(const QString &a, const QString &b)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    const QRegularExpressionMatch numberA = digits.match(a);
    const QRegularExpressionMatch numberB = digits.match(b);
    // Targets without a butt number first.
    if (numberA.hasMatch() != numberB.hasMatch())
        return !numberA.hasMatch();
    if (numberA.hasMatch()) {
        // Compared as numbers, so that 2 comes before 10.
        const qlonglong buttA = numberA.captured(0).toLongLong();
        const qlonglong buttB = numberB.captured(0).toLongLong();
        if (buttA != buttB)
            return buttA < buttB;
        // The position letter after the number.
        const int letters = QString::compare(a.mid(numberA.capturedEnd()),
                                             b.mid(numberB.capturedEnd()), Qt::CaseInsensitive);
        if (letters != 0)
            return letters < 0;
    }
    // Reached when neither target has a number, or when number and letters agree, as in "5A" and
    // "5a". The exact text then decides, so only identical targets count as equal and keep their
    // entry order.
    return QString::compare(a, b) < 0;
}

QList<ReportRecord> archerCards(const ReportContext &context, const CardRounds &rounds,
                                const QList<int> &shifts)
{
    const QList<ReportArcher> all = ReportData::archers(context.compId);

    // Group sizes over every shift: the blocks show the stages the whole group can reach.
    // A one-gender division is one group.
    auto groupKey = [&](const ReportArcher &a) {
        // The -1 stands in for the gender, so men and women of a one-gender division are counted
        // under the same key.
        return qMakePair(a.category, context.oneGender(a.category) ? -1 : a.gender);
    };
    QHash<QPair<int, int>, int> groupSizes;
    // Counted before the shift filter below; counting inside that loop would make the groups too
    // small whenever only some shifts are printed.
    for (const ReportArcher &a : all)
        ++groupSizes[groupKey(a)];

    QList<ReportRecord> cards;
    for (const ReportArcher &a : byTarget(all)) {
        if (!shifts.contains(a.shift))
            continue;
        ReportRecord card;
        // The distances this archer shoots: a card of one division never shows another
        // division's distance.
        putDistances(card, rounds.distancesFor(a.category, a.gender));
        const int size = groupSizes.value(groupKey(a));
        // A group of 20 gets "0" for print_32 and "1" for print_16, print_8 and print_4.
        for (int stage : {32, 16, 8, 4})
            card.insert(QStringLiteral("print_%1").arg(stage),
                        size >= stage ? QStringLiteral("1") : QStringLiteral("0"));
        card.insert(QStringLiteral("category1"), context.groupTitle(a.category, a.gender));
        card.insert(QStringLiteral("name1"), fullName(a));
        card.insert(QStringLiteral("birthdate1"), a.bdate);
        card.insert(QStringLiteral("region1"), a.region);
        card.insert(QStringLiteral("target1"), a.target);
        card.insert(QStringLiteral("level1"), sportLevelName(a.level));
        cards.append(card);
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "cards" << cards.size()
             << "groups" << groupSizes.size();
    return cards;
}

QList<ReportRecord> scoreCards(const ReportContext &context, const CardRounds &rounds)
{
    // Counts round rows, not distinct round numbers: three rows that share one number already give
    // every archer a card of his own.
    const bool pairs = rounds.rounds.size() <= 2;
    QList<ReportRecord> cards;
    ReportRecord card;
    int onCard = 0;
    // Stores the open card and starts a new one. An empty card is not stored, so the call after
    // the loop adds nothing when the last card was already closed.
    auto finish = [&] {
        if (onCard > 0)
            cards.append(card);
        card.clear();
        onCard = 0;
    };
    for (const ReportArcher &a : byButt(ReportData::archers(context.compId))) {
        // With targets 1A, 2A, 2B the card of 1A is closed alone when 2A arrives, and 2A and 2B
        // then share one. Archers without a butt number compare equal here and can share a card
        // too.
        if (onCard == 1
            && buttNumber(a.target) != buttNumber(card.value(QStringLiteral("target1"))))
            finish();
        // The card's distances are those of its later archer: archers of one butt shoot
        // one distance.
        for (auto it = card.begin(); it != card.end();) {
            // Without this, a first archer with two distances would leave "round2" behind when the
            // second has only one. Erasing returns the next element, so the iterator is advanced
            // only in the other branch.
            if (it.key().startsWith(QLatin1String("round")))
                it = card.erase(it);
            else
                ++it;
        }
        putDistances(card, rounds.distancesFor(a.category, a.gender));
        const QString place = number(++onCard);
        card.insert(QStringLiteral("name") + place, fullName(a));
        card.insert(QStringLiteral("target") + place, a.target);
        card.insert(QStringLiteral("dept"), a.dept);
        // A third archer on the same butt starts a new card, since this one closes at two.
        if (onCard == 2 || !pairs)
            finish();
    }
    finish();
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "cards" << cards.size();
    return cards;
}

QList<ReportRecord> finalCards(const ReportContext &context)
{
    QList<ReportRecord> cards;
    for (const ReportArcher &a : byTarget(ReportData::archers(context.compId))) {
        ReportRecord card;
        card.insert(QStringLiteral("name1"), fullName(a));
        card.insert(QStringLiteral("target1"), a.target);
        cards.append(card);
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "cards" << cards.size();
    return cards;
}

QList<ReportRecord> teamCards(const ReportContext &context)
{
    // Members and totals are loaded once for the whole competition and looked up by id in the
    // loop, instead of being queried for each team.
    const QHash<int, QList<ReportTeamMember>> members = ReportData::teamMembers(context.compId);
    const QHash<int, int> totals = ReportData::teamMemberTotals(context.compId);

    QList<ReportRecord> cards;
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT id, title, category, gender, points FROM teams WHERE comp_id = ? "
                       "ORDER BY category, points DESC, id"),
        {context.compId});
    if (!Sql::run(q))
        return cards;
    while (q.next()) {
        const int teamId = q.value(0).toInt();
        ReportRecord card;
        card.insert(QStringLiteral("team_title"), q.value(1).toString());
        card.insert(QStringLiteral("category_title"),
                    context.groupTitle(q.value(2).toInt(), q.value(3).toInt()));
        const QList<ReportTeamMember> list = members.value(teamId);
        // The team total is the team's points, as the team results and the team workbook
        // print them: a withdrawn member keeps his own line but does not count.
        bool anyResult = false;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString n = number(int(i) + 1);
            card.insert(QStringLiteral("team_member") + n, list.at(i).name);
            const auto total = totals.constFind(list.at(i).id);
            // A total of 0 still counts as a result; only a missing one does not. A team whose
            // only results belong to withdrawn members prints those lines but no sum.
            if (total != totals.constEnd() && !list.at(i).dropped)
                anyResult = true;
            card.insert(QStringLiteral("team_member_result") + n,
                        total == totals.constEnd() ? QString() : number(total.value()));
        }
        // Left blank rather than "0" while there is nothing to add up, so the form can be filled
        // in by hand.
        const QString sumText = anyResult ? number(q.value(4).toInt()) : QString();
        const int count = int(list.size());
        card.insert(QStringLiteral("sum"), sumText);
        // For three members the sum also goes under "sum4" and "print_sum3" is set. Both keys
        // follow the member count, withdrawn members included, because they keep their lines.
        card.insert(QStringLiteral("sum") + number(count + 1), sumText);
        card.insert(QStringLiteral("print_sum") + number(count), QStringLiteral("1"));
        cards.append(card);
    }
    qDebug() << Q_FUNC_INFO << "competition" << context.compId << "cards" << cards.size();
    return cards;
}

} // namespace DocumentRows
