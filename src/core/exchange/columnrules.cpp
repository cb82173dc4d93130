/*
 * Checks each value meant for a competition table against the rule of its column and converts it
 * to the form to be stored. The rules are built once by buildRules; columnRule looks one up or
 * falls back on the column's type, and typedRule narrows a few for input by hand. Two checkers
 * apply them: storedValue to JSON values of an exchange file, typedValue to the text of an input
 * field, with typedField adding the lookup and the field's label. On refusal they leave *stored
 * untouched and explain the reason in a message made of what was expected and what was found.
 */
#include "core/exchange/columnrules.h"

#include "core/appcontext.h"
#include "core/exchange/exchangefile.h"
#include "core/finals/bracket.h"
#include "core/finals/matchscores.h"
#include "core/scoring/scorerules.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Exchange {

namespace {

// The program reads every integer column as an int.
constexpr qint64 kIntMin = std::numeric_limits<int>::min();
// Both limits are kept as qint64, so a number such as 3000000000 is compared at full width and
// refused, not wrapped into some int first.
constexpr qint64 kIntMax = std::numeric_limits<int>::max();

// A round has at most 99999 shots (the round dialog takes five digits), so at most as many
// series. Its series sums and its total stay within what its shots can score on its face
// (ScoreRules::maxScore): the competition file checks that against its own rounds; these
// column rules are the widest a round can give.
constexpr qint64 kMaxRoundShots = 99999;
// Shifts and butts of the target allocation go up to 99.
constexpr qint64 kMaxShift = 99;
// The deepest bracket starts with 32 pairs: 64 seeds.
constexpr qint64 kMaxPairs = Bracket::stagePairs.front();
// Match ends and shoot-off arrows are typed into two-digit fields; what each scores is held
// by the competition file's check (MatchScores).
constexpr qint64 kMaxEndValue = 99;

ColumnRule range(qint64 min, qint64 max)
{
    return ColumnRule::integer(min, max);
}

// Once codes is filled, the checkers look only at that list and ignore min and max, so a number
// between two stages is refused although it lies within 0 to 32.
ColumnRule stages()
{
    // The stages a match is shot in, and 0 for the placings.
    ColumnRule rule = range(0, kMaxPairs);
    rule.codes.append(0);
    for (const int pairs : Bracket::stagePairs)
        rule.codes.append(pairs);
    // The order matters only for the message, where expected lists the codes from low to high; the
    // membership test does not need it.
    std::sort(rule.codes.begin(), rule.codes.end());
    return rule;
}

// One row of the table in buildRules. Table and column are joined with a dot to form the lookup
// key, such as "shots.round".
struct Entry
{
    const char *table;
    const char *column;
    ColumnRule rule;
};

// Builds the map from "table.column" to rule. The named rules come first so that columns of the
// same meaning share one limit; changing a name's range changes every column that uses it.
QHash<QString, ColumnRule> buildRules()
{
    const ColumnRule text{ColumnRule::Text, 0, 0, {}};
    const ColumnRule name{ColumnRule::Name, 0, 0, {}};
    const ColumnRule flag = range(0, 1);
    const ColumnRule archerGender = range(0, 1); // 0 men, 1 women
    const ColumnRule groupGender = range(0, 2);  // rounds and settings 0 all; teams 2 mixed
    // A level is an index into sportLevels, so the upper limit follows the size of that list: ten
    // levels would allow 0 to 9.
    const ColumnRule level = range(0, qint64(sportLevels.size()) - 1);
    // The results table stores -1 when the blank item of its level editor is chosen.
    const ColumnRule achievedLevel = range(-1, qint64(sportLevels.size()) - 1);
    const ColumnRule face = range(0, ScoreRules::FaceCount - 1);
    const ColumnRule shift = range(0, kMaxShift);
    const ColumnRule shotValue = range(0, ScoreRules::MaxShotValue);
    const ColumnRule shotCount = range(0, kMaxRoundShots);
    const ColumnRule roundTotal =
        range(0, ScoreRules::maxScore(kMaxRoundShots, ScoreRules::SpecialFace));
    const ColumnRule roundSize = range(1, kMaxRoundShots); // series and shots of a round
    const ColumnRule number = range(1, kIntMax);           // round numbers, distances
    const ColumnRule stage = stages();
    const ColumnRule pair = range(0, kMaxPairs);
    // Two seeds for each pair: 2 * 32 = 64 is the highest, and 0 is accepted as well.
    const ColumnRule seed = range(0, 2 * kMaxPairs);
    const ColumnRule outcome = range(-1, 1); // lost, undecided, won
    // A match's rows are its ends, then its shoot-off arrows under the one series after them;
    // the upgrade deletes every individual row numbered beyond that at each start.
    const ColumnRule individualEndNumber = range(1, MatchScores::IndividualShootOffSerie);
    const ColumnRule teamEndNumber = range(1, MatchScores::TeamShootOffSerie);
    const ColumnRule endValue = range(0, kMaxEndValue);
    const ColumnRule total = range(0, kIntMax);       // sums over any number of rows
    const ColumnRule order = range(kIntMin, kIntMax); // typed freely
    // Only the range is checked here, not whether a row with that id exists.
    const ColumnRule reference = range(0, kIntMax);   // 0: none

    // clang-format off
    const Entry entries[] = {
        {"competitions",    "title",           text},
        {"competitions",    "city",            text},
        {"competitions",    "cdate",           text},
        {"competitions",    "cdate2",          text},
        {"competitions",    "template_id",     reference},
        {"competitions",    "shifts",          shift},
        {"competitions",    "usex",            flag},
        {"competitions",    "teams",           flag},
        {"competitions",    "mixes",           flag},
        {"competitions",    "logo1",           reference},
        {"competitions",    "logo2",           reference},

        {"archers",         "lastname",        name},
        {"archers",         "firstname",       text}, // the archer form takes a blank one
        {"archers",         "middlename",      text},
        {"archers",         "bdate",           text},
        {"archers",         "gender",          archerGender},
        {"archers",         "level",           level},
        {"archers",         "category",        reference},
        {"archers",         "city",            text},
        {"archers",         "region",          text},
        {"archers",         "dept",            text},
        {"archers",         "school",          text},
        {"archers",         "traner",          text},
        {"archers",         "phone",           text},
        {"archers",         "shift",           shift},
        {"archers",         "target",          text},
        {"archers",         "result_level",    achievedLevel},
        {"archers",         "comp",            flag},
        {"archers",         "final",           flag},
        {"archers",         "teams",           flag},
        {"archers",         "team_finals",     flag},
        {"archers",         "dropped",         flag},
        {"archers",         "dropped_comment", text},
        {"archers",         "misc",            text},

        {"series",          "round",           number},
        {"series",          "serie",           roundSize},
        {"series",          "s",               roundTotal},
        {"shots",           "round",           number},
        {"shots",           "serie",           roundSize},
        {"shots",           "result",          shotValue},
        {"shots",           "extra_ten",       flag},
        {"round_results",   "round",           number},
        {"round_results",   "result",          roundTotal},
        {"round_results",   "nines",           shotCount},
        {"round_results",   "tens",            shotCount},
        {"round_results",   "extra_tens",      shotCount},

        {"finals",          "final",           stage},
        {"finals",          "result",          total},
        {"finals",          "competitor",      reference},
        {"finals",          "pair",            pair},
        {"finals",          "target",          text},
        {"finals",          "fn",              seed},
        {"finals",          "winer",           outcome},
        {"finals",          "duel",            outcome},
        {"finals",          "set_result",      text},
        {"finals",          "duel2",           outcome},
        {"finals",          "duel3",           outcome},
        {"final_shots",     "final",           stage},
        {"final_shots",     "serie",           individualEndNumber},
        {"final_shots",     "result",          endValue},
        {"final_add_order", "forder",          total},
        {"final_add_order", "comment",         text},

        {"teams",           "title",           text},
        {"teams",           "city",            text},
        {"teams",           "points",          total},
        {"teams",           "category",        reference},
        {"teams",           "gender",          groupGender},
        {"teams",           "extras",          total},
        {"teams",           "tens",            total},
        {"teams",           "nines",           total},
        {"teams",           "ttype",           text},
        {"team_members",    "archer_id",       reference},
        {"team_members",    "points",          total},
        {"team_rounds",     "round",           stage},
        {"team_rounds",     "result",          total},
        {"team_rounds",     "competitor",      reference},
        {"team_rounds",     "pair",            pair},
        {"team_rounds",     "target",          text},
        {"team_rounds",     "fn",              seed},
        {"team_rounds",     "winer",           outcome},
        {"team_rounds",     "duel",            outcome},
        {"team_rounds",     "duel_result",     text},
        {"team_rounds",     "set_result",      text},
        {"team_rounds",     "ttype",           text},
        {"team_shots",      "final",           stage},
        {"team_shots",      "serie",           teamEndNumber},
        {"team_shots",      "result",          endValue},

        {"rounds",          "distance",        number},
        {"rounds",          "series",          roundSize},
        {"rounds",          "shots",           roundSize},
        {"rounds",          "target",          face},
        {"rounds",          "category",        reference},
        {"rounds",          "n",               number},
        {"rounds",          "gender",          groupGender},
        {"disciplines",     "category",        reference},
        {"disciplines",     "gender",          archerGender},
        {"disciplines",     "title",           text},
        {"disciplines",     "final",           flag},
        {"judges",          "judge",           text},
        {"judges",          "category",        text},
        {"judges",          "pos",             text},
        {"judges",          "city",            text},
        {"judges",          "print",           flag},
        {"judges",          "jorder",          order},
        {"comp_final_set",  "category",        reference},
        {"comp_final_set",  "gender",          groupGender},
        {"comp_final_set",  "final_type",      range(0, 2)}, // 1 cumulative, 2 sets
        {"comp_final_set",  "team_final_type", flag},
        {"comp_norm_set",   "category",        reference},
        {"comp_norm_set",   "gender",          groupGender},
        {"comp_norm_set",   "norm_id",         reference},
        {"images",          "path",            text},

        {"divizions",       "name",            text},
        {"divizions",       "shortname",       text},
        {"divizions",       "editable",        flag},
        {"divizions",       "od",              order},
        {"divizions",       "one_gender",      flag},
    };
    // clang-format on

    QHash<QString, ColumnRule> rules;
    // The key must have exactly the form columnRule asks for. A misspelt table or column raises no
    // error: the real column just gets the wider fallback rule. If a column were listed twice, the
    // later row would win.
    for (const Entry &e : entries)
        rules.insert(QLatin1String(e.table) + QLatin1Char('.') + QLatin1String(e.column), e.rule);
    return rules;
}

bool wholeNumber(const QJsonValue &value, qint64 *number)
{
    // Numbers written as text are accepted, with spaces around them ignored: " 12 " gives 12,
    // while "12.0" and an empty text fail.
    if (value.isString()) {
        bool ok = false;
        *number = value.toString().trimmed().toLongLong(&ok, 10);
        return ok;
    }
    // JSON numbers arrive as doubles: 12.0 passes as 12, and 12.5 is refused. The size limit also
    // keeps the cast below within the range of qint64.
    const double d = value.toDouble();
    // Doubles hold integers exactly up to 2^53.
    if (!std::isfinite(d) || std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
        return false;
    *number = static_cast<qint64>(d);
    return true;
}

} // namespace

// Renders a value for the refusal messages. Text is put in quotes, so the text "5" can be told
// from the number 5.
QString describe(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: {
        // Keeps a long text from flooding the message: of 41 characters the first 40 are shown,
        // followed by an ellipsis.
        constexpr int kShown = 40;
        QString s = value.toString();
        if (s.size() > kShown)
            s = s.left(kShown) + QChar(0x2026);
        return QLatin1Char('"') + s + QLatin1Char('"');
    }
    case QJsonValue::Double:
        // With 17 significant digits a number that is slightly off a whole one is shown as such;
        // the default of 6 would print it as the whole number, and the refusal would make no
        // sense.
        return QString::number(value.toDouble(), 'g', 17);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        return QStringLiteral("список");
    case QJsonValue::Object:
        return QStringLiteral("объект");
    default:
        return QStringLiteral("ничего");
    }
}

