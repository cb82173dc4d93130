/*
 * Builds the archer dialog in code and moves one ArcherData between its widgets and the caller.
 * The constructor creates the widgets, lays them out in rows and fills the division list and the
 * text suggestions from the application's data and the register. A caller then hides rows, calls
 * setData() for an existing entry and runs the dialog. OK passes through accept(), which checks
 * what data() reads and closes the form only when it can be stored. The form reads the database
 * for suggestions but writes nothing to it.
 */
#include "mainwindow/people/archerform.h"

#include "core/appcontext.h"
#include "mainwindow/dialogbuttons.h"
#include "mainwindow/dialoghooks.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QVariant>

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The parent given here owns the widget, so the members of the form are plain pointers that need
// no delete of their own.
template <class W>
W *makeWidget(QWidget *parent, const char *name)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// Distinct non-empty values of one register column, in the order the database returns them.
QStringList registerValues(const QString &column)
{
    // A failed query leaves the list empty, and the field then simply offers no suggestions.
    QStringList values;
    QSqlQuery q;
    // A column name cannot be a bound value, so it is put into the SQL text. The constructor
    // passes only its own fixed names; keep it so, and never pass typed text here.
    if (q.exec(QStringLiteral("SELECT DISTINCT %1 FROM peoples").arg(column))) {
        while (q.next()) {
            const QString v = q.value(0).toString();
            // NULL also reads as an empty text, so this one test skips both.
            if (!v.isEmpty())
                values.append(v);
        }
    }
    return values;
}

} // namespace

