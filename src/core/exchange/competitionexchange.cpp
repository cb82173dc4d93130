#include "core/exchange/competitionexchange.h"

#include "core/exchange/columnrules.h"
#include "core/exchange/exchangefile.h"
#include "core/exchange/filechecker.h"
#include "core/exchange/scorebounds.h"
#include "core/finals/matchscores.h"
#include "core/finals/teamstore.h"
#include "core/scoring/scorerules.h"
#include "core/sql.h"

#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <map>
#include <memory>
#include <vector>

namespace CompetitionExchange {

namespace {

// How the import sets a member that refers to another row.
enum class Ref {
    None,
    Division, // a division id: 0 to 3 kept, a user division through the division map
    Archer,   // an archer of the same file (0: none)
    Team,     // a team of the same file (0: none)
    Target,   // an archer's butt and position, brought into its stored form
};

struct Field
{
    const char *name; // the column
    Ref ref = Ref::None;
    const char *key = nullptr; // the file's member when it is not the column's name
    QString member() const { return QString::fromLatin1(key ? key : name); }
};

struct TableSpec
{
    const char *name;  // the table and the file's key
    bool withId;       // the file carries the row's id (for the id maps)
    bool compId;       // the row carries the competition id
    const char *owner; // the column that points to the owning archer or team, or nullptr
    std::vector<Field> fields;
};

// clang-format off
// What the file carries, table by table. Nothing else is read from a file or written to it.
const TableSpec kCompetition{"competitions", false, false, nullptr, {
    {"title"}, {"city"}, {"cdate"}, {"cdate2"}, {"template_id"}, {"shifts"}, {"usex"},
    // "teams" holds the competition's teams, so the flag of the team round has a name of its own.
    {"teams", Ref::None, "with_teams"}, {"mixes"}}};

const TableSpec kArchers{"archers", true, true, nullptr, {
    {"lastname"}, {"firstname"}, {"middlename"}, {"bdate"}, {"gender"}, {"level"},
    {"category", Ref::Division}, {"city"}, {"region"}, {"dept"}, {"school"}, {"traner"},
    {"phone"}, {"shift"}, {"target", Ref::Target}, {"result_level"}, {"comp"}, {"final"},
    {"teams"}, {"team_finals"}, {"dropped"}, {"dropped_comment"}, {"misc"}}};

const std::vector<TableSpec> kArcherTables{
    {"final_add_order", false, false, "archer_id", {{"forder"}, {"comment"}}},
    {"final_shots",     false, true,  "archer_id", {{"final"}, {"serie"}, {"result"}}},
    {"finals",          false, true,  "archer_id", {
        {"final"}, {"result"}, {"competitor", Ref::Archer}, {"pair"}, {"target"}, {"fn"},
        {"winer"}, {"duel"}, {"set_result"}, {"duel2"}, {"duel3"}}},
    {"round_results",   false, false, "archer_id", {
        {"round"}, {"result"}, {"nines"}, {"tens"}, {"extra_tens"}}},
    {"series",          false, false, "archer_id", {{"round"}, {"serie"}, {"s"}}},
    {"shots",           false, true,  "archer_id", {{"round"}, {"serie"}, {"result"}, {"extra_ten"}}},
};

const TableSpec kTeams{"teams", true, true, nullptr, {
    {"title"}, {"city"}, {"points"}, {"category", Ref::Division}, {"gender"}, {"extras"},
    {"tens"}, {"nines"}, {"ttype"}}};

const std::vector<TableSpec> kTeamTables{
    {"team_members", false, true, "team_id", {{"archer_id", Ref::Archer}, {"points"}}},
    {"team_rounds",  false, true, "team_id", {
        {"round"}, {"result"}, {"competitor", Ref::Team}, {"pair"}, {"target"}, {"fn"},
        {"winer"}, {"duel"}, {"duel_result"}, {"set_result"}, {"ttype"}}},
    {"team_shots",   false, true, "team_id", {{"final"}, {"serie"}, {"result"}}},
};

const std::vector<TableSpec> kCompetitionTables{
    {"comp_final_set", false, true, nullptr, {
        {"category", Ref::Division}, {"gender"}, {"final_type"}, {"team_final_type"}}},
    {"comp_norm_set",  false, true, nullptr, {
        {"category", Ref::Division}, {"gender"}, {"norm_id"}}},
    {"disciplines",    true,  true, nullptr, {
        {"category", Ref::Division}, {"gender"}, {"title"}, {"final"}}},
    {"judges",         true,  true, nullptr, {
        {"judge"}, {"category"}, {"pos"}, {"city"}, {"print"}, {"jorder"}}},
    {"rounds",         true,  true, nullptr, {
        {"distance"}, {"series"}, {"shots"}, {"target"}, {"category", Ref::Division}, {"n"},
        {"gender"}}},
};

const TableSpec kImages{"images", true, true, nullptr, {{"path"}}};
// clang-format on

const char *const kLogos[] = {"logo1", "logo2"};

QString str(const char *s)
{
    return QString::fromLatin1(s);
}

// A spec's fields with their names as texts, their column kinds and what the file may hold
// for them, worked out once per table rather than for every value of every row.
struct ResolvedField
{
    QString column;
    QString member;
    bool integer;
    Ref ref;
    const Exchange::ColumnRule *rule;
};

const std::vector<ResolvedField> &resolved(const TableSpec &spec)
{
    static std::map<const TableSpec *, std::vector<ResolvedField>> cache;
    auto it = cache.find(&spec);
    if (it == cache.end()) {
        std::vector<ResolvedField> fields;
        const QString table = str(spec.name);
        for (const Field &f : spec.fields) {
            const QString column = str(f.name);
            fields.push_back({column, f.member(), Exchange::isIntegerColumn(table, column), f.ref,
                              &Exchange::columnRule(table, column)});
        }
        it = cache.emplace(&spec, std::move(fields)).first;
    }
    return it->second;
}

// ---- Export --------------------------------------------------------------------------------

struct Reader
{
    const QSqlDatabase &db;
    QString *error;
    bool failed = false;

