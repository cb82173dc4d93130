/*
 * Answers reads of competitions and archers and stores series results, working on the local
 * database or, where slave holds an address, asking that master over HTTP. Reads end as JSON:
 * objects for the desk, with the last archers() answer kept in archersCache, or bytes written
 * straight from the rows by archersJson(). A series is checked and written through SeriesStore, at
 * once or queued in a SeriesWriter; then the cache is patched and only after that are the signals
 * sent. An immediate local write first waits for the queued ones, so that series are stored in the
 * order they came.
 */
#include "api.h"

#include "gzip.h"
#include "scoring/scorerules.h"
#include "seriesstore.h"
#include "sql.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_map>

namespace {

// id has to stay first: readArchers() and archersJson() take column 0 as the archer's id when they
// hand out the rows of the other tables.
const QString kArcherColumns = QStringLiteral(
    "id, lastname, firstname, middlename, gender, level, category, city, region, shift, target, "
    "school, dept, traner, phone, bdate, misc, final, dropped, dropped_comment");
const QString kArcherShortColumns = QStringLiteral("id, lastname, firstname, middlename, target");

// The per-archer arrays of an archer object: member name, table, columns.
struct ArcherArray
{
    const char *member;
    const char *table;
    const char *columns;
};
// The order counts: archerObject() takes only the first kShortArrays entries for the short form,
// so a new array belongs after round_results, with kFullArrays raised. The column lists leave out
// archer_id, which the statements that read a whole competition put in front themselves.
const ArcherArray kArcherArrays[] = {
    {"series", "series", "round, serie, s"},
    {"shots", "shots", "round, serie, result, extra_ten"},
    {"round_results", "round_results", "round, result"},
    {"finals", "finals",
     "final, result, competitor, pair, target, fn, winer, duel, set_result, duel2, duel3"},
    {"final_shots", "final_shots", "final, serie, result"},
    {"final_add_order", "final_add_order", "forder, comment"},
};
constexpr int kFullArrays = 6;  // archers(): all six
constexpr int kShortArrays = 3; // archer(): series, shots, round_results

// ---- compact JSON written straight from result rows ----
// The bytes are those QJsonDocument::toJson(Compact) gives for the same values: members in
// ascending key order, NULL as "", strings in UTF-8 with the same escapes.

void appendJsonString(QByteArray &out, const QString &s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        // char may be signed, and a UTF-8 byte such as 0xD0 would then be negative and pass for a
        // control character below. All bytes of a multi-byte character are 0x80 or above, so they
        // match no case and are copied as they are.
        const uchar u = uchar(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Appends one database value. The common types are written directly; a NULL of such a type leaves
// the switch and is handled together with the other types at the end.
void appendJsonValue(QByteArray &out, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (!v.isNull()) {
            // The bulk of an archers answer is small integers: no allocation per number.
            char digits[24];
            // to_chars writes no terminating zero, so the length comes from the returned pointer.
            // 24 bytes are enough: the longest 64-bit number, the lowest negative one, has 20
            // characters.
            const auto end = std::to_chars(digits, digits + sizeof digits, v.toLongLong()).ptr;
            out.append(digits, int(end - digits));
            return;
        }
        break;
    case QMetaType::QString:
        if (!v.isNull()) {
            appendJsonString(out, v.toString());
            return;
        }
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        if (!v.isNull()) {
            // Rare here (no column is declared real): let the toolkit format it.
            const QByteArray a =
                QJsonDocument(QJsonArray{Sql::jsonValue(v)}).toJson(QJsonDocument::Compact);
            // A QJsonDocument holds only an array or an object, so the number was wrapped in an
            // array; this drops the two brackets, and [1.5] becomes 1.5.
            out += a.mid(1, a.size() - 2);
            return;
        }
        break;
    default:
        break;
    }
    // NULLs and the types without a case of their own: Sql::jsonValue() decides what they become,
    // and whatever is not a string is written as an integer.
    const QJsonValue j = Sql::jsonValue(v);
    if (j.isString())
        appendJsonString(out, j.toString());
    else
        out += QByteArray::number(j.toInteger());
}

// A result's columns from `first` on, in ascending order of their names, each with its
// serialised key ("name":).
QVector<QPair<int, QByteArray>> sortedColumns(const QSqlRecord &rec, int first)
{
    // Worked out once per statement, so that appendRow() needs neither sorting nor escaping of
    // names for each row. For archer_id, round, serie, result, extra_ten and first = 1 the
    // positions come out as 4, 3, 1, 2: extra_ten, result, round, serie.
    QVector<QPair<int, QByteArray>> cols;
    for (int i = first; i < rec.count(); ++i) {
        QByteArray key;
        appendJsonString(key, rec.fieldName(i));
        cols.append({i, key + ':'});
    }
    std::sort(cols.begin(), cols.end(), [&](const auto &a, const auto &b) {
        return rec.fieldName(a.first) < rec.fieldName(b.first);
    });
    return cols;
}

void appendRow(QByteArray &out, const QSqlQuery &q, const QVector<QPair<int, QByteArray>> &cols)
{
    out += '{';
    bool firstMember = true;
    for (const auto &c : cols) {
        if (!firstMember)
            out += ',';
        firstMember = false;
        out += c.second;
        appendJsonValue(out, q.value(c.first));
    }
    out += '}';
}

// Prepares, binds by position and executes. A failure is logged with its statement and returned as
// false; the query then holds no rows, and callers go on with an empty or default value.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values = {})
{
    if (!q.prepare(sql)) {
        qDebug() << "SQL prepare failed:" << q.lastError().text() << sql;
        return false;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        qDebug() << "SQL failed:" << q.lastError().text() << sql;
        return false;
    }
    return true;
}

QJsonArray selectRows(const QString &sql, const QVariantList &values)
{
    QJsonArray rows;
    QSqlQuery q;
    // Must be set before the statement is executed. The rows are read once from first to last, so
    // the driver need not keep those already passed.
    q.setForwardOnly(true);
    if (!run(q, sql, values))
        return rows;
    // The column names are the same for the whole result, so the record is fetched once and not
    // for each row.
    const QSqlRecord rec = q.record();
    while (q.next())
        rows.append(Sql::rowObject(q, rec));
    return rows;
}

// The competitions' start dates are "dd.MM.yyyy" text; ordering them as dates is done here
// so that the statement is the same on every engine. Rows without a readable date go last.
void sortByDateDescending(QJsonArray &comps)
{
    // Each date is parsed once here instead of at every comparison. As text, 30.05.2024 would come
    // before 01.06.2024 in descending order; as dates the June one is first.
    QVector<QPair<QDate, QJsonValue>> rows;
    rows.reserve(comps.size());
    for (const QJsonValue &v : std::as_const(comps))
        rows.append({QDate::fromString(v.toObject().value(QStringLiteral("cdate")).toString(),
                                       QStringLiteral("dd.MM.yyyy")),
                     v});
    // A stable sort keeps competitions of the same day, and those without a readable date, in the
    // order the database gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        // Validity is compared first, so an unreadable date is never weighed against a real one.
        // Two unreadable dates are equal, which keeps the comparison consistent for the sort.
        if (a.first.isValid() != b.first.isValid())
            return a.first.isValid();
        return a.first > b.first;
    });
    comps = QJsonArray();
    for (const auto &r : std::as_const(rows))
        comps.append(r.second);
}

} // namespace

