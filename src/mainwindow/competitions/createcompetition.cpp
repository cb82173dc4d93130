/*
 * Builds and runs the form for a new or an existing competition. Most fields live in widgets until
 * values() gathers them into one record, and setValues() is the way back. Rounds differ: adding,
 * editing or removing one writes to the database at once, and refreshRounds() then rebuilds the
 * table from there. The id in compId decides whose rounds are shown, with -1 for a competition not
 * yet created. For an existing one the caller sets compId, then calls refreshRounds() and
 * setValues(), then runs the dialog; accept() refuses to close on values that cannot be stored.
 */
#include "mainwindow/competitions/createcompetition.h"

#include "core/exchange/columnrules.h"
#include "core/normatives/normatives.h"
#include "mainwindow/competitions/rounddialog.h"
#include "mainwindow/competitions/scheduletemplates.h"
#include "mainwindow/dialogbuttons.h"
#include "mainwindow/dialoghooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemDelegate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Serves the date editors, the text values() hands out and the parsing in setValues(); with
// another format here, dates already stored as text would no longer be read.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Editor of a judges column: a line edit that completes from the values already used in
// that column, regardless of case.
class JudgeColumnDelegate : public QItemDelegate
{
public:
    JudgeColumnDelegate(QCompleter *completer, QObject *parent)
        : QItemDelegate(parent), m_completer(completer)
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QItemDelegate::createEditor(parent, option, index);
        // Editors that are not line edits pass through unchanged. The completer is shared by the
        // editors of one column and belongs to the dialog, so the delegate never deletes it.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && m_completer) {
            m_completer->setCaseSensitivity(Qt::CaseInsensitive);
            line->setCompleter(m_completer);
        }
        return editor;
    }

private:
    QCompleter *m_completer;
};

QToolButton *iconButton(const QString &name, const QString &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setMaximumSize(20, 20);
    return button;
}

