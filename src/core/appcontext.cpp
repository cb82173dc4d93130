/*
 * Builds the display texts of divisions, groups and disciplines on top of four division lookups
 * cached in the one application-wide object. A lookup answers from its cache or reads the
 * divisions again, from the local database or, in slave mode, from the master's JSON list; both
 * paths turn the values into text, so callers need not know the source. The titles use the lookups
 * without asking for a reload, so a renamed division shows up in them once the lookup concerned
 * has been called with reload. Level names, settings texts and normative sets do not touch these
 * caches.
 */
#include "appcontext.h"

#include "api.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QJsonObject>
#include <QJsonValue>
#include <QSettings>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

const std::array<SportLevel, 11> sportLevels = {{
    {0, QStringLiteral("бр")},
    {1, QStringLiteral("3юн")},
    {2, QStringLiteral("2юн")},
    {3, QStringLiteral("1юн")},
    {4, QStringLiteral("3")},
    {5, QStringLiteral("2")},
    {6, QStringLiteral("1")},
    {7, QStringLiteral("КМС")},
    {8, QStringLiteral("МС")},
    {9, QStringLiteral("МСМК")},
    {10, QStringLiteral("ЗМС")},
}};

QString sportLevelName(int code)
{
    // Checked before the code is used as an index: 7 gives "КМС", while -1 and 11 fall outside the
    // eleven entries and give an empty name.
    if (code < 0 || code >= int(sportLevels.size()))
        return QString();
    return sportLevels[code].name;
}

QString settingText(QSettings *settings, const QString &key, const QString &defaultValue)
{
    const QVariant value = settings->value(key);
    // The type is checked first because toString() on an unsuitable value also gives an empty
    // text, which would look like a stored empty setting. An INI entry with unquoted commas, such
    // as a, b, is read as a string list and so ends in the default.
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return value.toString();
    default:
        return defaultValue; // absent, @Invalid(), an unknown @Variant, a list, ...
    }
}

namespace {

// Division ids come from the database or from a master instance; an id beyond this would
// only make the short-name list grow without bound.
constexpr int maxDivizionId = 100000;

// A JSON value of the master's division list as text; numbers in decimal.
QString jsonText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // toInteger() gives 0 for a number with a fraction, so the comparison fails for 2.5 and
        // the text becomes "2.5". Whole numbers take the integer path because
        // QString::number(double) keeps six significant digits: 1000000 would come out as "1e+06".
        const qint64 whole = value.toInteger();
        return double(whole) == d ? QString::number(whole) : QString::number(d);
    }
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return QString();
    }
}

QString distanceText(int distance)
{
    // 3D rounds store their course as a distance code.
    if (distance == 330)
        return QStringLiteral("3-30");
    if (distance == 345)
        return QStringLiteral("3-45");
    return QString::number(distance);
}

} // namespace

// The settings are opened here, but api stays null until it is assigned from outside. Until then
// slaveMode() is false and the lookups read the database.
AppContext::AppContext()
    : settings(
        new QSettings(QDir::homePath() + QStringLiteral("/.vantrel.conf"), QSettings::IniFormat))
{}

AppContext::~AppContext()
{
    delete settings; // writes pending values to the file
}

AppContext *AppContext::instance()
{
    // Constructed on first use, destroyed at process exit.
    static AppContext context;
    return &context;
}

bool AppContext::slaveMode() const
{
    return api && !api->slave.isEmpty();
}

QList<DivizionRecord> AppContext::divizions(bool reload)
{
    // Each lookup has its own cache, so a reload here leaves the other three as they were. After
    // an edit of the divisions, each lookup in use needs its own reload.
    if (!reload && !m_divizions.isEmpty())
        return m_divizions;
    QList<DivizionRecord> result;
    if (slaveMode()) {
        const QJsonObject all = api->divizions();
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonObject d = it.value().toObject();
            result.append(
                {{QStringLiteral("id"), jsonText(d.value(QLatin1String("id")))},
                 {QStringLiteral("short_name"), jsonText(d.value(QLatin1String("shortname")))},
                 {QStringLiteral("name"), jsonText(d.value(QLatin1String("name")))},
                 {QStringLiteral("one_gender"), jsonText(d.value(QLatin1String("one_gender")))},
                 {QStringLiteral("od"), jsonText(d.value(QLatin1String("od")))}});
        }
        // A QJsonObject is walked in the order of its keys, so the display order has to be
        // restored from "od". The text is compared as a number, since as text "10" would come
        // before "9"; divisions with equal "od" keep their key order.
        std::stable_sort(result.begin(), result.end(),
                         [](const DivizionRecord &a, const DivizionRecord &b) {
                             return a.value(QStringLiteral("od")).toDouble()
                                    < b.value(QStringLiteral("od")).toDouble();
                         });
    } else {
        QSqlQuery q(
            QStringLiteral("SELECT id, shortname, name,one_gender,od FROM divizions order by od"));
        while (q.next()) {
            result.append({{QStringLiteral("id"), q.value(0).toString()},
                           {QStringLiteral("short_name"), q.value(1).toString()},
                           {QStringLiteral("name"), q.value(2).toString()},
                           {QStringLiteral("one_gender"), q.value(3).toString()},
                           {QStringLiteral("od"), q.value(4).toString()}});
        }
    }
    m_divizions = result;
    return m_divizions;
}

