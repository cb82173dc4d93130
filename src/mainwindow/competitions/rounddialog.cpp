/*
 * Builds the form for one round as parallel columns, each holding a division, gender, distance and
 * target, with one series field and one shots field shared by them all. Column i is entry i in
 * each of the four box lists, so those lists and categoryCount must grow together. The constructor
 * makes the first column, and further ones copy its items. For a stored round, prefill() is called
 * once on a fresh dialog. OK runs the checks in onOk(), and after acceptance rows() turns the
 * columns into round rows.
 */
#include "mainwindow/competitions/rounddialog.h"

#include "core/appcontext.h"
#include "mainwindow/dialoghooks.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

// The series item and the shots hint of a round whose rows differ in them.
const QString kDiffer = QStringLiteral("разные: ");
// Item data marking the "keep each row's own series" entry. The plain series items carry no data,
// so none of them can be mistaken for it.
const QString kOwnValues = QStringLiteral("own");

// Makes current the item whose data equals value (compared as text); adds an item with
// the given text when there is none.
void selectOrAdd(QComboBox *box, const QVariant &value, const QString &text)
{
    // Comparing as text lets an int 3 match item data held as the string "3".
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toString() == value.toString()) {
            box->setCurrentIndex(i);
            return;
        }
    }
    // Without this the box would stay on another item, and pressing OK would replace the stored
    // value unnoticed.
    box->addItem(text, value);
    box->setCurrentIndex(box->count() - 1);
}

// Copies texts and data only, not the selection or signal connections, so the new box starts on
// its first item.
QComboBox *copyOf(const QComboBox *source, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (int i = 0; i < source->count(); ++i)
        box->addItem(source->itemText(i), source->itemData(i));
    return box;
}

} // namespace

AddRound::AddRound(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddRound"));
    setWindowTitle(QStringLiteral("Добавить круг"));
    resize(418, 264);

    m_grid = new QGridLayout(this);
    m_grid->setObjectName(QStringLiteral("gridLayout"));
    m_grid->setHorizontalSpacing(5);
    m_grid->setContentsMargins(5, 5, 5, 5);

    captions = {QStringLiteral("Дивизион"), QStringLiteral("Пол"), QStringLiteral("Дистанция"),
                QStringLiteral("Мишень")};
    const char *labelNames[] = {"label_5", "label_6", "label", "label_4"};
    // Caption k belongs to grid row k; the boxes below and those in addColumn() must keep the same
    // row order.
    for (int k = 0; k < 4; ++k) {
        auto *label = new QLabel(captions[k], this);
        label->setObjectName(QLatin1String(labelNames[k]));
        m_grid->addWidget(label, k, 0);
    }

    auto *category = new QComboBox(this);
    category->setObjectName(QStringLiteral("category"));
    category->addItem(QStringLiteral("Все"), 0);
    const auto divisions = AppContext::instance()->divizions(false);
    for (const auto &d : divisions)
        category->addItem(d.value(QStringLiteral("name")), d.value(QStringLiteral("id")));

    // The item data is the position in the list: 0 for all, 1 for men, 2 for women. rows() returns
    // that number.
    auto *gender = new QComboBox(this);
    gender->setObjectName(QStringLiteral("gender"));
    const QStringList genderNames{QStringLiteral("Все"), QStringLiteral("Мужской"),
                                  QStringLiteral("Женский")};
    for (int i = 0; i < genderNames.size(); ++i)
        gender->addItem(genderNames[i], i);

    // Each distance item carries the stored distance, so that a distance that the list
    // does not offer can be added and read like the others.
    auto *distance = new QComboBox(this);
    distance->setObjectName(QStringLiteral("distance"));
    for (int metres : CompetitionStore::distanceMetres())
        distance->addItem(CompetitionStore::distanceItemText(metres), metres);
    distance->setCurrentIndex(0);

    auto *target = new QComboBox(this);
    target->setObjectName(QStringLiteral("target"));
    const QStringList &faces = CompetitionStore::targetFaces();
    for (int i = 0; i < faces.size(); ++i)
        target->addItem(faces[i], i);

    m_addButton = new QPushButton(this);
    m_addButton->setObjectName(QStringLiteral("addCButton"));
    m_addButton->setIcon(QIcon(QStringLiteral(":/images/images/plus.png")));
    m_addButton->setMaximumSize(20, 20);
    m_addButton->setFlat(true);
    // In a dialog a push button is auto-default, so Enter could otherwise add a column instead of
    // confirming.
    m_addButton->setAutoDefault(false);

    m_grid->addWidget(category, 0, 1);
    m_grid->addWidget(m_addButton, 0, 2);
    m_grid->addWidget(gender, 1, 1);
    m_grid->addWidget(distance, 2, 1);
    m_grid->addWidget(target, 3, 1);

    auto *seriesLabel = new QLabel(QStringLiteral("Колличество серий"), this);
    seriesLabel->setObjectName(QStringLiteral("label_2"));
    m_grid->addWidget(seriesLabel, 4, 0);
    series = new QComboBox(this);
    series->setObjectName(QStringLiteral("series"));
    // These items have no data; their text is the number itself and is read with toInt().
    series->addItems({QStringLiteral("6"), QStringLiteral("10"), QStringLiteral("24")});
    m_grid->addWidget(series, 4, 1);

    auto *shotsLabel = new QLabel(QStringLiteral("Колличество выстрелов"), this);
    shotsLabel->setObjectName(QStringLiteral("label_3"));
    m_grid->addWidget(shotsLabel, 5, 0);
    shots = new QLineEdit(this);
    shots->setObjectName(QStringLiteral("shots"));
    shots->setInputMask(QStringLiteral("99999"));
    shots->setMaxLength(5);
    shots->setMinimumSize(30, 0);
    shots->setMaximumWidth(100);
    shots->setText(QStringLiteral("30"));
    m_grid->addWidget(shots, 5, 1);

    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_grid->addWidget(buttonBox, 7, 0, 1, 2);
    // OK goes to onOk() rather than accept(), so the dialog closes only once the values pass.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &AddRound::onOk);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &AddRound::reject);

    categories.append(category);
    distances.append(distance);
    targets.append(target);
    genders.append(gender);
    categoryCount = 1;
    // Both first boxes start on "all" (index 0), the state in which categoryChanged() hides the
    // button too.
    m_addButton->hide();

    // Connected after the boxes are filled, so filling them triggers nothing. Only the first
    // column is connected; boxes made by addColumn() don't affect the button.
    connect(category, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AddRound::categoryChanged);
    connect(gender, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &AddRound::categoryChanged);
    connect(m_addButton, &QPushButton::pressed, this, &AddRound::addCategory);
}

