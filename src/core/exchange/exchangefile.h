#pragma once

// What the competition and people exchange files and the CSV import share: reading and
// writing files with a size limit, the JSON text, the conversion between stored column
// values and JSON values, and the division map by name.

#include "core/database.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <iterator>

namespace Sql {
class Transaction;
}

namespace Exchange {

// Largest files the imports read. A competition of several thousand archers with every
// shot is a few tens of megabytes.
constexpr qint64 MaxJsonFileSize = 256 * 1024 * 1024;
constexpr qint64 MaxCsvFileSize = 16 * 1024 * 1024;
// Largest logo image an imported competition may name.
constexpr qint64 MaxImageFileSize = 16 * 1024 * 1024;

// Reads the whole file, refusing one larger than limit. On failure *error says why.
bool readFile(const QString &path, qint64 limit, QByteArray *bytes, QString *error);
// Writes the file whole or not at all (an existing file is replaced only on success).
bool writeFile(const QString &path, const QByteArray &bytes, QString *error);

// The top-level object of a JSON text. Anything else (no JSON, a cut text, an array) is
// refused with a reason.
bool parseObject(const QByteArray &bytes, QJsonObject *object, QString *error);
// The indented JSON text of an exchange file (members in ascending order of their keys).
QByteArray documentText(const QJsonObject &object);

// Whether the column holds integers (by its schema definition); every other column is
// written as text.
bool isIntegerColumn(const QString &table, const QString &column);

// A stored value as the file writes it: NULL as null, an integer column's number as a
// JSON number, an empty (or blank) text in an integer column as null, everything else as a
// JSON string.
QJsonValue toJson(const QVariant &value, bool integerColumn);

// A file member as the column stores it. Sets *present to false for members that carry no
// value (true, false, arrays, objects): the column then keeps its default. null is NULL.
// An integer column takes a whole number or a text holding one; an empty text (what
// earlier files wrote for NULL) and any other text give NULL. A text column takes a
// string, or a number as its text.
QVariant fromJson(const QJsonValue &value, bool integerColumn, bool *present);

// A whole number held by a file member, as reference ids are: a JSON number without
// fraction or a text holding one. False for anything else.
bool integerOf(const QJsonValue &value, qint64 *number);

// The built-in divisions have ids 1 to 3 (compound, recurve, traditional bow); the user's
// own come after them.
constexpr int LastBuiltInDivision = int(std::size(Database::builtInDivisions));

// The user's divisions (id above 3) as the exchange files list them.
QJsonArray exportDivisions(const QSqlDatabase &db, QString *error);

// The names that no user division of a file may have, by their key (divisionNameKey): those
// the built-in divisions have in a new database (Database::builtInDivisions), and those they
// have in this one, where the organiser may have renamed them. A file goes to any computer,
// and every database finds a user division by its name; one named as a built-in division
// would take its archers into that division there.
QHash<QString, QString> builtInDivisionNames(const QSqlDatabase &db = QSqlDatabase::database());

// Whether a division (exceptId: the one being renamed, 0 for a new one) may take the name:
// no other division of the database, built in or added, has a name of the same key
// (divisionNameKey), and no other built-in division has it in a new database. Otherwise
// false and *why (when given) says which division has it; false too when the divisions
// cannot be read.
bool divisionNameFree(const QString &name, int exceptId, QString *why = nullptr,
                      const QSqlDatabase &db = QSqlDatabase::database());

// From the division ids of a file to the ids of this database. Built-in divisions (1 to
// 3) and 0 ("every division") keep their ids; a user division is found by its name (the
// exact name first, then one of the same key) among the user's divisions, or created.
class DivisionMap
{
public:
    // Whether a division of a file is taken (its id, when it is, in *fileId): one with an
    // id above 3 and a name. The others are left out, and a file whose rows name one of
    // them is refused by its check (Exchange::FileChecker) before it is imported.
    static bool takes(const QJsonObject &division, qint64 *fileId);

    // Maps the file's divisions that are taken inside the transaction (the first of the
    // file's divisions with the same id). Returns false when a statement failed (the
    // transaction holds the reason).
    bool import(Sql::Transaction &transaction, const QJsonArray &divisions);

    // The database id for a file id; false when the file id names no division of the file.
    bool map(qint64 fileId, int *id) const;
    int created() const { return m_created; }

private:
    QHash<qint64, int> m_ids;
    int m_created = 0;
};

} // namespace Exchange