    QSqlQuery select(const QString &sql, int compId)
    {
        QSqlQuery q = Sql::prepared(sql, {compId}, db);
        if (!failed && !Sql::run(q)) {
            failed = true;
            if (error)
                *error = QStringLiteral("Не удалось прочитать данные соревнования: %1")
                             .arg(q.lastError().text());
        }
        return q;
    }
};

QStringList selectColumns(const TableSpec &spec, const QString &alias)
{
    QStringList columns;
    if (spec.withId)
        columns.append(alias + QStringLiteral("id"));
    for (const Field &f : spec.fields)
        columns.append(alias + str(f.name));
    return columns;
}

// One row of the query, from column `first` on, as an object with the table's members.
QJsonObject rowObject(const TableSpec &spec, const QSqlQuery &q, int first)
{
    QJsonObject o;
    int i = first;
    if (spec.withId)
        o.insert(QStringLiteral("id"), Exchange::toJson(q.value(i++), true));
    for (const ResolvedField &f : resolved(spec))
        o.insert(f.member, Exchange::toJson(q.value(i++), f.integer));
    return o;
}

// The rows of a table that belong to the competition's archers or teams, by owner id.
QHash<qint64, QJsonArray> ownedRows(Reader &reader, const TableSpec &spec, const char *ownerTable,
                                    int compId)
{
    QHash<qint64, QJsonArray> result;
    const QString sql =
        QStringLiteral("SELECT c.%1, %2 FROM %3 c JOIN %4 o ON o.id = c.%1 WHERE o.comp_id = ? "
                       "ORDER BY c.id")
            .arg(str(spec.owner), selectColumns(spec, QStringLiteral("c.")).join(QLatin1Char(',')),
                 str(spec.name), str(ownerTable));
    QSqlQuery q = reader.select(sql, compId);
    while (!reader.failed && q.next())
        result[q.value(0).toLongLong()].append(rowObject(spec, q, 1));
    return result;
}

QJsonArray ownerObjects(Reader &reader, const TableSpec &spec,
                        const std::vector<TableSpec> &children, int compId)
{
    std::vector<QHash<qint64, QJsonArray>> childRows;
    for (const TableSpec &child : children)
        childRows.push_back(ownedRows(reader, child, spec.name, compId));
    QJsonArray result;
    QSqlQuery q = reader.select(
        QStringLiteral("SELECT %1 FROM %2 WHERE comp_id = ? ORDER BY id")
            .arg(selectColumns(spec, QString()).join(QLatin1Char(',')), str(spec.name)),
        compId);
    while (!reader.failed && q.next()) {
        QJsonObject o = rowObject(spec, q, 0);
        const qint64 id = q.value(0).toLongLong();
        for (size_t i = 0; i < children.size(); ++i)
            o.insert(str(children[i].name), childRows[i].value(id));
        result.append(o);
    }
    return result;
}

QJsonArray competitionRows(Reader &reader, const TableSpec &spec, int compId)
{
    QJsonArray result;
    QSqlQuery q = reader.select(
        QStringLiteral("SELECT %1 FROM %2 WHERE comp_id = ? ORDER BY id")
            .arg(selectColumns(spec, QString()).join(QLatin1Char(',')), str(spec.name)),
        compId);
    while (!reader.failed && q.next())
        result.append(rowObject(spec, q, 0));
    return result;
}

// ---- Checking ------------------------------------------------------------------------------

// What the check takes from a spec: the id where the file carries it, then the fields.
const std::vector<Exchange::CheckedMember> &checkedMembers(const TableSpec &spec)
{
    static std::map<const TableSpec *, std::vector<Exchange::CheckedMember>> cache;
    auto it = cache.find(&spec);
    if (it == cache.end()) {
        std::vector<Exchange::CheckedMember> members;
        const QString id = QStringLiteral("id");
        if (spec.withId)
            members.push_back({id, &Exchange::columnRule(str(spec.name), id), false});
        for (const ResolvedField &f : resolved(spec))
            members.push_back({f.member, f.rule, f.ref == Ref::Division});
        it = cache.emplace(&spec, std::move(members)).first;
    }
    return it->second;
}

// Checks every member that the import takes from a file before anything is written
// (Exchange::FileChecker): the first one that does not fit, or a division that the file
// does not carry with a name, refuses the whole file.
class Checker
{
public:
    bool competition(const QJsonObject &c)
    {
        const QString place = Exchange::FileChecker::rowPlace(QString(), str(kCompetition.name), 1);
        if (!m_file.row(c, checkedMembers(kCompetition), place))
            return false;
        for (const char *logo : kLogos) {
            const QString name = str(logo);
            if (!m_file.member(Exchange::columnRule(str(kCompetition.name), name), c, name, place))
                return false;
        }
        // The archers' scores stay within the file's own rounds.
        m_scores = Exchange::ScoreBounds(c.value(QStringLiteral("rounds")).toArray());
        // The divisions first: the rows after them name them.
        if (!m_file.divisions(c) || !table(kArchers, c, QString(), &kArcherTables)
            || !table(kTeams, c, QString(), &kTeamTables) || !table(kImages, c, QString(), nullptr))
            return false;
        for (const TableSpec &spec : kCompetitionTables) {
            if (!table(spec, c, QString(), nullptr))
                return false;
        }
        return true;
    }

