/*
 * Runs the SQL that changes the archer rows of a competition and shows the dialogs that go with
 * some of those writes. Commands of one statement go straight through the Sql helpers. Deletion
 * and withdrawal also change team figures, so they gather their statements in a Sql::Transaction,
 * recompute the teams inside it and let commit() decide the outcome. Nothing is kept here between
 * calls, so a caller that displays archers has to refresh its own view afterwards.
 */
#include "scoring/archerrows.h"

#include "core/exchange/columnrules.h"
#include "core/finals/teampoints.h"
#include "core/people/archerdata.h"
#include "core/scoring/scorerules.h"
#include "core/sql.h"

#include <QDebug>
#include <QInputDialog>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ArcherCommands {

using Sql::exec;
using Sql::prepared;
using Sql::run;

// Works as a chain of checks that each end the call: valid ids, no archer yet from this person,
// the person exists, the last name is storable. Only then is the row inserted. *why is written by
// the last name check and by a failed insert, not by the earlier exits.
bool addFromRegister(int compId, int manId, QString *why)
{
    qDebug() << Q_FUNC_INFO << compId << manId;
    if (compId < 1 || manId <= 0)
        return false;
    QSqlQuery count =
        prepared(QStringLiteral("SELECT COUNT(*) FROM archers WHERE comp_id = ? AND people_id = ?"),
                 {compId, manId});
    if (!run(count) || !count.next() || count.value(0).toInt() > 0)
        return false;

    QSqlQuery person = prepared(
        QStringLiteral("SELECT firstname, lastname, middlename, bdate, level, category, city, "
                       "gender, school, dept, region, traner, phone, misc FROM peoples "
                       "WHERE id = ?"),
        {manId});
    if (!run(person) || !person.next())
        return false;
    // What the archer form refuses does not enter by the register either.
    ArcherData d;
    // Index 1 is lastname in the SELECT above. No other field of d is filled, so storableArcher()
    // judges this person by the last name alone.
    d.lastname = person.value(1).toString();
    QString reason;
    if (!storableArcher(d, false, &reason)) {
        qWarning() << "person not entered into the competition:" << manId << reason;
        if (why)
            *why = reason;
        return false;
    }
    // Every field of the person form, the note included.
    constexpr int PersonFields = 14;
    // Values travel by position: the SELECT and the INSERT name the same 14 columns in the same
    // order, from firstname at 0 to misc at 13. With comp_id and people_id appended last that
    // makes 16 binds for 16 placeholders. A new column has to be added to both lists, to
    // PersonFields and to the placeholders, and misc must stay last for the null check below.
    QVariantList binds;
    for (int i = 0; i < PersonFields; ++i)
        binds << person.value(i);
    // The register's note column has no default: a person without a note gets the archer's.
    if (binds.last().isNull())
        binds.last() = QStringLiteral("");
    binds << compId << manId;
    QSqlQuery insert = prepared(
        QStringLiteral("INSERT INTO archers (firstname, lastname, middlename, bdate, level, "
                       "category, city, gender, school, dept, region, traner, phone, misc, "
                       "comp_id, people_id) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
        binds);
    const bool ok = run(insert);
    qDebug() << "addMan insert" << insert.lastError().text() << insert.numRowsAffected();
    if (!ok && why)
        *why = insert.lastError().text();
    return ok;
}

bool confirmDeleteArcher(QWidget *parent)
{
    // Escape counts as Cancel here, so only a deliberate OK returns true.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Удалить?"),
                    QStringLiteral("Вы уверены, что хотите удалить участника?"),
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("confirmDeleteArcher"));
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool deleteArcher(int archerId, QString *error)
{
    qDebug() << Q_FUNC_INFO << archerId;
    if (archerId <= 0)
        return false;
    // Each statement takes one placeholder, the archer id, because the loop below binds just that.
    // Dependent rows go first and the archer's own row last. The two UPDATEs touch rows that must
    // survive, such as an opponent's bracket row, and therefore only set the reference to 0.
    static const char *const statements[] = {
        "DELETE FROM series WHERE archer_id = ?",
        "DELETE FROM shots WHERE archer_id = ?",
        "DELETE FROM round_results WHERE archer_id = ?",
        "DELETE FROM comp_results WHERE archer_id = ?",
        "DELETE FROM finals WHERE archer_id = ?",
        "UPDATE finals SET competitor = 0 WHERE competitor = ?",
        "DELETE FROM final_shots WHERE archer_id = ?",
        "UPDATE final_targets SET archer_id = 0 WHERE archer_id = ?",
        "DELETE FROM team_members WHERE archer_id = ?",
        "DELETE FROM final_add_order WHERE archer_id = ?",
        "DELETE FROM archers WHERE id = ?",
    };
    // The archer's teams count one member less afterwards.
    const QList<int> teams = TeamPoints::teamsOfArchers({archerId});
    // The team list above has to be read before this point, since the statements remove the
    // archer's team_members rows.
    Sql::Transaction t;
    for (const char *sql : statements)
        t.exec(QString::fromLatin1(sql), {archerId});
    // The teams are recomputed only when all deletes went through, and from the data as it stands
    // after them. A failure is handed to the transaction, so the deletes are not kept without
    // matching team figures.
    QString reason;
    if (t.ok() && !TeamPoints::recomputeInTransaction(teams, &reason))
        t.fail(reason);
    if (t.commit())
        return true;
    qWarning() << "archer not deleted:" << archerId << t.error();
    if (error)
        *error = t.error();
    return false;
}

void reportWriteFailure(QWidget *parent, const QString &title, const QString &text,
                        const QString &why)
{
    QMessageBox box(QMessageBox::Warning, title, text + QStringLiteral("\n") + why, QMessageBox::Ok,
                    parent);
    box.setObjectName(QStringLiteral("writeFailed"));
    box.exec();
}

// ---- cells

bool setShift(int archerId, const QString &shift, QString *error)
{
    // why is filled either by the rule that refuses the text or by the database when the UPDATE
    // fails. Both cases meet at the warning below.
    QVariant value;
    QString why;
    if (Exchange::typedValue(
            Exchange::typedRule(QStringLiteral("archers"), QStringLiteral("shift")), shift, &value,
            &why)) {
        QSqlQuery q = prepared(QStringLiteral("UPDATE archers SET shift = ? WHERE id = ?"),
                               {value, archerId});
        if (run(q))
            return true;
        why = q.lastError().text();
    }
    qWarning() << "shift not stored:" << archerId << shift << why;
    if (error)
        *error = why;
    return false;
}

// A failed query, a missing archer and a NULL shift all give the same empty string.
QString storedShift(int archerId)
{
    QSqlQuery q = prepared(QStringLiteral("SELECT shift FROM archers WHERE id = ?"), {archerId});
    if (!run(q) || !q.next() || q.value(0).isNull())
        return QString();
    return q.value(0).toString();
}

// The caller should show the returned text instead of the typed one, as the two may differ after
// normalizing.
QString setTarget(int archerId, const QString &target)
{
    const QString stored = ScoreRules::normalizeTarget(target);
    qDebug() << "target" << archerId << stored;
    exec(QStringLiteral("UPDATE archers SET target = ? WHERE id = ?"), {stored, archerId});
    return stored;
}

void setFinal(int archerId, bool shootsFinals)
{
    exec(QStringLiteral("UPDATE archers SET final = ? WHERE id = ?"),
         {shootsFinals ? 1 : 0, archerId});
}

bool setDropped(int archerId, bool dropped, const QString &reason, QString *error)
{
    // The flag and the comment are both derived from this value, so they cannot disagree. For
    // example, dropped = true with an empty reason stores 0 and "", exactly as dropped = false
    // does with any reason.
    const bool withReason = dropped && !reason.isEmpty();
    Sql::Transaction t;
    t.exec(QStringLiteral("UPDATE archers SET dropped = ?, dropped_comment = ? WHERE id = ?"),
           {withReason ? 1 : 0, withReason ? reason : QStringLiteral(""), archerId});
    // Must follow the UPDATE, so that the team figures are computed with the new flag.
    TeamPoints::recomputeTeamsOf(t, archerId);
    if (t.commit())
        return true;
    qWarning() << "withdrawal not stored:" << archerId << t.error();
    if (error)
        *error = t.error();
    return false;
}

// Cancelling the dialog also writes: it calls setDropped() with false, which stores 0 and an empty
// reason. A false result can therefore mean cancelled, no reason given or a failed write, and only
// *error tells the last one apart.
bool askDropped(QWidget *parent, int archerId, QString *error)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("droppedReason"));
    dialog.setWindowTitle(QStringLiteral("Причина"));
    dialog.setLabelText(QStringLiteral("Причина"));
    dialog.setTextValue(QString());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    const QString reason = accepted ? dialog.textValue() : QString();
    if (!setDropped(archerId, accepted, reason, error))
        return false;
    return accepted && !reason.isEmpty();
}

} // namespace ArcherCommands