// The network manager is a child of this object and goes with it. The store works on the default
// connection; the writer is not created until postWrite() first needs it.
API::API(QObject *parent)
    : QObject(parent), manager(new QNetworkAccessManager(this)),
      m_store(new SeriesStore(QLatin1String(QSqlDatabase::defaultConnection)))
{}

// The writer finishes what it was handed (every tablet was promised an answer after the
// commit); the answers of what it finishes now are not sent any more.
API::~API() = default;

// ---------------------------------------------------------------- reads

QJsonObject API::test()
{
    return {{QStringLiteral("result"), QStringLiteral("ok")}};
}

QJsonObject API::teams(int)
{
    return {};
}

QJsonObject API::competitions()
{
    // In slave mode the master's answer is returned as it is, without the gotCompetitions signal
    // that the local path sends.
    if (!slave.isEmpty())
        return slaveRead(QStringLiteral("/competitions"));

    QJsonArray comps = selectRows(QStringLiteral("SELECT * FROM competitions"), {});
    // The highest id in use, or -1 if there is no competition.
    int max = -1;
    for (const QJsonValue &v : std::as_const(comps))
        max = qMax(max, v.toObject().value(QStringLiteral("id")).toInt());
    sortByDateDescending(comps);
    QJsonObject result{{QStringLiteral("competitions"), comps}, {QStringLiteral("max"), max}};
    // Receivers get the address of a local object, so it may be used only while the signal is
    // being delivered, not kept or passed through a queued connection.
    emit gotCompetitions(&result);
    return result;
}

QJsonObject API::divizions()
{
    qDebug() << Q_FUNC_INFO;
    if (!slave.isEmpty())
        return slaveRead(QStringLiteral("/divizions"));

    QJsonObject result;
    const QJsonArray rows = selectRows(
        QStringLiteral("SELECT id,name,one_gender,od,shortname FROM divizions ORDER BY od"), {});
    for (const QJsonValue &v : rows) {
        const QJsonObject o = v.toObject();
        // Keyed by the id as text. A QJsonObject orders its members by key, so the statement's
        // order is not kept by the result; each entry carries its od for that.
        result.insert(QString::number(o.value(QStringLiteral("id")).toInteger()), o);
    }
    return result;
}

QJsonObject API::competition(int id)
{
    qDebug() << Q_FUNC_INFO << id;
    if (!slave.isEmpty())
        return slaveRead(QStringLiteral("/competition/") + QString::number(id));

    const QJsonArray row =
        selectRows(QStringLiteral("SELECT * FROM competitions WHERE id=?"), {id});
    // An unknown id gives an empty object instead of one with empty lists.
    if (row.isEmpty())
        return {};
    QJsonObject result = row.first().toObject();

    // Divisions are not tied to a competition in this statement: the answer carries all those with
    // an id above 3, whichever competition was asked for.
    result.insert(QStringLiteral("divizions"),
                  selectRows(QStringLiteral("SELECT id, name, shortname, editable, od, one_gender "
                                            "FROM divizions WHERE id>3"),
                             {}));
    // Each statement must have exactly one question mark, since the loop below binds only the
    // competition's id; member is the name the rows get in the answer.
    const struct
    {
        const char *member;
        const char *sql;
    } arrays[] = {
        {"rounds", "SELECT id, distance, series, shots, target, category, n, gender FROM rounds "
                   "WHERE comp_id=?"},
        {"disciplines", "SELECT id, category, gender, title FROM disciplines WHERE comp_id=?"},
        {"images", "SELECT id, path FROM images WHERE comp_id=?"},
        {"judges",
         "SELECT id, judge, category, pos, city, print, jorder FROM judges WHERE comp_id=?"},
        {"comp_final_set",
         "SELECT category, gender, final_type FROM comp_final_set WHERE comp_id=?"},
        {"comp_norm_set", "SELECT category, gender, norm_id FROM comp_norm_set WHERE comp_id=?"},
    };
    for (const auto &a : arrays)
        result.insert(QLatin1String(a.member), selectRows(QLatin1String(a.sql), {id}));

    QString maxFinal = QStringLiteral("0");
    {
        QSqlQuery q;
        // MAX over no rows still returns one row, holding NULL, so the value has to be tested as
        // well as the row. The answer is text, "0" when there is nothing.
        if (run(q, QStringLiteral("SELECT MAX(final) FROM finals WHERE comp_id=?"), {id})
            && q.next() && !q.value(0).isNull())
            maxFinal = q.value(0).toString();
    }
    result.insert(QStringLiteral("max_final"), maxFinal);

    QJsonObject teamRounds;
    for (const QString &ttype : {QStringLiteral("t"), QStringLiteral("m")}) {
        QString stage;
        QSqlQuery q;
        if (run(q, QStringLiteral("SELECT MAX(round) FROM team_rounds WHERE comp_id=? AND ttype=?"),
                {id, ttype})
            && q.next())
            stage = q.value(0).toString();
        // The NULL of a competition without such rounds turns into an empty string, which is
        // replaced by "0" as for max_final.
        teamRounds.insert(ttype, stage.isEmpty() ? QStringLiteral("0") : stage);
    }
    result.insert(QStringLiteral("team_rounds"), teamRounds);
    return result;
}