    QString error() const { return m_file.error(); }
    const Exchange::FileChecker::Failure &failure() const { return m_file.failure(); }
    void setBuiltInDivisions(const QHash<QString, QString> &names)
    {
        m_file.setBuiltInDivisions(names);
    }

private:
    // Whose scores the rows of a table are.
    enum class Scores { None, Archer, Team };

    // The rows of the array that owner holds under the table's name, and the rows of
    // their own tables.
    bool table(const TableSpec &spec, const QJsonObject &owner, const QString &parent,
               const std::vector<TableSpec> *children, Scores scores = Scores::None)
    {
        // An archer's series, shots and round rows are scored against his rounds, a team's
        // ends and match totals against what its matches can score.
        const Scores own = children == &kArcherTables ? Scores::Archer
                           : children == &kTeamTables ? Scores::Team
                                                      : Scores::None;
        return m_file.rows(
            owner, str(spec.name), parent, [&](const QJsonObject &o, const QString &place) {
                if (!m_file.row(o, checkedMembers(spec), place))
                    return false;
                if (scores == Scores::Archer && !m_scores.check(m_file, str(spec.name), o, place))
                    return false;
                if (scores != Scores::None && !matchScores(spec, o, place))
                    return false;
                if (own == Scores::Archer)
                    m_scores.setArcher(o);
                if (own == Scores::Team)
                    m_mixedTeam = isMixedTeam(o);
                if (children) {
                    for (const TableSpec &child : *children) {
                        if (!table(child, o, place, nullptr, own))
                            return false;
                    }
                }
                return true;
            });
    }

