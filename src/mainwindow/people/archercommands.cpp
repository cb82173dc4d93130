/*
 * Moves archer data between the database and the forms, with ArcherData as the carrier in both
 * directions. The peoples table is the register of persons, and archers holds competition entries
 * that point to it through people_id, where 0 means no register person. The two tables hold
 * separate copies of the personal fields: updateFromRegister copies a person into a competition's
 * archers, and writeArcher can copy an archer back to the person. Field values pass storableArcher
 * before they are written, and changes that touch both tables share one transaction.
 */
#include "mainwindow/people/archercommands.h"

#include "core/people/targetallocation.h"
#include "core/sql.h"

#include <QCheckBox>
#include <QDebug>
#include <QInputDialog>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ArcherCommands {

namespace {

using Sql::exec;
using Sql::prepared;
using Sql::run;

// The order must match the placeholders of the three peoples statements that use it: the insert,
// the update in updatePerson and the one in writeArcher. Target, shift and final are left out
// because they are stored only with an archer.
QVariantList personBinds(const ArcherData &d)
{
    return {d.firstname, d.lastname, d.middlename, d.bdate,  d.level, d.category, d.gender,
            d.city,      d.region,   d.dept,       d.traner, d.phone, d.school,   d.misc};
}

// The fields a register person and an archer share, read by column name.
void readPersonFields(const QSqlQuery &q, ArcherData *d)
{
    // Reading by name lets two SELECTs with different column orders share this function. Both must
    // list each of these columns, as a missing one would silently read as an empty string or 0.
    d->firstname = q.value(QStringLiteral("firstname")).toString();
    d->lastname = q.value(QStringLiteral("lastname")).toString();
    d->middlename = q.value(QStringLiteral("middlename")).toString();
    d->bdate = q.value(QStringLiteral("bdate")).toString();
    d->level = q.value(QStringLiteral("level")).toInt();
    d->category = q.value(QStringLiteral("category")).toInt();
    d->gender = q.value(QStringLiteral("gender")).toInt();
    d->city = q.value(QStringLiteral("city")).toString();
    d->region = q.value(QStringLiteral("region")).toString();
    d->dept = q.value(QStringLiteral("dept")).toString();
    d->traner = q.value(QStringLiteral("traner")).toString();
    d->phone = q.value(QStringLiteral("phone")).toString();
    d->school = q.value(QStringLiteral("school")).toString();
    d->misc = q.value(QStringLiteral("misc")).toString();
}

} // namespace

// ---- persons

