/*
 * Stores, reads and removes a competition together with the rows that depend on it in other
 * tables. Rounds and schedule copies may be written before the competition has a row, under
 * comp_id -1; create moves them to the new id or deletes them when it fails. A write runs in one
 * transaction: the helpers leave a failure in it and the commit at the end reports it, so a
 * competition is stored whole or not at all. update replaces judges, logos and division settings
 * instead of comparing them, and load gathers the parts again except the rounds, which roundRows
 * reads.
 */
#include "core/competitions/competitionstore.h"

#include "core/exchange/columnrules.h"
#include "core/exchange/competitionexchange.h"
#include "core/sql.h"

#include <QDebug>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <initializer_list>

namespace CompetitionStore {

namespace {

// Texts are stored as texts, an empty one included, never as NULL.
QString txt(const QString &s)
{
    // Qt binds a null QString as SQL NULL, so a null text has to become an empty one before it is
    // bound.
    return s.isNull() ? QStringLiteral("") : s;
}

void setError(QString *error, const QString &text)
{
    // Callers that do not want the reason pass null, as removeLoose does.
    if (error)
        *error = text;
}

// Runs one statement of t; the first failure ends t, which keeps its reason.
bool run(Sql::Transaction &t, const QString &sql, const QVariantList &values,
         QVariant *lastId = nullptr)
{
    // Callers may ignore the returned bool and run several statements in a row, because the
    // failure stays in t and surfaces in t.ok() or in the commit. The result matters where a later
    // step needs lastId, which is left untouched on failure.
    QSqlQuery query = t.query(sql, values);
    if (!t.ok())
        return false;
    if (lastId)
        *lastId = query.lastInsertId();
    return true;
}

// Commits t; on failure fills *error with the reason.
bool commit(Sql::Transaction &t, QString *error)
{
    // Also the place where a failure from any earlier step is reported, including one raised by
    // t.fail() without a statement. The reason is logged even when error is null.
    if (t.commit())
        return true;
    setError(error, t.error());
    qWarning() << "competition rows not stored:" << t.error();
    return false;
}

bool competitionExists(int compId)
{
    QSqlQuery query =
        Sql::prepared(QStringLiteral("SELECT COUNT(*) FROM competitions WHERE id = ?"), {compId});
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

// Adds one round inside the caller's transaction and returns its new id. A round without series or
// shots fails the whole transaction, not just this row, so a list with one such round stores none
// of its rounds.
int insertRound(Sql::Transaction &t, int compId, const RoundRow &r)
{
    if (!isStorable(r)) {
        t.fail(QStringLiteral("Круг без серий или выстрелов не сохраняется"));
        return -1;
    }
    QVariant id;
    if (!run(t,
             QStringLiteral("INSERT INTO rounds (comp_id, distance, series, shots, target, "
                            "category, gender, n) VALUES(?,?,?,?,?,?,?,?)"),
             {compId, r.distance, r.series, r.shots, r.target, r.category, r.gender, r.n}, &id))
        return -1;
    return id.toInt();
}

// Deletes the judges and writes the given list anew, so a judge missing from the list is gone
// afterwards and an empty list clears them. Both steps share the caller's transaction, so a failed
// insert brings the old rows back.
bool writeJudges(Sql::Transaction &t, int compId, const QList<Judge> &judges)
{
    run(t, QStringLiteral("DELETE FROM judges WHERE comp_id = ?"), {compId});
    for (const Judge &j : judges)
        run(t,
            QStringLiteral("INSERT INTO judges (comp_id, judge, pos, category, city, print, "
                           "jorder) VALUES(?,?,?,?,?,?,?)"),
            {compId, txt(j.judge), txt(j.pos), txt(j.category), txt(j.city), j.print, j.jorder});
    return t.ok();
}

// Spreads one setting over two tables, the final types in comp_final_set and the norm in
// comp_norm_set, with a row in each per division. load joins them again by category, so both
// tables have to be rewritten from the same list.
bool writeDivisionSettings(Sql::Transaction &t, int compId, const QList<DivisionSetting> &divisions)
{
    run(t, QStringLiteral("DELETE FROM comp_final_set WHERE comp_id = ?"), {compId});
    for (const DivisionSetting &d : divisions)
        run(t,
            QStringLiteral("INSERT INTO comp_final_set (comp_id, category, final_type, "
                           "team_final_type) VALUES(?,?,?,?)"),
            {compId, d.category, d.finalType, d.teamFinalType});
    run(t, QStringLiteral("DELETE FROM comp_norm_set WHERE comp_id = ?"), {compId});
    for (const DivisionSetting &d : divisions)
        run(t,
            QStringLiteral("INSERT INTO comp_norm_set (comp_id, category, norm_id) VALUES(?,?,?)"),
            {compId, d.category, d.normId});
    return t.ok();
}

// Replaces the logo rows of the competition. A logo field left empty clears the
// competition's reference, so that it never points to an image row that another
// competition may receive later.
bool writeLogos(Sql::Transaction &t, int compId, const QString &left, const QString &right)
{
    run(t, QStringLiteral("DELETE FROM images WHERE comp_id = ?"), {compId});
    // The first field holds references to the two parameters, and the column name is a fixed
    // literal. It is put into the SQL text because a placeholder can stand for a value but not for
    // a column.
    const struct
    {
        const QString &path;
        const char *column;
    } logos[] = {{left, "logo1"}, {right, "logo2"}};
    for (const auto &logo : logos) {
        const QString update = QStringLiteral("UPDATE competitions SET %1 = ? WHERE id = ?")
                                   .arg(QLatin1String(logo.column));
        if (logo.path.isEmpty()) {
            // An invalid QVariant is bound as NULL, which load reads back as 0 and takes as no
            // logo.
            run(t, update, {QVariant(), compId});
            continue;
        }
        QVariant imageId;
        // The image goes in first, since its new id is what the competition row refers to. The
        // rows were deleted above, so image ids may change at each save even when the path stays
        // the same.
        if (run(t, QStringLiteral("INSERT INTO images (path, idata, comp_id) VALUES(?,?,?)"),
                {logo.path, txt(QString()), compId}, &imageId))
            run(t, update, {imageId.toInt(), compId});
    }
    return t.ok();
}

// Moves existing rounds to compId by their ids, whatever competition they were stored under
// before. The caller must pass ids of its own rounds; an id that no longer exists changes nothing.
bool attachRounds(Sql::Transaction &t, int compId, const QList<int> &roundIds)
{
    for (int id : roundIds)
        run(t, QStringLiteral("UPDATE rounds SET comp_id = ? WHERE id = ?"), {compId, id});
    return t.ok();
}

// Every row stored under compId in the tables that a competition's dialogs fill before
// (or without) its competition row: rounds and schedule copies.
bool removeLoose(int compId)
{
    Sql::Transaction t;
    for (const char *table : {"rounds", "schedule_template_days", "schedule_template_item"})
        run(t, QStringLiteral("DELETE FROM %1 WHERE comp_id = ?").arg(QLatin1String(table)),
            {compId});
    return commit(t, nullptr);
}

// Rows stored under an id whose competition row is gone.
void removeOrphans(int compId)
{
    // Ids below 1 are kept out because they have no competition row by design: 0 marks the general
    // schedule templates and -1 the pending rows. Without this check both would be taken for
    // orphans and deleted.
    if (compId < 1 || competitionExists(compId))
        return;
    removeLoose(compId);
}

} // namespace

const QList<int> &distanceMetres()
{
    // 330 and 345 are codes of courses and not metres, which distanceText turns into "3-30" and
    // "3-45". The list is built once, so the returned reference stays valid until the program
    // ends.
    static const QList<int> metres{12, 18, 25, 30, 50, 60, 70, 90, 330, 345, 6};
    return metres;
}

QString distanceText(int metres)
{
    if (metres == 330)
        return QStringLiteral("3-30");
    if (metres == 345)
        return QStringLiteral("3-45");
    return QString::number(metres);
}

QString distanceItemText(int metres)
{
    return distanceText(metres) + QStringLiteral(" метров");
}

const QStringList &targetFaces()
{
    static const QStringList faces{QStringLiteral("6-10"), QStringLiteral("1-10"),
                                   QStringLiteral("9-10"), QStringLiteral("5-10"),
                                   QStringLiteral("5,8,10,11")};
    return faces;
}

const QStringList &roundGenders()
{
    static const QStringList genders{QStringLiteral("Все"), QStringLiteral("Мужчины"),
                                     QStringLiteral("Женщины")};
    return genders;
}

bool isStorable(const RoundRow &round)
{
    return round.series > 0 && round.shots > 0;
}

// Wraps the transaction version for a single round. A refused round has already failed t, so the
// commit returns false, *error gets the reason and the result is -1.
int insertRound(int compId, const RoundRow &r, QString *error)
{
    Sql::Transaction t;
    const int id = insertRound(t, compId, r);
    return commit(t, error) ? id : -1;
}

// Stores the list as one unit and returns the ids in the order of the rows. If the second of three
// rounds fails, -1 is collected for it, but the failed commit discards the whole list along with
// the first round.
QList<int> insertRounds(int compId, const QList<RoundRow> &rows, QString *error)
{
    QList<int> ids;
    Sql::Transaction t;
    for (const RoundRow &row : rows)
        ids.append(insertRound(t, compId, row));
    if (!commit(t, error))
        return {};
    return ids;
}

// Swaps the rounds stored under number n for rows without committing; the caller does that and
// sees a failure in t. Rows are inserted in list order, which roundRows gives back by sorting on
// id.
void replaceRounds(Sql::Transaction &t, int compId, int n, const QList<RoundRow> &rows)
{
    run(t, QStringLiteral("DELETE FROM rounds WHERE comp_id = ? AND n = ?"), {compId, n});
    // Each row is copied so that its own n can be overwritten. Otherwise a row carrying another
    // number would land outside the set just deleted and stay behind at the next replacement.
    for (RoundRow row : rows) {
        row.n = n;
        insertRound(t, compId, row);
    }
}

QList<RoundRow> roundRows(int compId, int n)
{
    QList<RoundRow> rows;
    QSqlQuery query;
    query.prepare(
        QStringLiteral("SELECT distance, series, shots, target, category, gender, n FROM rounds "
                       "WHERE n = ? AND comp_id = ? ORDER BY id"));
    query.addBindValue(n);
    query.addBindValue(compId);
    if (!query.exec())
        return rows;
    while (query.next()) {
        RoundRow r;
        r.distance = query.value(0).toInt();
        r.series = query.value(1).toInt();
        r.shots = query.value(2).toInt();
        r.target = query.value(3).toInt();
        r.category = query.value(4).toInt();
        r.gender = query.value(5).toInt();
        r.n = query.value(6).toInt();
        rows.append(r);
    }
    return rows;
}

int maxRoundNumber(int compId)
{
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT max(n) FROM rounds WHERE comp_id = ?"));
    query.addBindValue(compId);
    // max() over no rows still gives one row, holding NULL, and that reads as 0. A competition
    // without rounds and a failed query therefore both answer 0.
    if (query.exec() && query.next())
        return query.value(0).toInt();
    return 0;
}

// Clears what was written under comp_id -1 for a competition not yet created. This covers the
// pending rows of the whole database, not those of one particular dialog.
void deletePending()
{
    removeLoose(-1);
}

// Checks a competition before anything is written and stops at the first problem, with the reason
// in *why if it is given. The typed form of the shifts text is handed back through shifts, and
// create and update bind that value instead of the raw text.
bool storable(const Competition &c, QString *why, QVariant *shifts)
{
    const QString table = QStringLiteral("competitions");
    if (!Exchange::typedField(table, QStringLiteral("title"),
                              QStringLiteral("Название соревнования"), c.title, nullptr, why)
        || !Exchange::typedField(table, QStringLiteral("shifts"),
                                 QStringLiteral("Колличество смен"), c.shifts, shifts, why))
        return false;
    // A logo is an image or nothing: the competition file leaves out any other.
    const struct
    {
        const QString &path;
        const char16_t *label;
    } logos[] = {{c.leftLogo, u"Левый логотип"}, {c.rightLogo, u"Правый логотип"}};
    for (const auto &logo : logos) {
        // An empty path means no logo and passes; any other path must open as an image.
        if (logo.path.isEmpty() || CompetitionExchange::isUsableLogo(logo.path))
            continue;
        if (why)
            *why = QStringLiteral("%1: нужен файл изображения (полный путь), а «%2» не "
                                  "открывается как изображение")
                       .arg(QString::fromUtf16(logo.label), logo.path);
        return false;
    }
    return true;
}

int create(const Competition &c, QString *error)
{
    int compId = -1;
    QVariant shifts;
    if (!storable(c, error, &shifts)) {
        // A refused competition is not kept for another try: its rounds and schedule copies under
        // -1 go as well, just as after a failed write below.
        deletePending();
        qWarning() << "competition not created:" << (error ? *error : QString());
        return compId;
    }
    {
        // The surrounding braces end this transaction before deletePending() opens its own.
        Sql::Transaction t;
        QVariant newId;
        run(t,
            QStringLiteral(
                "INSERT INTO competitions (title, city, cdate, cdate2, template_id, shifts, "
                "usex, teams, mixes, schedule_template, schedule_edited) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?)"),
            {txt(c.title), txt(c.city), txt(c.cdate), txt(c.cdate2), c.templateId, shifts,
             c.usex ? 1 : 0, c.teams ? 1 : 0, c.mixes ? 1 : 0, c.scheduleTemplate,
             c.scheduleEdited},
            &newId);
        const int id = newId.toInt();
        // Ids 0 and -1 have meanings of their own, so rows must not be attached to them. Failing t
        // here undoes everything, including the statements still to come.
        if (t.ok() && id < 1)
            t.fail(QStringLiteral("the new competition has no id"));
        // From here on the rows depend on the new id, so the insert has to come first. Rounds are
        // moved by their listed ids, while schedule copies are moved by the marker -1 and need no
        // list.
        attachRounds(t, id, c.roundIds);
        run(t, QStringLiteral("UPDATE schedule_template_days SET comp_id = ? WHERE comp_id = -1"),
            {id});
        run(t, QStringLiteral("UPDATE schedule_template_item SET comp_id = ? WHERE comp_id = -1"),
            {id});
        writeJudges(t, id, c.judges);
        writeDivisionSettings(t, id, c.divisions);
        writeLogos(t, id, c.leftLogo, c.rightLogo);
        // compId is set after a successful commit and not before, so -1 below means that nothing
        // was stored.
        if (commit(t, error))
            compId = id;
    }
    if (compId < 0) {
        // Nothing of the competition may stay behind, its pending rounds included.
        deletePending();
        qWarning() << "competition not created:" << (error ? *error : QString());
    }
    return compId;
}

// Rewrites an existing competition in one transaction. The template id is not among the updated
// columns, so the one stored by create stays.
bool update(int compId, const Competition &c, QString *error)
{
    QVariant shifts;
    if (!storable(c, error, &shifts))
        return false;
    // Without this check the UPDATE would match no row and still succeed, while judges, logos and
    // settings were inserted for a competition that does not exist. Rounds and schedule copies
    // already stored under such an id are removed.
    if (compId < 1 || !competitionExists(compId)) {
        setError(error, QStringLiteral("Соревнование не найдено"));
        removeOrphans(compId);
        return false;
    }
    Sql::Transaction t;
    run(t,
        QStringLiteral(
            "UPDATE competitions SET title = ?, city = ?, cdate = ?, cdate2 = ?, shifts = ?, "
            "usex = ?, teams = ?, mixes = ?, schedule_template = ?, schedule_edited = ? "
            "WHERE id = ?"),
        {txt(c.title), txt(c.city), txt(c.cdate), txt(c.cdate2), shifts, c.usex ? 1 : 0,
         c.teams ? 1 : 0, c.mixes ? 1 : 0, c.scheduleTemplate, c.scheduleEdited, compId});
    attachRounds(t, compId, c.roundIds);
    writeLogos(t, compId, c.leftLogo, c.rightLogo);
    writeJudges(t, compId, c.judges);
    writeDivisionSettings(t, compId, c.divisions);
    return commit(t, error);
}

// Fills *c from the competition row and its dependent tables. If the row is missing, it returns
// false and leaves *c as it was; a failed query for logos, judges or settings merely leaves that
// part empty or at its defaults. Round ids are not filled in.
bool load(int compId, Competition *c)
{
    QSqlQuery query;
    query.prepare(QStringLiteral(
        "SELECT title, city, cdate, cdate2, logo1, logo2, shifts, usex, teams, mixes, "
        "schedule_template, schedule_edited, template_id FROM competitions WHERE id = ?"));
    query.addBindValue(compId);
    if (!query.exec() || !query.next())
        return false;
    *c = Competition();
    c->title = query.value(0).toString();
    c->city = query.value(1).toString();
    c->cdate = query.value(2).toString();
    c->cdate2 = query.value(3).toString();
    // The ids are copied out first because the statement is finished before the image paths are
    // looked up.
    const int logos[] = {query.value(4).toInt(), query.value(5).toInt()};
    c->shifts = query.value(6).toString();
    c->usex = query.value(7).toInt() != 0;
    c->teams = query.value(8).toInt() != 0;
    c->mixes = query.value(9).toInt() != 0;
    c->scheduleTemplate = query.value(10).toInt();
    c->scheduleEdited = query.value(11).toInt();
    c->templateId = query.value(12).toInt();
    query.finish();

    QString *paths[] = {&c->leftLogo, &c->rightLogo};
    for (int i = 0; i < 2; ++i) {
        if (logos[i] < 1)
            continue;
        QSqlQuery image;
        // The image must belong to this competition as well as have the id, so a stale reference
        // does not show another competition's logo.
        image.prepare(QStringLiteral("SELECT path FROM images WHERE comp_id = ? AND id = ?"));
        image.addBindValue(compId);
        image.addBindValue(logos[i]);
        if (image.exec() && image.next())
            *paths[i] = image.value(0).toString();
    }

    QSqlQuery judges;
    judges.prepare(QStringLiteral("SELECT judge, pos, category, city, print, jorder FROM judges "
                                  "WHERE comp_id = ? ORDER BY jorder"));
    judges.addBindValue(compId);
    if (judges.exec()) {
        while (judges.next()) {
            Judge j;
            j.judge = judges.value(0).toString();
            j.pos = judges.value(1).toString();
            j.category = judges.value(2).toString();
            j.city = judges.value(3).toString();
            j.print = judges.value(4).toInt() != 0 ? 1 : 0;
            j.jorder = judges.value(5).toInt();
            c->judges.append(j);
        }
    }

    // One setting per division; a later row of the same division wins.
    QMap<int, DivisionSetting> settings;
    QSqlQuery finals;
    finals.prepare(QStringLiteral(
        "SELECT category, final_type, team_final_type FROM comp_final_set WHERE comp_id = ?"));
    finals.addBindValue(compId);
    if (finals.exec()) {
        while (finals.next()) {
            // operator[] creates the setting at its first mention, so the two queries fill the
            // same entry for a division. A division found in one table keeps the defaults for the
            // fields of the other, and values() later returns the divisions sorted by category.
            DivisionSetting &d = settings[finals.value(0).toInt()];
            d.category = finals.value(0).toInt();
            d.finalType = finals.value(1).toInt();
            d.teamFinalType = finals.value(2).toInt();
        }
    }
    QSqlQuery norms;
    norms.prepare(QStringLiteral("SELECT category, norm_id FROM comp_norm_set WHERE comp_id = ?"));
    norms.addBindValue(compId);
    if (norms.exec()) {
        while (norms.next()) {
            DivisionSetting &d = settings[norms.value(0).toInt()];
            d.category = norms.value(0).toInt();
            d.normId = norms.value(1).toInt();
        }
    }
    c->divisions = settings.values();
    return true;
}

// Deletes the competition and its dependent rows in one transaction, so a failing statement leaves
// everything in place. On success nextCurrent becomes the highest competition id left, or keeps
// its default when none remains.
RemoveResult remove(int compId, QString *error)
{
    RemoveResult result;
    // Id 0 marks the general schedule templates; no competition has it.
    if (compId < 1) {
        setError(error, QStringLiteral("Нет соревнования"));
        return result;
    }
    static const char *const archerSelect = "SELECT id FROM archers WHERE comp_id = ?";
    static const char *const teamSelect = "SELECT id FROM teams WHERE comp_id = ?";
    // Rows reached through the competition's archers and teams go before the archers and
    // teams themselves.
    static const char *const statements[] = {
        "DELETE FROM shots WHERE archer_id IN ({A})",
        "DELETE FROM round_results WHERE archer_id IN ({A})",
        "DELETE FROM series WHERE archer_id IN ({A})",
        "DELETE FROM comp_results WHERE archer_id IN ({A})",
        "DELETE FROM final_add_order WHERE archer_id IN ({A})",
        "DELETE FROM finals WHERE archer_id IN ({A})",
        "DELETE FROM final_shots WHERE archer_id IN ({A})",
        "DELETE FROM team_members WHERE archer_id IN ({A})",
        "DELETE FROM team_members WHERE team_id IN ({T})",
        "DELETE FROM team_rounds WHERE team_id IN ({T})",
        "DELETE FROM team_shots WHERE team_id IN ({T})",
        "DELETE FROM shots WHERE comp_id = ?",
        "DELETE FROM finals WHERE comp_id = ?",
        "DELETE FROM final_shots WHERE comp_id = ?",
        "DELETE FROM final_targets WHERE comp_id = ?",
        "DELETE FROM team_members WHERE comp_id = ?",
        "DELETE FROM team_rounds WHERE comp_id = ?",
        "DELETE FROM team_shots WHERE comp_id = ?",
        "DELETE FROM teams WHERE comp_id = ?",
        "DELETE FROM archers WHERE comp_id = ?",
        "DELETE FROM rounds WHERE comp_id = ?",
        "DELETE FROM judges WHERE comp_id = ?",
        "DELETE FROM images WHERE comp_id = ?",
        "DELETE FROM disciplines WHERE comp_id = ?",
        "DELETE FROM comp_final_set WHERE comp_id = ?",
        "DELETE FROM comp_norm_set WHERE comp_id = ?",
        "DELETE FROM schedule_template_days WHERE comp_id = ?",
        "DELETE FROM schedule_template_item WHERE comp_id = ?",
        "DELETE FROM competitions WHERE id = ?",
    };
    {
        Sql::Transaction t;
        for (const char *statement : statements) {
            // After the replacement each statement has exactly one placeholder, since both
            // subselects bring their own and the statements using them have no other. That is why
            // the same single compId can be bound throughout; a new statement with two
            // placeholders would break this.
            QString sql = QString::fromLatin1(statement);
            sql.replace(QLatin1String("{A}"), QLatin1String(archerSelect));
            sql.replace(QLatin1String("{T}"), QLatin1String(teamSelect));
            run(t, sql, {compId});
        }
        if (!commit(t, error))
            return result;
    }
    result.ok = true;
    QSqlQuery query(QStringLiteral("SELECT id FROM competitions ORDER BY id DESC LIMIT 1"));
    if (query.next())
        result.nextCurrent = query.value(0).toInt();
    return result;
}

} // namespace CompetitionStore