    // A mixed team by its type; by its gender when the file gives no type.
    static bool isMixedTeam(const QJsonObject &team)
    {
        const QJsonValue type = team.value(QStringLiteral("ttype"));
        if (type.isString())
            return type.toString() == QLatin1String("m");
        qint64 gender = 0;
        return Exchange::integerOf(team.value(QStringLiteral("gender")), &gender)
               && gender == TeamStore::MixedGender;
    }

    // A match total, an end and a shoot-off arrow of the current archer or team stay within
    // what the match tables take: an individual end is three arrows, a team's end two arrows
    // of each of three archers (of two in a mixed team), a team's match total its four ends,
    // and a shoot-off row one arrow.
    bool matchScores(const TableSpec &spec, const QJsonObject &row, const QString &place)
    {
        const QString result = QStringLiteral("result");
        if (qstrcmp(spec.name, "team_rounds") == 0)
            return m_file.member(MatchScores::teamMatchTotal(m_mixedTeam), row, result, place);
        const bool individual = qstrcmp(spec.name, "final_shots") == 0;
        if (!individual && qstrcmp(spec.name, "team_shots") != 0)
            return true;
        // The series' own rule has taken its number; a row without one is held to the
        // result's rule alone.
        qint64 serie = 0;
        if (!Exchange::integerOf(row.value(QStringLiteral("serie")), &serie))
            return true;
        return m_file.member(individual ? MatchScores::individualMatchRow(int(serie))
                                        : MatchScores::teamMatchRow(int(serie), m_mixedTeam),
                             row, result, place);
    }

    Exchange::FileChecker m_file;
    Exchange::ScoreBounds m_scores;
    bool m_mixedTeam = false; // the team whose rows are checked is a mixed team
};

// ---- Import --------------------------------------------------------------------------------

// Inserts rows inside the import's transaction, preparing each distinct statement once.
class Writer
{
public:
    explicit Writer(Sql::Transaction &transaction) : m_t(transaction) {}

    // The new row's id; 0 when the statement failed (the transaction then holds why).
    qint64 insert(const QString &table, const QStringList &columns, const QVariantList &values)
    {
        if (!m_t.ok())
            return 0;
        const QString key = table + QLatin1Char(':') + columns.join(QLatin1Char(','));
        auto it = m_statements.find(key);
        if (it == m_statements.end()) {
            auto q = std::make_unique<QSqlQuery>(m_t.database());
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(table, columns.join(QLatin1Char(',')),
                                         QStringLiteral("?,").repeated(columns.size()).chopped(1));
            if (!q->prepare(sql)) {
                m_t.fail(q->lastError().text());
                return 0;
            }
            it = m_statements.emplace(key, std::move(q)).first;
        }
        QSqlQuery &q = *it->second;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!m_t.run(q))
            return 0;
        ++rows;
        return q.lastInsertId().toLongLong();
    }