namespace {

// Says in words what a rule accepts; it is the first half of every refusal message. It must agree
// with the tests in storedValue and typedValue, or the user is told the wrong limits.
QString expected(const ColumnRule &rule)
{
    switch (rule.kind) {
    case ColumnRule::Integer: {
        // The bounds of the program's int are no limit a user needs to read.
        if (rule.codes.isEmpty() && rule.min <= kIntMin && rule.max >= kIntMax)
            return QStringLiteral("нужно целое число");
        // Reached when only the upper bound is that of int: a round number, with the range 1 to
        // the int maximum, reads as "1 and more".
        if (rule.codes.isEmpty() && rule.max >= kIntMax)
            return QStringLiteral("нужно целое число от %1 и больше").arg(rule.min);
        // Both bounds matter to the user here: a shift in a file reads as "from 0 to 99".
        if (rule.codes.isEmpty())
            return QStringLiteral("нужно целое число от %1 до %2").arg(rule.min).arg(rule.max);
        QStringList codes;
        for (const qint64 code : rule.codes)
            codes.append(QString::number(code));
        return QStringLiteral("нужно одно из чисел %1").arg(codes.join(QStringLiteral(", ")));
    }
    case ColumnRule::Text:
        return QStringLiteral("нужен текст");
    case ColumnRule::Name:
        return QStringLiteral("нужен непустой текст");
    }
    return QString();
}

// Returns false in every case, so a checker can fill the message and fail in one return statement.
// The pointer why is written without a test and must not be null.
bool refuse(const ColumnRule &rule, const QJsonValue &value, QString *why)
{
    *why = QStringLiteral("%1, а в файле %2").arg(expected(rule), describe(value));
    return false;
}

} // namespace

