#include "core/publishing/publishing.h"

#include "core/sql.h"
#include "core/update/updaterules.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

namespace Publishing {

namespace {

QString trimmedBase(const QString &base)
{
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

// Runs a statement and hands every row to `take`; false (and the reason) when it failed.
template <typename Take>
bool eachRow(const QString &sql, const QVariantList &binds, QString *error, Take take)
{
    QSqlQuery q = Sql::prepared(sql, binds);
    q.setForwardOnly(true);
    if (!q.exec()) {
        *error = q.lastError().text();
        qDebug() << "publish document:" << *error << sql;
        return false;
    }
    const QSqlRecord rec = q.record();
    while (q.next())
        take(q, rec);
    return true;
}

// Every row of a statement as an object.
bool rows(const QString &sql, const QVariantList &binds, QJsonArray *out, QString *error)
{
    return eachRow(sql, binds, error, [out](const QSqlQuery &q, const QSqlRecord &rec) {
        out->append(Sql::rowObject(q, rec));
    });
}

// The rows of a child table for every owner at once: the first selected column is the
// owner's id, the others form the row objects, grouped by owner.
bool groupedRows(const QString &sql, const QVariantList &binds, QHash<int, QJsonArray> *out,
                 QString *error)
{
    return eachRow(sql, binds, error, [out](const QSqlQuery &q, const QSqlRecord &rec) {
        (*out)[q.value(0).toInt()].append(Sql::rowObject(q, rec, 1));
    });
}

struct ChildArray
{
    const char *member;
    const char *sql; // owner id first; "?" is the competition id
};

const ChildArray kArcherArrays[] = {
    {"series", "SELECT archer_id, round, serie, s FROM series"},
    {"shots", "SELECT archer_id, round, serie, result, extra_ten FROM shots"},
    {"round_results", "SELECT archer_id, round, result FROM round_results"},
    {"finals", "SELECT archer_id, final, result, competitor, pair, target, fn, winer, duel, "
               "set_result, duel2, duel3 FROM finals"},
    {"final_shots", "SELECT archer_id, final, serie, result FROM final_shots"},
    {"final_add_order", "SELECT archer_id, forder, comment FROM final_add_order"},
};

const ChildArray kTeamArrays[] = {
    {"team_shots", "SELECT team_id, final, serie, result FROM team_shots"},
    {"team_rounds", "SELECT team_id, round, result, competitor, pair, target, fn, winer, duel, "
                    "duel_result, set_result FROM team_rounds"},
    {"team_members", "SELECT team_id, archer_id, points FROM team_members"},
};

const struct
{
    const char *member;
    const char *sql;
} kReferenceArrays[] = {
    {"rounds", "SELECT distance, series, shots, target, category, n, gender FROM rounds "
               "WHERE comp_id = ? ORDER BY id"},
    {"disciplines",
     "SELECT category, gender, title FROM disciplines WHERE comp_id = ? ORDER BY id"},
    {"judges", "SELECT judge, category, pos, city, print, jorder FROM judges WHERE comp_id = ? "
               "ORDER BY id"},
    {"comp_final_set", "SELECT category, gender, final_type, team_final_type FROM comp_final_set "
                       "WHERE comp_id = ? ORDER BY id"},
    {"comp_norm_set", "SELECT category, gender, norm_id FROM comp_norm_set WHERE comp_id = ? "
                      "ORDER BY id"},
};

// Fills each owner's arrays; an owner without rows gets an empty array.
template <size_t N>
bool addChildArrays(QJsonArray *owners, const ChildArray (&arrays)[N], const QString &ownerFilter,
                    int compId, QString *error)
{
    QList<QHash<int, QJsonArray>> grouped;
    for (const ChildArray &a : arrays) {
        QHash<int, QJsonArray> byOwner;
        if (!groupedRows(QLatin1String(a.sql) + ownerFilter + QStringLiteral(" ORDER BY id"),
                         {compId}, &byOwner, error))
            return false;
        grouped.append(byOwner);
    }
    for (qsizetype i = 0; i < owners->size(); ++i) {
        QJsonObject owner = owners->at(i).toObject();
        const int id = owner.value(QLatin1String("id")).toInt();
        for (size_t k = 0; k < N; ++k)
            owner.insert(QLatin1String(arrays[k].member), grouped.at(qsizetype(k)).value(id));
        owners->replace(i, owner);
    }
    return true;
}

// Whether a JSON value is a number without a fraction that fits a qint64 (an int). The
// toolkit's conversions answer anything else (a fraction, a value at or beyond 2^63) with
// the default they are given, so two different defaults tell a refused value from a real
// one, and no number is ever cast unchecked.
bool isWhole64(const QJsonValue &v)
{
    return v.isDouble() && v.toInteger(0) == v.toInteger(1);
}

bool isWholeInt(const QJsonValue &v)
{
    return v.isDouble() && v.toInt(0) == v.toInt(1);
}

} // namespace

bool isAllowedServiceAddress(const QString &base)
{
    const QUrl url(trimmedBase(base), QUrl::StrictMode);
    return UpdateRules::isAllowedUrl(url) && url.query().isEmpty() && url.fragment().isEmpty();
}

QString publishUrl(const QString &base)
{
    return trimmedBase(base) + QStringLiteral("/api/publish");
}

QString publicPageUrl(const QString &base, const QString &hpub)
{
    return trimmedBase(base) + QStringLiteral("/c/") + hpub;
}

bool isValidPublicKey(const QString &hpub)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    return form.match(hpub).hasMatch();
}

QJsonObject buildDocument(int compId, QString *error)
{
    QString why;
    const auto failed = [&] {
        if (error)
            *error = why;
        return QJsonObject();
    };
    QJsonArray competitionRow;
    if (!rows(QStringLiteral("SELECT title, city, cdate, cdate2, template_id, logo1, logo2, "
                             "shifts, usex, hedit AS hash, teams AS teamst FROM competitions "
                             "WHERE id = ?"),
              {compId}, &competitionRow, &why)
        || competitionRow.isEmpty()) {
        if (why.isEmpty())
            why = QStringLiteral("no competition %1").arg(compId);
        return failed();
    }
    QJsonObject competition = competitionRow.first().toObject();

    QJsonArray archers;
    QJsonArray teams;
    const bool ok =
        rows(QStringLiteral("SELECT id, lastname, firstname, middlename, bdate, gender, level, "
                            "category, city, region, traner, shift, target, result_level, ext_id "
                            "FROM archers WHERE comp_id = ? ORDER BY id"),
             {compId}, &archers, &why)
        && addChildArrays(&archers, kArcherArrays,
                          QStringLiteral(" WHERE archer_id IN "
                                         "(SELECT id FROM archers WHERE comp_id = ?)"),
                          compId, &why)
        && rows(QStringLiteral("SELECT id, title, city, points, category, gender, extras, tens, "
                               "nines FROM teams WHERE comp_id = ? ORDER BY id"),
                {compId}, &teams, &why)
        && addChildArrays(&teams, kTeamArrays,
                          QStringLiteral(" WHERE team_id IN "
                                         "(SELECT id FROM teams WHERE comp_id = ?)"),
                          compId, &why);
    if (!ok)
        return failed();
    competition.insert(QStringLiteral("archers"), archers);
    competition.insert(QStringLiteral("teams"), teams);

    // Only the divisions a user added: the three built-in ones every copy of the program has.
    QJsonArray divizions;
    if (!rows(QStringLiteral("SELECT id, name, shortname, od, one_gender FROM divizions "
                             "WHERE id > ? ORDER BY id"),
              {3}, &divizions, &why))
        return failed();
    competition.insert(QStringLiteral("divizions"), divizions);
    for (const auto &r : kReferenceArrays) {
        QJsonArray list;
        if (!rows(QLatin1String(r.sql), {compId}, &list, &why))
            return failed();
        competition.insert(QLatin1String(r.member), list);
    }
    return QJsonObject{{QStringLiteral("competition"), competition}};
}

QSet<int> archerIds(const QJsonObject &document)
{
    QSet<int> ids;
    const QJsonArray archers = document.value(QLatin1String("competition"))
                                   .toObject()
                                   .value(QLatin1String("archers"))
                                   .toArray();
    for (const QJsonValue &a : archers)
        ids.insert(a.toObject().value(QLatin1String("id")).toInt());
    return ids;
}

Answer readAnswer(int httpStatus, const QByteArray &body)
{
    Answer answer;
    if (httpStatus < 200 || httpStatus > 299) {
        answer.error = QStringLiteral("веб-сервис ответил с кодом %1").arg(httpStatus);
        return answer;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        answer.error = QStringLiteral("ответ веб-сервиса не является объектом JSON");
        return answer;
    }
    const QJsonObject o = doc.object();
    answer.hedit = o.value(QLatin1String("hedit"));
    if (answer.hedit.isUndefined() || answer.hedit.isNull()) {
        answer.error = QStringLiteral("в ответе веб-сервиса нет ключа соревнования");
        return answer;
    }
    // A numeric key is stored as the whole number it is; one that is no such number
    // could only be stored changed.
    if (answer.hedit.isDouble() && !isWhole64(answer.hedit)) {
        answer.error = QStringLiteral("ответ веб-сервиса содержит недопустимый ключ соревнования");
        return answer;
    }
    answer.hpub = o.value(QLatin1String("hpub")).toString();
    if (!isValidPublicKey(answer.hpub)) {
        answer.error = QStringLiteral("ответ веб-сервиса содержит недопустимую ссылку");
        return answer;
    }
    for (const QJsonValue &v : o.value(QLatin1String("archers")).toArray()) {
        const QJsonObject a = v.toObject();
        const QJsonValue id = a.value(QLatin1String("id"));
        const QJsonValue extId = a.value(QLatin1String("ext_id"));
        // Numbers must be ids the columns can hold; a value that is no number reads as 0.
        if ((id.isDouble() && !isWholeInt(id)) || (extId.isDouble() && !isWholeInt(extId))) {
            answer.archers.clear();
            answer.error =
                QStringLiteral("ответ веб-сервиса содержит недопустимый номер спортсмена");
            return answer;
        }
        answer.archers.append({id.toInt(), extId.toInt()});
    }
    answer.ok = true;
    return answer;
}

bool storeAnswer(int compId, const Answer &answer, const QSet<int> &sentArcherIds, QString *error)
{
    // The edit key is kept as the service sent it; a key that is no text or number is kept
    // as its JSON text. readAnswer let through whole numbers only.
    QVariant hedit;
    if (answer.hedit.isDouble())
        hedit = answer.hedit.toInteger(); // 90210, not 90210.0
    else if (answer.hedit.isString() || answer.hedit.isBool())
        hedit = answer.hedit.toVariant();
    else
        hedit = QString::fromUtf8(
            answer.hedit.isArray()
                ? QJsonDocument(answer.hedit.toArray()).toJson(QJsonDocument::Compact)
                : QJsonDocument(answer.hedit.toObject()).toJson(QJsonDocument::Compact));
    Sql::Transaction t;
    t.exec(QStringLiteral("UPDATE competitions SET hedit = ?, hpub = ? WHERE id = ?"),
           {hedit, answer.hpub, compId});
    for (const Answer::ArcherId &a : answer.archers) {
        if (!sentArcherIds.contains(a.id))
            continue;
        t.exec(QStringLiteral("UPDATE archers SET ext_id = ? WHERE id = ? AND comp_id = ?"),
               {a.extId, a.id, compId});
    }
    if (t.commit())
        return true;
    if (error)
        *error = t.error();
    return false;
}

} // namespace Publishing
