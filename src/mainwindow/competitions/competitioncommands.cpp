/*
 * Runs the competition dialogs and carries their results to CompetitionStore, which does the
 * storing and deleting. Creation, blank or from a template, ends in runAndCreate(), while editing
 * loads a stored competition first and updates it afterwards. Rounds of a new competition sit in
 * the database under competition id -1 while its dialog is open, so a cancelled dialog is followed
 * by deletePending(). Failures reach the caller through the optional error text, and failed writes
 * are also shown to the user.
 */
#include "mainwindow/competitions/competitioncommands.h"

#include "core/competitions/competitionstore.h"
#include "core/competitions/competitiontemplates.h"
#include "mainwindow/about.h"
#include "mainwindow/competitions/createcompetition.h"
#include "mainwindow/competitions/scheduletemplates.h"
#include "mainwindow/dialoghooks.h"

#include <QAction>
#include <QComboBox>
#include <QDebug>
#include <QLineEdit>
#include <QMenu>
#include <QSqlQuery>
#include <QTime>

namespace CompetitionCommands {

namespace {

// fillTemplateMenu() sets this property and templateOf() looks for it, which is how template
// entries are told from other actions.
const char *const kCountryProperty = "templateCountry";

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Runs a prepared dialog and stores what it holds. The pending rows go with a cancel.
int runAndCreate(QWidget *parent, CreateCompetition &dialog, int templateId, QString *error)
{
    // Cleared first, so that a cancel returns -1 with an empty error and a failed store returns
    // with a reason.
    setError(error, QString());
    if (dialog.exec() != QDialog::Accepted) {
        CompetitionStore::deletePending();
        return -1;
    }
    CompetitionStore::Competition values = dialog.values();
    // The dialog knows nothing of templates, so values() cannot supply this id; 0 stands for a
    // competition made without one.
    values.templateId = templateId;
    QString why;
    const int compId = CompetitionStore::create(values, &why);
    if (compId < 0) {
        setError(error, why);
        DialogHooks::warning()(parent, QStringLiteral("Соревнование не создано"),
                               QStringLiteral("Соревнование не удалось сохранить: ") + why);
    }
    return compId;
}

} // namespace

int createCompetition(QWidget *parent, QString *error)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO;
    CreateCompetition dialog(nullptr, false);
    return runAndCreate(parent, dialog, 0, error);
}

int createFromTemplate(QWidget *parent, const QString &country, int templateId, QString *error)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << country << templateId;
    setError(error, QString());
    CompetitionTemplates::Template t;
    if (!CompetitionTemplates::find(country, templateId, &t))
        return -1;

    // The dialog must be constructed before the rounds are inserted: its constructor deletes
    // pending rounds and would wipe the template's rows.
    CreateCompetition dialog(nullptr, true);
    dialog.title->setText(t.title);
    for (const CompetitionTemplates::Round &r : std::as_const(t.rounds)) {
        CompetitionStore::RoundRow row;
        row.distance = r.distance;
        row.series = r.series;
        row.shots = r.shots;
        // Templates count target faces from 1, the store from 0: face 3 of the template becomes
        // index 2 in targetFaces().
        row.target = r.target - 1;
        row.category = r.category;
        row.gender = r.gender;
        row.n = r.n;
        // A round that cannot be stored is logged and skipped; the remaining ones are still
        // inserted.
        if (CompetitionStore::insertRound(-1, row) < 0)
            qWarning() << "template round not stored:" << t.id << r.distance << r.series << r.shots;
    }
    // Reads the inserted rows back, which fills both the table and the round ids that values()
    // hands to the store.
    dialog.refreshRounds();
    // Divisions the template proposes nothing for keep the dialog's default.
    for (auto it = t.finals.cbegin(); it != t.finals.cend(); ++it) {
        qDebug() << "final of category" << it.key();
        if (QComboBox *box = dialog.finalTypeBoxes.value(it.key()))
            CreateCompetition::selectByData(box, it.value());
    }
    return runAndCreate(parent, dialog, t.id, error);
}