// The user's way to add a column, limited to four in total. prefill() goes past the limit through
// addColumn().
void AddRound::addCategory()
{
    if (categoryCount > 3)
        return;
    addColumn();
    if (categoryCount > 3)
        m_addButton->hide();
}

// Adds a column without checking any limit. With c counted from 1, labels go to grid column 2c-2,
// boxes to 2c-1 and the button to 2c: the second column uses 2 and 3, with the button at 4.
void AddRound::addColumn()
{
    ++categoryCount;
    const int c = categoryCount;
    for (int k = 0; k < 4; ++k)
        m_grid->addWidget(new QLabel(captions[k], this), k, 2 * c - 2);
    QComboBox *category = copyOf(categories.first(), this);
    QComboBox *distance = copyOf(distances.first(), this);
    QComboBox *target = copyOf(targets.first(), this);
    QComboBox *gender = copyOf(genders.first(), this);
    categories.append(category);
    distances.append(distance);
    targets.append(target);
    genders.append(gender);
    m_grid->addWidget(category, 0, 2 * c - 1);
    m_grid->addWidget(gender, 1, 2 * c - 1);
    m_grid->addWidget(distance, 2, 2 * c - 1);
    m_grid->addWidget(target, 3, 2 * c - 1);
    // Adding a widget that is already in the layout moves it, so the one button follows the last
    // column.
    m_grid->addWidget(m_addButton, 0, 2 * c);
}

void AddRound::categoryChanged()
{
    // sender() is null when this is called directly rather than by a signal; then the button stays
    // as it is.
    auto *box = qobject_cast<QComboBox *>(sender());
    if (!box)
        return;
    m_addButton->setVisible(box->currentIndex() > 0);
}

void AddRound::onOk()
{
    // A column added to a round whose rows differ has no value of its own to keep.
    const bool added = categoryCount > m_prefilled.size();
    // Empty shots pass only when every column has a stored row to take its number from. For
    // example, with two rows of 30 and 60 shots and a third column added, an empty field is
    // refused. For a new round m_prefilled is empty, so a number is always required.
    if ((added || !keepsOwnShots()) && (shots->text().isEmpty() || shots->text().toInt() < 1)) {
        DialogHooks::warning()(nullptr, QString(),
                               QStringLiteral("Введите колличество выстрелов за круг"));
        return;
    }
    // The text of the "differ" item converts to 0, so it too is refused once a column has been
    // added.
    if ((added || !keepsOwnSeries()) && series->currentText().toInt() < 1) {
        DialogHooks::warning()(nullptr, QString(), QStringLiteral("Выберите колличество серий"));
        return;
    }
    accept();
}