QString cellText(const QTableWidget *table, int row, int column)
{
    // A cell nobody has filled has no item at all, as in a freshly added judge row; it reads as
    // empty text.
    const QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

// The order matters: buildForm() creates the widgets and the layout that the later steps fill or
// look up, and pending rounds are deleted before anyone can insert new ones for this dialog.
CreateCompetition::CreateCompetition(QWidget *parent, bool) : QDialog(parent)
{
    // Marks a competition that has no id yet; its rounds are stored and read under -1 until it is
    // created.
    compId = -1;
    scheduleEdited = 0;
    buildForm();

    rounds->setColumnWidth(0, 90);
    rounds->setColumnWidth(1, 90);
    rounds->setColumnWidth(2, 50);
    rounds->horizontalHeader()->setStretchLastSection(true);
    rounds->setSelectionMode(QAbstractItemView::SingleSelection);
    rounds->setSelectionBehavior(QAbstractItemView::SelectRows);
    rounds->setEditTriggers(QAbstractItemView::NoEditTriggers);

    scheduleTemplates->clear();
    // The value 0 means no template, both for editSchedule() and for values().
    scheduleTemplates->addItem(QStringLiteral("-"), 0);
    QSqlQuery templates;
    if (templates.exec(QStringLiteral("SELECT id, title FROM schedule_templates"))) {
        while (templates.next())
            scheduleTemplates->addItem(templates.value(1).toString(), templates.value(0).toInt());
    }

    const QDate today = QDate::currentDate();
    for (QDateEdit *edit : {date, date2}) {
        edit->setDate(today);
        edit->setDisplayFormat(kDateFormat);
    }

    // The buttons are found by the object names given in buildForm(). Renaming one there makes the
    // lookup return null, and the connection is then not made.
    connect(findChild<QToolButton *>(QStringLiteral("addButton")), &QToolButton::pressed, this,
            &CreateCompetition::addRound);
    connect(findChild<QToolButton *>(QStringLiteral("removeButton")), &QToolButton::pressed, this,
            &CreateCompetition::removeRound);
    connect(date, &QDateEdit::dateChanged, this, &CreateCompetition::dateChanged);
    connect(rounds, &QTableWidget::doubleClicked, this, &CreateCompetition::editRound);

    // Rounds of a dialog that was never accepted are left over from an interrupted run.
    CompetitionStore::deletePending();

    buildDivisionRows();

    judges->setColumnWidth(0, 200);
    judges->setColumnWidth(1, 100);
    // The order follows table columns 0 to 3, so the index picks both the database column to read
    // and the table column that gets the completer. The print and position columns keep the
    // default editor.
    const char *judgeColumns[] = {"judge", "pos", "category", "city"};
    for (int column = 0; column < 4; ++column) {
        QStringList used;
        QSqlQuery query;
        if (query.exec(QStringLiteral("SELECT DISTINCT(%1) FROM judges")
                           .arg(QLatin1String(judgeColumns[column])))) {
            while (query.next())
                used.append(query.value(0).toString());
        }
        auto *completer = new QCompleter(used, this);
        // A view does not take ownership of its delegates, so the dialog is given as the parent to
        // delete them.
        judges->setItemDelegateForColumn(column, new JudgeColumnDelegate(completer, this));
    }

    // Both logo buttons share one slot, which tells them apart by the sender's object name.
    connect(findChild<QToolButton *>(QStringLiteral("leftButton")), &QToolButton::pressed, this,
            &CreateCompetition::browse);
    connect(findChild<QToolButton *>(QStringLiteral("rightButton")), &QToolButton::pressed, this,
            &CreateCompetition::browse);
    connect(findChild<QPushButton *>(QStringLiteral("editSchedule")), &QPushButton::pressed, this,
            &CreateCompetition::editSchedule);
}

void CreateCompetition::buildForm()
{
    setObjectName(QStringLiteral("CreateCompetition"));
    setWindowTitle(QStringLiteral("Создать соревнования"));
    resize(742, 495);

    auto *main = new QVBoxLayout(this);
    main->setObjectName(QStringLiteral("verticalLayout_3"));

    auto *top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout_5"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    top->addLayout(grid);
    main->addLayout(top);

    auto label = [this](const char *name, const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto lineEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };

    title = lineEdit("title");
    grid->addWidget(label("label", QStringLiteral("Название соревнования")), 1, 0);
    grid->addWidget(title, 1, 2);

    auto *dates = new QHBoxLayout;
    dates->setObjectName(QStringLiteral("horizontalLayout_6"));
    date = new QDateEdit(this);
    date->setObjectName(QStringLiteral("date"));
    date->setMinimumDate(QDate(2009, 10, 3));
    date->setMaximumDate(QDate(7921, 2, 28));
    date2 = new QDateEdit(this);
    date2->setObjectName(QStringLiteral("date2"));
    for (QDateEdit *edit : {date, date2}) {
        edit->setCalendarPopup(true);
        dates->addWidget(edit);
    }
    grid->addWidget(label("label_2", QStringLiteral("Дата")), 4, 0);
    grid->addLayout(dates, 4, 2);

    city = lineEdit("city");
    grid->addWidget(label("label_3", QStringLiteral("Место проведения")), 5, 0);
    grid->addWidget(city, 5, 2);

    shifts = lineEdit("shifts");
    shifts->setText(QStringLiteral("1"));
    grid->addWidget(label("label_6", QStringLiteral("Колличество смен")), 6, 0);
    grid->addWidget(shifts, 6, 1, 1, 2);

    auto *logos = new QHBoxLayout;
    logos->setObjectName(QStringLiteral("horizontalLayout_3"));
    leftLogo = lineEdit("leftLogo");
    rightLogo = lineEdit("rightLogo");
    auto *leftButton = new QToolButton(this);
    leftButton->setObjectName(QStringLiteral("leftButton"));
    leftButton->setText(QStringLiteral("..."));
    auto *rightButton = new QToolButton(this);
    rightButton->setObjectName(QStringLiteral("rightButton"));
    rightButton->setText(QStringLiteral("..."));
    logos->addWidget(label("label_4", QStringLiteral("Левый логотип")));
    logos->addWidget(leftLogo);
    logos->addWidget(leftButton);
    logos->addWidget(label("label_5", QStringLiteral("Правый логотип")));
    logos->addWidget(rightLogo);
    logos->addWidget(rightButton);
    main->addLayout(logos);

    auto *flags = new QHBoxLayout;
    flags->setObjectName(QStringLiteral("horizontalLayout_4"));
    // The two radio buttons exclude each other because they share a parent. Neither is checked at
    // the start, and values() then reports usex as false, the same as for the second button.
    useX = new QRadioButton(QStringLiteral("&10/X"), this);
    useX->setObjectName(QStringLiteral("useX"));
    use10 = new QRadioButton(QStringLiteral("&9/10"), this);
    use10->setObjectName(QStringLiteral("use10"));
    teamCheckbox = new QCheckBox(QStringLiteral("Командный раунд"), this);
    teamCheckbox->setObjectName(QStringLiteral("teamCheckbox"));
    mixCheckbox = new QCheckBox(QStringLiteral("Миксы"), this);
    mixCheckbox->setObjectName(QStringLiteral("mixCheckbox"));
    flags->addWidget(label("label_7", QStringLiteral("Разводить по")));
    flags->addWidget(useX);
    flags->addWidget(use10);
    flags->addWidget(teamCheckbox);
    flags->addWidget(mixCheckbox);
    flags->addStretch();
    main->addLayout(flags);

    auto *schedule = new QHBoxLayout;
    schedule->setObjectName(QStringLiteral("horizontalLayout_7"));
    scheduleTemplates = new QComboBox(this);
    scheduleTemplates->setObjectName(QStringLiteral("scheduleTemplates"));
    scheduleTemplates->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *editScheduleButton = new QPushButton(this);
    editScheduleButton->setObjectName(QStringLiteral("editSchedule"));
    editScheduleButton->setFlat(true);
    editScheduleButton->setIcon(QIcon(QStringLiteral(":/images/images/icon_edit.png")));
    schedule->addWidget(label("label_8", QStringLiteral("Шаблон расписания")));
    schedule->addWidget(scheduleTemplates);
    schedule->addWidget(editScheduleButton);
    main->addLayout(schedule);
    // The competition's own copy belongs to the template it was made from: choosing
    // another template starts again from that template's general schedule.
    connect(scheduleTemplates, &QComboBox::currentIndexChanged, this,
            [this] { scheduleEdited = 0; });

    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabWidget0"));
    main->addWidget(tabs);

    // "Дистанции"
    auto *roundsPage = new QWidget;
    roundsPage->setObjectName(QStringLiteral("tab"));
    auto *roundsLayout = new QHBoxLayout(roundsPage);
    roundsLayout->setObjectName(QStringLiteral("roundsLayout"));
    auto *roundButtons = new QVBoxLayout;
    roundButtons->addWidget(
        iconButton(QStringLiteral("addButton"), QStringLiteral(":/images/images/plus.png"), this));
    roundButtons->addWidget(iconButton(QStringLiteral("removeButton"),
                                       QStringLiteral(":/images/images/minus.png"), this));
    roundButtons->addStretch();
    roundsLayout->addLayout(roundButtons);
    rounds = new QTableWidget(0, 7, this);
    rounds->setObjectName(QStringLiteral("rounds"));
    rounds->setHorizontalHeaderLabels({QStringLiteral("Дистанция"), QStringLiteral("Выстрелов"),
                                       QStringLiteral("Серий"), QStringLiteral("Мишень"),
                                       QStringLiteral("Дивизион"), QStringLiteral("Пол"),
                                       QStringLiteral("Круг")});
    rounds->horizontalHeader()->setMinimumSectionSize(50);
    rounds->verticalHeader()->setDefaultSectionSize(30);
    roundsLayout->addWidget(rounds);
    tabs->addTab(roundsPage, QStringLiteral("Дистанции"));

    // "Судьи"
    auto *judgesPage = new QWidget;
    judgesPage->setObjectName(QStringLiteral("tab_2"));
    auto *judgesLayout = new QHBoxLayout(judgesPage);
    auto *judgeButtons = new QVBoxLayout;
    auto *addJudgeButton =
        iconButton(QStringLiteral("addJudge"), QStringLiteral(":/images/images/plus.png"), this);
    auto *removeJudgeButton = iconButton(QStringLiteral("removeJudge"),
                                         QStringLiteral(":/images/images/minus.png"), this);
    judgeButtons->addWidget(addJudgeButton);
    judgeButtons->addWidget(removeJudgeButton);
    judgeButtons->addStretch();
    judgesLayout->addLayout(judgeButtons);
    judges = new QTableWidget(0, 6, this);
    judges->setObjectName(QStringLiteral("judges"));
    judges->setHorizontalHeaderLabels({QStringLiteral("ФИО"), QStringLiteral("Должность"),
                                       QStringLiteral("Категория"), QStringLiteral("Город"),
                                       QStringLiteral("Печатать"), QStringLiteral("Позиция")});
    judges->horizontalHeader()->setDefaultSectionSize(100);
    judges->horizontalHeader()->setStretchLastSection(true);
    judges->verticalHeader()->setDefaultSectionSize(30);
    judgesLayout->addWidget(judges);
    tabs->addTab(judgesPage, QStringLiteral("Судьи"));

    // "Нормативы"
    auto *typesPage = new QWidget;
    typesPage->setObjectName(QStringLiteral("tab_3"));
    // Kept as a member because buildDivisionRows() fills this page later, once the constructor has
    // the rest of the form in place.
    m_typesLayout = new QGridLayout(typesPage);
    m_typesLayout->setObjectName(QStringLiteral("typeslayout"));
    m_typesLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 0,
                           0);
    tabs->addTab(typesPage, QStringLiteral("Нормативы"));
    tabs->setCurrentIndex(0);

    auto *buttonBox = okCancelButtons(this);
    main->addWidget(buttonBox);
    connect(addJudgeButton, &QToolButton::clicked, this, &CreateCompetition::addJudge);
    connect(removeJudgeButton, &QToolButton::clicked, this, &CreateCompetition::removeJudge);
}