int createFromTemplate(QWidget *parent, QAction *templateEntry, QString *error)
{
    QString country;
    int templateId = 0;
    if (!templateOf(templateEntry, &country, &templateId)) {
        setError(error, QString());
        return -1;
    }
    return createFromTemplate(parent, country, templateId, error);
}

QList<QAction *> fillTemplateMenu(QMenu *menu, const QString &country, QAction *otherAction)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << country;
    QList<QAction *> entries;
    for (const CompetitionTemplates::Template &t : CompetitionTemplates::load(country)) {
        auto *entry = new QAction(t.title, menu);
        entry->setData(QString::number(t.id));
        entry->setProperty(kCountryProperty, country);
        menu->addAction(entry);
        entries.append(entry);
    }
    // The separator is added even when the country has no templates or otherAction is null.
    menu->addSeparator();
    if (otherAction)
        menu->addAction(otherAction);
    return entries;
}

bool templateOf(const QAction *entry, QString *country, int *templateId)
{
    if (!entry)
        return false;
    const QVariant c = entry->property(kCountryProperty);
    if (!c.isValid())
        return false;
    // Both outputs are written only after the property and the number have passed, so a false
    // return leaves them untouched.
    bool ok = false;
    const int id = entry->data().toString().toInt(&ok);
    if (!ok)
        return false;
    *country = c.toString();
    *templateId = id;
    return true;
}

bool editCompetition(QWidget *parent, int compId, QString *error)
{
    qDebug() << Q_FUNC_INFO << compId;
    setError(error, QString());
    CompetitionStore::Competition stored;
    if (compId < 1 || !CompetitionStore::load(compId, &stored)) {
        setError(error, QStringLiteral("Соревнование не найдено"));
        return false;
    }
    CreateCompetition dialog(nullptr, true);
    // Must precede refreshRounds(), which selects rounds by this id and would otherwise list the
    // pending ones.
    dialog.compId = compId;
    dialog.refreshRounds();
    dialog.setValues(stored);
    if (dialog.exec() != QDialog::Accepted) {
        CompetitionStore::deletePending();
        return false;
    }
    QString why;
    if (!CompetitionStore::update(compId, dialog.values(), &why)) {
        setError(error, why);
        DialogHooks::warning()(parent, QStringLiteral("Соревнование не сохранено"),
                               QStringLiteral("Соревнование не удалось сохранить: ") + why);
        return false;
    }
    return true;
}

DeleteOutcome deleteCompetition(QWidget *parent, int compId, QString *error)
{
    qDebug() << Q_FUNC_INFO << compId;
    setError(error, QString());
    DeleteOutcome outcome;
    // Preset to the given id, so a refused, failed or declined deletion tells the caller to stay
    // where it is.
    outcome.nextCurrent = compId;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT title FROM competitions WHERE id = ?"));
    query.addBindValue(compId);
    if (compId < 1 || !query.exec() || !query.next()) {
        setError(error, QStringLiteral("Соревнование не найдено"));
        return outcome;
    }
    const QString title = query.value(0).toString();
    // Ends the read before the deletion starts; on SQLite an open SELECT can keep a table locked.
    query.finish();
    if (!DialogHooks::confirm()(
            nullptr, QStringLiteral("Удалить?"),
            QStringLiteral("Вы уверены, что хотите удалить соревнования \"%1\"?").arg(title)))
        return outcome;
    QString why;
    const CompetitionStore::RemoveResult removed = CompetitionStore::remove(compId, &why);
    if (!removed.ok) {
        setError(error, why);
        DialogHooks::warning()(parent, QStringLiteral("Соревнование не удалено"),
                               QStringLiteral("Соревнование не удалось удалить: ") + why);
        return outcome;
    }
    outcome.deleted = true;
    outcome.nextCurrent = removed.nextCurrent;
    return outcome;
}

void about()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO;
    About box(nullptr);
    box.setVersion(QStringLiteral("$Revision: 372 $"));
    box.exec();
}

void scheduleTemplates()
{
    qDebug() << Q_FUNC_INFO;
    // The two zeros and false open the general editor, tied to no template and no competition.
    ScheduleTemplates editor(0, 0, false, nullptr);
    editor.exec();
}

} // namespace CompetitionCommands
