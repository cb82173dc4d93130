/*
 * Turns an exported competition into a form without row ids. The lists of divisions, archers,
 * teams and images first become id-to-name tables; a recursive walk then copies the tree, drops
 * the id fields and swaps references for names. The logo references are resolved last, from the
 * object as it was before the walk.
 */
#include "competitioncanonical.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <functional>

QJsonObject canonicalCompetition(const QJsonObject &document)
{
    QJsonObject c = document.value(QStringLiteral("competition")).toObject();
    QHash<qint64, QString> divisions, archers, teams, images;
    for (const QJsonValue &d : c.value(QStringLiteral("divizions")).toArray())
        divisions.insert(d[QStringLiteral("id")].toInteger(), d[QStringLiteral("name")].toString());
    for (const QJsonValue &a : c.value(QStringLiteral("archers")).toArray())
        archers.insert(a[QStringLiteral("id")].toInteger(),
                       a[QStringLiteral("lastname")].toString() + QLatin1Char(' ')
                           + a[QStringLiteral("firstname")].toString());
    for (const QJsonValue &t : c.value(QStringLiteral("teams")).toArray())
        teams.insert(t[QStringLiteral("id")].toInteger(), t[QStringLiteral("title")].toString());
    for (const QJsonValue &i : c.value(QStringLiteral("images")).toArray())
        images.insert(i[QStringLiteral("id")].toInteger(), i[QStringLiteral("path")].toString());

    // Zero and values that are not numbers pass unchanged. An id without an entry becomes a marked
    // text, so 17 gives "?17" and the broken reference shows in a comparison.
    const auto named = [](const QHash<qint64, QString> &names, const QJsonValue &v) -> QJsonValue {
        if (!v.isDouble() || v.toInteger() == 0)
            return v;
        return names.value(v.toInteger(), QStringLiteral("?%1").arg(v.toInteger()));
    };
    // Array elements are walked with the key of their array, so an object inside "finals" still
    // sees "finals" as key. That decides whether its competitor is an archer or a team.
    std::function<QJsonValue(const QString &, const QJsonValue &)> walk =
        [&](const QString &key, const QJsonValue &v) -> QJsonValue {
        if (v.isArray()) {
            QJsonArray out;
            for (const QJsonValue &e : v.toArray())
                out.append(walk(key, e));
            return out;
        }
        if (!v.isObject())
            return v;
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const QString k = it.key();
            if (k == QLatin1String("id"))
                continue;
            // Values up to 3 stay numbers; from 4 on they are looked up as division ids.
            if (k == QLatin1String("category") && it.value().toInteger() > 3)
                out.insert(k, named(divisions, it.value()));
            else if (k == QLatin1String("archer_id")
                     || (k == QLatin1String("competitor") && key == QLatin1String("finals")))
                out.insert(k, named(archers, it.value()));
            else if (k == QLatin1String("competitor") && key == QLatin1String("team_rounds"))
                out.insert(k, named(teams, it.value()));
            else
                out.insert(k, walk(k, it.value()));
        }
        return out;
    };
    c.remove(QStringLiteral("divizions"));
    QJsonObject result = walk(QString(), c).toObject();
    // A logo missing from the export stays missing: inserting an undefined value adds no key.
    for (const char *logo : {"logo1", "logo2"})
        result.insert(QLatin1String(logo), named(images, c.value(QLatin1String(logo))));
    return result;
}

QString prettyJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}
