/*
 * Reads normatives from XML, turns them into threshold tables per division and rewrites the
 * archers' stored levels by them. The sets come from read or parse; assign then fetches the
 * competition's division assignments, has thresholds build the tables, collects each archer's sums
 * and asks achievedLevel for the new level. The reading is done before the transaction opens, and
 * only levels that differ are written. Tables are indexed directly by gender and level, so rows
 * pass isUsable before they get there.
 */
#include "core/normatives/normatives.h"

#include "core/sql.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QSqlQuery>

namespace Normatives {

// These ranges also protect memory: thresholds uses gender and level as indexes into fixed arrays,
// so a row let through outside them would write out of bounds.
bool isUsable(const Normative &n)
{
    return (n.gender == 0 || n.gender == 1) && n.level >= MinLevel && n.level <= MaxLevel;
}

QString resourcePath(const QString &country)
{
    return QStringLiteral(":/normatives_") + country + QStringLiteral(".xml");
}

QString countryWithNormatives(const QString &country)
{
    return QFile::exists(resourcePath(country)) ? country : QStringLiteral("RU");
}

QList<Set> parse(const QByteArray &xml, bool *ok)
{
    QList<Set> sets;
    QDomDocument document;
    const bool parsed = bool(document.setContent(xml));
    if (ok)
        *ok = parsed;
    if (!parsed)
        return sets;
    const QDomNodeList competitions = document.elementsByTagName(QStringLiteral("competition"));
    for (int i = 0; i < competitions.count(); ++i) {
        const QDomElement competition = competitions.at(i).toElement();
        Set set;
        set.id = competition.attribute(QStringLiteral("id")).toInt();
        set.title = competition.attribute(QStringLiteral("title"));
        const QDomNodeList rows = competition.elementsByTagName(QStringLiteral("normative"));
        for (int j = 0; j < rows.count(); ++j) {
            const QDomElement row = rows.at(j).toElement();
            Normative n;
            // toInt gives 0 for a missing or non-numeric attribute: a row without a gender counts
            // as men's, while one without a level gets level 0 and is later dropped by isUsable.
            n.gender = row.attribute(QStringLiteral("gender")).toInt();
            n.level = row.attribute(QStringLiteral("level")).toInt();
            n.result = row.attribute(QStringLiteral("result")).toInt();
            n.allRounds = row.attribute(QStringLiteral("rounds"), QStringLiteral("2")).toInt() == 2;
            set.normatives.append(n);
        }
        sets.append(set);
    }
    return sets;
}

QList<Set> read(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    return parse(file.readAll(), ok);
}

// Tests for values above 0, as achievedLevel does, so a division whose results are all 0 or
// negative counts as having no thresholds.
bool Thresholds::any() const
{
    for (const auto &list : lists) {
        for (int result : list) {
            if (result > 0)
                return true;
        }
    }
    return false;
}

QHash<int, Thresholds> thresholds(const QList<Set> &sets, const QList<QPair<int, int>> &assignments)
{
    QHash<int, Thresholds> result;
    for (const auto &[category, normId] : assignments) {
        // operator[] creates the division's entry even when no set has this id; its thresholds
        // then stay 0 and any() is false.
        Thresholds &t = result[category];
        for (const Set &set : sets) {
            if (set.id != normId)
                continue;
            for (const Normative &n : set.normatives) {
                // Lists 0 and 1 hold the totals and 2 and 3 the single rounds: a one-round row for
                // women (gender 1) of level 4 goes to lists[3][4].
                if (isUsable(n))
                    t.lists[n.allRounds ? n.gender : n.gender + 2][n.level] = n.result;
            }
            // Set ids are taken as unique; of two sets with the same id only the first is used.
            break;
        }
    }
    return result;
}

int achievedLevel(const Thresholds *t, int gender, int storedLevel, int total, int round1,
                  int round2)
{
    if (!t || gender < 0 || gender > 1)
        return storedLevel;
    const auto &twoRounds = t->lists[gender];
    const auto &oneRound = t->lists[gender + 2];
    int level = storedLevel;
    for (int i = MinLevel; i <= MaxLevel; ++i) {
        // A reached total replaces the level outright, even a higher stored one: with 6 stored and
        // only the total for level 3 reached, the level becomes 3. Going upwards leaves the
        // highest one reached.
        if (twoRounds[i] > 0 && total >= twoRounds[i])
            level = i;
        // One good round is enough, but it can only raise the level: after a 3 from the total, a
        // one-round threshold reached at level 4 gives 4, while one at level 2 changes nothing.
        if (oneRound[i] > 0 && (round1 >= oneRound[i] || round2 >= oneRound[i]))
            level = std::max(level, i);
    }
    return level;
}

AssignReport assign(int compId, const QList<Set> &sets, const QSqlDatabase &db)
{
    AssignReport report;
    QSqlQuery rows = Sql::prepared(
        QStringLiteral("SELECT category, norm_id FROM comp_norm_set WHERE comp_id = ? ORDER BY id"),
        {compId}, db);
    if (!Sql::run(rows)) {
        report.error = QStringLiteral("Не удалось прочитать нормативы соревнования");
        return report;
    }
    QList<QPair<int, int>> assignments;
    while (rows.next())
        assignments.append({rows.value(0).toInt(), rows.value(1).toInt()});
    const QHash<int, Thresholds> table = thresholds(sets, assignments);
    for (const Thresholds &t : table)
        report.anySet = report.anySet || t.any();
    // Having nothing to award is a success: ok is true, anySet false and both counters stay 0.
    if (!report.anySet) {
        report.ok = true;
        return report;
    }

    // The first and the second round shot are the competition's two lowest round numbers,
    // whatever they are (a round deleted leaves a gap, a row per division or gender shares
    // its number). A round the competition does not have binds NULL and sums nothing.
    const QVariant none(QMetaType::fromType<int>());
    QVariantList shotRounds{none, none};
    QSqlQuery numbers = Sql::prepared(
        QStringLiteral("SELECT DISTINCT n FROM rounds WHERE comp_id = ? ORDER BY n"), {compId}, db);
    if (!Sql::run(numbers)) {
        report.error = QStringLiteral("Не удалось прочитать круги соревнования");
        return report;
    }
    for (int i = 0; i < shotRounds.size() && numbers.next(); ++i)
        shotRounds[i] = numbers.value(0).toInt();

    struct Archer
    {
        int id, gender, category, level, total, round1, round2;
    };
    QList<Archer> archers;
    // The bind order follows the question marks in the text: the two round numbers of the
    // subqueries come before the competition id. COALESCE makes the sum 0 for an archer without
    // results.
    QSqlQuery read = Sql::prepared(
        QStringLiteral(
            "SELECT a.id, a.gender, a.category, a.result_level, "
            "(SELECT COALESCE(SUM(r.result), 0) FROM round_results r WHERE r.archer_id = a.id), "
            "(SELECT COALESCE(SUM(r.result), 0) FROM round_results r WHERE r.archer_id = a.id AND "
            "r.round = ?), "
            "(SELECT COALESCE(SUM(r.result), 0) FROM round_results r WHERE r.archer_id = a.id AND "
            "r.round = ?) "
            "FROM archers a WHERE a.comp_id = ? ORDER BY a.id"),
        {shotRounds.at(0), shotRounds.at(1), compId}, db);
    if (!Sql::run(read)) {
        report.error = QStringLiteral("Не удалось прочитать результаты спортсменов");
        return report;
    }
    // The whole list is taken into memory first, so no select is still being stepped through
    // `archers` while its rows are updated.
    while (read.next()) {
        archers.append({read.value(0).toInt(), read.value(1).toInt(), read.value(2).toInt(),
                        read.value(3).toInt(), read.value(4).toInt(), read.value(5).toInt(),
                        read.value(6).toInt()});
    }

    Sql::Transaction t(db);
    QSqlQuery update(t.database());
    if (!update.prepare(QStringLiteral("UPDATE archers SET result_level = ? WHERE id = ?")))
        t.fail(QStringLiteral("Не удалось подготовить запрос"));
    int changed = 0;
    for (const Archer &a : std::as_const(archers)) {
        const auto it = table.constFind(a.category);
        // A division without an assignment row is not in the table; the null pointer makes
        // achievedLevel return the stored level.
        const int level = achievedLevel(it == table.constEnd() ? nullptr : &it.value(), a.gender,
                                        a.level, a.total, a.round1, a.round2);
        qDebug() << "normatives: archer" << a.id << a.total << a.round1 << a.round2 << "level"
                 << level;
        if (level == a.level)
            continue;
        update.bindValue(0, level);
        update.bindValue(1, a.id);
        if (!t.run(update))
            break;
        ++changed;
    }
    // When the commit fails, the report keeps ok false and both counters at 0, whatever the loop
    // had counted.
    if (!t.commit()) {
        report.error = t.error();
        return report;
    }
    report.ok = true;
    report.archers = int(archers.size());
    report.changed = changed;
    return report;
}

} // namespace Normatives