// The answer also replaces archersCache, in slave mode too, so that later series can be patched
// into it. If the master can't be read, the answer is empty and so is the cache afterwards.
QJsonObject API::archers(int comp_id, int)
{
    qDebug() << QDateTime::currentDateTime() << Q_FUNC_INFO << comp_id;
    m_shotIndex.clear(); // of the archers read before
    if (!slave.isEmpty()) {
        const QJsonObject answer =
            slaveRead(QStringLiteral("/archers/") + QString::number(comp_id));
        archersCache = answer.value(QStringLiteral("archers")).toArray();
        return answer;
    }
    const QJsonObject result = readArchers(comp_id);
    archersCache = result.value(QStringLiteral("archers")).toArray();
    return result;
}

// Gives the same answer as archers() but leaves archersCache and m_shotIndex alone, so reading
// another competition doesn't disturb the one the desk is showing.
QJsonObject API::archersOf(int comp_id)
{
    qDebug() << Q_FUNC_INFO << comp_id;
    if (!slave.isEmpty())
        return slaveRead(QStringLiteral("/archers/") + QString::number(comp_id));
    return readArchers(comp_id);
}

// The desk's form of the archers answer: the same statements as archersJson(), building
// the JSON objects the tables work on. The rows of each table are distributed to their
// archers in the order the database returned them.
QJsonObject API::readArchers(int comp_id)
{
    QVector<QJsonObject> archers;
    QHash<int, int> indexById;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (run(q,
                QStringLiteral("SELECT ") + kArcherColumns
                    + QStringLiteral(" FROM archers WHERE comp_id=? ORDER BY category,gender"),
                {comp_id})) {
            const QSqlRecord rec = q.record();
            while (q.next()) {
                // The size before the append is the position this archer is about to get.
                indexById.insert(q.value(0).toInt(), archers.size());
                archers.append(Sql::rowObject(q, rec));
            }
        }
    }

    if (!archers.isEmpty()) {
        QVector<QJsonArray> rows(archers.size());
        for (int t = 0; t < kFullArrays; ++t) {
            const ArcherArray &a = kArcherArrays[t];
            // The row arrays are reused from table to table and have to be emptied, or the shots
            // would turn up again among the round results.
            for (QJsonArray &r : rows)
                r = QJsonArray();
            QSqlQuery q;
            q.setForwardOnly(true);
            if (run(q,
                    QStringLiteral("SELECT archer_id, %1 FROM %2 WHERE archer_id IN "
                                   "(SELECT id FROM archers WHERE comp_id=?) ORDER BY id")
                        .arg(QLatin1String(a.columns), QLatin1String(a.table)),
                    {comp_id})) {
                const QSqlRecord rec = q.record();
                while (q.next()) {
                    const auto it = indexById.constFind(q.value(0).toInt());
                    // The statements run one after another, so an archer added between them may
                    // have rows here without being in the list; such rows are skipped. Starting at
                    // column 1 leaves archer_id out of the object.
                    if (it != indexById.constEnd())
                        rows[*it].append(Sql::rowObject(q, rec, 1));
                }
            }
            // Each archer gets the member even without rows or after a failed statement, then as
            // an empty array, so readers can count on its presence.
            for (int i = 0; i < archers.size(); ++i)
                archers[i].insert(QLatin1String(a.member), rows[i]);
        }
    }

    QJsonArray list;
    for (const QJsonObject &o : std::as_const(archers))
        list.append(o);
    return {{QStringLiteral("archers"), list}};
}