// Finds the rule in three steps: the fixed one for "id", then the table of buildRules, then a
// general rule by the column's type. The reference stays valid because the rules are static and
// never change after they are built.
const ColumnRule &columnRule(const QString &table, const QString &column)
{
    static const QHash<QString, ColumnRule> rules = buildRules();
    static const ColumnRule id = range(1, kIntMax);
    static const ColumnRule integer = range(kIntMin, kIntMax);
    static const ColumnRule text{ColumnRule::Text, 0, 0, {}};
    // Tested before the table, so a key column in any table takes 1 up to the int maximum, and an
    // entry for it in buildRules would have no effect.
    if (column == QLatin1String("id"))
        return id;
    const auto it = rules.constFind(table + QLatin1Char('.') + column);
    if (it != rules.constEnd())
        return it.value();
    // A column without its own entry is still held to its type: an integer column takes the whole
    // range of int, and another one takes any text or null.
    return isIntegerColumn(table, column) ? integer : text;
}

// Checks a value from the file and converts it for the database. What counts as empty depends on
// the kind: an integer column turns null and blank text into NULL, a text column keeps a blank
// text as it is, and a name refuses both.
bool storedValue(const ColumnRule &rule, const QJsonValue &value, QVariant *stored, QString *why)
{
    switch (rule.kind) {
    case ColumnRule::Integer: {
        // An empty value passes before the range or the codes are looked at, so even a column
        // whose rule starts at 1 accepts it as NULL.
        if (value.isNull() || (value.isString() && value.toString().trimmed().isEmpty())) {
            *stored = QVariant();
            return true;
        }
        qint64 n = 0;
        // The type test comes first because wholeNumber would read true or a list as 0. For a
        // gender column, "1" and 1.0 are both stored as 1, and true is refused.
        if (!(value.isDouble() || value.isString()) || !wholeNumber(value, &n))
            return refuse(rule, value, why);
        // A list of codes replaces the range; the two are never combined.
        const bool fits =
            rule.codes.isEmpty() ? n >= rule.min && n <= rule.max : rule.codes.contains(n);
        if (!fits)
            return refuse(rule, value, why);
        *stored = n;
        return true;
    }
    case ColumnRule::Text:
        if (value.isNull()) {
            *stored = QVariant();
            return true;
        }
        // Numbers are not turned into text: a city given as 5 is refused, and "5" is accepted.
        if (!value.isString())
            return refuse(rule, value, why);
        *stored = value.toString();
        return true;
    case ColumnRule::Name:
        // Trimming serves only the test for blank; the name is stored with its outer spaces as the
        // file has it.
        if (!value.isString() || value.toString().trimmed().isEmpty())
            return refuse(rule, value, why);
        *stored = value.toString();
        return true;
    }
    return refuse(rule, value, why);
}

