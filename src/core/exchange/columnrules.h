#pragma once

// What a member of an exchange file may hold for each column it fills, written down once:
// integers, texts and names, and for integers the values that the program itself stores in
// that column (codes for genders and flags, possible values for scores and counts, positive
// ids). An import checks every member against its column before it writes anything, and
// refuses the whole file when one does not fit.
//
// The windows that store these columns check what is typed with the same rules (typedValue),
// or with a narrower rule of their own, so that whatever the program stores its own files
// take back.

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVariant>

namespace Exchange {

struct ColumnRule
{
    enum Kind {
        Integer, // a whole number within [min, max], or one of codes when codes are given
        Text,    // a string
        Name,    // a string that is more than blanks; the member must be there
    };
    Kind kind = Text;
    qint64 min = 0;
    qint64 max = 0;
    QList<qint64> codes;

    bool required() const { return kind == Name; }

    static ColumnRule integer(qint64 min, qint64 max) { return {Integer, min, max, {}}; }
};

// The rule of a column. A column that the exchange files do not fill takes what its
// declared type says: an integer column any value of the program's int, others text.
const ColumnRule &columnRule(const QString &table, const QString &column);

// A file member as the column stores it. null is NULL; so is an empty text in an integer
// column (earlier files wrote NULL that way), and an integer column also takes a text
// holding a whole number. False when the column cannot take the member (*why then says what
// the column takes and what the file holds); true, false, arrays and objects never fit.
bool storedValue(const ColumnRule &rule, const QJsonValue &value, QVariant *stored, QString *why);

// What a message shows of a member's value: numbers and short texts as they are (long
// texts cut), the kind of anything else ("список", "объект").
QString describe(const QJsonValue &value);

// Why a required member that is missing does not fit.
QString missingValue(const ColumnRule &rule);

// What a window takes for a column: the column's rule, narrower where a value the files take
// back from earlier versions is still plainly wrong when typed now (shifts start at 1; a
// competition and a division need a name; a schedule event's duration is 0 minutes or more).
const ColumnRule &typedRule(const QString &table, const QString &column);

// A value typed by the user as the column stores it: an integer column takes the text of a
// whole number within the rule (blanks around it ignored), a name column a text that is
// more than blanks, a text column any text. False when the text does not fit: *why then
// says what the column takes and what was typed, e.g. «нужно целое число от 1 до 99, а
// введено "две"».
bool typedValue(const ColumnRule &rule, const QString &text, QVariant *stored, QString *why);

// A window's field checked by typedRule(table, column); on refusal *why (when given) names the
// field by its label: «Смена: нужно целое число от 1 до 99, а введено "две"». stored may be
// null when only the check is wanted.
bool typedField(const QString &table, const QString &column, const QString &label,
                const QString &text, QVariant *stored, QString *why);

// The key by which division names are told apart: blanks around a name and letter case do
// not make another name. No two divisions (built in or added) have names of one key, so that
// the files, which carry a user division by its name, bring every archer back into his own.
QString divisionNameKey(const QString &name);

} // namespace Exchange