// Reads the competition's archers and their six arrays with one statement per table and
// writes the answer {"archers": [...]} as compact JSON. The rows of each table are
// distributed to their archers in the order the database returned them.
QByteArray API::archersJson(int comp_id)
{
    struct Archer
    {
        QVector<QByteArray> columns; // serialised values of the archer's own columns
        // The rows of each array as finished JSON objects joined by commas; the brackets are added
        // when the answer is put together.
        QByteArray arrays[kFullArrays];
    };
    QVector<Archer> archers;
    QHash<int, int> indexById;
    QStringList archerKeys;
    {
        QSqlQuery q;
        q.setForwardOnly(true);
        if (run(q,
                QStringLiteral("SELECT ") + kArcherColumns
                    + QStringLiteral(" FROM archers WHERE comp_id=? ORDER BY category,gender"),
                {comp_id})) {
            const QSqlRecord rec = q.record();
            // The names in the order of the statement, so that position i here and in
            // Archer::columns means the same column.
            for (int i = 0; i < rec.count(); ++i)
                archerKeys << rec.fieldName(i);
            while (q.next()) {
                Archer a;
                a.columns.reserve(rec.count());
                for (int i = 0; i < rec.count(); ++i) {
                    QByteArray v;
                    appendJsonValue(v, q.value(i));
                    a.columns.append(v);
                }
                indexById.insert(q.value(0).toInt(), archers.size());
                archers.append(a);
            }
        }
    }

    if (!archers.isEmpty()) {
        for (int t = 0; t < kFullArrays; ++t) {
            const ArcherArray &a = kArcherArrays[t];
            QSqlQuery q;
            q.setForwardOnly(true);
            // A table that can't be read is passed over, and its array appears as [] for each
            // archer.
            if (!run(q,
                     QStringLiteral("SELECT archer_id, %1 FROM %2 WHERE archer_id IN "
                                    "(SELECT id FROM archers WHERE comp_id=?) ORDER BY id")
                         .arg(QLatin1String(a.columns), QLatin1String(a.table)),
                     {comp_id}))
                continue;
            const QSqlRecord rec = q.record();
            const auto cols = sortedColumns(rec, 1);
            while (q.next()) {
                const auto it = indexById.constFind(q.value(0).toInt());
                if (it == indexById.constEnd())
                    continue;
                QByteArray &out = archers[*it].arrays[t];
                // Something already written means this is not the archer's first row, so a comma
                // goes before it.
                if (!out.isEmpty())
                    out += ',';
                appendRow(out, q, cols);
            }
        }
    }

    // Member order of an archer object: its columns and the six arrays, by name.
    struct Member
    {
        QString key;
        int column; // -1 for an array
        int array;
    };
    QVector<Member> members;
    for (int i = 0; i < archerKeys.size(); ++i)
        members.append({archerKeys.at(i), i, -1});
    for (int t = 0; t < kFullArrays; ++t)
        members.append({QLatin1String(kArcherArrays[t].member), -1, t});
    // Columns and arrays are sorted together, as QJsonObject would order them: the column final is
    // followed by the arrays final_add_order, final_shots and finals, and only then by firstname.
    std::sort(members.begin(), members.end(),
              [](const Member &a, const Member &b) { return a.key < b.key; });
    QVector<QByteArray> memberKeys;
    for (const Member &m : std::as_const(members)) {
        QByteArray k;
        appendJsonString(k, m.key);
        memberKeys.append(k + ':');
    }

    // An estimate from above: 16 bytes hold the outer frame of 14, and 64 for each member hold its
    // key, quotes, colon, comma and brackets. With 20 columns and 6 arrays that is 1664 bytes an
    // archer, besides the values. Were it too small, the array would merely grow.
    qsizetype total = 16;
    for (const Archer &a : std::as_const(archers)) {
        total += 64 * members.size();
        for (const QByteArray &c : a.columns)
            total += c.size();
        for (const QByteArray &r : a.arrays)
            total += r.size();
    }
    QByteArray out;
    out.reserve(total); // one allocation for the whole answer
    out += "{\"archers\":[";
    for (int i = 0; i < archers.size(); ++i) {
        if (i)
            out += ',';
        out += '{';
        for (int m = 0; m < members.size(); ++m) {
            if (m)
                out += ',';
            out += memberKeys.at(m);
            // Values and rows were serialised while reading, so only finished pieces are copied
            // from here on.
            if (members.at(m).column >= 0) {
                out += archers.at(i).columns.at(members.at(m).column);
            } else {
                out += '[';
                out += archers.at(i).arrays[members.at(m).array];
                out += ']';
            }
        }
        out += '}';
    }
    out += "]}";
    return out;
}

// The same answer built with one statement for the archers and six more for each of them: 400
// archers take 2401 statements where readArchers() takes 7.
QJsonObject API::readArchersPerArcher(int comp_id)
{
    QJsonArray list;
    const QJsonArray rows = selectRows(QStringLiteral("SELECT ") + kArcherColumns
                                           + QStringLiteral(" FROM archers WHERE comp_id=? "
                                                            "ORDER BY category,gender"),
                                       {comp_id});
    for (const QJsonValue &v : rows) {
        QJsonObject o = v.toObject();
        const int id = o.value(QStringLiteral("id")).toInt();
        for (int t = 0; t < kFullArrays; ++t) {
            const ArcherArray &a = kArcherArrays[t];
            o.insert(QLatin1String(a.member),
                     selectRows(QStringLiteral("SELECT %1 FROM %2 WHERE archer_id=?")
                                    .arg(QLatin1String(a.columns), QLatin1String(a.table)),
                                {id}));
        }
        list.append(o);
    }
    return {{QStringLiteral("archers"), list}};
}

// full selects both the columns and how many of the arrays are read: all six, or just series,
// shots and round_results. An unknown id gives an empty object.
QJsonObject API::archerObject(int id, bool full)
{
    const QJsonArray row =
        selectRows(QStringLiteral("SELECT ") + (full ? kArcherColumns : kArcherShortColumns)
                       + QStringLiteral(" FROM archers WHERE id=?"),
                   {id});
    if (row.isEmpty())
        return {};
    QJsonObject o = row.first().toObject();
    for (int t = 0; t < (full ? kFullArrays : kShortArrays); ++t) {
        const ArcherArray &a = kArcherArrays[t];
        o.insert(QLatin1String(a.member),
                 selectRows(QStringLiteral("SELECT %1 FROM %2 WHERE archer_id=? ORDER BY id")
                                .arg(QLatin1String(a.columns), QLatin1String(a.table)),
                            {id}));
    }
    return o;
}

