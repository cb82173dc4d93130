/*
 * Carries exchange data between disk bytes, JSON values and column values, and matches the
 * divisions of a file to those of a database. readFile yields the bytes that parseObject takes,
 * and fromJson turns single members into column values; toJson, documentText and writeFile go the
 * other way. isIntegerColumn decides from the schema whether a column travels as a number or as
 * text, so export and import have to ask it alike. User divisions are matched by name, because
 * their ids differ between databases. DivisionMap::import has to run before map() can answer for a
 * user division.
 */
#include "core/exchange/exchangefile.h"

#include "core/exchange/columnrules.h"
#include "core/schema.h"
#include "core/sql.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSqlQuery>

#include <cmath>

namespace Exchange {

bool readFile(const QString &path, qint64 limit, QByteArray *bytes, QString *error)
{
    QFile file(path);
    // Unbuffered: a buffered read of a pipe or device would wait for a whole buffer, beyond
    // what is asked for.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        *error = QStringLiteral("Не удалось открыть файл: %1").arg(file.errorString());
        return false;
    }
    // Read one byte beyond the limit, never the whole file: a file that grows while it is
    // read, or a pipe or device that reports no size, is caught as well.
    const QByteArray data = file.read(limit + 1);
    // A file of exactly limit bytes passes. With a limit of 16 * 1024 * 1024, at most 16777217
    // bytes are read and the refusal speaks of 16 МБ.
    if (data.size() > limit) {
        *error = QStringLiteral("Файл слишком большой (больше %1 МБ)").arg(limit / (1024 * 1024));
        return false;
    }
    // read() returns what it got without a status, so a failure halfway looks like a short file
    // until error() is asked. *bytes is set after this test, so a failed call leaves the caller's
    // buffer as it was.
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("Не удалось прочитать файл: %1").arg(file.errorString());
        return false;
    }
    *bytes = data;
    return true;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes to a temporary file and moves it over the target in commit(). Leaving
    // before that discards the temporary file, and the old one stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Не удалось открыть файл для записи: %1").arg(file.errorString());
        return false;
    }
    // The order of the two conditions matters: a short write skips commit(), so partial contents
    // never replace the target.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("Не удалось записать файл: %1").arg(file.errorString());
        return false;
    }
    return true;
}

bool parseObject(const QByteArray &bytes, QJsonObject *object, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("Файл повреждён: %1 (позиция %2)")
                     .arg(parseError.errorString())
                     .arg(parseError.offset);
        return false;
    }
    // Well-formed JSON can still have an array at its top, such as [1,2]. It gets its own message,
    // since the text is not damaged.
    if (!document.isObject()) {
        *error = QStringLiteral("Файл не является файлом обмена");
        return false;
    }
    *object = document.object();
    return true;
}