    int rows = 0;

private:
    Sql::Transaction &m_t;
    std::map<QString, std::unique_ptr<QSqlQuery>> m_statements;
};

struct Maps
{
    Exchange::DivisionMap divisions;
    QHash<qint64, qint64> archers;
    QHash<qint64, qint64> teams;
};

// A reference member as the new row stores it. False when it names a row that the file
// does not hold: an archer's or a team's row is then left out, while a division the file
// does not carry has refused the file in its check already.
bool mapReference(Ref ref, const QVariant &fileValue, const Maps &maps, QVariant *stored)
{
    if (fileValue.isNull()) {
        *stored = fileValue;
        return true;
    }
    const qint64 id = fileValue.toLongLong();
    switch (ref) {
    case Ref::Division: {
        int mapped = 0;
        if (!maps.divisions.map(id, &mapped))
            return false;
        *stored = mapped;
        return true;
    }
    case Ref::Archer:
    case Ref::Team: {
        if (id == 0) {
            *stored = 0;
            return true;
        }
        const QHash<qint64, qint64> &map = ref == Ref::Archer ? maps.archers : maps.teams;
        const auto it = map.constFind(id);
        if (it == map.constEnd())
            return false;
        *stored = it.value();
        return true;
    }
    default:
        *stored = fileValue;
        return true;
    }
}

// The columns and values of one file row, the file's members converted and its references
// mapped. False when the row is to be left out; a member that does not fit its column or a
// division that does not map (both refused by the checker already) sets *error as well.
bool rowValues(const TableSpec &spec, const QJsonObject &o, const Maps &maps, QStringList *columns,
               QVariantList *values, QString *error = nullptr)
{
    for (const ResolvedField &f : resolved(spec)) {
        const auto member = o.constFind(f.member);
        if (member == o.constEnd())
            continue;
        QVariant value;
        QString why;
        if (!Exchange::storedValue(*f.rule, member.value(), &value, &why)) {
            if (error)
                *error = why;
            return false;
        }
        if (f.ref == Ref::Target) {
            if (!value.isNull())
                value = ScoreRules::normalizeTarget(value.toString());
        } else if (f.ref != Ref::None) {
            QVariant stored;
            if (!mapReference(f.ref, value, maps, &stored)) {
                // An archer is never left out for his division.
                if (error && f.ref == Ref::Division)
                    *error = QStringLiteral("дивизион %1 не найден среди дивизионов файла")
                                 .arg(value.toLongLong());
                return false;
            }
            value = stored;
        }
        columns->append(f.column);
        values->append(value);
    }
    return true;
}

bool fileId(const QJsonObject &o, qint64 *id)
{
    return Exchange::integerOf(o.value(QStringLiteral("id")), id);
}

class Importer
{
public:
    Importer(Sql::Transaction &t, ImportReport &report) : m_t(t), m_writer(t), m_report(report) {}

    bool run(const QJsonObject &competition);

private:
    // Inserts one row of a table with the competition id and an owner id where the table
    // has them. Returns the new id, 0 when the row was left out or a statement failed.
    qint64 insertRow(const TableSpec &spec, const QJsonObject &o, qint64 ownerId)
    {
        QStringList columns;
        QVariantList values;
        QString error;
        if (!rowValues(spec, o, m_maps, &columns, &values, &error)) {
            if (!error.isEmpty())
                m_t.fail(error);
            ++m_report.dropped;
            return 0;
        }
        if (spec.compId) {
            columns.append(QStringLiteral("comp_id"));
            values.append(m_compId);
        }
        if (spec.owner) {
            columns.append(str(spec.owner));
            values.append(ownerId);
        }
        return m_writer.insert(str(spec.name), columns, values);
    }