QJsonObject API::archer(int id)
{
    qDebug() << Q_FUNC_INFO << id;
    if (!slave.isEmpty())
        return slaveRead(QStringLiteral("/archer/") + QString::number(id));
    const QJsonObject o = archerObject(id, false);
    // An unknown archer is answered with {} and not with an empty archer member.
    if (o.isEmpty())
        return {};
    return {{QStringLiteral("archer"), o}};
}

// The member is called series, but its entries are the archer's single shots, in the order of
// their ids.
QJsonObject API::series(int archer_id)
{
    qDebug() << Q_FUNC_INFO << archer_id;
    return {{QStringLiteral("series"),
             selectRows(QStringLiteral("SELECT round, serie, result, extra_ten FROM shots "
                                       "WHERE archer_id=? ORDER BY id"),
                        {archer_id})}};
}

// ---------------------------------------------------------------- series writes

namespace {

SeriesStore::Series seriesOf(int archer_id, int serie, int round, bool sumOnly,
                             const QJsonArray &shots, int sum)
{
    SeriesStore::Series s;
    s.archerId = archer_id;
    s.serie = serie;
    s.round = round;
    s.sumOnly = sumOnly;
    s.shots = SeriesStore::shotsOf(shots);
    // For a series with shots the sum is always computed from them and the argument is ignored;
    // only a series entered as a bare sum takes the number it was given.
    s.sum = sumOnly ? sum : ScoreRules::seriesSum(shots);
    return s;
}

} // namespace

bool API::serie(int archer_id, int serie, int round, QJsonArray shots)
{
    return storeSerie(archer_id, serie, round, shots).ok();
}

bool API::serie_sum(int archer_id, int serie, int round, int sum)
{
    return storeSerieSum(archer_id, serie, round, sum).ok();
}

// Sends a series write to the master and waits for its answer; anything but a 2xx answer
// is a failure, so the slave never claims a series that the master did not store.
ApiResult API::postToMaster(const QString &path, const QJsonObject &body)
{
    // Waiting runs a nested event loop, so other events of this thread, further writes among them,
    // may be handled before this returns.
    QNetworkReply *reply = request(path, body, true);
    const bool ok = replySucceeded(reply);
    // A null reply means that no master is set. Otherwise the network error's text is the fallback
    // if the master gives no reason of its own.
    QString message = reply ? reply->errorString() : QStringLiteral("no master");
    if (reply) {
        const QByteArray answer = reply->readAll();
        qDebug() << "a" << answer;
        // A master that refuses a series says why.
        const QString why =
            QJsonDocument::fromJson(answer).object().value(QStringLiteral("error")).toString();
        if (!ok && !why.isEmpty())
            message = why;
        reply->deleteLater();
    }
    if (!ok) {
        qWarning() << "series not stored by the master:" << path << message;
        return ApiResult::failure(ApiResult::Failed, message);
    }
    return ApiResult::success();
}

// Returns only when the outcome is known. The cache and the signals follow a successful write,
// whether it was made here or by the master.
ApiResult API::storeSerie(int archer_id, int serie, int round, const QJsonArray &shots)
{
    qDebug() << Q_FUNC_INFO << archer_id << serie << round << shots.size() << "shots";
    if (!slave.isEmpty()) {
        const QString path = QStringLiteral("/serie/%1/%2/%3").arg(archer_id).arg(serie).arg(round);
        const ApiResult r = postToMaster(path, QJsonObject{{QStringLiteral("serie"), shots}});
        if (!r.ok())
            return r;
    } else {
        // Series still queued were handed in earlier. Were they written after this one, an older
        // entry for the same series could replace the newer.
        finishWrites();
        // The desk's series pass the tablets' check: its editor offers no more fields than
        // a series holds, but its sums are typed freely.
        const SeriesStore::Series series = seriesOf(archer_id, serie, round, false, shots, 0);
        ApiResult r = m_store->check(series);
        if (r.ok())
            r = m_store->write(archer_id, serie, round, &series.shots, series.sum);
        // A refused series leaves the cache as it was. An unchanged one returns early as well,
        // which spares the listening tables a refresh.
        if (!r.ok() || r.unchanged)
            return r;
    }
    serieStored(archer_id, serie, round, shots);
    return ApiResult::success();
}

// The cache is patched before the signals, so that slots reading archersCache already find the new
// series. Note the order of the arguments: serieUpdated takes the round before the series, the
// methods here the series before the round.
void API::serieStored(int archer_id, int serie, int round, const QJsonArray &shots)
{
    patchCacheSerie(archer_id, serie, round, shots);
    emit serieUpdated(archer_id, round, serie, shots);
    emit updateResults(archer_id, round);
}

ApiResult API::storeSerieSum(int archer_id, int serie, int round, int sum)
{
    qDebug() << Q_FUNC_INFO << archer_id << serie << round << sum;
    if (!slave.isEmpty()) {
        const QString path =
            QStringLiteral("/serie_sum/%1/%2/%3/%4").arg(archer_id).arg(serie).arg(round).arg(sum);
        const ApiResult r = postToMaster(path, QJsonObject());
        if (!r.ok())
            return r;
    } else {
        finishWrites();
        // The empty shots and the null pointer below go with a series of which only the sum is
        // known; the sum is checked before anything is written.
        ApiResult r = m_store->check(seriesOf(archer_id, serie, round, true, {}, sum));
        if (r.ok())
            r = m_store->write(archer_id, serie, round, nullptr, sum);
        if (!r.ok() || r.unchanged)
            return r;
    }
    serieSumStored(archer_id, serie, round, sum);
    return ApiResult::success();
}