// Adds one table-like row of choices per division and files its three boxes under the division id,
// so that setValues() and values() can find them without knowing the row.
void CreateCompetition::buildDivisionRows()
{
    m_typesLayout->addWidget(new QLabel(QStringLiteral("Финалы"), this), 0, 1);
    m_typesLayout->addWidget(new QLabel(QStringLiteral("Нормативы"), this), 0, 2);
    m_typesLayout->addWidget(new QLabel(QStringLiteral("Команды"), this), 0, 3);

    AppContext *context = AppContext::instance();
    // The sets of the country whose normatives the assignment of levels reads.
    const auto normatives = context->normatives(Normatives::countryWithNormatives(
        settingText(context->settings, QStringLiteral("country"), QStringLiteral("RU"))));
    // The same list is kept for setValues() and values(), so the divisions they walk are the ones
    // boxes were made for.
    m_divizions = context->divizions(false);
    int row = 1;
    for (const DivizionRecord &d : std::as_const(m_divizions)) {
        const int id = d.value(QStringLiteral("id")).toInt();
        auto *finalType = new QComboBox(this);
        // The item data is the code that gets stored: 1 for a running total, 2 for sets. The team
        // box below offers 0 for none and 1.
        finalType->addItem(QStringLiteral("По нарастающему итогу"), 1);
        finalType->addItem(QStringLiteral("По сетам"), 2);
        auto *norm = new QComboBox(this);
        // The blank entry stands for no normative. Its data is the text "0", which values() turns
        // into the number 0 and selectByData() matches as text.
        norm->addItem(QString(), QStringLiteral("0"));
        for (const auto &set : normatives)
            norm->addItem(set.value(QStringLiteral("title")), set.value(QStringLiteral("id")));
        auto *teamFinalType = new QComboBox(this);
        teamFinalType->addItem(QString(), QStringLiteral("0"));
        teamFinalType->addItem(QStringLiteral("По нарастающему итогу"), 1);

        m_typesLayout->addWidget(new QLabel(d.value(QStringLiteral("name")), this), row, 0);
        m_typesLayout->addWidget(finalType, row, 1);
        m_typesLayout->addWidget(norm, row, 2);
        m_typesLayout->addWidget(teamFinalType, row, 3);
        finalTypeBoxes.insert(id, finalType);
        normBoxes.insert(id, norm);
        teamFinalTypeBoxes.insert(id, teamFinalType);
        ++row;
    }
    // The row after the last division takes the spare height, which keeps the division rows
    // together at the top.
    m_typesLayout->setRowStretch(row, 1);
    m_typesLayout->setVerticalSpacing(1);
}

