/*
 * Edits the list of divisions: the functions of the Divisions namespace check and write, and the
 * two dialogs call them and show the reason for a refusal. Each change of a cell, each addition
 * and each removal is written at once, so closing the editor with OK or Cancel makes no difference
 * to what is stored. A successful write sets a changed flag, and runEditor() uses it after the
 * editor closes to refresh the lookups in AppContext. After a refused cell edit the table is set
 * back to the database value.
 */
#include "mainwindow/people/editdivizions.h"

#include "core/appcontext.h"
#include "core/exchange/columnrules.h"
#include "core/exchange/exchangefile.h"
#include "core/sql.h"
#include "mainwindow/dialogbuttons.h"
#include "mainwindow/dialoghooks.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QVariant>

namespace Divisions {

namespace {
// The statement must select a single number and have exactly one placeholder, for the division id.
int countOf(const QString &sql, int id)
{
    QSqlQuery q;
    q.prepare(sql);
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return 0;
    return q.value(0).toInt();
}

// The columns of the editor's table (1 to 4) and their headings.
struct Column
{
    const char *name;
    const char16_t *heading;
};
// The position in this array is the column number in the table, and store() takes the SQL column
// name from it. The order must therefore match the headings set in the EditDivizions constructor
// and the items placed by updateData(). The id entry is there to keep the numbers aligned; store()
// refuses column 0.
constexpr Column kColumns[] = {{"id", u"ID"},
                               {"shortname", u"Аббревиатура"},
                               {"name", u"Название"},
                               {"one_gender", u"Нет пола"},
                               {"od", u"Порядок"}};

// A value typed for a column as the column stores it; false with *why naming the column.
bool typed(int column, const QString &text, QVariant *stored, QString *why)
{
    // The index is not checked here. Callers pass a fixed 1 or 2, or a column that store() has
    // already limited to 1 to 4.
    const Column &c = kColumns[column];
    return Exchange::typedField(QStringLiteral("divizions"), QLatin1String(c.name),
                                QString::fromUtf16(c.heading), text, stored, why);
}

} // namespace

// Applies the rules of the name column first and then asks whether the name is free. The id is
// that of the division being renamed, or 0 for one that does not exist yet, as in add() and
// AddDivizion::accept(). Use *stored only when this returns true.
bool typedName(int id, const QString &text, QVariant *stored, QString *why)
{
    if (!typed(2, text, stored, why))
        return false;
    QString taken;
    if (Exchange::divisionNameFree(text, id, &taken))
        return true;
    // The heading goes in front so that the message names the column, in the form "Название: ...".
    if (why)
        *why = QString::fromUtf16(kColumns[2].heading) + QStringLiteral(": ") + taken;
    return false;
}

// Counts the rows of four tables that refer to the division by their category column. A new table
// with such a reference has to be added here, or remove() will not notice its rows.
Usage usage(int id)
{
    Usage u;
    u.archers = countOf(QStringLiteral("SELECT COUNT(*) FROM archers WHERE category = ?"), id);
    u.peoples = countOf(QStringLiteral("SELECT COUNT(*) FROM peoples WHERE category = ?"), id);
    u.rounds = countOf(QStringLiteral("SELECT COUNT(*) FROM rounds WHERE category = ?"), id);
    u.teams = countOf(QStringLiteral("SELECT COUNT(*) FROM teams WHERE category = ?"), id);
    return u;
}

bool remove(int id, QString *why)
{
    // The editor also stops at this limit, but the test here holds for any caller.
    if (id <= Exchange::LastBuiltInDivision) {
        if (why)
            *why = QStringLiteral("Встроенный дивизион удалить нельзя.");
        return false;
    }
    const Usage u = usage(id);
    if (u.any()) {
        if (why) {
            // Only the counts above zero are named. With 3 archers and 1 round the brackets read
            // "участников соревнований: 3, кругов: 1".
            QStringList parts;
            if (u.archers)
                parts << QStringLiteral("участников соревнований: %1").arg(u.archers);
            if (u.peoples)
                parts << QStringLiteral("людей в списке: %1").arg(u.peoples);
            if (u.rounds)
                parts << QStringLiteral("кругов: %1").arg(u.rounds);
            if (u.teams)
                parts << QStringLiteral("команд: %1").arg(u.teams);
            *why = QStringLiteral("Дивизион используется (%1). Сначала переведите их в другой "
                                  "дивизион.")
                       .arg(parts.join(QStringLiteral(", ")));
        }
        return false;
    }
    // A later division may receive the same id: it must not inherit the settings that
    // competitions kept for this one.
    Sql::Transaction t;
    // Table names cannot be bound, so they come from this fixed list. These rows are settings and
    // do not block the removal, unlike the rows counted by usage(). They go in the same
    // transaction as the division, so a failure leaves both in place.
    for (const char *table : {"comp_final_set", "comp_norm_set", "disciplines", "final_targets"})
        t.exec(QStringLiteral("DELETE FROM %1 WHERE category = ?").arg(QLatin1String(table)), {id});
    t.exec(QStringLiteral("DELETE FROM divizions WHERE id = ?"), {id});
    if (t.commit())
        return true;
    qWarning() << "division not removed:" << id << t.error();
    if (why)
        *why = QStringLiteral("Дивизион не удалён: ") + t.error();
    return false;
}

int add(const QString &name, const QString &shortName, QString *why)
{
    QVariant storedName, storedShort;
    // The name is checked first, and the || stops there, so when both texts are wrong *why speaks
    // of the name only.
    if (!typedName(0, name, &storedName, why) || !typed(1, shortName, &storedShort, why))
        return 0;
    QSqlQuery q;
    // New divisions are marked editable, which is what lets updateData() offer the "Нет пола" box
    // for them. The columns not listed here get the defaults of the table.
    q.prepare(QStringLiteral("INSERT INTO divizions (name, shortname, editable) VALUES(?,?,1)"));
    // A null QString would be bound as SQL NULL, so it is replaced by an empty text, the same rule
    // that store() follows.
    q.addBindValue(name.isNull() ? QStringLiteral("") : name);
    q.addBindValue(shortName.isNull() ? QStringLiteral("") : shortName);
    if (!q.exec()) {
        qWarning() << "add division" << q.lastError().text();
        if (why)
            *why = QStringLiteral("Дивизион не добавлен: ") + q.lastError().text();
        return 0;
    }
    // The new id is the success value; 0 is kept for failure.
    return q.lastInsertId().toInt();
}

bool store(int id, int column, const QVariant &value, QString *why)
{
    // Keeps the index within kColumns and the id column out of reach. This refusal leaves *why
    // untouched.
    if (column < 1 || column > 4)
        return false;
    QVariant stored;
    // The name alone needs the extra test for being taken. Every value is checked as text, so a
    // ticked box arriving as the number 1 is tested as "1".
    const bool fits = column == 2 ? typedName(id, value.toString(), &stored, why)
                                  : typed(column, value.toString(), &stored, why);
    if (!fits)
        return false;
    // Texts are stored as texts, an empty one included, never as NULL.
    if (stored.typeId() == QMetaType::QString && stored.toString().isNull())
        stored = QStringLiteral("");
    // The column name comes from kColumns and never from the caller, while the value and the id
    // are bound.
    QSqlQuery q = Sql::prepared(QStringLiteral("UPDATE divizions SET %1 = ? WHERE id = ?")
                                    .arg(QLatin1String(kColumns[column].name)),
                                {stored, id});
    if (Sql::run(q))
        return true;
    if (why)
        *why = QStringLiteral("Дивизион не сохранён: ") + q.lastError().text();
    return false;
}

void reloadLookups()
{
    AppContext *ctx = AppContext::instance();
    // AppContext hands out the divisions through four separate lookups, so each is called with
    // true here; refreshing only some of them could leave names and ids out of step.
    ctx->divizions(true);
    ctx->divizionShortNames(true);
    ctx->divizionNames(true);
    ctx->divizionsById(true);
}

bool runEditor(QWidget *parent)
{
    qDebug() << Q_FUNC_INFO;
    EditDivizions editor(parent);
    // The result of exec() is ignored on purpose: accepted edits are already in the database, even
    // after Cancel. The flag alone decides whether the lookups are read again, once for the whole
    // session.
    editor.exec();
    if (editor.changed())
        reloadLookups();
    return editor.changed();
}

} // namespace Divisions

