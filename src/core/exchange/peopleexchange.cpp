/*
 * Moves people between the database and a JSON document, in both directions through one column
 * list, kColumns. Its order ties together the SELECT, the checked members, the values of a row and
 * the INSERT, so positions in one are valid in the others. Export reads the rows and divisions,
 * then puts its own document through the same check that import uses. Import checks the whole
 * document first, then adds divisions and people in one transaction, replacing the file's division
 * ids by those of this database.
 */
#include "core/exchange/peopleexchange.h"

#include "core/exchange/columnrules.h"
#include "core/exchange/exchangefile.h"
#include "core/exchange/filechecker.h"
#include "core/sql.h"

#include <QDebug>
#include <QJsonArray>
#include <QSet>
#include <QSqlQuery>

namespace PeopleExchange {

namespace {

// The person's columns, as the register and the archers share them.
const char *const kColumns[] = {"lastname", "firstname", "middlename", "bdate",  "gender",
                                "level",    "category",  "city",       "region", "dept",
                                "school",   "traner",    "phone",      "misc"};
// Taken from the array, so a column added there reaches the export, the check and the import
// together.
constexpr int kColumnCount = int(sizeof(kColumns) / sizeof(kColumns[0]));
// The position of "category" in kColumns, counted from 0. It must follow any reordering, because
// it alone decides which member is treated as a division id. The first four positions are fixed in
// the same way: importPeople builds the person's key from them.
constexpr int kCategory = 6;

QString tableOf(Place place)
{
    return place == Place::Register ? QStringLiteral("peoples") : QStringLiteral("archers");
}

QString columnList()
{
    QStringList names;
    for (const char *c : kColumns)
        names.append(QLatin1String(c));
    return names.join(QLatin1Char(','));
}

bool competitionExists(int compId, const QSqlDatabase &db)
{
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT COUNT(*) FROM competitions WHERE id = ?"),
                                {compId}, db);
    // A query that fails counts as no competition, so callers stop before they read or write
    // archers.
    return Sql::run(q) && q.next() && q.value(0).toInt() > 0;
}

// The person's members and what the check takes for them: the rules of the archers'
// columns, for the register too, whose person columns are the same.
const std::vector<Exchange::CheckedMember> &personMembers()
{
    // Built on the first call and shared by the check and the import, so both apply the same
    // rules. Only the addresses of the rules are kept: columnRule has to return references to
    // objects that outlive this list.
    static const std::vector<Exchange::CheckedMember> members = [] {
        const QString table = QStringLiteral("archers");
        std::vector<Exchange::CheckedMember> out;
        for (int i = 0; i < kColumnCount; ++i) {
            const QString column = QLatin1String(kColumns[i]);
            out.push_back({column, &Exchange::columnRule(table, column), i == kCategory});
        }
        return out;
    }();
    return members;
}

// Checks the file as the competition file is checked, with the rules of its import.
bool fits(const QJsonObject &document, const QSqlDatabase &db, Exchange::FileChecker *checker)
{
    checker->setBuiltInDivisions(Exchange::builtInDivisionNames(db));
    // Divisions go first, because the rows are checked against the ids noted there. The && also
    // stops at the first refusal, so the checker's error still describes it.
    return checker->divisions(document)
           && checker->rows(document, QStringLiteral("peoples"), QString(),
                            [checker](const QJsonObject &person, const QString &place) {
                                return checker->row(person, personMembers(), place);
                            });
}

// Checks the file before anything is written: it holds a list of people, and every value
// fits where the import puts it.
bool checkFile(const QJsonObject &document, const QSqlDatabase &db, QString *error)
{
    // Without this test a document lacking the list would pass, since rows() finds nothing to
    // check in a missing member. An empty list is accepted and imports no one.
    if (!document.contains(QStringLiteral("peoples"))) {
        *error = document.contains(QStringLiteral("competition"))
                     ? QStringLiteral("это файл соревнования, его импортирует команда "
                                      "«Импорировать соревнование»")
                     : QStringLiteral("в файле нет списка спортсменов");
        return false;
    }
    Exchange::FileChecker checker;
    if (fits(document, db, &checker))
        return true;
    *error = QStringLiteral("Неверное значение в файле: %1").arg(checker.error());
    return false;
}

// Namesakes are told apart by middle name and birth date; a missing value counts as empty.
QString personKey(const QVariant &last, const QVariant &first, const QVariant &middle,
                  const QVariant &bdate)
{
    // A NULL from the database and a member missing from the file both become an empty text here,
    // so they match. The division is not part of the key: a person already there in another
    // division is still skipped.
    return QStringList{last.toString(), first.toString(), middle.toString(), bdate.toString()}.join(
        QChar(0x1f));
}

} // namespace