QByteArray documentText(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool isIntegerColumn(const QString &table, const QString &column)
{
    const Schema::Column *c = Schema::column(table, column);
    if (!c)
        return false;
    // addedAs stands in where createdAs is empty. The prefix test accepts INT, integer or
    // tinyint(1) in any letter case; an unknown column has already returned false and is handled
    // as text.
    const QString definition = (c->createdAs.isEmpty() ? c->addedAs : c->createdAs).toLower();
    return definition.startsWith(QLatin1String("int"))
           || definition.startsWith(QLatin1String("tinyint"));
}

QJsonValue toJson(const QVariant &value, bool integerColumn)
{
    if (value.isNull())
        return QJsonValue(QJsonValue::Null);
    if (integerColumn) {
        bool ok = false;
        // A text holding a number, such as "12", becomes the JSON number 12 too. One that is
        // neither a number nor blank, such as "abc", falls through and goes out as a string.
        const qint64 number = value.toLongLong(&ok);
        if (ok)
            return QJsonValue(number);
        // An empty text that an older version left in a number column holds no number:
        // it is no value, as the imports read it.
        if (value.toString().trimmed().isEmpty())
            return QJsonValue(QJsonValue::Null);
    }
    return QJsonValue(value.toString());
}

namespace {

// NaN, infinities and fractions are turned away before the cast, which is undefined for a double
// outside the range of qint64. 3.0 gives 3; 3.5 gives false and leaves *number alone.
bool wholeNumber(double d, qint64 *number)
{
    // Doubles hold integers exactly up to 2^53.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
        return false;
    *number = static_cast<qint64>(d);
    return true;
}

} // namespace

bool integerOf(const QJsonValue &value, qint64 *number)
{
    if (value.isDouble())
        return wholeNumber(value.toDouble(), number);
    if (value.isString()) {
        bool ok = false;
        // Surrounding spaces are dropped and base 10 is fixed: " 12 " gives 12, while "0x10",
        // "1.5" and "" fail without touching *number.
        const qint64 n = value.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            *number = n;
        return ok;
    }
    return false;
}

QVariant fromJson(const QJsonValue &value, bool integerColumn, bool *present)
{
    *present = true;
    switch (value.type()) {
    case QJsonValue::Null:
        return QVariant();
    case QJsonValue::Double:
    case QJsonValue::String: {
        if (integerColumn) {
            qint64 n = 0;
            return integerOf(value, &n) ? QVariant(n) : QVariant();
        }
        if (value.isString())
            return value.toString();
        // Whole numbers take their own path because QString::number(double) keeps six significant
        // digits: 1234567 would become "1.23457e+06" instead of "1234567".
        qint64 n = 0;
        if (wholeNumber(value.toDouble(), &n))
            return QString::number(n);
        return QString::number(value.toDouble());
    }
    // Undefined lands here as well. QJsonObject::value() gives it for a missing member, so a
    // caller can pass the result on without first asking whether the member exists.
    default:
        *present = false;
        return QVariant();
    }
}

QJsonArray exportDivisions(const QSqlDatabase &db, QString *error)
{
    // The order has to match the SELECT list below, because i picks both the member name and the
    // query column. A new column changes both lists and the loop's bound of 6.
    static const char *const columns[] = {"id",       "name", "shortname",
                                          "editable", "od",   "one_gender"};
    QJsonArray result;
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT id, name, shortname, editable, od, one_gender FROM divizions "
                       "WHERE id > ? ORDER BY id"),
        {LastBuiltInDivision}, db);
    // The array is empty after a failure and also when the database has no user divisions, so the
    // caller has to look at *error to tell them apart.
    if (!Sql::run(q)) {
        *error = QStringLiteral("Не удалось прочитать дивизионы");
        return result;
    }
    while (q.next()) {
        QJsonObject o;
        for (int i = 0; i < 6; ++i) {
            const QString column = QLatin1String(columns[i]);
            o.insert(column,
                     toJson(q.value(i), isIntegerColumn(QStringLiteral("divizions"), column)));
        }
        result.append(o);
    }
    return result;
}

QHash<QString, QString> builtInDivisionNames(const QSqlDatabase &db)
{
    QHash<QString, QString> names;
    for (const Database::BuiltInDivision &d : Database::builtInDivisions) {
        const QString name = QString::fromUtf8(d.name);
        names.insert(divisionNameKey(name), name);
    }
    QSqlQuery q =
        Sql::prepared(QStringLiteral("SELECT name FROM divizions WHERE id >= 1 AND id <= ?"),
                      {LastBuiltInDivision}, db);
    if (!Sql::run(q))
        return names;
    while (q.next()) {
        const QString name = q.value(0).toString();
        // A built-in division that still has its first name is already in the hash. A renamed one
        // adds a second key, so its old and new names are both barred.
        if (!names.contains(divisionNameKey(name)))
            names.insert(divisionNameKey(name), name);
    }
    return names;
}

bool divisionNameFree(const QString &name, int exceptId, QString *why, const QSqlDatabase &db)
{
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT id, name FROM divizions WHERE id <> ? ORDER BY id"), {exceptId}, db);
    if (!Sql::run(q)) {
        if (why)
            *why = QStringLiteral("Не удалось прочитать дивизионы");
        return false;
    }
    const QString key = divisionNameKey(name);
    QHash<int, QString> builtInNow; // the other built-in divisions' names here
    while (q.next()) {
        const int id = q.value(0).toInt();
        const QString other = q.value(1).toString();
        // Collected before the comparison, so that the loop over the first names, reached only
        // when no row clashed, can show what a renamed division is called here.
        if (id >= 1 && id <= LastBuiltInDivision)
            builtInNow.insert(id, other);
        if (divisionNameKey(other) != key)
            continue;
        if (why)
            *why = id <= LastBuiltInDivision
                       ? QStringLiteral("так называется встроенный дивизион «%1»").arg(other)
                       : QStringLiteral("так уже называется дивизион «%1»").arg(other);
        return false;
    }
    // A renamed built-in division keeps its first name on every other computer.
    for (const Database::BuiltInDivision &d : Database::builtInDivisions) {
        const QString first = QString::fromUtf8(d.name);
        // A built-in division may go back to its own first name. If division 2 is renamed here,
        // its first name stays taken for the others although no row holds it.
        if (d.id == exceptId || divisionNameKey(first) != key)
            continue;
        if (why)
            *why = builtInNow.contains(d.id)
                       ? QStringLiteral("так называется встроенный дивизион «%1» (здесь он "
                                        "переименован в «%2»)")
                             .arg(first, builtInNow.value(d.id))
                       : QStringLiteral("так называется встроенный дивизион «%1»").arg(first);
        return false;
    }
    return true;
}