// Works like serieStored(), except that serieUpdated carries the sum where the other sends the
// array of shots.
void API::serieSumStored(int archer_id, int serie, int round, int sum)
{
    patchCacheSerieSum(archer_id, serie, round, sum);
    emit serieUpdated(archer_id, round, serie, sum);
    emit updateResults(archer_id, round);
}

ApiResult API::checkSerieAddress(int archer_id, int serie, int round)
{
    return m_store->checkAddress(archer_id, serie, round);
}

// done may run before this method returns: in slave mode it always does, and locally it does if
// the database is not open. Otherwise deliverWrites() calls it later, so a caller must be ready
// for both.
void API::storeSerieLater(int archer_id, int serie, int round, const QJsonArray &shots,
                          std::function<void(const ApiResult &)> done)
{
    if (!slave.isEmpty()) {
        // Checked here first, so that a series that would be refused costs no request to the
        // master.
        ApiResult r = m_store->check(seriesOf(archer_id, serie, round, false, shots, 0));
        if (r.ok())
            r = storeSerie(archer_id, serie, round, shots);
        done(r);
        return;
    }
    postWrite(archer_id, serie, round, false, shots, 0, std::move(done));
}

void API::storeSerieSumLater(int archer_id, int serie, int round, int sum,
                             std::function<void(const ApiResult &)> done)
{
    if (!slave.isEmpty()) {
        ApiResult r = m_store->check(seriesOf(archer_id, serie, round, true, {}, sum));
        if (r.ok())
            r = storeSerieSum(archer_id, serie, round, sum);
        done(r);
        return;
    }
    // The sum takes the same queue as the series with shots, so a sum and shots sent for one
    // series are written in the order they came.
    postWrite(archer_id, serie, round, true, QJsonArray(), sum, std::move(done));
}

void API::postWrite(int archer_id, int serie, int round, bool sumOnly, const QJsonArray &shots,
                    int sum, std::function<void(const ApiResult &)> done)
{
    SeriesWriter::Job job;
    job.connection = SeriesWriter::defaultConnectionKey();
    if (job.connection.isEmpty()) {
        // Not reopened here: a closed connection is a failure to report, not to paper over.
        done(ApiResult::failure(ApiResult::Failed, QStringLiteral("database is not open")));
        return;
    }
    job.series = seriesOf(archer_id, serie, round, sumOnly, shots, sum);
    // The original objects travel with the job, because the cache and the signal need them as
    // JSON, while the series holds them converted for the store.
    job.shotObjects = shots;
    job.done = std::move(done);
    // The writer is created with the first queued series; a program that only reads or writes at
    // once never starts one.
    if (!m_writer) {
        // The callback does no more than post a call to this object's thread. deliverWrites()
        // changes the cache, sends signals and answers callers, none of which may happen beside
        // the desk's own work. Qt drops calls still posted when the object is destroyed.
        m_writer = std::make_unique<SeriesWriter>(
            [this] { QMetaObject::invokeMethod(this, &API::deliverWrites, Qt::QueuedConnection); });
        m_writer->start();
    }
    m_writer->post(std::move(job));
}

// Hands over whatever the writer has finished. It may be called with nothing to deliver, as
// happens when finishWrites() was quicker than the posted call.
void API::deliverWrites()
{
    if (!m_writer)
        return;
    SeriesWriter::Job job;
    ApiResult result;
    // One at a time: a slot reached from here may write itself and deliver the rest first.
    while (m_writer->takeDone(&job, &result)) {
        const SeriesStore::Series &s = job.series;
        // An unchanged series needs neither patch nor signals, but its caller still gets an answer
        // below, as does the caller of a failed one.
        if (result.ok() && !result.unchanged) {
            if (s.sumOnly)
                serieSumStored(s.archerId, s.serie, s.round, s.sum);
            else
                serieStored(s.archerId, s.serie, s.round, job.shotObjects);
        }
        // Called last, so that by the time the caller is answered the cache and the tables already
        // know the series.
        job.done(result);
    }
}

// Blocks until the queue is empty and then delivers at once instead of waiting for the posted
// calls, so the cache too is up to date when this returns.
void API::finishWrites()
{
    if (!m_writer)
        return;
    m_writer->waitIdle();
    deliverWrites();
}

// ---------------------------------------------------------------- cache patches

// Position of an archer in archersCache, or -1. A remembered position is checked before it
// is used, so the index survives any assignment to the (public) cache.
int API::cachedArcherIndex(int archer_id)
{
    const QString kId = QStringLiteral("id");
    // The position is tested against the cache's size before it is used, since the cache may have
    // been replaced by a shorter one.
    const auto hint = m_cacheIndex.constFind(archer_id);
    if (hint != m_cacheIndex.constEnd() && *hint < archersCache.size()
        && archersCache.at(*hint).toObject().value(kId).toInt() == archer_id)
        return *hint;
    // One miss rebuilds the index for the whole cache, so the next archers are found without a
    // search. An archer who isn't there costs a full pass each time.
    m_cacheIndex.clear();
    for (int i = 0; i < archersCache.size(); ++i) {
        const int id = archersCache.at(i).toObject().value(kId).toInt();
        // If an id occurs twice, the first position is kept, as a search from the front would
        // find.
        if (!m_cacheIndex.contains(id))
            m_cacheIndex.insert(id, i);
    }
    return m_cacheIndex.value(archer_id, -1);
}

// Hands out a copy, so changes to it don't reach the cache. If the archer isn't cached, *archer is
// left untouched.
bool API::cachedArcher(int archer_id, QJsonObject *archer)
{
    const int i = cachedArcherIndex(archer_id);
    if (i < 0)
        return false;
    *archer = archersCache.at(i).toObject();
    return true;
}