// Rebuilds the table and roundIds together, so that roundIds[i] is the database id of table row i.
// Editing and removing rely on that pairing, and values() passes the ids on to the store.
void CreateCompetition::refreshRounds()
{
    QStringList shortNames = AppContext::instance()->divizionShortNames(false);
    // Index 0 must exist before it is overwritten below: category 0 stands for all divisions, and
    // other categories index the short names directly, so category 2 shows shortNames[2].
    if (shortNames.isEmpty())
        shortNames.append(QString());
    shortNames[0] = QStringLiteral("Все");
    const QStringList &faces = CompetitionStore::targetFaces();
    const QStringList &genders = CompetitionStore::roundGenders();

    // Emptied before the query runs, so a failed read leaves an empty table with no ids rather
    // than old ids beside missing rows.
    roundIds.clear();
    rounds->setRowCount(0);
    QSqlQuery query;
    query.prepare(QStringLiteral(
        "SELECT distance, series, shots, target, category, gender, n, id FROM rounds "
        "WHERE comp_id = ? ORDER BY n"));
    query.addBindValue(compId);
    if (!query.exec())
        return;
    // A stored index outside the list gives an empty cell instead of an out-of-range access.
    auto name = [](const QStringList &names, int index) {
        return index >= 0 && index < names.size() ? names[index] : QString();
    };
    while (query.next()) {
        const int row = rounds->rowCount();
        rounds->insertRow(row);
        // Table order, not query order: shots come before series here. A round with 12 series of 3
        // shots shows "3" and then "12".
        const QString texts[] = {
            CompetitionStore::distanceText(query.value(0).toInt()),
            QString::number(query.value(2).toInt()),
            QString::number(query.value(1).toInt()),
            name(faces, query.value(3).toInt()),
            name(shortNames, query.value(4).toInt()),
            name(genders, query.value(5).toInt()),
            QString::number(query.value(6).toInt()),
        };
        for (int column = 0; column < 7; ++column)
            rounds->setItem(row, column, new QTableWidgetItem(texts[column]));
        roundIds.append(query.value(7).toInt());
    }
}

