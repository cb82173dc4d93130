/*
 * Shows the `peoples` table in a read-only view and lets the user add, edit, delete and search
 * persons. The SQL model serves for reading: writes go through ArcherCommands, and model->select()
 * then reloads the rows, because the model does not notice changes made past it. Persons leave the
 * window as ids, through addMan and updateMan, for the connected code to act on. showSearch and
 * searchChanged share searchIndex and lastSearch, which together decide which match is selected.
 */
#include "mainwindow/people/peoples.h"

#include "core/appcontext.h"
#include "mainwindow/people/archercommands.h"
#include "mainwindow/people/archerform.h"
#include "mainwindow/people/search.h"
#include "scoring/delegates.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSpacerItem>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString kGeometryKey = QStringLiteral("peoples_geometry");
}

Peoples::Peoples(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Peoples"));
    setWindowModality(Qt::ApplicationModal);
    // Closing deletes the object, here and through deleteLater() in done(), so an instance has to
    // be created with new and its pointer must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1054, 313);
    setStyleSheet(QStringLiteral("selection-background-color:#00FF00;grid-line:green"));
    setWindowTitle(QStringLiteral("Список людей"));

    auto *verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    {
        const QMargins m = horizontalLayout->contentsMargins();
        horizontalLayout->setContentsMargins(m.left(), m.top(), m.right(), 0);
    }
    pushButton = new QPushButton(this);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setToolTip(QStringLiteral("Добавить спортсмена"));
    pushButton->setIcon(QIcon(QStringLiteral(":/images/images/635055380.png")));
    pushButton->setIconSize(QSize(24, 24));
    pushButton_2 = new QPushButton(this);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setToolTip(QStringLiteral("Редактировать спотсмена"));
    pushButton_2->setIcon(QIcon(QStringLiteral(":/images/images/edit_user.png")));
    pushButton_2->setIconSize(QSize(24, 24));
    horizontalLayout->addWidget(pushButton);
    horizontalLayout->addWidget(pushButton_2);
    horizontalLayout->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    archers = new QTableView(this);
    archers->setObjectName(QStringLiteral("archers"));
    archers->setStyleSheet(
        QStringLiteral("alternate-background-color: lightgrey;;selection-background-color:blue"));
    archers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    archers->setAlternatingRowColors(true);
    archers->setSelectionBehavior(QAbstractItemView::SelectRows);
    archers->setSelectionMode(QAbstractItemView::SingleSelection);
    archers->horizontalHeader()->setStretchLastSection(true);
    archers->horizontalHeader()->setProperty("showSortIndicator", true);
    archers->verticalHeader()->hide();
    archers->verticalHeader()->setDefaultSectionSize(17);

    search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("search"));

    verticalLayout_2->addLayout(horizontalLayout);
    verticalLayout_2->addWidget(archers);
    verticalLayout_2->addWidget(search);

    actionDeleteArcher = new QAction(QStringLiteral("Удалить Спортсмена"), this);
    actionDeleteArcher->setObjectName(QStringLiteral("actionDeleteArcher"));
    actionDeleteArcher->setShortcut(QKeySequence(QStringLiteral("Del")));

    connect(pushButton, &QPushButton::pressed, this, &Peoples::createMan);
    connect(archers, &QTableView::doubleClicked, this, &Peoples::doubleClick);
    connect(pushButton_2, &QPushButton::pressed, this, &Peoples::editMan);
    connect(actionDeleteArcher, &QAction::triggered, this, &Peoples::deleteArcher);

    model = new QSqlTableModel(this, QSqlDatabase::database());
    model->setTable(QStringLiteral("peoples"));
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // The numbers are column positions in `peoples`; if its column order changes, these and the
    // delegate, hide, move and width calls below have to follow. Columns 0 and 5 get no title
    // because they are hidden.
    const std::pair<int, const char16_t *> headers[] = {
        {1, u"Фамилия"},    {2, u"Имя"},
        {3, u"Отчество"},   {4, u"Дата рождения"},
        {6, u"Разряд"},     {7, u"Дивизион"},
        {8, u"Город"},      {9, u"Регион"},
        {10, u"Ведомство"}, {11, u"Спортивная организация"},
        {12, u"Тренер"},    {13, u"Телефон"},
        {14, u"Примечание"}};
    for (const auto &[column, title] : headers)
        model->setHeaderData(column, Qt::Horizontal, QString::fromUtf16(title));

    archers->setItemDelegateForColumn(6, new LevelDelegate(this, 0));
    archers->setItemDelegateForColumn(7, new CategoryDelegate(this));
    archers->setModel(model);
    archers->horizontalHeader()->setVisible(true);
    // Moves only the visual position: column 8 (city) now stands right after column 4 (date of
    // birth). Logical numbers do not change, so the calls below still address columns by their
    // place in the table.
    archers->horizontalHeader()->moveSection(8, 5);
    archers->hideColumn(0);
    archers->hideColumn(5);
    archers->setColumnWidth(1, 200);
    archers->setColumnWidth(4, 120);
    archers->setColumnWidth(6, 60);
    archers->setColumnWidth(7, 140);
    archers->setColumnWidth(8, 60);
    archers->setColumnWidth(11, 120);
    // Sorting follows header clicks; until the first click the persons keep the order in
    // which they were entered.
    archers->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Enabling sorting sorts at once by the header's current indicator, so the -1 has to be set
    // before this call.
    archers->setSortingEnabled(true);

    model->select();

    // A shortcut works only once its action has been added to a widget; having the dialog as
    // parent is not enough for Del to arrive.
    archers->addAction(actionDeleteArcher);
    // An explicit hide keeps the field hidden when the dialog is shown. Search::showField relies
    // on that to tell the first Ctrl+F from a repeated one.
    search->hide();
    connect(search, &QLineEdit::textChanged, this, &Peoples::searchChanged);
    searchShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), this);
    connect(searchShortcut, &QShortcut::activated, this, &Peoples::showSearch);
    lastSearch = QString();

    // Comes after resize(), so a stored geometry replaces the default size; without settings or a
    // stored value the default stays.
    if (QSettings *settings = AppContext::instance()->settings) {
        const QByteArray geometry = settings->value(kGeometryKey).toByteArray();
        if (!geometry.isEmpty())
            restoreGeometry(geometry);
    }
}

