/*
 * Turns CSV bytes into archers and writes them into one competition. parse calls splitLines for
 * trimmed fields, drops the header and unusable lines, and turns each remaining line into an
 * Archer; importArchers then takes that list on its own and never sees the file. Bad codes, flags
 * and dates become defaults during parsing, so the import has no values left to refuse. One
 * transaction covers the reading of the archers already there and the inserts, and a set of keys
 * filled from both keeps duplicates out.
 */
#include "core/exchange/ianseocsv.h"

#include "core/appcontext.h"
#include "core/sql.h"

#include <QDate>
#include <QDebug>
#include <QSet>
#include <QSqlQuery>
#include <QStringDecoder>

namespace IanseoCsv {

namespace {

// The highest index parse reads is 20 (the school), so a line needs 21 fields before any at() call
// is in range.
constexpr int kMinFields = 21;

// Texts are stored as texts, an empty one included, never as NULL.
QString text(const QString &s)
{
    // Qt binds a null QString as SQL NULL, but an empty one that is not null as an empty text.
    return s.isNull() ? QStringLiteral("") : s;
}

bool hasLetter(const QString &s)
{
    for (const QChar c : s) {
        if (c.isLetter())
            return true;
    }
    return false;
}

bool isHeader(const QStringList &fields)
{
    if (fields.size() < kMinFields)
        return false;
    // A data line has a gender of one character at most and a date without letters, such as
    // 1990-05-17. Either test alone marks a header.
    return fields.at(12).size() > 1 || hasLetter(fields.at(15));
}

// A level code 0 to 10, or the name of one ("КМС"); 0 for anything else.
int levelOf(const QString &text)
{
    bool ok = false;
    const int code = text.toInt(&ok);
    // A text that reads as a number is never looked up as a name: "11" gives 0 at once.
    if (ok)
        return code >= 0 && code <= 10 ? code : 0;
    for (const SportLevel &level : sportLevels) {
        if (level.name.compare(text, Qt::CaseInsensitive) == 0)
            return level.code;
    }
    return 0;
}

// A participation flag 0 or 1; the column's default for anything else.
int flagOf(const QString &text, int defaultValue)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // With a default of 1, "0" gives 0, while "2" and an empty field both give 1.
    return ok && (value == 0 || value == 1) ? value : defaultValue;
}

QString archerKey(const QString &last, const QString &first, const QString &bdate, int category)
{
    // The unit separator keeps the parts apart, so that "ab" with "c" and "a" with "bc" give
    // different keys. The category is part of the key: one person may be entered once in each
    // division.
    return QStringList{last, first, bdate, QString::number(category)}.join(QChar(0x1f));
}

} // namespace

QList<QStringList> splitLines(const QByteArray &bytes)
{
    QList<QStringList> result;
    const QList<QByteArray> lines = bytes.split('\n');
    QChar separator = QLatin1Char(';');
    bool first = true;
    // A single-byte code page: every line decodes on its own.
    QStringDecoder decode("windows-1251");
    for (const QByteArray &raw : lines) {
        QString line = decode(raw);
        line.remove(QLatin1Char('\r'));
        if (first) {
            // "a,b,c" is a single field when split by ";", so the comma is taken for this line and
            // all later ones.
            if (line.split(QLatin1Char(';')).size() < 3)
                separator = QLatin1Char(',');
            first = false;
        }
        if (line.trimmed().isEmpty())
            continue;
        QStringList fields = line.split(separator);
        for (QString &f : fields)
            f = f.trimmed();
        result.append(fields);
    }
    return result;
}

Parsed parse(const QByteArray &bytes)
{
    Parsed parsed;
    const QList<QStringList> lines = splitLines(bytes);
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList &f = lines.at(i);
        // Blank lines are already gone, so index 0 is the first line that holds text.
        if (i == 0 && isHeader(f)) {
            parsed.headerSkipped = true;
            continue;
        }
        // The size test must come first: at(10) and at(11) are out of range on a short line.
        if (f.size() < kMinFields || f.at(10).isEmpty() || f.at(11).isEmpty()) {
            ++parsed.skipped;
            continue;
        }
        Archer a;
        a.lastname = f.at(10);
        a.firstname = f.at(11);
        // 1990-05-17 is stored as 17.05.1990; 0000-00-00 is no valid date and gives an empty text.
        // The duplicate check compares this stored form, so both sides must use the same format.
        const QDate birth = QDate::fromString(f.at(15), QStringLiteral("yyyy-MM-dd"));
        a.bdate =
            birth.isValid() ? birth.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("");
        a.gender = f.at(12) == QLatin1String("F") ? 1 : 0;
        a.level = levelOf(f.at(16));
        a.category = f.at(2) == QLatin1String("C") ? 1 : 2;
        a.city = f.at(14);
        a.school = f.at(20);
        a.comp = flagOf(f.at(5), 1);
        a.final = flagOf(f.at(6), 1);
        a.teams = flagOf(f.at(7), 0);
        a.teamFinals = flagOf(f.at(8), 0);
        parsed.archers.append(a);
    }
    return parsed;
}

ImportReport importArchers(const QList<Archer> &archers, int compId, const QSqlDatabase &db)
{
    ImportReport report;
    QSqlQuery exists = Sql::prepared(
        QStringLiteral("SELECT COUNT(*) FROM competitions WHERE id = ?"), {compId}, db);
    if (!Sql::run(exists) || !exists.next() || exists.value(0).toInt() == 0) {
        report.error = QStringLiteral("Нет текущего соревнования: спортсмены не импортированы");
        return report;
    }

    Sql::Transaction t(db);
    QSet<QString> present;
    QSqlQuery existing =
        t.query(QStringLiteral(
                    "SELECT lastname, firstname, bdate, category FROM archers WHERE comp_id = ?"),
                {compId});
    while (t.ok() && existing.next())
        present.insert(archerKey(existing.value(0).toString(), existing.value(1).toString(),
                                 existing.value(2).toString(), existing.value(3).toInt()));

    QSqlQuery insert(t.database());
    if (t.ok()
        && !insert.prepare(QStringLiteral(
            "INSERT INTO archers (comp_id, firstname, lastname, bdate, gender, level, category, "
            "city, region, school, comp, final, teams, team_finals) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")))
        t.fail(QStringLiteral("Не удалось подготовить запрос"));

    int added = 0;
    int duplicates = 0;
    for (const Archer &a : archers) {
        if (!t.ok())
            break;
        const QString key = archerKey(a.lastname, a.firstname, a.bdate, a.category);
        if (present.contains(key)) {
            ++duplicates;
            continue;
        }
        present.insert(key);
        // The order is that of the columns in the INSERT, first name before last name, and the
        // city is given twice to fill the region too. Values are bound by position, so a change to
        // either list needs the same change in the other.
        const QVariantList values{compId,       text(a.firstname), text(a.lastname), text(a.bdate),
                                  a.gender,     a.level,           a.category,       text(a.city),
                                  text(a.city), text(a.school),    a.comp,           a.final,
                                  a.teams,      a.teamFinals};
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        if (t.run(insert))
            ++added;
    }
    // The counts reach the report only after a successful commit, so a failed import reports none
    // added.
    if (!t.commit()) {
        report.error = t.error();
        qWarning() << "csv import failed:" << report.error;
        return report;
    }
    report.ok = true;
    report.added = added;
    report.duplicates = duplicates;
    qDebug() << "csv import: competition" << compId << "added" << added << "duplicates"
             << duplicates;
    return report;
}

} // namespace IanseoCsv