bool CreateCompetition::insertRounds(AddRound *dialog, int n)
{
    QString error;
    // The rows of the dialog are stored together under circle number n; an empty id list is taken
    // as failure and the reason is shown.
    const QList<int> ids = CompetitionStore::insertRounds(compId, dialog->rows(n), &error);
    if (ids.isEmpty()) {
        DialogHooks::warning()(this, windowTitle(), QStringLiteral("Круг не сохранён: ") + error);
        return false;
    }
    roundIds.append(ids);
    return true;
}

void CreateCompetition::addRound()
{
    AddRound dialog(nullptr);
    if (dialog.exec() == QDialog::Accepted) {
        // The new circle goes after the highest existing one: with circles 1 and 2 present it
        // becomes 3. The table is reloaded even if storing failed, so it shows what the database
        // holds.
        insertRounds(&dialog, CompetitionStore::maxRoundNumber(compId) + 1);
        refreshRounds();
    }
}

// Turns a table line into its circle number and the competition id stored with it. A line of -1,
// as when nothing is selected, or a round that is gone from the database returns false and leaves
// both outputs as they were.
bool CreateCompetition::lineRound(int line, int *n, int *owner) const
{
    if (line < 0 || line >= roundIds.size())
        return false;
    QSqlQuery query;
    query.prepare(QStringLiteral("SELECT n, comp_id FROM rounds WHERE id = ?"));
    query.addBindValue(roundIds[line]);
    if (!query.exec() || !query.next())
        return false;
    *n = query.value(0).toInt();
    *owner = query.value(1).toInt();
    return true;
}