    // The owners (archers or teams) first, so that every reference between them maps, then
    // the rows of their tables.
    bool importOwners(const TableSpec &spec, const std::vector<TableSpec> &children,
                      const QJsonArray &owners, QHash<qint64, qint64> *map, int *count)
    {
        QList<QPair<qint64, QJsonObject>> inserted;
        for (const QJsonValue &element : owners) {
            if (!element.isObject())
                continue;
            const QJsonObject o = element.toObject();
            const qint64 newId = insertRow(spec, o, 0);
            if (!m_t.ok())
                return false;
            if (newId == 0)
                continue;
            ++*count;
            qint64 id = 0;
            if (fileId(o, &id) && id != 0 && !map->contains(id))
                map->insert(id, newId);
            inserted.append({newId, o});
        }
        for (const auto &[newId, o] : std::as_const(inserted)) {
            for (const TableSpec &child : children) {
                const bool members = qstrcmp(child.name, "team_members") == 0;
                QSet<qint64> seenMembers;
                for (const QJsonValue &element : o.value(str(child.name)).toArray()) {
                    if (!element.isObject())
                        continue;
                    QJsonObject row = element.toObject();
                    if (members) {
                        // An archer is in a team once.
                        QStringList columns;
                        QVariantList values;
                        const bool mapped = rowValues(child, row, m_maps, &columns, &values);
                        const int at = columns.indexOf(QStringLiteral("archer_id"));
                        if (mapped && at >= 0) {
                            const qint64 archer = values.at(at).toLongLong();
                            if (seenMembers.contains(archer)) {
                                ++m_report.dropped;
                                continue;
                            }
                            seenMembers.insert(archer);
                        }
                    }
                    insertRow(child, row, newId);
                    if (!m_t.ok())
                        return false;
                }
            }
        }
        return true;
    }

    Sql::Transaction &m_t;
    Writer m_writer;
    ImportReport &m_report;
    Maps m_maps;
    qint64 m_compId = 0;
};

bool Importer::run(const QJsonObject &c)
{
    // The competition's own row; its logos are set once the images have their new ids.
    QStringList columns;
    QVariantList values;
    QString error;
    if (!rowValues(kCompetition, c, m_maps, &columns, &values, &error)) {
        m_t.fail(error);
        return false;
    }
    if (columns.isEmpty()) {
        m_t.fail(QStringLiteral("В файле нет данных соревнования"));
        return false;
    }
    m_compId = m_writer.insert(str(kCompetition.name), columns, values);
    if (!m_t.ok())
        return false;

    if (!m_maps.divisions.import(m_t, c.value(QStringLiteral("divizions")).toArray()))
        return false;
    m_report.divisionsCreated = m_maps.divisions.created();

    if (!importOwners(kArchers, kArcherTables, c.value(QStringLiteral("archers")).toArray(),
                      &m_maps.archers, &m_report.archers))
        return false;
    if (!importOwners(kTeams, kTeamTables, c.value(QStringLiteral("teams")).toArray(),
                      &m_maps.teams, &m_report.teams))
        return false;

    for (const TableSpec &spec : kCompetitionTables) {
        for (const QJsonValue &element : c.value(str(spec.name)).toArray()) {
            if (element.isObject())
                insertRow(spec, element.toObject(), 0);
            if (!m_t.ok())
                return false;
        }
    }

    QHash<qint64, qint64> images;
    for (const QJsonValue &element : c.value(QStringLiteral("images")).toArray()) {
        const QJsonObject o = element.toObject();
        const QString path = o.value(QStringLiteral("path")).toString();
        if (!isUsableLogo(path)) {
            ++m_report.logosDropped;
            continue;
        }
        const qint64 newId = insertRow(kImages, o, 0);
        if (!m_t.ok())
            return false;
        qint64 id = 0;
        if (newId != 0 && fileId(o, &id) && !images.contains(id))
            images.insert(id, newId);
    }
    for (const char *logo : kLogos) {
        const auto member = c.constFind(str(logo));
        if (member == c.constEnd())
            continue;
        QVariant value;
        QString why;
        if (!Exchange::storedValue(Exchange::columnRule(str(kCompetition.name), str(logo)),
                                   member.value(), &value, &why)) {
            m_t.fail(why);
            return false;
        }
        // A logo whose image did not come along points nowhere (0); no logo stays NULL.
        const QVariant stored =
            value.isNull() ? value : QVariant(images.value(value.toLongLong(), 0));
        m_t.exec(QStringLiteral("UPDATE competitions SET %1 = ? WHERE id = ?").arg(str(logo)),
                 {stored, m_compId});
        if (!m_t.ok())
            return false;
    }
    m_report.rows = m_writer.rows;
    m_report.competitionId = int(m_compId);
    qDebug() << "import competition: new id" << m_compId << "archers" << m_maps.archers.size()
             << "teams" << m_maps.teams.size() << "rows" << m_writer.rows << "dropped"
             << m_report.dropped;
    return true;
}

} // namespace