// ---- AddDivizion

AddDivizion::AddDivizion(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddDivizion"));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(336, 106);
    auto *verticalLayout = new QVBoxLayout(this);
    auto *horizontalLayout = new QHBoxLayout;
    auto *verticalLayout_2 = new QVBoxLayout;
    auto *label_2 = new QLabel(QStringLiteral("Аббревиатура"), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    // EditDivizions::addDivizion() reads this field and fullEdit after the dialog has closed, so
    // both are members.
    shortEdit = new QLineEdit(this);
    shortEdit->setObjectName(QStringLiteral("shortEdit"));
    shortEdit->setMinimumWidth(50);
    shortEdit->setMaximumWidth(110);
    verticalLayout_2->addWidget(label_2);
    verticalLayout_2->addWidget(shortEdit);
    auto *verticalLayout_3 = new QVBoxLayout;
    auto *label = new QLabel(QStringLiteral("Название"), this);
    label->setObjectName(QStringLiteral("label"));
    fullEdit = new QLineEdit(this);
    fullEdit->setObjectName(QStringLiteral("fullEdit"));
    fullEdit->setMinimumWidth(200);
    verticalLayout_3->addWidget(label);
    verticalLayout_3->addWidget(fullEdit);
    horizontalLayout->addLayout(verticalLayout_2);
    horizontalLayout->addLayout(verticalLayout_3);
    verticalLayout->addLayout(horizontalLayout);
    auto *buttonBox = okCancelButtons(this);
    verticalLayout->addWidget(buttonBox);
}

AddDivizion::~AddDivizion() = default;

void AddDivizion::accept()
{
    QString why;
    QVariant name;
    // Checking the name here, with id 0 for a new division, keeps the dialog open so that the text
    // can be corrected. Divisions::add() repeats this check and also tests the abbreviation.
    if (!Divisions::typedName(0, fullEdit->text(), &name, &why)) {
        DialogHooks::warning()(this, windowTitle(), why);
        return;
    }
    QDialog::accept();
}

// ---- EditDivizions

EditDivizions::EditDivizions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditDivizions"));
    setWindowTitle(QStringLiteral("Дивизионы"));
    resize(604, 300);

    auto *gridLayout = new QGridLayout(this);
    tableWidget = new QTableWidget(this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->horizontalHeader()->setDefaultSectionSize(150);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    tableWidget->verticalHeader()->hide();
    tableWidget->verticalHeader()->setDefaultSectionSize(20);
    tableWidget->verticalHeader()->setMinimumSectionSize(20);
    gridLayout->addWidget(tableWidget, 0, 0);

    auto *verticalLayout = new QVBoxLayout;
    addButton = new QPushButton(this);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setIcon(QIcon(QStringLiteral(":/images/images/plus.png")));
    addButton->setMaximumSize(20, 20);
    removeButton = new QPushButton(this);
    removeButton->setObjectName(QStringLiteral("removeButton"));
    removeButton->setIcon(QIcon(QStringLiteral(":/images/images/minus.png")));
    removeButton->setMaximumSize(20, 20);
    verticalLayout->addWidget(addButton);
    verticalLayout->addWidget(removeButton);
    verticalLayout->addStretch();
    gridLayout->addLayout(verticalLayout, 0, 3);

    auto *buttonBox = okCancelButtons(this);
    gridLayout->addWidget(buttonBox, 2, 0);
    // The buttons act on pressed, that is when the mouse button goes down, not when it is
    // released.
    connect(addButton, &QPushButton::pressed, this, &EditDivizions::addDivizion);
    connect(removeButton, &QPushButton::pressed, this, &EditDivizions::removeDivizion);

    tableWidget->setColumnCount(5);
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Аббревиатура"),
                                            QStringLiteral("Название"), QStringLiteral("Нет пола"),
                                            QStringLiteral("Порядок")});
    // The id column stays in the table as the key of each row. dataChanged(), showStored() and
    // removeDivizion() read it from there.
    tableWidget->hideColumn(0);
    tableWidget->setColumnWidth(3, 80);
    // This has to stand before updateData(), which drops the connection and makes it again at its
    // end. Connecting afterwards would add a second one, and each edit would be stored twice.
    connect(tableWidget, &QTableWidget::cellChanged, this, &EditDivizions::dataChanged);
    updateData();
}