// Takes a change through check, consent and apply. The check writes the scores that would fall
// outside the changed rounds into leftover, and the same leftover goes on to apply(), so what is
// applied is what the user was asked about. A false return covers both a failure, which has been
// reported, and a refusal.
bool CreateCompetition::changeRounds(int owner, const RoundScores::Change &change)
{
    QString error;
    RoundScores::Leftover leftover;
    if (!RoundScores::check(owner, change, &leftover, &error)) {
        DialogHooks::warning()(this, windowTitle(), QStringLiteral("Круг не сохранён: ") + error);
        return false;
    }
    // Scores the rounds would no longer hold go only with the user's consent; without it the
    // rounds stay as they were.
    if (!leftover.isEmpty()
        && !DialogHooks::confirm()(this, QStringLiteral("Результаты вне кругов"), leftover.text()))
        return false;
    if (!RoundScores::apply(owner, change, leftover, &error)) {
        DialogHooks::warning()(this, windowTitle(), QStringLiteral("Круг не сохранён: ") + error);
        return false;
    }
    return true;
}

void CreateCompetition::editRound(QModelIndex index)
{
    int n = 0;
    int owner = 0;
    // A call without a valid index falls back on the selected line.
    if (!lineRound(index.isValid() ? index.row() : rounds->currentRow(), &n, &owner))
        return;
    AddRound dialog(nullptr);
    // Editing works on the whole circle, not just the clicked line: the form is filled with the
    // rows that share its number n, and the replacement below swaps that set for the form's rows
    // under the same n.
    dialog.prefill(CompetitionStore::roundRows(owner, n));
    if (dialog.exec() != QDialog::Accepted)
        return;
    changeRounds(owner, RoundScores::Change::replace(n, dialog.rows(n)));
    // Runs whatever changeRounds() returned, since replaced rows may carry new ids and roundIds
    // must match the table again.
    refreshRounds();
}

void CreateCompetition::removeRound()
{
    const int line = rounds->currentRow();
    int n = 0;
    int owner = 0;
    if (!lineRound(line, &n, &owner))
        return;
    // Unlike editing, removal concerns the one selected row, named by its id; other rows of the
    // circle are not part of the change.
    changeRounds(owner, RoundScores::Change::removeRow(roundIds[line]));
    refreshRounds();
}

void CreateCompetition::addJudge()
{
    appendJudge(CompetitionStore::Judge());
}

void CreateCompetition::appendJudge(const CompetitionStore::Judge &judge)
{
    const int row = judges->rowCount();
    judges->insertRow(row);
    // A judge with nothing set, as addJudge() passes, gets no text items, so the position cell
    // stays blank. A stored judge with position 0 shows "0" there.
    const bool stored = !judge.judge.isEmpty() || !judge.pos.isEmpty() || !judge.category.isEmpty()
                        || !judge.city.isEmpty() || judge.jorder != 0 || judge.print != 0;
    if (stored) {
        judges->setItem(row, 0, new QTableWidgetItem(judge.judge));
        judges->setItem(row, 1, new QTableWidgetItem(judge.pos));
        judges->setItem(row, 2, new QTableWidgetItem(judge.category));
        judges->setItem(row, 3, new QTableWidgetItem(judge.city));
        judges->setItem(row, 5, new QTableWidgetItem(QString::number(judge.jorder)));
    }
    // Made for blank rows too, since the tick box is drawn only when the item has a check state.
    auto *print = new QTableWidgetItem;
    print->setCheckState(judge.print ? Qt::Checked : Qt::Unchecked);
    judges->setItem(row, 4, print);
}