void API::patchCacheSerie(int archer_id, int serie, int round, const QJsonArray &shots)
{
    const QLatin1String kRound("round"), kSerie("serie"), kResult("result"), kS("s");
    const int i = cachedArcherIndex(archer_id);
    // An archer outside the cached competition needs no patch; the caller still sends its signals.
    if (i < 0)
        return;
    // The archer object and the shots are too large to log at every series.
    qDebug() << "cached archer" << archer_id;
    QJsonObject archer = archersCache.at(i).toObject();

    // The archer's shots without the series' old ones (in their order), adding up the rest
    // of the round; then the new ones. Reading the round and series of every shot from the
    // JSON objects would cost more than the database write: the addresses are kept beside
    // the cache, for the shots array they were read from (checked before use).
    const QJsonArray oldShots = archer.value(QLatin1String("shots")).toArray();
    ShotIndex &index = m_shotIndex[archer_id];
    if (!(index.shots == oldShots)) { // the same array: compared by identity first
        index = ShotIndex();
        index.shots = oldShots;
        for (const QJsonValue &v : oldShots) {
            const QJsonObject s = v.toObject();
            index.addresses.append(
                {s.value(kRound).toInt(), s.value(kSerie).toInt(), s.value(kResult).toInt()});
        }
    }
    QJsonArray newShots = oldShots;
    // Example: round 1 holds series 1 with 10, 9 and series 2 with 8, 7, and series 2 is replaced
    // by 10, 10. The loop drops the 8 and 7 and leaves roundTotal at 19; the new shots raise it to
    // 39 and serieTotal to 20.
    int roundTotal = 0, serieTotal = 0;
    // Runs backwards so that a removal doesn't shift the positions still to come. newShots and the
    // addresses are parallel lists, so an entry must be removed from both together.
    for (qsizetype j = index.addresses.size() - 1; j >= 0; --j) {
        const ShotIndex::Address &a = index.addresses.at(j);
        if (a.round != round)
            continue;
        if (a.serie == serie) {
            newShots.removeAt(j);
            index.addresses.removeAt(j);
        } else {
            roundTotal += a.result;
        }
    }
    // A tablet sends only result and extra_ten; the cached copy needs its address too.
    for (const QJsonValue &v : shots) {
        QJsonObject s = v.toObject();
        if (!s.contains(kRound))
            s.insert(kRound, round);
        if (!s.contains(kSerie))
            s.insert(kSerie, serie);
        const ShotIndex::Address a{s.value(kRound).toInt(), s.value(kSerie).toInt(),
                                   s.value(kResult).toInt()};
        // A shot that brings its own round or series keeps it and counts only towards totals it
        // belongs to.
        if (a.round == round) {
            roundTotal += a.result;
            if (a.serie == serie)
                serieTotal += a.result;
        }
        newShots.append(s);
        index.addresses.append(a);
    }
    // Ties the addresses to the array just built, so the archer's next series finds them valid and
    // needn't read all the shots again.
    index.shots = newShots;

    QJsonArray rr = archer.value(QLatin1String("round_results")).toArray();
    for (qsizetype j = 0; j < rr.size(); ++j) {
        QJsonObject r = rr.at(j).toObject();
        if (r.value(kRound).toInt() == round) {
            r.insert(kResult, roundTotal);
            rr.replace(j, r);
            break;
        }
    }
    QJsonArray series = archer.value(QLatin1String("series")).toArray();
    bool found = false;
    for (qsizetype j = 0; j < series.size(); ++j) {
        QJsonObject s = series.at(j).toObject();
        if (s.value(kRound).toInt() == round && s.value(kSerie).toInt() == serie) {
            s.insert(kS, serieTotal);
            series.replace(j, s);
            found = true;
            break;
        }
    }
    // The first time a series is entered there is no row to update, so one is added with the same
    // three members the database read gives.
    if (!found) {
        qDebug() << "adding";
        series.append(QJsonObject{{kSerie, serie}, {kS, serieTotal}, {kRound, round}});
    }
    qDebug() << "rr" << roundTotal << "series" << serieTotal;
    archer.insert(QLatin1String("shots"), newShots);
    archer.insert(QLatin1String("series"), series);
    archer.insert(QLatin1String("round_results"), rr);
    // The objects taken out of the cache are copies, so the changed archer has to be put back. The
    // position stays the same and m_cacheIndex remains valid.
    archersCache.replace(i, archer);
}

void API::patchCacheSerieSum(int archer_id, int serie, int round, int sum)
{
    const QString kRound = QStringLiteral("round"), kSerie = QStringLiteral("serie");
    const int i = cachedArcherIndex(archer_id);
    if (i >= 0) {
        QJsonObject archer = archersCache.at(i).toObject();
        qDebug() << "cached archer" << archer_id << "----";
        auto matches = [&](const QJsonValue &v) {
            const QJsonObject o = v.toObject();
            return o.value(kRound).toInt() == round && o.value(kSerie).toInt() == serie;
        };
        QJsonArray series;
        // The round is added up from the series' sums, since a series entered as a bare sum has no
        // shots to add. With 30 in series 1 and series 2 changed from 28 to 25, it starts at 25
        // and ends at 55.
        int roundTotal = sum;
        for (const QJsonValue &v : archer.value(QStringLiteral("series")).toArray()) {
            if (matches(v))
                continue;
            series.append(v);
            if (v.toObject().value(kRound).toInt() == round)
                roundTotal += v.toObject().value(QStringLiteral("s")).toInt();
        }
        qDebug() << "sum:" << roundTotal;
        // The old entry was left out above, so the series appears once, now at the end of the
        // array.
        series.append(QJsonObject{{kSerie, serie}, {kRound, round}, {QStringLiteral("s"), sum}});

        // The database no longer holds this series' shots; neither does the cache.
        QJsonArray shots;
        for (const QJsonValue &v : archer.value(QStringLiteral("shots")).toArray())
            if (!matches(v))
                shots.append(v);

        QJsonArray rr = archer.value(QStringLiteral("round_results")).toArray();
        for (int j = 0; j < rr.size(); ++j) {
            QJsonObject r = rr.at(j).toObject();
            if (r.value(kRound).toInt() == round) {
                r.insert(QStringLiteral("result"), roundTotal);
                rr.replace(j, r);
                break;
            }
        }
        archer.insert(QStringLiteral("round_results"), rr);
        archer.insert(QStringLiteral("series"), series);
        // m_shotIndex needs no change here: patchCacheSerie() compares its array with the cached
        // one and reads the addresses anew if they differ.
        archer.insert(QStringLiteral("shots"), shots);
        archersCache.replace(i, archer);
        return;
    }
}