AddArcher::AddArcher(QWidget *parent) : QDialog(parent), ui(new Form)
{
    setObjectName(QStringLiteral("AddArcher"));
    setWindowTitle(QStringLiteral("Добавить спортсмена"));
    resize(463, 758);

    auto *outer = new QVBoxLayout(this);
    auto *inner = new QVBoxLayout;
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    inner->addLayout(form);
    outer->addLayout(inner);

    // Qt's Tab key follows the order in which widgets are created, and this order matches the rows
    // added further down. A new field should be created at the same place in both.
    lastname = makeWidget<QLineEdit>(this, "lastname");
    firstname = makeWidget<QLineEdit>(this, "firstname");
    middlename = makeWidget<QLineEdit>(this, "middlename");
    city = makeWidget<QLineEdit>(this, "city");
    region = makeWidget<QLineEdit>(this, "region");
    vedomstvo = makeWidget<QLineEdit>(this, "vedomstvo");
    traner = makeWidget<QLineEdit>(this, "traner");
    phone = makeWidget<QLineEdit>(this, "phone");
    school = makeWidget<QLineEdit>(this, "school");
    bdate = makeWidget<QDateEdit>(this, "bdate");
    // setData() and data() use the same date format, so a valid date comes back as the text it was
    // read from.
    bdate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    bdate->setCalendarPopup(true);
    bdate->setMinimumDate(QDate(1790, 9, 14));
    bdate->setCurrentSection(QDateTimeEdit::DaySection);
    level = makeWidget<QComboBox>(this, "level");
    // The position of an item is the level code that gets stored: "бр" is 0, "КМС" is 7 and "ЗМС"
    // is 10. Inserting or moving an item would change the meaning of codes already in the
    // database.
    level->addItems({QStringLiteral("бр"), QStringLiteral("3 юн"), QStringLiteral("2 юн"),
                     QStringLiteral("1 юн"), QStringLiteral("3 взр"), QStringLiteral("2 взр"),
                     QStringLiteral("1 взр"), QStringLiteral("КМС"), QStringLiteral("МС"),
                     QStringLiteral("МСМК"), QStringLiteral("ЗМС")});
    category = makeWidget<QComboBox>(this, "category");
    gender = makeWidget<QComboBox>(this, "gender");
    // Here too the position is the stored code: 0 is "Мужской", 1 is "Женский".
    gender->addItems({QStringLiteral("Мужской"), QStringLiteral("Женский")});
    ui->junior = makeWidget<QCheckBox>(this, "junior");
    misc = makeWidget<QLineEdit>(this, "misc");
    target = makeWidget<QLineEdit>(this, "target");
    shift = makeWidget<QLineEdit>(this, "shift");
    // A new entry starts in shift 1; setData() replaces this with the archer's own shift.
    shift->setText(QStringLiteral("1"));
    finals = makeWidget<QCheckBox>(this, "finals");
    finals->setTristate(false);
    addComp = makeWidget<QCheckBox>(this, "addComp");
    // ArcherData carries neither this box nor updatePeople, so setData() and data() leave both
    // alone, and a caller has to look at the widgets themselves.
    addComp->setChecked(true);
    updatePeople = makeWidget<QCheckBox>(this, "updatePeople");
    updatePeople->setChecked(true);

    ui->lastnameLabel = makeLabel(this, "label1", QStringLiteral("Фамилия"));
    ui->firstnameLabel = makeLabel(this, "label_2", QStringLiteral("Имя"));
    ui->middlenameLabel = makeLabel(this, "label_3", QStringLiteral("Отчество"));
    ui->cityLabel = makeLabel(this, "label_8", QStringLiteral("Город"));
    ui->regionLabel = makeLabel(this, "label_7", QStringLiteral("Регион"));
    ui->vedomstvoLabel = makeLabel(this, "label_9", QStringLiteral("Ведомство"));
    ui->tranerLabel = makeLabel(this, "label_10", QStringLiteral("Тренер"));
    ui->phoneLabel = makeLabel(this, "phoneLabel", QStringLiteral("Телефон"));
    ui->schoolLabel = makeLabel(this, "label_11", QStringLiteral("Спортивная организация"));
    ui->bdateLabel = makeLabel(this, "label_4", QStringLiteral("Дата рождения"));
    ui->levelLabel = makeLabel(this, "label_5", QStringLiteral("Разряд"));
    ui->categoryLabel = makeLabel(this, "label_6", QStringLiteral("Дивизион"));
    ui->genderLabel = makeLabel(this, "label", QStringLiteral("Пол"));
    ui->juniorLabel = makeLabel(this, "label_13", QStringLiteral("Юниор"));
    ui->miscLabel = makeLabel(this, "label_12", QStringLiteral("Примечание"));
    target_label = makeLabel(this, "target_label", QStringLiteral("Мишень"));
    shiftLabel = makeLabel(this, "shiftLabel", QStringLiteral("Смена"));
    finalsLabel = makeLabel(this, "finalsLabel", QStringLiteral("Стреляет финалы"));
    addComplabel = makeLabel(this, "addComplabel", QStringLiteral("Добавить в соревнования"));
    updatePeopleLabel =
        makeLabel(this, "updatePeopleLabel", QStringLiteral("Обновить в списке людей"));

    // Each label is passed as a widget of its own, not as a text, because hideRow() needs the
    // pointer to hide it along with its field.
    form->addRow(ui->lastnameLabel, lastname);
    form->addRow(ui->firstnameLabel, firstname);
    form->addRow(ui->middlenameLabel, middlename);
    form->addRow(ui->cityLabel, city);
    form->addRow(ui->regionLabel, region);
    form->addRow(ui->vedomstvoLabel, vedomstvo);
    form->addRow(ui->tranerLabel, traner);
    form->addRow(ui->phoneLabel, phone);
    form->addRow(ui->schoolLabel, school);
    form->addRow(ui->bdateLabel, bdate);
    form->addRow(ui->levelLabel, level);
    form->addRow(ui->categoryLabel, category);
    form->addRow(ui->genderLabel, gender);
    form->addRow(ui->juniorLabel, ui->junior);
    form->addRow(ui->miscLabel, misc);
    form->addRow(target_label, target);
    form->addRow(shiftLabel, shift);
    form->addRow(finalsLabel, finals);
    form->addRow(addComplabel, addComp);
    form->addRow(updatePeopleLabel, updatePeople);

    auto *buttons = okCancelButtons(this);
    outer->addWidget(buttons);

    // The division id travels as item data, since the position in this list need not equal the id.
    // setData() searches by it and data() returns it.
    for (const DivizionRecord &d : AppContext::instance()->divizions())
        category->addItem(d.value(QStringLiteral("name")), d.value(QStringLiteral("id")).toInt());

    // Each field is paired with the `peoples` column its suggestions come from. They are read
    // once, when the form is built, so values saved later appear only in the next form.
    const std::pair<QLineEdit *, QString> completed[] = {{city, QStringLiteral("city")},
                                                         {region, QStringLiteral("region")},
                                                         {traner, QStringLiteral("traner")},
                                                         {school, QStringLiteral("school")}};
    for (const auto &[edit, column] : completed) {
        auto *completer = new QCompleter(registerValues(column), this);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        edit->setCompleter(completer);
    }
}

