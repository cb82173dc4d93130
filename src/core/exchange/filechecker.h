#pragma once

// The check that the competition file and the people file pass before anything of them is
// written, and that their exports pass before they write a file. Every member that an import
// takes is checked against its column (Exchange::columnRule), every row is an object, every
// division a row names is one the import takes: built in (0 to 3) or listed by the file with
// a name, and the divisions the file lists have names of their own (divisionNameKey): none
// is named as another division of the file or as a built-in division. The first that does
// not fit refuses the whole file; the message says where it stands: the table by the file's
// own key, the row from 1 and the column, e.g. «таблица «archers», строка 3, столбец
// «category»: дивизион 7 не найден среди дивизионов файла».

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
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
    // Where a refused value stands and why it was refused.
    struct Failure
    {
        // The lists by the file's key and the row (from 0) in each, from the outermost down
        // to the refused row (a row of -1: the list itself); empty for the owner of the
        // outermost lists (the competition of a competition file).
        QList<QPair<QString, qsizetype>> rows;
        QString column; // the member; empty when the row or the list itself is refused
        QString why;    // what the column takes and what the file holds
    };

    // The built-in divisions' names by their key, in this database and in a new one
    // (Exchange::builtInDivisionNames): no division of the file may take one of them.
    void setBuiltInDivisions(const QHash<QString, QString> &namesByKey) { m_builtIn = namesByKey; }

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

    // Refuses a row for a reason that no single member's rule states (a series that holds
    // more shots than its round's series): column names the member to correct.
    bool refuse(const QString &place, const QString &column, const QString &why)
    {
        return fail(place + QStringLiteral(", столбец «%1»").arg(column), column, why);
    }

    // «таблица «key», строка N», inside parent when given.
    static QString rowPlace(const QString &parent, const QString &key, qsizetype row);

    // What the user is to correct for a refused value of a file the program is writing:
    // `prefix`, then the rows from owner down as the windows show them («спортсмен «Петров
    // Иван»», «дивизион «Арбалет»», …), the field by its label («поле «Фамилия»») and why.
    // ownerTable: the table of owner's own members, for a failure in owner itself. The people
    // file's "peoples" rows are shown as archers.
    static QString correction(const QStringList &prefix, const QJsonObject &owner,
                              const QString &ownerTable, const Failure &failure);

    // Why the file was refused: the place and what the column takes.
    const QString &error() const { return m_error; }
    const Failure &failure() const { return m_failure; }

private:
    bool fail(const QString &where, const QString &column, const QString &why);
    bool division(qint64 id, const QString &where, const QString &column);
    bool divisionName(const QJsonObject &d, qint64 id, const QString &place);

    QSet<qint64> m_listed;                          // the ids of the file's divisions
    QSet<qint64> m_taken;                           // those of them that the import takes
    QHash<QString, QPair<qint64, QString>> m_names; // their names' keys: id and name
    QHash<QString, QString> m_builtIn;
    QList<QPair<QString, qsizetype>> m_rows; // where the check stands
    QString m_error;
    Failure m_failure;
};

} // namespace Exchange