// ---------------------------------------------------------------- HTTP client

void API::setSlave(const QString &master)
{
    qDebug() << Q_FUNC_INFO << master;
    slave = master;
}

// Posts to the master; path follows the address directly and so must begin with a slash. Returns
// null if no master is set. The reply is the caller's to release with deleteLater(), and without
// wait it is normally still unfinished.
QNetworkReply *API::request(QString path, QJsonObject body, bool wait)
{
    qDebug() << Q_FUNC_INFO << path;
    if (slave.isEmpty())
        return nullptr;
    QNetworkRequest req(QUrl(QStringLiteral("http://") + slave + path, QUrl::TolerantMode));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // This limit applies to a stall, a time in which no bytes move. The limit on the whole
    // duration is set in waitForReply().
    req.setTransferTimeout(requestTimeoutMs);
    QNetworkReply *reply = manager->post(req, QJsonDocument(body).toJson(QJsonDocument::Indented));
    if (wait)
        waitForReply(reply);
    return reply;
}

QNetworkReply *API::requestGet(QString path, bool wait)
{
    if (slave.isEmpty())
        return nullptr;
    QNetworkRequest req(QUrl(QStringLiteral("http://") + slave + path, QUrl::TolerantMode));
    req.setTransferTimeout(requestTimeoutMs);
    QNetworkReply *reply = manager->get(req);
    if (wait)
        waitForReply(reply);
    return reply;
}

// Takes a complete URL and does not depend on slave, unlike request(). It returns after the reply
// has finished, successfully or not, or null if the body could not be compressed.
QNetworkReply *API::requestGzip(QString url, QJsonObject body)
{
    qDebug() << Q_FUNC_INFO << url;
    QByteArray compressed;
    // A body that could not be compressed is not sent at all: half a document would be
    // taken for the whole competition.
    if (!gzipCompress(QJsonDocument(body).toJson(QJsonDocument::Compact), &compressed, 3)) {
        qWarning() << "gzip compression failed, nothing sent";
        return nullptr;
    }
    QNetworkRequest req{QUrl(url)};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    req.setRawHeader("Content-Encoding", "gzip");
    // Set here so that the caller can read the size sent from the reply's request.
    req.setHeader(QNetworkRequest::ContentLengthHeader, compressed.size());
    req.setTransferTimeout(requestTimeoutMs);
    QNetworkReply *reply = manager->post(req, compressed);
    waitForReply(reply);
    return reply;
}

// Waits in a nested event loop until the reply has finished; a reply that takes longer
// than requestTimeoutMs in all is aborted (it then finishes with OperationCanceledError).
bool API::waitForReply(QNetworkReply *reply)
{
    // A reply that has already finished won't send the signal again, and the loop would have
    // nothing to end it.
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // abort() makes the reply send finished, which ends the loop. With the reply as context,
        // the connection goes away along with it.
        connect(&timer, &QTimer::timeout, reply, [reply] {
            qWarning() << "request timed out:" << reply->url().toString();
            reply->abort();
        });
        timer.start(requestTimeoutMs);
        if (!reply->isFinished())
            loop.exec();
    }
    return replySucceeded(reply);
}

// Accepts null, so callers can pass on what request() returned. The status must be 2xx as well:
// 204 passes, 304 doesn't, and a reply without a status counts as 0 and fails.
bool API::replySucceeded(QNetworkReply *reply)
{
    if (!reply || !reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return false;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 200 && status < 300;
}

// Waits for the master's answer. Failure and a missing master both give an empty object, which
// callers see as an answer without members.
QJsonObject API::slaveRead(const QString &path)
{
    QNetworkReply *reply = requestGet(path, true);
    if (!reply)
        return {};
    QJsonObject result;
    if (replySucceeded(reply))
        result = parseReply(reply);
    else
        qWarning() << "master read failed:" << path << reply->errorString();
    reply->deleteLater();
    return result;
}

// readAll() takes the body out of the reply, so a reply can be parsed only once.
QJsonObject API::parseReply(QNetworkReply *reply)
{
    qDebug() << Q_FUNC_INFO;
    return parseReply(reply->readAll());
}

// Text that isn't valid JSON, an empty body included, is logged and gives an empty object.
QJsonObject API::parseReply(QByteArray bytes)
{
    qDebug() << Q_FUNC_INFO;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << bytes;
        qWarning() << "Json parse error: " << error.errorString();
        return {};
    }
    // The return type is an object, so a bare array is wrapped under a fixed member name.
    if (doc.isArray())
        return {{QStringLiteral("non_field_errors"), doc.array()}};
    return doc.object();
}

void API::compsReceived(QNetworkReply *reply)
{
    QJsonObject comps = parseReply(reply);
    // As in competitions(), the pointer is good only during the signal. The reply is not released
    // here.
    emit gotCompetitions(&comps);
}