void CreateCompetition::removeJudge()
{
    const int row = judges->currentRow();
    if (row >= 0)
        judges->removeRow(row);
}

void CreateCompetition::dateChanged(QDate start)
{
    // The end date is only ever pushed forward: with an end of 10.05, a start of 12.05 moves the
    // end to 12.05, while a start of 08.05 leaves it alone.
    if (start > date2->date())
        date2->setDate(start);
}

void CreateCompetition::browse()
{
    const QString file = DialogHooks::openFileName()(this, tr("Find Files"), QDir::currentPath(),
                                                     QStringLiteral("Images (*.jpg *.png *.jpeg)"));
    // A cancelled picker keeps the logo that was there.
    if (file.isEmpty())
        return;
    // Any sender other than the left button, or none, fills the right logo.
    if (sender() && sender()->objectName() == QLatin1String("leftButton"))
        leftLogo->setText(file);
    else
        rightLogo->setText(file);
}

void CreateCompetition::editSchedule()
{
    const int templateId = scheduleTemplates->currentData().toInt();
    if (templateId < 1) {
        // No template chosen: the general editor, where one can be made.
        ScheduleTemplates editor(0, 0, false, nullptr);
        editor.exec();
        // Read before clear() drops the items. Since this branch runs with no template chosen, a
        // template made in the editor appears in the list but is not selected for the competition.
        const QVariant current = scheduleTemplates->currentData();
        scheduleTemplates->clear();
        scheduleTemplates->addItem(QStringLiteral("-"), 0);
        QSqlQuery query;
        if (query.exec(QStringLiteral("SELECT id, title FROM schedule_templates"))) {
            while (query.next())
                scheduleTemplates->addItem(query.value(1).toString(), query.value(0).toInt());
        }
        selectByData(scheduleTemplates, current);
        return;
    }
    // The third argument tells the editor whether the competition already has its own edited copy
    // of this template's schedule. The answer comes back in editor.edited and is kept for
    // values().
    ScheduleTemplates editor(templateId, compId, scheduleEdited != 0, nullptr);
    editor.exec();
    scheduleEdited = editor.edited ? 1 : 0;
}

void CreateCompetition::selectByData(QComboBox *box, const QVariant &value)
{
    // Compared as text because the boxes mix numbers and strings as data: a stored 0 thus finds an
    // entry whose data is "0". Without a match nothing is selected, and values() then reads the
    // box as 0.
    const QString wanted = value.toString();
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toString() == wanted) {
            box->setCurrentIndex(i);
            return;
        }
    }
    box->setCurrentIndex(-1);
}

// Replaces the plain accept so that the dialog stays open, with the reason shown, until its values
// can be stored. Callers therefore see Accepted only after these checks.
void CreateCompetition::accept()
{
    QString why;
    bool storable = CompetitionStore::storable(values(), &why);
    // An empty position stands for 0; anything else typed there must be a whole number.
    for (int row = 0; storable && row < judges->rowCount(); ++row) {
        // Checked on the raw text, because values() converts it with toInt() and would turn a word
        // into 0 unnoticed. The loop ends at the first bad row, so the message names that one;
        // index 2 is reported as row 3.
        const QString position = cellText(judges, row, 5);
        storable = position.trimmed().isEmpty()
                   || Exchange::typedField(QStringLiteral("judges"), QStringLiteral("jorder"),
                                           QStringLiteral("Позиция судьи в строке %1").arg(row + 1),
                                           position, nullptr, &why);
    }
    if (!storable) {
        DialogHooks::warning()(this, windowTitle(), why);
        return;
    }
    QDialog::accept();
}