QStringList AppContext::divizionShortNames(bool reload)
{
    if (!reload && !m_shortNames.isEmpty())
        return m_shortNames;
    QStringList result;
    // Grows the list until id is a valid index, then fills that slot; id 3 put into an empty list
    // leaves slots 0 to 2 empty. The range check must come first: a negative id would index before
    // the list, and a huge one would fill memory with empty names.
    auto put = [&result](int id, const QString &shortName) {
        if (id < 0 || id > maxDivizionId)
            return;
        while (result.size() <= id)
            result.append(QString());
        result[id] = shortName;
    };
    if (slaveMode()) {
        const QJsonObject all = api->divizions();
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonObject d = it.value().toObject();
            put(d.value(QLatin1String("id")).toInt(),
                jsonText(d.value(QLatin1String("shortname"))));
        }
    } else {
        QSqlQuery max(QStringLiteral("SELECT max(id) FROM divizions"));
        const int maxId = max.next() ? max.value(0).toInt() : 0;
        // Putting an empty name at the highest id sizes the list in one go, so its length is that
        // id plus one. max() over an empty table is NULL, which reads as 0, and the clamp keeps a
        // value above the limit from being refused by put.
        put(std::clamp(maxId, 0, maxDivizionId), QString());
        QSqlQuery q(QStringLiteral("SELECT id,shortname FROM divizions order by od"));
        while (q.next())
            put(q.value(0).toInt(), q.value(1).toString());
    }
    m_shortNames = result;
    return m_shortNames;
}

QHash<QString, QString> AppContext::divizionNames(bool reload)
{
    if (!reload && !m_divizionNames.isEmpty())
        return m_divizionNames;
    QHash<QString, QString> result;
    if (slaveMode()) {
        // The keys of the master's object are taken over as they are. groupTitle looks names up by
        // the decimal text of the id, so both sources must deliver keys of that form.
        const QJsonObject all = api->divizions();
        for (auto it = all.begin(); it != all.end(); ++it)
            result.insert(it.key(), jsonText(it.value().toObject().value(QLatin1String("name"))));
    } else {
        QSqlQuery q(QStringLiteral("SELECT id,name,od FROM divizions"));
        while (q.next())
            result.insert(q.value(0).toString(), q.value(1).toString());
    }
    m_divizionNames = result;
    return m_divizionNames;
}

QMap<int, DivizionRecord> AppContext::divizionsById(bool reload)
{
    if (!reload && !m_divizionsById.isEmpty())
        return m_divizionsById;
    QMap<int, DivizionRecord> result;
    if (slaveMode()) {
        const QJsonObject all = api->divizions();
        for (auto it = all.begin(); it != all.end(); ++it) {
            const QJsonObject d = it.value().toObject();
            DivizionRecord record;
            // A record from the master carries all of its fields under the master's own names. The
            // short name is added once more as "short_name", the key that the database branch
            // uses.
            for (auto f = d.begin(); f != d.end(); ++f)
                record.insert(f.key(), jsonText(f.value()));
            record.insert(QStringLiteral("short_name"),
                          jsonText(d.value(QLatin1String("shortname"))));
            result.insert(d.value(QLatin1String("id")).toInt(), record);
        }
    } else {
        QSqlQuery q(QStringLiteral("SELECT id, shortname, name,one_gender,od FROM divizions"));
        while (q.next()) {
            result.insert(q.value(0).toInt(),
                          {{QStringLiteral("id"), q.value(0).toString()},
                           {QStringLiteral("short_name"), q.value(1).toString()},
                           {QStringLiteral("name"), q.value(2).toString()},
                           {QStringLiteral("one_gender"), q.value(3).toString()},
                           {QStringLiteral("odr"), q.value(4).toString()}});
        }
    }
    m_divizionsById = result;
    return m_divizionsById;
}

