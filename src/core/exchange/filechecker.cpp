/*
 * Checks the values of an exchange file against their column rules and words the first problem
 * found. divisions() has to run before rows that refer to divisions, because it fills the id sets
 * that division() consults. rows() walks a list and hands each row to a callback; row() takes the
 * members of one through member() and then follows its division references. A failure ends the
 * walk through false returns, after fail() has recorded it both as text with table and column
 * names and as a path of rows. correction() turns that path into the names the windows show.
 */
#include "core/exchange/filechecker.h"

#include "core/exchange/columnrules.h"
#include "core/exchange/exchangefile.h"

#include <QJsonArray>

namespace Exchange {

namespace {

// Built on first use and kept until the program ends. The entries hold the addresses of their
// rules, so columnRule() has to return references that live as long. The closing false says that
// the member is no division reference: the id here is the row's own.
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

// The label under which a window shows a column, for the columns the windows edit.
QString fieldLabel(const QString &table, const QString &column)
{
    // clang-format off
    static const QHash<QString, QString> labels{
        {QStringLiteral("competitions.title"),  QStringLiteral("Название соревнования")},
        {QStringLiteral("competitions.city"),   QStringLiteral("Место проведения")},
        {QStringLiteral("competitions.shifts"), QStringLiteral("Колличество смен")},
        {QStringLiteral("archers.lastname"),    QStringLiteral("Фамилия")},
        {QStringLiteral("archers.firstname"),   QStringLiteral("Имя")},
        {QStringLiteral("archers.middlename"),  QStringLiteral("Отчество")},
        {QStringLiteral("archers.bdate"),       QStringLiteral("Дата рождения")},
        {QStringLiteral("archers.gender"),      QStringLiteral("Пол")},
        {QStringLiteral("archers.level"),       QStringLiteral("Разряд")},
        {QStringLiteral("archers.category"),    QStringLiteral("Дивизион")},
        {QStringLiteral("archers.shift"),       QStringLiteral("Смена")},
        {QStringLiteral("archers.target"),      QStringLiteral("Мишень")},
        {QStringLiteral("archers.result_level"), QStringLiteral("Норматив")},
        {QStringLiteral("archers.misc"),        QStringLiteral("Примечание")},
        {QStringLiteral("teams.title"),         QStringLiteral("Название")},
        {QStringLiteral("teams.category"),      QStringLiteral("Дивизион")},
        {QStringLiteral("team_rounds.result"),  QStringLiteral("Сумма")},
        {QStringLiteral("divizions.name"),      QStringLiteral("Название")},
        {QStringLiteral("divizions.shortname"), QStringLiteral("Аббревиатура")},
        {QStringLiteral("divizions.od"),        QStringLiteral("Порядок")},
        {QStringLiteral("judges.jorder"),       QStringLiteral("Позиция")},
    };
    // clang-format on
    // A person of the register has the archer's fields.
    const QString shown = table == u"peoples" ? QStringLiteral("archers") : table;
    // "peoples.bdate" is looked up as "archers.bdate" and gives «Дата рождения». A column without
    // a label appears under its own name.
    return labels.value(shown + QLatin1Char('.') + column, column);
}

// Blank members and those that are no strings are skipped, so a missing middle name leaves no
// stray space. An empty result makes rowSubject() fall back on the row number.
QString joinedName(const QJsonObject &o, std::initializer_list<const char *> members)
{
    QStringList parts;
    for (const char *m : members) {
        const QString part = o.value(QLatin1String(m)).toString().trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

// A row of a file's lists as the windows show it: «спортсмен «Петров Иван»».
QString rowSubject(const QString &table, const QJsonObject &o, qsizetype row)
{
    const auto quoted = [](const QString &what, const QString &name, const QString &none) {
        return name.isEmpty() ? what + QLatin1Char(' ') + none
                              : QStringLiteral("%1 «%2»").arg(what, name);
    };
    // row counts from 0 and the text from 1: a nameless archer at index 2 reads «спортсмен (строка
    // 3)».
    const QString number = QStringLiteral("(строка %1)").arg(row + 1);
    if (table == u"archers" || table == u"peoples")
        return quoted(QStringLiteral("спортсмен"),
                      joinedName(o, {"lastname", "firstname", "middlename"}), number);
    if (table == u"teams")
        return quoted(QStringLiteral("команда"), joinedName(o, {"title"}), number);
    if (table == u"divizions")
        return quoted(QStringLiteral("дивизион"), joinedName(o, {"name"}), number);
    if (table == u"judges")
        return quoted(QStringLiteral("судья"), joinedName(o, {"judge"}), number);
    if (table == u"images")
        return quoted(QStringLiteral("логотип"), joinedName(o, {"path"}), number);
    // Rounds and series are identified by their own numbers in the file, not by their position in
    // the list.
    if (table == u"rounds")
        return QStringLiteral("круг %1").arg(describe(o.value(QStringLiteral("n"))));
    if (table == u"series" || table == u"shots")
        return QStringLiteral("серия %1 круга %2")
            .arg(describe(o.value(QStringLiteral("serie"))),
                 describe(o.value(QStringLiteral("round"))));
    if (table == u"round_results")
        return QStringLiteral("итог круга %1").arg(describe(o.value(QStringLiteral("round"))));
    return QStringLiteral("таблица «%1», строка %2").arg(table).arg(row + 1);
}

} // namespace

bool FileChecker::divisions(const QJsonObject &owner)
{
    return rows(owner, QStringLiteral("divizions"), QString(),
                [this](const QJsonObject &d, const QString &place) {
                    if (!row(d, divisionMembers(), place))
                        return false;
                    qint64 id = 0;
                    // m_listed takes every whole id, m_taken only those the import will use. The
                    // difference lets division() tell a nameless division from one that the file
                    // does not carry.
                    if (integerOf(d.value(QStringLiteral("id")), &id))
                        m_listed.insert(id);
                    // A division the import leaves out is not refused here for that. If it is
                    // nameless and a row refers to it, that row fails in division().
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
    // Ids 7 and 9 under one key clash, while a second entry with id 7 passes, because the import
    // uses the first entry of an id and skips the others.
    if (other != m_names.constEnd() && other->first != id)
        return fail(where, QStringLiteral("name"),
                    QStringLiteral("дивизион «%1» называется так же, как дивизион «%2»")
                        .arg(name, other->second));
    // The first holder of a key stays, so a later clash is reported against the name that came
    // first.
    if (other == m_names.constEnd())
        m_names.insert(key, {id, name});
    return true;
}

bool FileChecker::row(const QJsonObject &o, const std::vector<CheckedMember> &members,
                      const QString &place)
{
    // The first failing member ends the row. stored starts afresh for each member, so an absent
    // optional one leaves it null and the division lookup is skipped.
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
    // If 5 is taken and 6 is listed without a name, a reference to 5 has passed, 6 gets the first
    // text and an unlisted 7 the second. Negative ids arrive here too, since takes() admits none.
    return fail(where, column,
                m_listed.contains(id)
                    ? QStringLiteral("дивизион %1 в файле без названия").arg(id)
                    : QStringLiteral("дивизион %1 не найден среди дивизионов файла").arg(id));
}

bool FileChecker::rows(const QJsonObject &owner, const QString &key, const QString &parent,
                       const std::function<bool(const QJsonObject &, const QString &)> &check)
{
    // A missing list counts as an empty one. null does not: like any other value that is no array,
    // it is refused below.
    const auto it = owner.constFind(key);
    if (it == owner.constEnd())
        return true;
    if (!it.value().isArray()) {
        const QString here = QStringLiteral("таблица «%1»").arg(key);
        // Index -1 stands for the table as a whole, as there is no row to point to; correction()
        // ends its walk there.
        m_rows.append({key, -1});
        return fail(parent.isEmpty() ? here : parent + QStringLiteral(", ") + here, QString(),
                    QStringLiteral("нужен список строк, а в файле %1").arg(describe(it.value())));
    }
    const QJsonArray list = it.value().toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The place text counts rows from 1 for the reader, while m_rows keeps the index from 0
        // that correction() needs.
        const QString place = rowPlace(parent, key, i + 1);
        m_rows.append({key, i});
        if (!list.at(i).isObject())
            return fail(place, QString(),
                        QStringLiteral("нужна строка таблицы (объект), а в файле %1")
                            .arg(describe(list.at(i))));
        if (!check(list.at(i).toObject(), place))
            return false;
        // Removed only once the row has passed. When fail() runs, m_rows therefore holds the way
        // from the outer table to the failing row, with no finished rows in between.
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
        // An absent optional member passes with *stored untouched, so a caller that reads it has
        // to start with a null QVariant, as row() does.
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
    // With parent "A", key "shots" and row 4 the text is "A, таблица «shots», строка 4". Passing a
    // place on as the parent of an inner list makes it grow from the outside in.
    const QString here = QStringLiteral("таблица «%1», строка %2").arg(key).arg(row);
    return parent.isEmpty() ? here : parent + QStringLiteral(", ") + here;
}

// owner has to be the object that the failed check walked, since the recorded indexes are applied
// to it as they stand. A path of archers at index 4 with column "bdate" gives, after the prefix,
// «спортсмен «Петров Иван», поле «Дата рождения»» and then the reason.
QString FileChecker::correction(const QStringList &prefix, const QJsonObject &owner,
                                const QString &ownerTable, const Failure &failure)
{
    QStringList where = prefix;
    QJsonObject row = owner;
    QString table = ownerTable;
    for (const auto &[key, index] : failure.rows) {
        const QJsonValue list = row.value(key);
        table = key;
        if (index < 0 || !list.isArray()) {
            where.append(QStringLiteral("таблица «%1»").arg(key));
            break;
        }
        // An entry that is no object becomes an empty one here, so a broken archer row is named by
        // its number.
        row = list.toArray().at(index).toObject();
        where.append(rowSubject(key, row, index));
    }
    // table is by now the innermost table of the path, or ownerTable when the path is empty, so
    // the label is looked up for the row that holds the column.
    if (!failure.column.isEmpty())
        where.append(QStringLiteral("поле «%1»").arg(fieldLabel(table, failure.column)));
    return where.join(QStringLiteral(", ")) + QStringLiteral(": ") + failure.why;
}

// Returns false in every case, so a check can record its failure and leave in one statement. The
// path is copied from m_rows at this moment, which lets correction() be called after the walk has
// ended.
bool FileChecker::fail(const QString &where, const QString &column, const QString &why)
{
    m_error = where + QStringLiteral(": ") + why;
    m_failure = {m_rows, column, why};
    return false;
}

} // namespace Exchange