QJsonObject exportPeople(Place from, int compId, QString *error, const QSqlDatabase &db)
{
    QString reason;
    // compId matters only for a competition; for the register it is neither checked nor bound.
    if (from == Place::Competition && !competitionExists(compId, db)) {
        if (error)
            *error = QStringLiteral("Нет текущего соревнования");
        return {};
    }
    const QString table = tableOf(from);
    QSqlQuery q =
        Sql::prepared(from == Place::Register
                          ? QStringLiteral("SELECT %1 FROM peoples ORDER BY id").arg(columnList())
                          : QStringLiteral("SELECT %1 FROM archers WHERE comp_id = ? ORDER BY id")
                                .arg(columnList()),
                      from == Place::Register ? QVariantList{} : QVariantList{compId}, db);
    if (!Sql::run(q)) {
        if (error)
            *error = QStringLiteral("Не удалось прочитать спортсменов");
        return {};
    }
    QJsonArray people;
    while (q.next()) {
        QJsonObject person;
        for (int i = 0; i < kColumnCount; ++i) {
            const QString column = QLatin1String(kColumns[i]);
            // Value i of the query belongs to column i because columnList() keeps the order of
            // kColumns. The column's type decides how the value is written to JSON.
            person.insert(column,
                          Exchange::toJson(q.value(i), Exchange::isIntegerColumn(table, column)));
        }
        people.append(person);
    }
    const QJsonArray divisions = Exchange::exportDivisions(db, &reason);
    // A failure to read the divisions shows only in reason; the returned array does not tell it
    // from having none.
    if (!reason.isEmpty()) {
        if (error)
            *error = reason;
        return {};
    }
    const QJsonObject document{{QStringLiteral("peoples"), people},
                               {QStringLiteral("divizions"), divisions}};
    // The file must come back, here and on any other computer: a value that the import
    // would refuse (one an older version stored) is named for the user to correct, and no
    // file is written.
    Exchange::FileChecker checker;
    if (!fits(document, db, &checker)) {
        qWarning() << "export people refused:" << checker.error();
        if (error)
            *error = QStringLiteral("Спортсмены не экспортированы: файл не импортировался бы "
                                    "обратно. Исправьте значение и повторите экспорт.\n%1")
                         .arg(Exchange::FileChecker::correction({}, document, QString(),
                                                                checker.failure()));
        return {};
    }
    return document;
}

ImportReport importPeople(const QJsonObject &document, Place to, int compId, const QSqlDatabase &db)
{
    ImportReport report;
    if (to == Place::Competition && !competitionExists(compId, db)) {
        report.error = QStringLiteral("Нет текущего соревнования: спортсмены не импортированы");
        return report;
    }
    if (!checkFile(document, db, &report.error)) {
        qWarning() << "import people refused:" << report.error;
        return report;
    }
    const QString table = tableOf(to);
    Sql::Transaction t(db);
    Exchange::DivisionMap divisions;
    // Runs inside the same transaction as the people, so new divisions do not remain when a later
    // row fails. It must precede the loop, which needs the map from file ids to database ids.
    if (!divisions.import(t, document.value(QStringLiteral("divizions")).toArray())) {
        report.error = t.error();
        return report;
    }

    QSet<QString> present;
    QSqlQuery existing =
        to == Place::Register
            ? t.query(QStringLiteral("SELECT lastname, firstname, middlename, bdate FROM peoples"))
            : t.query(
                QStringLiteral(
                    "SELECT lastname, firstname, middlename, bdate FROM archers WHERE comp_id = ?"),
                {compId});
    while (t.ok() && existing.next())
        present.insert(
            personKey(existing.value(0), existing.value(1), existing.value(2), existing.value(3)));

    QString columns = columnList();
    // The register takes 14 values. A competition takes 15, with comp_id last, so its placeholder
    // has index 14, which is kColumnCount. chopped(1) removes the comma after the last "?".
    int binds = kColumnCount;
    if (to == Place::Competition) {
        columns += QStringLiteral(",comp_id");
        ++binds;
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns, QStringLiteral("?,").repeated(binds).chopped(1));
    QSqlQuery insert(t.database());
    if (t.ok() && !insert.prepare(sql))
        t.fail(QStringLiteral("Не удалось подготовить запрос"));

    int added = 0;
    int skipped = 0;
    // Every person is an object whose members fit their columns, and every division named
    // maps: the check has made sure of it.
    for (const QJsonValue &element : document.value(QStringLiteral("peoples")).toArray()) {
        if (!t.ok())
            break;
        const QJsonObject person = element.toObject();
        QVariantList values;
        for (const Exchange::CheckedMember &m : personMembers()) {
            QVariant v;
            QString why;
            const auto member = person.constFind(m.member);
            // A missing member leaves v null and is still appended below, because each value's
            // position must match its column.
            if (member != person.constEnd()
                && !Exchange::storedValue(*m.rule, member.value(), &v, &why)) {
                t.fail(why);
                break;
            }
            // The file's id may mean another division in this database, so the mapped id is stored
            // instead. A person without a division keeps NULL.
            if (m.division && !v.isNull()) {
                int id = 0;
                if (!divisions.map(v.toLongLong(), &id)) {
                    t.fail(QStringLiteral("дивизион %1 не найден среди дивизионов файла")
                               .arg(v.toLongLong()));
                    break;
                }
                v = id;
            }
            values.append(v);
        }
        // The breaks above leave only the inner loop. After one of them values may hold fewer than
        // four entries, so the key must not be built.
        if (!t.ok())
            break;
        // The key uses the converted values, in the form they are stored in, so they compare equal
        // to rows read back from the table.
        const QString key = personKey(values[0], values[1], values[2], values[3]);
        if (present.contains(key)) {
            ++skipped;
            continue;
        }
        // Noted before the insert, so a second entry for the same person further down the file is
        // skipped as well.
        present.insert(key);
        for (int i = 0; i < values.size(); ++i)
            insert.bindValue(i, values.at(i));
        if (to == Place::Competition)
            insert.bindValue(kColumnCount, compId);
        if (!t.run(insert))
            break;
        ++added;
    }
    // Every failure in the loop ends here: t keeps the error, and the report stays not ok with
    // zero counts.
    if (!t.commit()) {
        report.error = t.error();
        qWarning() << "import people failed:" << report.error;
        return report;
    }
    report.ok = true;
    report.added = added;
    report.skipped = skipped;
    report.divisionsCreated = divisions.created();
    qDebug() << "import people: added:" << added << "skipped:" << skipped;
    return report;
}

} // namespace PeopleExchange