// Meant for a freshly built dialog: judges are appended to the rows already there. Rounds are not
// filled here; they come from refreshRounds().
void CreateCompetition::setValues(const CompetitionStore::Competition &c)
{
    title->setText(c.title);
    city->setText(c.city);
    // Setting the start can run dateChanged() and move the end date; the next line then puts the
    // stored end date in place.
    date->setDate(QDate::fromString(c.cdate, kDateFormat));
    date2->setDate(QDate::fromString(c.cdate2, kDateFormat));
    shifts->setText(c.shifts);
    if (c.usex)
        useX->setChecked(true);
    else
        use10->setChecked(true);
    teamCheckbox->setChecked(c.teams);
    mixCheckbox->setChecked(c.mixes);
    leftLogo->setText(c.leftLogo);
    rightLogo->setText(c.rightLogo);
    for (const CompetitionStore::Judge &judge : c.judges)
        appendJudge(judge);
    for (const DivizionRecord &d : std::as_const(m_divizions)) {
        const int id = d.value(QStringLiteral("id")).toInt();
        // A division with no stored setting keeps the defaults of this record; should several
        // entries match, the last one counts.
        CompetitionStore::DivisionSetting setting;
        for (const CompetitionStore::DivisionSetting &s : c.divisions) {
            if (s.category == id)
                setting = s;
        }
        selectByData(finalTypeBoxes.value(id), setting.finalType);
        selectByData(normBoxes.value(id), setting.normId);
        selectByData(teamFinalTypeBoxes.value(id), setting.teamFinalType);
    }
    selectByData(scheduleTemplates, c.scheduleTemplate);
    // Must follow the selection above: a changed index runs the handler that resets scheduleEdited
    // to 0, and the stored flag would be lost.
    scheduleEdited = c.scheduleEdited;
}

// Takes a snapshot of the form without changing it, first for the check in accept() and again for
// the caller that stores it. The template id is not part of the form; runAndCreate() adds it.
CompetitionStore::Competition CreateCompetition::values() const
{
    CompetitionStore::Competition c;
    c.title = title->text();
    c.city = city->text();
    c.cdate = date->date().toString(kDateFormat);
    c.cdate2 = date2->date().toString(kDateFormat);
    c.shifts = shifts->text();
    c.usex = useX->isChecked();
    c.teams = teamCheckbox->isChecked();
    c.mixes = mixCheckbox->isChecked();
    // With nothing selected the data is an invalid variant, which converts to 0, the value of "no
    // template".
    c.scheduleTemplate = scheduleTemplates->currentData().toInt();
    c.scheduleEdited = scheduleEdited;
    // These rows are already in the database; the record carries their ids, not their contents.
    c.roundIds = roundIds;
    c.leftLogo = leftLogo->text();
    c.rightLogo = rightLogo->text();
    for (int row = 0; row < judges->rowCount(); ++row) {
        CompetitionStore::Judge j;
        j.judge = cellText(judges, row, 0);
        j.pos = cellText(judges, row, 1);
        j.category = cellText(judges, row, 2);
        j.city = cellText(judges, row, 3);
        const QTableWidgetItem *print = judges->item(row, 4);
        j.print = print && print->checkState() == Qt::Checked ? 1 : 0;
        // Blank text gives 0, the position that accept() lets an empty cell stand for.
        j.jorder = cellText(judges, row, 5).toInt();
        c.judges.append(j);
    }
    for (const DivizionRecord &d : m_divizions) {
        const int id = d.value(QStringLiteral("id")).toInt();
        if (!finalTypeBoxes.contains(id))
            continue;
        CompetitionStore::DivisionSetting s;
        s.category = id;
        s.finalType = finalTypeBoxes.value(id)->currentData().toInt();
        s.teamFinalType = teamFinalTypeBoxes.value(id)->currentData().toInt();
        // The data is text here, so "0" from the blank entry and an unselected box both end up as
        // 0.
        s.normId = normBoxes.value(id)->currentData().toInt();
        c.divisions.append(s);
    }
    return c;
}