EditDivizions::~EditDivizions() = default;

void EditDivizions::updateData()
{
    // setItem() emits cellChanged too. Without this disconnect, filling the table would run
    // dataChanged() and write the loaded values straight back.
    disconnect(tableWidget, &QTableWidget::cellChanged, this, &EditDivizions::dataChanged);
    QSqlQuery q(QStringLiteral("SELECT id,name,shortname,editable,one_gender,od FROM divizions "
                               "order by id ASC"));
    // Drops the old rows with their items, so the function can be called again after each addition
    // or removal.
    tableWidget->setRowCount(0);
    tableWidget->setColumnCount(5);
    while (q.next()) {
        const int row = tableWidget->rowCount();
        tableWidget->insertRow(row);
        tableWidget->setItem(row, 0, new QTableWidgetItem(q.value(0).toString()));
        // The query returns name before shortname, but the table shows the abbreviation first, so
        // results 2 and 1 are swapped here.
        tableWidget->setItem(row, 1, new QTableWidgetItem(q.value(2).toString()));
        tableWidget->setItem(row, 2, new QTableWidgetItem(q.value(1).toString()));
        auto *check = new QTableWidgetItem;
        check->setCheckState(q.value(4).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
        // This replaces all flags of the item, ItemIsEnabled included, so the box is still drawn
        // but cannot be changed. The text cells of such a division keep their usual flags and stay
        // editable.
        if (!q.value(3).toBool())
            check->setFlags(Qt::ItemIsUserCheckable);
        tableWidget->setItem(row, 3, check);
        tableWidget->setItem(row, 4, new QTableWidgetItem(q.value(5).toString()));
    }
    connect(tableWidget, &QTableWidget::cellChanged, this, &EditDivizions::dataChanged);
}

void EditDivizions::dataChanged(int row, int column)
{
    const QTableWidgetItem *idItem = tableWidget->item(row, 0);
    const QTableWidgetItem *cell = tableWidget->item(row, column);
    // Either item may be absent, for instance while a row is only partly filled; without the id
    // there is nothing to write to.
    if (!idItem || !cell)
        return;
    const int id = idItem->text().toInt();
    QVariant value;
    // A check box cell carries its value in the check state and not in its text, so it is turned
    // into 1 or 0 for the database.
    if (column == 3)
        value = cell->checkState() == Qt::Checked ? 1 : 0;
    else if (column >= 1 && column <= 4)
        value = cell->text();
    else
        return;
    QString why;
    if (!Divisions::store(id, column, value, &why)) {
        // The stored value is put back before the warning opens, so the refused text is already
        // gone while the message is read.
        showStored(row, column);
        DialogHooks::warning()(this, windowTitle(), why);
        return;
    }
    // Nothing in this file sets the flag back, so one successful edit is enough for runEditor() to
    // refresh.
    m_changed = true;
}

void EditDivizions::showStored(int row, int column)
{
    QTableWidgetItem *cell = tableWidget->item(row, column);
    const QTableWidgetItem *idItem = tableWidget->item(row, 0);
    if (!cell || !idItem)
        return;
    QSqlQuery q = Sql::prepared(
        QStringLiteral("SELECT shortname, name, one_gender, od FROM divizions WHERE id = ?"),
        {idItem->text().toInt()});
    // When the row cannot be read, the cell keeps what the user typed.
    if (!Sql::run(q) || !q.next())
        return;
    // The table takes the stored value back without storing it again.
    const QSignalBlocker blocker(tableWidget);
    // The blocker silences only the table widget's own signals; its model still tells the view to
    // repaint. Results are numbered from 0 in the order of the SELECT: table column 1 is result 0,
    // column 2 is result 1, column 3 is result 2 and column 4 is result 3.
    if (column == 3)
        cell->setCheckState(q.value(2).toInt() == 1 ? Qt::Checked : Qt::Unchecked);
    else
        cell->setText(q.value(column == 4 ? 3 : column - 1).toString());
}

void EditDivizions::addDivizion()
{
    AddDivizion dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString why;
    // The name goes first and the abbreviation second, the reverse of their order on screen. Ids
    // are positive, so anything else means the division was not added and *why holds the reason.
    if (Divisions::add(dialog.fullEdit->text(), dialog.shortEdit->text(), &why) <= 0) {
        DialogHooks::warning()(this, windowTitle(), why);
        return;
    }
    m_changed = true;
    // Reading the table again gives the new row its id and the values the database filled in.
    updateData();
}

void EditDivizions::removeDivizion()
{
    const int row = tableWidget->currentRow();
    // currentRow() is -1 when no cell is current, for example in an empty table.
    if (row < 0 || !tableWidget->item(row, 0))
        return;
    const int id = tableWidget->item(row, 0)->text().toInt();
    // For a built-in division the button does nothing, without the message that
    // Divisions::remove() would give.
    if (id <= Exchange::LastBuiltInDivision)
        return;
    QString why;
    if (!Divisions::remove(id, &why)) {
        // A refusal is shown as information with the counts of what still uses the division, and
        // the table is left as it is.
        if (!why.isEmpty()) {
            QMessageBox box(QMessageBox::Information, windowTitle(), why, QMessageBox::Ok, this);
            box.setObjectName(QStringLiteral("divisionInUse"));
            box.exec();
        }
        return;
    }
    m_changed = true;
    updateData();
}
