/*
 * Shows one title field per division and gender on a qualification page and a finals page, and
 * saves the filled ones for a competition. runDisciplines() drives it: the constructor loads the
 * stored titles, the user edits them, and after OK storeDisciplines() deletes the old rows and
 * inserts the new ones in one transaction. The dialog and the saving function share parallel
 * lists, in which one index stands for the same field, division and gender.
 */
#include "mainwindow/people/disciplines.h"

#include "core/appcontext.h"
#include "core/sql.h"
#include "mainwindow/dialogbuttons.h"
#include "scoring/archerrows.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Returns a null text both when no title is stored and when the query fails. The field then stays
// blank and shows its placeholder.
QString storedTitle(int compId, int category, int gender, int final)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("SELECT title FROM disciplines WHERE final = ? AND comp_id = ? "
                             "AND category = ? AND gender = ?"));
    // The values are bound by position, so their order has to follow the question marks: final
    // comes first, before the competition.
    q.addBindValue(final);
    q.addBindValue(compId);
    q.addBindValue(category);
    q.addBindValue(gender);
    if (q.exec() && q.next())
        return q.value(0).toString();
    return QString();
}

// A scroll area page holding an outer form layout with the inner one the rows go into.
QFormLayout *makePage(QWidget *page, QLayout *pageLayout, const char *areaName,
                      const char *contentsName, const char *outerName, const char *innerName)
{
    auto *area = new QScrollArea(page);
    area->setObjectName(QLatin1String(areaName));
    area->setWidgetResizable(true);
    auto *contents = new QWidget;
    contents->setObjectName(QLatin1String(contentsName));
    // The layout is set on the contents before setWidget() below, as QScrollArea requires;
    // otherwise the contents would not become visible.
    auto *outer = new QFormLayout(contents);
    outer->setObjectName(QLatin1String(outerName));
    auto *inner = new QFormLayout;
    inner->setObjectName(QLatin1String(innerName));
    outer->addRow(inner);
    // The scroll area takes ownership of the contents, which is why they are created without a
    // parent.
    area->setWidget(contents);
    pageLayout->addWidget(area);
    return inner;
}

} // namespace

Disciplines::Disciplines(QWidget *parent, int compId) : QDialog(parent), competitionId(compId)
{
    setObjectName(QStringLiteral("Disciplines"));
    setWindowTitle(QStringLiteral("Дисциплины"));
    resize(670, 407);

    auto *verticalLayout = new QVBoxLayout(this);
    tabWidget = new QTabWidget(this);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setMaximumHeight(1000);
    verticalLayout->addWidget(tabWidget);
    auto *buttonBox = okCancelButtons(this);
    verticalLayout->addWidget(buttonBox);

    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto *verticalLayout_2 = new QVBoxLayout(tab);
    QFormLayout *formLayout_4 =
        makePage(tab, verticalLayout_2, "formLayout_41", "scrollAreaWidgetContents", "formLayout_2",
                 "formLayout_4");
    auto *tab_2 = new QWidget;
    tab_2->setObjectName(QStringLiteral("tab_2"));
    auto *horizontalLayout = new QHBoxLayout(tab_2);
    QFormLayout *formLayout_5 =
        makePage(tab_2, horizontalLayout, "scrollArea", "scrollAreaWidgetContents_2",
                 "formLayout_3", "formLayout_5");
    tabWidget->addTab(tab, QStringLiteral("Квалификация"));
    tabWidget->addTab(tab_2, QStringLiteral("Финалы"));
    tabWidget->setCurrentIndex(0);

    // The index is the gender code used in the queries and in the lists below.
    const QString genders[] = {QStringLiteral("Мужской"), QStringLiteral("Женский")};
    AppContext *ctx = AppContext::instance();
    for (const DivizionRecord &d : ctx->divizions()) {
        const int category = d.value(QStringLiteral("id")).toInt();
        for (int gender = 0; gender <= 1; ++gender) {
            const QString label =
                d.value(QStringLiteral("name")) + QStringLiteral(", ") + genders[gender];

            // Field, division and gender are appended together, once per pass, so the three lists
            // stay in step. With divisions 1 and 2 in that order, index 3 is division 2 with
            // gender 1, on both pages.
            auto *qualification = new QLineEdit(this);
            qualification->setMinimumWidth(300);
            qualification->setMaximumWidth(600);
            // Only a stored title becomes real text. The title from AppContext is a mere
            // placeholder, which text() does not return, so an untouched field is not saved as if
            // it had been typed.
            qualification->setText(storedTitle(compId, category, gender, 0));
            qualification->setPlaceholderText(
                ctx->disciplineTitle(compId, category, gender, true, false));
            formLayout_4->addRow(label, qualification);
            qualificationEdits.append(qualification);
            qualificationCategories.append(category);
            qualificationGenders.append(gender);

            auto *final = new QLineEdit(this);
            final->setMinimumWidth(300);
            final->setMaximumWidth(1000);
            final->setText(storedTitle(compId, category, gender, 1));
            final->setPlaceholderText(ctx->disciplineTitle(compId, category, gender, true, true));
            formLayout_5->addRow(label, final);
            finalEdits.append(final);
            finalCategories.append(category);
            finalGenders.append(gender);
        }
    }
}

Disciplines::~Disciplines() = default;

bool storeDisciplines(const Disciplines &dialog, int compId, QString *error)
{
    qDebug() << "disciplines accepted" << dialog.qualificationEdits.size();
    Sql::Transaction t;
    // Deleting first means a cleared field loses its title, and saving twice makes no duplicates.
    // It covers the whole competition, so titles of divisions no longer listed in the dialog go as
    // well.
    t.exec(QStringLiteral("DELETE FROM disciplines WHERE comp_id = ?"), {compId});
    // The three lists must be equally long and in the same order, because index i is used in all
    // of them.
    auto insert = [&](const QList<QLineEdit *> &edits, const QList<int> &categories,
                      const QList<int> &genders, int final) {
        for (int i = 0; i < edits.size(); ++i) {
            const QString title = edits.at(i)->text();
            if (!title.isEmpty())
                t.exec(QStringLiteral("INSERT INTO disciplines (comp_id, category, gender, "
                                      "title, final) VALUES(?,?,?,?,?)"),
                       {compId, categories.at(i), genders.at(i), title, final});
        }
    };
    // The last argument is the stored `final` flag: 0 for the qualification page here, 1 for the
    // finals page below. storedTitle() reads the titles back by it.
    insert(dialog.qualificationEdits, dialog.qualificationCategories, dialog.qualificationGenders,
           0);
    insert(dialog.finalEdits, dialog.finalCategories, dialog.finalGenders, 1);
    // The single statements are not checked one by one; the result of the whole replacement is
    // taken from commit().
    if (t.commit())
        return true;
    qWarning() << "disciplines not stored" << t.error();
    if (error)
        *error = t.error();
    return false;
}

bool runDisciplines(QWidget *parent, int compId)
{
    qDebug() << Q_FUNC_INFO << compId;
    Disciplines dialog(parent, compId);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    QString why;
    // The dialog object outlives exec(), so its fields can still be read here. A failed write is
    // reported but the function still returns true, so true says that OK was pressed, not that the
    // titles were stored.
    if (!storeDisciplines(dialog, compId, &why))
        ArcherCommands::reportWriteFailure(parent, dialog.windowTitle(),
                                           QStringLiteral("Дисциплины не сохранены:"), why);
    return true;
}