AddArcher::~AddArcher()
{
    // Frees only the struct holding the pointers. The widgets they point to are children of the
    // dialog and go with it.
    delete ui;
}

void AddArcher::hideRow(QLabel *label, QWidget *field)
{
    // The form layout would keep showing a label whose field alone is hidden, so both go together.
    label->hide();
    field->hide();
}

void AddArcher::accept()
{
    QString why;
    // Hiding the shift row with hideRow() also switches off the check of the shift, so a register
    // person is not refused for a field the user cannot see.
    if (!storableArcher(data(), !shift->isHidden(), &why)) {
        DialogHooks::warning()(this, windowTitle(), why);
        // Returning before QDialog::accept() keeps exec() running with everything typed so far.
        return;
    }
    QDialog::accept();
}

void AddArcher::setData(const ArcherData &d)
{
    // These copies must be taken from the given data, because a combo box cannot show a code it
    // has no item for. Level 15, for example, leaves the box at index -1, and data() returns the
    // 15 kept here; once the user picks "КМС" it returns 7.
    m_level = d.level;
    m_gender = d.gender;
    m_category = d.category;
    firstname->setText(d.firstname);
    lastname->setText(d.lastname);
    middlename->setText(d.middlename);
    bdate->setDate(QDate::fromString(d.bdate, QStringLiteral("dd.MM.yyyy")));
    level->setCurrentIndex(d.level);
    // findData() gives -1 for a division that is not in the list, which clears the selection and
    // makes data() fall back on m_category.
    category->setCurrentIndex(category->findData(d.category));
    gender->setCurrentIndex(d.gender);
    city->setText(d.city);
    region->setText(d.region);
    vedomstvo->setText(d.dept);
    traner->setText(d.traner);
    phone->setText(d.phone);
    school->setText(d.school);
    misc->setText(d.misc);
    target->setText(d.target);
    shift->setText(d.shift);
    finals->setChecked(d.final);
}

ArcherData AddArcher::data() const
{
    ArcherData d;
    // Texts are returned exactly as typed, without trimming, and accept() checks these same
    // values.
    d.firstname = firstname->text();
    d.lastname = lastname->text();
    d.middlename = middlename->text();
    d.bdate = bdate->date().toString(QStringLiteral("dd.MM.yyyy"));
    // An index of -1 means that nothing is selected, so the code remembered by setData() is
    // returned, or 0 when setData() was never called.
    d.level = level->currentIndex() >= 0 ? level->currentIndex() : m_level;
    d.category = category->currentIndex() >= 0 ? category->currentData().toInt() : m_category;
    d.gender = gender->currentIndex() >= 0 ? gender->currentIndex() : m_gender;
    d.city = city->text();
    d.region = region->text();
    d.dept = vedomstvo->text();
    d.traner = traner->text();
    d.phone = phone->text();
    d.school = school->text();
    d.misc = misc->text();
    d.target = target->text();
    d.shift = shift->text();
    d.final = finals->isChecked();
    return d;
}