int insertPerson(const ArcherData &d, QString *error)
{
    // A refused record returns 0 before any SQL runs; the same 0 reports a failed insert.
    if (!storableArcher(d, false, error))
        return 0;
    QSqlQuery q = prepared(
        QStringLiteral("INSERT INTO peoples (firstname, lastname, middlename, bdate, level, "
                       "category, gender, city, region, dept, traner, phone, school, misc) "
                       "VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        personBinds(d));
    if (!run(q)) {
        // The caller may pass no error string, so it is tested before each use.
        if (error)
            *error = q.lastError().text();
        return 0;
    }
    return q.lastInsertId().toInt();
}

bool updatePerson(int id, const ArcherData &d, QString *error)
{
    if (!storableArcher(d, false, error))
        return false;
    QVariantList binds = personBinds(d);
    // The id goes last because WHERE id = ? is the fifteenth placeholder, after the fourteen
    // fields.
    binds << id;
    QSqlQuery q = prepared(
        QStringLiteral("UPDATE peoples SET firstname = ?, lastname = ?, middlename = ?, "
                       "bdate = ?, level = ?, category = ?, gender = ?, city = ?, region = ?, "
                       "dept = ?, traner = ?, phone = ?, school = ?, misc = ? WHERE id = ?"),
        binds);
    // True means that the statement ran; an id that matches no row also gives true.
    if (run(q))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

ArcherData readPerson(int id, bool *found)
{
    ArcherData d;
    QSqlQuery q = prepared(
        QStringLiteral("SELECT firstname, lastname, middlename, bdate, level, category, gender, "
                       "city, region, dept, traner, phone, school, misc FROM peoples WHERE id = ?"),
        {id});
    // A failed query and a missing row look the same to the caller: found is false and the
    // returned data is a default ArcherData.
    const bool ok = run(q) && q.next();
    if (found)
        *found = ok;
    if (!ok)
        return d;
    readPersonFields(q, &d);
    return d;
}

bool deletePerson(int id, QString *error)
{
    // Zero marks archers without a person, so it must not reach the statements below. The error
    // string is left untouched in this case.
    if (id <= 0)
        return false;
    // The archers are detached before the person is deleted, and they keep their own copy of the
    // name and other fields. One transaction covers both steps, so no archer is left pointing to a
    // deleted person.
    Sql::Transaction t;
    t.exec(QStringLiteral("UPDATE archers SET people_id = 0 WHERE people_id = ?"), {id});
    t.exec(QStringLiteral("DELETE FROM peoples WHERE id = ?"), {id});
    if (t.commit())
        return true;
    qWarning() << "person not deleted:" << id << t.error();
    if (error)
        *error = t.error();
    return false;
}

// ---- archers

RegisterUpdate updateFromRegister(int compId, int manId)
{
    qDebug() << Q_FUNC_INFO << compId << manId;
    // Archers typed in directly carry people_id 0: an update for "person 0" would overwrite
    // all of them with one person's data.
    if (manId <= 0)
        return RegisterUpdate::Ignored;
    // The count separates a person who is not entered in this competition, which the caller is
    // told about, from the cases that are just ignored.
    QSqlQuery count =
        prepared(QStringLiteral("SELECT COUNT(*) FROM archers WHERE comp_id = ? AND people_id = ?"),
                 {compId, manId});
    if (!run(count) || !count.next())
        return RegisterUpdate::Ignored;
    if (count.value(0).toInt() == 0)
        return RegisterUpdate::NotInCompetition;

    bool found = false;
    const ArcherData p = readPerson(manId, &found);
    if (!found)
        return RegisterUpdate::Ignored;
    QString why;
    // The reason for a refusal goes only to the log; the caller sees Ignored.
    if (!storableArcher(p, false, &why)) {
        qWarning() << "person not carried into the competition:" << manId << why;
        return RegisterUpdate::Ignored;
    }
    // Every entry of this person in the competition is updated, and other competitions keep their
    // data. Traner, phone and misc are not in the list, so the archer's own values stay, as do
    // target, shift and final. City comes before gender here, so personBinds would not fit.
    QSqlQuery q = prepared(
        QStringLiteral("UPDATE archers SET firstname = ?, lastname = ?, middlename = ?, "
                       "bdate = ?, level = ?, category = ?, city = ?, gender = ?, school = ?, "
                       "dept = ?, region = ? WHERE people_id = ? AND comp_id = ?"),
        {p.firstname, p.lastname, p.middlename, p.bdate, p.level, p.category, p.city, p.gender,
         p.school, p.dept, p.region, manId, compId});
    run(q);
    qDebug() << "updateMan" << q.lastError().text() << q.numRowsAffected();
    return RegisterUpdate::Updated;
}

ArcherData readArcher(int archerId, bool *found)
{
    ArcherData d;
    QSqlQuery q = prepared(
        QStringLiteral("SELECT firstname, lastname, middlename, bdate, level, category, gender, "
                       "target, city, region, dept, traner, phone, school, shift, misc, final "
                       "FROM archers WHERE id = ?"),
        {archerId});
    const bool ok = run(q) && q.next();
    if (found)
        *found = ok;
    if (!ok)
        return d;
    readPersonFields(q, &d);
    d.target = q.value(QStringLiteral("target")).toString();
    d.shift = q.value(QStringLiteral("shift")).toString();
    // The column is written as 1 or 0 below; any nonzero number reads as true.
    d.final = q.value(QStringLiteral("final")).toInt() != 0;
    return d;
}

bool writeArcher(int archerId, const ArcherData &d, bool updatePeople, QString *error)
{
    // The check hands back the shift in the form to be stored, and that value is bound below in
    // place of the text in d.shift.
    QVariant shift;
    if (!storableArcher(d, true, error, &shift))
        return false;
    Sql::Transaction t;
    // The target is normalized on the way in, so a later readArcher may return a different
    // spelling from the one typed.
    t.exec(QStringLiteral("UPDATE archers SET firstname = ?, lastname = ?, middlename = ?, "
                          "bdate = ?, level = ?, category = ?, gender = ?, target = ?, city = ?, "
                          "region = ?, dept = ?, traner = ?, phone = ?, school = ?, shift = ?, "
                          "misc = ?, final = ? WHERE id = ?"),
           {d.firstname, d.lastname, d.middlename, d.bdate, d.level, d.category, d.gender,
            TargetAllocation::normalizeTarget(d.target), d.city, d.region, d.dept, d.traner,
            d.phone, d.school, shift, d.misc, d.final ? QStringLiteral("1") : QStringLiteral("0"),
            archerId});
    if (updatePeople) {
        // The link to the register is read from the stored row, since the form's data is not used
        // to identify the person.
        QSqlQuery q =
            t.query(QStringLiteral("SELECT people_id FROM archers WHERE id = ?"), {archerId});
        const int personId = q.next() ? q.value(0).toInt() : 0;
        // The SELECT is closed before further statements run, because an open result can get in
        // the way of a later write or commit.
        q.finish();
        // An archer typed in directly has no person to update, so only the archers row changes
        // even when the caller asked for both.
        if (personId > 0) {
            QVariantList binds = personBinds(d);
            binds << personId;
            t.exec(QStringLiteral("UPDATE peoples SET firstname = ?, lastname = ?, middlename = ?, "
                                  "bdate = ?, level = ?, category = ?, gender = ?, city = ?, "
                                  "region = ?, dept = ?, traner = ?, phone = ?, school = ?, "
                                  "misc = ? WHERE id = ?"),
                   binds);
        }
    }
    // The archer and the person are stored together or not at all.
    if (t.commit())
        return true;
    qWarning() << "archer not stored:" << archerId << t.error();
    if (error)
        *error = t.error();
    return false;
}

bool editArcher(QWidget *parent, int archerId)
{
    bool found = false;
    const ArcherData current = readArcher(archerId, &found);
    if (!found)
        return false;
    AddArcher form(parent);
    form.setData(current);
    AddArcher::hideRow(form.addComplabel, form.addComp);
    // Cancelling and a failed write both return false, but only the failure shows a message. A
    // caller can therefore refresh its tables on true alone.
    if (form.exec() != QDialog::Accepted)
        return false;
    QString why;
    // The form's check box decides whether the register person receives the same changes.
    if (!writeArcher(archerId, form.data(), form.updatePeople->isChecked(), &why)) {
        reportWriteFailure(parent, form.windowTitle(), QStringLiteral("Участник не сохранён:"),
                           why);
        return false;
    }
    return true;
}

} // namespace ArcherCommands