QString AppContext::groupTitle(int category, int gender)
{
    // Gender here counts 0 men, 2 mixed and anything else women, which differs from the numbering
    // in the rounds table.
    QString genderWord;
    if (gender == 0)
        genderWord = QStringLiteral("Мужчины");
    else if (gender == 2)
        genderWord = QStringLiteral("Микс");
    else
        genderWord = QStringLiteral("Женщины");

    const QString name = divizionNames().value(QString::number(category));
    // value() gives an empty record for an unknown category and adds nothing to the cache. Such a
    // category therefore fails the one-gender test and gets an empty name followed by the gender
    // word.
    if (divizionsById().value(category).value(QStringLiteral("one_gender")) == QLatin1String("1"))
        return name;
    return name + QStringLiteral(" - ") + genderWord;
}

// Tries the sources in order: the stored title unless composedOnly is set, then the plain group
// title for a final, then a title composed from the rounds. Two 70 m rounds of 36 shots end as
// "70м(36+36 выстр.)+Финал.", because a distance is named once while the shots are listed per
// round.
QString AppContext::disciplineTitle(int compId, int category, int gender, bool composedOnly,
                                    bool final)
{
    if (!composedOnly) {
        QSqlQuery q;
        // The order by id with a limit of one makes the choice steady when a group has several
        // disciplines. Without final the query does not look at that column, so a row marked as
        // final can match too.
        q.prepare(
            final ? QStringLiteral("SELECT title FROM disciplines WHERE comp_id=? AND category=? "
                                   "AND gender=? AND final=1 ORDER BY id LIMIT 1")
                  : QStringLiteral("SELECT title FROM disciplines WHERE comp_id=? AND category=? "
                                   "AND gender=? ORDER BY id LIMIT 1"));
        q.addBindValue(compId);
        q.addBindValue(category);
        q.addBindValue(gender);
        if (q.exec() && q.next())
            return q.value(0).toString();
    }

    if (final)
        return groupTitle(category, gender);

    QStringList distances;
    QStringList shots;
    QSqlQuery q;
    q.prepare(QStringLiteral(
        "SELECT category, gender,distance, shots FROM rounds WHERE comp_id=? ORDER BY id"));
    q.addBindValue(compId);
    q.exec();
    while (q.next()) {
        const int roundCategory = q.value(0).toInt();
        const int roundGender = q.value(1).toInt(); // 0 all, 1 men, 2 women
        // Category 0 marks a round shot by all divisions, so it counts for whichever one is asked
        // for.
        if (roundCategory != category && roundCategory != 0)
            continue;
        // The rounds table numbers genders one higher than the group does, as 0 is taken by "all":
        // men are 1 there and 0 here, women 2 there and 1 here. A mixed group (2) thus matches
        // none of the single-gender rounds and takes those marked 0.
        if (roundGender - 1 != gender && roundGender != 0)
            continue;
        const QString distance = distanceText(q.value(2).toInt()) + QStringLiteral("м");
        if (!distances.contains(distance))
            distances.append(distance);
        shots.append(QString::number(q.value(3).toInt()));
    }

    // A division id above the largest known one has no short name.
    const QString shortName = divizionShortNames().value(category);
    return groupTitle(category, gender) + QStringLiteral(" - Дисциплина \"") + shortName
           + QStringLiteral(" - ") + distances.join(QStringLiteral(", ")) + QStringLiteral("(")
           + shots.join(QStringLiteral("+")) + QStringLiteral(" выстр.)+Финал.\"");
}

QList<QHash<QString, QString>> AppContext::normatives(const QString &country)
{
    QList<QHash<QString, QString>> result;
    QFile file(QStringLiteral(":/normatives_") + country + QStringLiteral(".xml"));
    // A country without a compiled-in file is no error: the open fails and the list stays empty,
    // without a log entry. A file that exists but cannot be parsed is logged.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return result;
    QDomDocument doc;
    if (!doc.setContent(&file)) {
        qDebug() << Q_FUNC_INFO << "unreadable normatives file" << file.fileName();
        return result;
    }
    const QDomNodeList competitions = doc.elementsByTagName(QStringLiteral("competition"));
    for (int i = 0; i < competitions.count(); ++i) {
        const QDomElement competition = competitions.at(i).toElement();
        // A competition element without any normative below it has nothing to offer for selection
        // and is left out.
        if (competition.elementsByTagName(QStringLiteral("normative")).isEmpty())
            continue;
        result.append({{QStringLiteral("id"), competition.attribute(QStringLiteral("id"))},
                       {QStringLiteral("title"), competition.attribute(QStringLiteral("title"))}});
    }
    return result;
}