QJsonObject exportCompetition(int compId, QString *error, const QSqlDatabase &db)
{
    Reader reader{db, error};
    QSqlQuery row =
        reader.select(QStringLiteral("SELECT %1, logo1, logo2 FROM competitions WHERE id = ?")
                          .arg(selectColumns(kCompetition, QString()).join(QLatin1Char(','))),
                      compId);
    if (reader.failed)
        return {};
    if (!row.next()) {
        qWarning() << "export: no competition" << compId;
        if (error)
            *error = QStringLiteral("Соревнование не найдено");
        return {};
    }
    QJsonObject c = rowObject(kCompetition, row, 0);
    const int logoColumn = int(kCompetition.fields.size());
    for (int i = 0; i < 2; ++i)
        c.insert(str(kLogos[i]), Exchange::toJson(row.value(logoColumn + i), true));

    c.insert(QStringLiteral("archers"), ownerObjects(reader, kArchers, kArcherTables, compId));
    c.insert(QStringLiteral("teams"), ownerObjects(reader, kTeams, kTeamTables, compId));
    for (const TableSpec &spec : kCompetitionTables)
        c.insert(str(spec.name), competitionRows(reader, spec, compId));
    c.insert(QStringLiteral("images"), competitionRows(reader, kImages, compId));
    QString divisionError;
    c.insert(QStringLiteral("divizions"), Exchange::exportDivisions(db, &divisionError));
    if (reader.failed || !divisionError.isEmpty()) {
        if (error && !divisionError.isEmpty())
            *error = divisionError;
        return {};
    }
    // The file must come back: a value that the import would refuse (one an older version
    // stored) is named for the user to correct, and no file is written.
    Checker checker;
    checker.setBuiltInDivisions(Exchange::builtInDivisionNames(db));
    if (!checker.competition(c)) {
        qWarning() << "export refused:" << checker.error();
        if (error)
            *error = QStringLiteral("Соревнование не экспортировано: файл не импортировался бы "
                                    "обратно. Исправьте значение и повторите экспорт.\n%1")
                         .arg(Exchange::FileChecker::correction(
                             {QStringLiteral("Соревнование «%1»")
                                  .arg(c.value(QStringLiteral("title")).toString().trimmed())},
                             c, str(kCompetition.name), checker.failure()));
        return {};
    }
    return QJsonObject{{QStringLiteral("competition"), c}};
}

ImportReport importCompetition(const QJsonObject &document, const QSqlDatabase &db)
{
    ImportReport report;
    qDebug() << "import competition: file keys" << document.keys();
    const QJsonValue competition = document.value(QStringLiteral("competition"));
    if (!competition.isObject()) {
        report.error = QStringLiteral("В файле нет соревнования");
        return report;
    }
    Checker checker;
    checker.setBuiltInDivisions(Exchange::builtInDivisionNames(db));
    if (!checker.competition(competition.toObject())) {
        report.error = QStringLiteral("Неверное значение в файле: %1").arg(checker.error());
        qWarning() << "import competition refused:" << report.error;
        return report;
    }
    Sql::Transaction t(db);
    Importer importer(t, report);
    if (!importer.run(competition.toObject()) || !t.commit()) {
        const QString why = t.error();
        report = ImportReport();
        report.error =
            why.isEmpty() ? QStringLiteral("Не удалось импортировать соревнование") : why;
        qWarning() << "import competition failed:" << report.error;
        return report;
    }
    return report;
}

bool isUsableLogo(const QString &path)
{
    if (path.isEmpty() || path.startsWith(QLatin1String("//"))
        || path.startsWith(QLatin1String("\\\\")))
        return false;
    const QFileInfo info(path);
    if (!info.isAbsolute() || !info.isFile() || info.size() > Exchange::MaxImageFileSize)
        return false;
    QImageReader reader(path);
    return reader.canRead();
}

} // namespace CompetitionExchange