// The message for a column that has no value in the file at all, worded to begin like the refusals
// of storedValue.
QString missingValue(const ColumnRule &rule)
{
    return QStringLiteral("%1, а в файле его нет").arg(expected(rule));
}

// The rule for input by hand, stricter than the file's for the few columns listed here. A file may
// carry shift 0 or a blank competition title, but neither can be typed. A column that is not
// listed gets the same rule as in a file.
const ColumnRule &typedRule(const QString &table, const QString &column)
{
    static const QHash<QString, ColumnRule> narrower{
        {QStringLiteral("competitions.title"), {ColumnRule::Name, 0, 0, {}}},
        {QStringLiteral("competitions.shifts"), range(1, kMaxShift)},
        {QStringLiteral("archers.shift"), range(1, kMaxShift)},
        {QStringLiteral("divizions.name"), {ColumnRule::Name, 0, 0, {}}},
        // A schedule event lasts a whole number of minutes, none negative.
        {QStringLiteral("schedule_template_item.length"), range(0, kIntMax)},
    };
    const auto it = narrower.constFind(table + QLatin1Char('.') + column);
    return it != narrower.constEnd() ? it.value() : columnRule(table, column);
}

// The counterpart of storedValue for text from an input field. The main difference is that a blank
// integer field is refused here and does not become NULL.
bool typedValue(const ColumnRule &rule, const QString &text, QVariant *stored, QString *why)
{
    const QString trimmed = text.trimmed();
    // An empty field gets its own wording, since quoting an empty text would tell the user little.
    // Otherwise the text is quoted as typed, with its outer spaces, and cut by describe when it is
    // long.
    const auto refuseTyped = [&] {
        *why = trimmed.isEmpty()
                   ? QStringLiteral("%1, а поле пустое").arg(expected(rule))
                   : QStringLiteral("%1, а введено %2").arg(expected(rule), describe(text));
        return false;
    };
    switch (rule.kind) {
    case ColumnRule::Integer: {
        bool ok = false;
        // Blank text and anything but a whole decimal number leave ok false, so "" and "12.5" are
        // refused before the limits are compared.
        const qint64 n = trimmed.toLongLong(&ok, 10);
        const bool fits =
            ok && (rule.codes.isEmpty() ? n >= rule.min && n <= rule.max : rule.codes.contains(n));
        if (!fits)
            return refuseTyped();
        *stored = n;
        return true;
    }
    case ColumnRule::Name:
        if (trimmed.isEmpty())
            return refuseTyped();
        *stored = text;
        return true;
    // Plain text has nothing to fail on: a blank field is accepted, and outer spaces are kept.
    case ColumnRule::Text:
        *stored = text;
        return true;
    }
    return refuseTyped();
}

// Checks one input field and puts its label before the reason, so the user sees which field is
// meant. Both output pointers may be null; with stored null the call is a pure check.
bool typedField(const QString &table, const QString &column, const QString &label,
                const QString &text, QVariant *stored, QString *why)
{
    // typedValue needs real targets for both outputs, so locals stand in and the caller's pointers
    // are tested before they are written.
    QVariant value;
    QString reason;
    if (!typedValue(typedRule(table, column), text, &value, &reason)) {
        if (why)
            *why = label + QStringLiteral(": ") + reason;
        return false;
    }
    if (stored)
        *stored = value;
    return true;
}

// Makes the key by which division names can be compared regardless of case and outer spaces: "
// Блочный Лук" and "блочный лук" give the same key. Spaces inside the name still count. The key is
// for comparing, not for display or storing as the name.
QString divisionNameKey(const QString &name)
{
    return name.trimmed().toCaseFolded();
}

} // namespace Exchange