Peoples::~Peoples() = default;

// Column 0 is hidden only in the view, so the model's record still holds the id. The view sits
// directly on the model, which is why its row number can be used unmapped. A select() resets the
// model and with it the current row, so the result is 0 until a row is picked again.
int Peoples::currentId() const
{
    const QModelIndex current = archers->currentIndex();
    if (!current.isValid())
        return 0;
    return model->record(current.row()).value(QStringLiteral("id")).toInt();
}

void Peoples::createMan()
{
    AddArcher form;
    AddArcher::hideRow(form.target_label, form.target);
    AddArcher::hideRow(form.shiftLabel, form.shift);
    AddArcher::hideRow(form.updatePeopleLabel, form.updatePeople);
    AddArcher::hideRow(form.finalsLabel, form.finals);
    if (form.exec() != QDialog::Accepted)
        return;
    QString why;
    const int id = ArcherCommands::insertPerson(form.data(), &why);
    qDebug() << "new person" << id;
    // An id of 0 or less means that nothing was inserted: it is reported, and addMan is not sent.
    // The reload below runs in both cases.
    if (id <= 0)
        ArcherCommands::reportWriteFailure(this, form.windowTitle(),
                                           QStringLiteral("Спортсмен не сохранён:"), why);
    if (id > 0 && form.addComp->isChecked())
        emit addMan(id);
    model->select();
}

void Peoples::doubleClick(QModelIndex index)
{
    if (!index.isValid())
        return;
    const int id = model->record(index.row()).value(QStringLiteral("id")).toInt();
    if (id > 0)
        emit addMan(id);
}

void Peoples::editMan()
{
    // Without a current row there is nobody to edit: an update for "person 0" would reach
    // every archer that was not taken from the register.
    const int id = currentId();
    if (id <= 0)
        return;
    bool found = false;
    // The table shows the rows as of the last select(), so the person may be gone by now. Reading
    // again detects that and fills the form with current values.
    const ArcherData person = ArcherCommands::readPerson(id, &found);
    if (!found)
        return;
    AddArcher form;
    form.setData(person);
    AddArcher::hideRow(form.target_label, form.target);
    AddArcher::hideRow(form.shiftLabel, form.shift);
    if (form.exec() != QDialog::Accepted)
        return;
    QString why;
    // Returning on failure keeps updateMan from announcing an edit that was not stored.
    if (!ArcherCommands::updatePerson(id, form.data(), &why)) {
        ArcherCommands::reportWriteFailure(this, form.windowTitle(),
                                           QStringLiteral("Спортсмен не сохранён:"), why);
        return;
    }
    model->select();
    if (form.addComp->isChecked())
        emit updateMan(id);
}

void Peoples::deleteArcher()
{
    const int id = currentId();
    if (id > 0) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Удалить?"),
                        QStringLiteral("Вы уверены, что хотите удалить спортсмена?"),
                        QMessageBox::Ok | QMessageBox::Cancel);
        box.setObjectName(QStringLiteral("confirmDeletePerson"));
        box.setDefaultButton(QMessageBox::Cancel);
        QString why;
        // The order around && matters: deletePerson runs only after Ok, and the report follows
        // only when it fails. With Cancel as the default button, Enter deletes nobody.
        if (box.exec() == QMessageBox::Ok && !ArcherCommands::deletePerson(id, &why))
            ArcherCommands::reportWriteFailure(this, QStringLiteral("Спортсмен не удалён"),
                                               QStringLiteral("Спортсмена не удалось удалить:"),
                                               why);
    }
    model->select();
}

void Peoples::showSearch()
{
    // The first Ctrl+F only shows the field, and typing then selects match 0. The next Ctrl+F
    // raises searchIndex to 1 and searches the same text again, which selects the second match.
    if (Search::showField(search, searchIndex))
        searchChanged(search->text());
}

void Peoples::searchChanged(QString text)
{
    // Only a changed text restarts the count; the repeated search from showSearch has to keep its
    // raised index. There is no wrap-around: past the last match the field turns red and the
    // selection stays.
    if (text != lastSearch)
        searchIndex = 0;
    qDebug() << "people search" << text;
    Search::selectMatch(archers, 1, text, Search::Mode::FixedString, searchIndex, search);
    lastSearch = text;
}

void Peoples::storeGeometry()
{
    if (QSettings *settings = AppContext::instance()->settings)
        settings->setValue(kGeometryKey, saveGeometry());
}

void Peoples::done(int r)
{
    // Esc and the dialog buttons end here without a close event: keep the geometry and
    // release the window just as closing it does.
    storeGeometry();
    QDialog::done(r);
    // deleteLater() waits for the event loop, so the object stays whole while this call and its
    // callers return. Asking for it more than once is harmless.
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void Peoples::closeEvent(QCloseEvent *event)
{
    storeGeometry();
    QDialog::closeEvent(event);
}
