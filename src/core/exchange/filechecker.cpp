#include "core/exchange/filechecker.h"

#include "core/exchange/columnrules.h"
#include "core/exchange/exchangefile.h"

#include <QJsonArray>

namespace Exchange {

namespace {

const std::vector<CheckedMember> &divisionMembers()
{
    static const std::vector<CheckedMember> members = [] {
        const QString table = QStringLiteral("divizions");
        std::vector<CheckedMember> out;
        for (const char *column : {"id", "name", "shortname", "editable", "od", "one_gender"}) {
            const QString c = QLatin1String(column);
            out.push_back({c, &columnRule(table, c), false});
        }
        return out;
    }();
    return members;
}

} // namespace

bool FileChecker::divisions(const QJsonObject &owner)
{
    return rows(owner, QStringLiteral("divizions"), QString(),
                [this](const QJsonObject &d, const QString &place) {
                    if (!row(d, divisionMembers(), place))
                        return false;
                    qint64 id = 0;
                    if (integerOf(d.value(QStringLiteral("id")), &id))
                        m_listed.insert(id);
                    if (!DivisionMap::takes(d, &id))
                        return true;
                    m_taken.insert(id);
                    return divisionName(d, id, place);
                });
}

bool FileChecker::divisionName(const QJsonObject &d, qint64 id, const QString &place)
{
    // The import finds a division by its name: two of one name would become one, and one
    // named as a built-in division would take the archers into it.
    const QString name = d.value(QStringLiteral("name")).toString();
    const QString key = divisionNameKey(name);
    const QString where = place + QStringLiteral(", столбец «name»");
    if (m_builtIn.contains(key))
        return fail(where, QStringLiteral("name"),
                    QStringLiteral("дивизион «%1» называется так же, как встроенный дивизион «%2»")
                        .arg(name, m_builtIn.value(key)));
    const auto other = m_names.constFind(key);
    if (other != m_names.constEnd() && other->first != id)
        return fail(where, QStringLiteral("name"),
                    QStringLiteral("дивизион «%1» называется так же, как дивизион «%2»")
                        .arg(name, other->second));
    if (other == m_names.constEnd())
        m_names.insert(key, {id, name});
    return true;
}

bool FileChecker::row(const QJsonObject &o, const std::vector<CheckedMember> &members,
                      const QString &place)
{
    for (const CheckedMember &m : members) {
        QVariant stored;
        if (!member(*m.rule, o, m.member, place, &stored))
            return false;
        if (m.division && !stored.isNull()
            && !division(stored.toLongLong(),
                         place + QStringLiteral(", столбец «%1»").arg(m.member), m.member))
            return false;
    }
    return true;
}

bool FileChecker::division(qint64 id, const QString &where, const QString &column)
{
    // 0 ("every division", or none) and the built-in divisions keep their ids.
    if ((id >= 0 && id <= LastBuiltInDivision) || m_taken.contains(id))
        return true;
    return fail(where, column,
                m_listed.contains(id)
                    ? QStringLiteral("дивизион %1 в файле без названия").arg(id)
                    : QStringLiteral("дивизион %1 не найден среди дивизионов файла").arg(id));
}

bool FileChecker::rows(const QJsonObject &owner, const QString &key, const QString &parent,
                       const std::function<bool(const QJsonObject &, const QString &)> &check)
{
    const auto it = owner.constFind(key);
    if (it == owner.constEnd())
        return true;
    if (!it.value().isArray()) {
        const QString here = QStringLiteral("таблица «%1»").arg(key);
        m_rows.append({key, -1});
        return fail(parent.isEmpty() ? here : parent + QStringLiteral(", ") + here, QString(),
                    QStringLiteral("нужен список строк, а в файле %1").arg(describe(it.value())));
    }
    const QJsonArray list = it.value().toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString place = rowPlace(parent, key, i + 1);
        m_rows.append({key, i});
        if (!list.at(i).isObject())
            return fail(place, QString(),
                        QStringLiteral("нужна строка таблицы (объект), а в файле %1")
                            .arg(describe(list.at(i))));
        if (!check(list.at(i).toObject(), place))
            return false;
        m_rows.removeLast();
    }
    return true;
}

bool FileChecker::member(const ColumnRule &rule, const QJsonObject &o, const QString &name,
                         const QString &place, QVariant *stored)
{
    const auto it = o.constFind(name);
    QVariant value;
    QString why;
    if (it == o.constEnd()) {
        if (!rule.required())
            return true;
        why = missingValue(rule);
    } else if (storedValue(rule, it.value(), &value, &why)) {
        if (stored)
            *stored = value;
        return true;
    }
    return fail(place + QStringLiteral(", столбец «%1»").arg(name), name, why);
}

QString FileChecker::rowPlace(const QString &parent, const QString &key, qsizetype row)
{
    const QString here = QStringLiteral("таблица «%1», строка %2").arg(key).arg(row);
    return parent.isEmpty() ? here : parent + QStringLiteral(", ") + here;
}

bool FileChecker::fail(const QString &where, const QString &column, const QString &why)
{
    m_error = where + QStringLiteral(": ") + why;
    m_failure = {m_rows, column, why};
    return false;
}

} // namespace Exchange