// Expects the single column made by the constructor, which takes the first row. An empty list
// leaves the defaults in place.
void AddRound::prefill(const QList<CompetitionStore::RoundRow> &rows)
{
    const QStringList &faces = CompetitionStore::targetFaces();
    for (int k = 0; k < rows.size(); ++k) {
        if (k > 0) {
            // A stored round may have more than four rows. For the fifth, addCategory() would
            // return without adding and categories[k] would be out of range.
            if (categoryCount < 4)
                addCategory();
            else
                addColumn();
        }
        const CompetitionStore::RoundRow &r = rows[k];
        selectOrAdd(categories[k], r.category, QString::number(r.category));
        selectOrAdd(genders[k], r.gender, QString::number(r.gender));
        selectOrAdd(distances[k], r.distance, CompetitionStore::distanceItemText(r.distance));
        // A target number outside the list of faces is shown as a bare number and so survives
        // editing.
        selectOrAdd(targets[k], r.target,
                    r.target >= 0 && r.target < faces.size() ? faces[r.target]
                                                             : QString::number(r.target));
    }
    // Entry i stays paired with column i; rows() takes the series and shots to keep from here.
    m_prefilled = rows;

    // Series and shots are one field for all columns. Rows that differ in them (as a
    // competition file or an older version leaves them) show it, and keep each its own
    // value unless the user chooses one for all.
    QStringList seriesValues;
    QStringList shotsValues;
    // Collects distinct values in order of first appearance: shots of 30, 60, 30 give "30, 60".
    for (const CompetitionStore::RoundRow &r : rows) {
        if (!seriesValues.contains(QString::number(r.series)))
            seriesValues.append(QString::number(r.series));
        if (!shotsValues.contains(QString::number(r.shots)))
            shotsValues.append(QString::number(r.shots));
    }
    if (seriesValues.size() > 1) {
        series->insertItem(0, kDiffer + seriesValues.join(QStringLiteral(", ")), kOwnValues);
        // Inserting above the current item leaves the old one selected, so the new item must be
        // chosen explicitly.
        series->setCurrentIndex(0);
    } else if (!seriesValues.isEmpty()) {
        // Searched by text, since series items have no data for selectOrAdd() to compare. A stored
        // number not on offer, such as 12, is appended.
        const int seriesIndex = series->findText(seriesValues.first());
        if (seriesIndex >= 0) {
            series->setCurrentIndex(seriesIndex);
        } else {
            series->addItem(seriesValues.first());
            series->setCurrentIndex(series->count() - 1);
        }
    }
    if (shotsValues.size() > 1) {
        // An empty field keeps every row's own number; the mask would hide the hint.
        shots->setInputMask(QString());
        // Takes over from the mask: at most five digits, with an empty field allowed.
        shots->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9]{0,5}")), shots));
        // Removes the default 30, which would otherwise count as one number chosen for all
        // columns.
        shots->clear();
        shots->setPlaceholderText(kDiffer + shotsValues.join(QStringLiteral(", ")));
    } else if (!shotsValues.isEmpty()) {
        shots->setText(shotsValues.first());
    }
    // Filling the first column may have fired categoryChanged(), which looks at one box only; here
    // both boxes and the column limit decide.
    m_addButton->setVisible(
        categoryCount < 4 && (categories[0]->currentIndex() > 0 || genders[0]->currentIndex() > 0));
}

bool AddRound::keepsOwnSeries() const
{
    return series->currentData() == kOwnValues;
}

// The placeholder is set only by prefill() for differing rows, so it doubles as the flag. Typing
// any number ends the keeping.
bool AddRound::keepsOwnShots() const
{
    return !shots->placeholderText().isEmpty() && shots->text().isEmpty();
}

// Returns one row per column, all with round number n. With stored shots of 30 and 60, an empty
// field gives 30 and 60 back, while typing 40 gives 40 for both.
QList<CompetitionStore::RoundRow> AddRound::rows(int n) const
{
    QList<CompetitionStore::RoundRow> result;
    for (int i = 0; i < categoryCount; ++i) {
        CompetitionStore::RoundRow r;
        r.category = categories[i]->currentData().toInt();
        r.gender = genders[i]->currentData().toInt();
        r.distance = distances[i]->currentData().toInt();
        r.target = targets[i]->currentData().toInt();
        // Columns added after prefill() have no stored row, so they take the shared fields; this
        // also keeps the index into m_prefilled in range.
        const bool prefilled = i < m_prefilled.size();
        r.series =
            prefilled && keepsOwnSeries() ? m_prefilled[i].series : series->currentText().toInt();
        r.shots = prefilled && keepsOwnShots() ? m_prefilled[i].shots : shots->text().toInt();
        r.n = n;
        result.append(r);
    }
    return result;
}