bool DivisionMap::takes(const QJsonObject &division, qint64 *fileId)
{
    qint64 id = 0;
    // toString() gives an empty text for a name that is no string, so a numeric name counts as
    // none. FileChecker::divisions applies this same test, which keeps check and import agreed on
    // the divisions that count.
    if (!integerOf(division.value(QStringLiteral("id")), &id) || id <= LastBuiltInDivision
        || division.value(QStringLiteral("name")).toString().isEmpty())
        return false;
    *fileId = id;
    return true;
}

bool DivisionMap::import(Sql::Transaction &transaction, const QJsonArray &divisions)
{
    // Names are compared here, not by the server: its collation could treat other names
    // alike. A user division is found by its exact name first, then by one of its key, and
    // never among the built-in ones (the file's check refuses a division named as one).
    QHash<QString, int> byName;
    QHash<QString, int> byKey;
    QSqlQuery existing =
        transaction.query(QStringLiteral("SELECT id, name FROM divizions WHERE id > ? ORDER BY id"),
                          {LastBuiltInDivision});
    if (!transaction.ok())
        return false;
    while (existing.next()) {
        const int id = existing.value(0).toInt();
        const QString name = existing.value(1).toString();
        // Rows arrive in id order and the first one keeps the entry, so of two divisions sharing a
        // name or key the lower id is matched.
        if (!byName.contains(name))
            byName.insert(name, id);
        if (!byKey.contains(divisionNameKey(name)))
            byKey.insert(divisionNameKey(name), id);
    }

    const QString table = QStringLiteral("divizions");
    for (const QJsonValue &element : divisions) {
        const QJsonObject d = element.toObject();
        qint64 fileId = 0;
        if (!takes(d, &fileId))
            continue;
        const QString name = d.value(QStringLiteral("name")).toString();
        if (m_ids.contains(fileId))
            continue;
        const QString key = divisionNameKey(name);
        // 0 means that neither lookup found anything; it cannot be a real match, as the query
        // above reads only ids beyond LastBuiltInDivision.
        int id = byName.value(name, byKey.value(key, 0));
        if (id == 0) {
            // An imported division is always the user's own: it can be edited and removed.
            QStringList columns{QStringLiteral("name"), QStringLiteral("editable")};
            QVariantList values{name, 1};
            for (const char *column : {"shortname", "od", "one_gender"}) {
                const QString c = QLatin1String(column);
                bool present = false;
                const QVariant v = fromJson(d.value(c), isIntegerColumn(table, c), &present);
                if (present) {
                    columns.append(c);
                    values.append(v);
                }
            }
            // One placeholder per column: three columns give "?,?,?," and dropping the last comma
            // leaves "?,?,?". Only the fixed column names are joined into the statement; the
            // file's values are bound.
            const QString marks = QStringLiteral("?,").repeated(columns.size()).chopped(1);
            QSqlQuery insert =
                transaction.query(QStringLiteral("INSERT INTO divizions (%1) VALUES (%2)")
                                      .arg(columns.join(QLatin1Char(',')), marks),
                                  values);
            if (!transaction.ok())
                return false;
            id = insert.lastInsertId().toInt();
            // Entering the new division at once lets a later entry with the same name but another
            // file id reuse it instead of inserting a twin.
            byName.insert(name, id);
            byKey.insert(key, id);
            ++m_created;
        }
        m_ids.insert(fileId, id);
    }
    return true;
}

bool DivisionMap::map(qint64 fileId, int *id) const
{
    // Negative ids go on to the lookup and fail there, since m_ids holds only ids that takes()
    // accepted. *id is left alone in that case.
    if (fileId >= 0 && fileId <= LastBuiltInDivision) {
        *id = int(fileId);
        return true;
    }
    const auto it = m_ids.constFind(fileId);
    if (it == m_ids.constEnd())
        return false;
    *id = it.value();
    return true;
}

} // namespace Exchange
