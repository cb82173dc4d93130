#pragma once

// The check that the competition file and the people file pass before anything of them is
// written. Every member that an import takes is checked against its column
// (Exchange::columnRule), every row is an object, and every division a row names is one the
// import takes: built in (0 to 3) or listed by the file with a name. The first that does not
// fit refuses the whole file; the message says where it stands: the table by the file's own
// key, the row from 1 and the column, e.g. «таблица «archers», строка 3, столбец «category»:
// дивизион 7 не найден среди дивизионов файла».

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace Exchange {

struct ColumnRule;

// A member of a file's rows and what the column it fills takes.
struct CheckedMember
{
    QString member; // the file's key, named in a message
    const ColumnRule *rule;
    bool division = false; // holds a division id
};

class FileChecker
{
public:
    // The file's divisions, the list that owner holds under "divizions" (none when it has
    // no such member): each row is checked with the columns of `divizions`, and the ids
    // that the import takes (Exchange::DivisionMap::takes) are noted for the rows that
    // name them. Call it before the rows that name divisions.
    bool divisions(const QJsonObject &owner);

    // The members of one row; place says where the row stands (rowPlace).
    bool row(const QJsonObject &o, const std::vector<CheckedMember> &members, const QString &place);

    // The rows of the list that owner holds under key (nothing to check when it has no such
    // member): each must be an object and is handed to check with its place. parent: the
    // place of owner when it is itself a row, else empty.
    bool rows(const QJsonObject &owner, const QString &key, const QString &parent,
              const std::function<bool(const QJsonObject &, const QString &)> &check);

    // One member of a row against a rule. A missing member fits unless its column needs a
    // value (*stored then stays NULL); *stored, when given, gets the value as the column
    // stores it.
    bool member(const ColumnRule &rule, const QJsonObject &o, const QString &name,
                const QString &place, QVariant *stored = nullptr);

    // «таблица «key», строка N», inside parent when given.
    static QString rowPlace(const QString &parent, const QString &key, qsizetype row);

    // Why the file was refused: the place and what the column takes.
    const QString &error() const { return m_error; }

private:
    bool fail(const QString &where, const QString &why);
    bool division(qint64 id, const QString &where);

    QSet<qint64> m_listed; // the ids of the file's divisions
    QSet<qint64> m_taken;  // those of them that the import takes
    QString m_error;
};

} // namespace Exchange
