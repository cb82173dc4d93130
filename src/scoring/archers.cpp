/*
 * Shows the archers of one competition under group headings and writes edits of four columns
 * straight to the database. updateData() fetches the archers, sorts them and rebuilds all rows,
 * and a header click changes the sort state and runs it again. An edit arrives in cellChanged(),
 * which passes it to ArcherCommands, sets the cell to what was stored and emits a signal for other
 * views. Because that slot writes to the database, code that changes cells must keep it from
 * running: updateData() disconnects it, and single cells go through setQuietly().
 */
#include "scoring/archers.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/scoring/resultsorder.h"
#include "core/scoring/scorerules.h"
#include "scoring/archerrows.h"
#include "scoring/delegates.h"
#include "scoring/tableitems.h"

#include <QCursor>
#include <QDebug>
#include <QFontMetrics>
#include <QHeaderView>
#include <QJsonObject>
#include <QMenu>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <functional>

namespace {
// The position is the column number and the text is the archer's JSON key, used both to fill the
// cell and to sort by that column. The order must match the header labels and the Column enum, for
// example "shift" at 7 and "dropped" at 17.
const char *const columnKeys[] = {"id",    "lastname", "firstname", "middlename", "gender",
                                  "level", "category", "shift",     "target",     "city",
                                  "bdate", "region",   "dept",      "school",     "traner",
                                  "phone", "final",    "dropped",   "misc"};
// Must equal the number of keys above and of header labels in the constructor, since the fill loop
// indexes columnKeys up to it.
constexpr int ColumnCount = 19;
} // namespace

namespace {
// Widens columns to their header and longest entry, so that names, divisions and cities are
// readable in full; never narrows a column. The group heading rows, which span the table
// from column 1, do not count.
void widenToContents(QTableWidget *table)
{
    // The delegates measure with this option, so it needs the table's font, or the hints would be
    // computed for another one.
    QStyleOptionViewItem option;
    option.font = table->font();
    option.fontMetrics = QFontMetrics(table->font());
    for (int c = 1; c < table->columnCount(); ++c) {
        if (table->isColumnHidden(c))
            continue;
        // Columns with their own delegate draw a name instead of the stored code, so the width has
        // to come from that delegate.
        QAbstractItemDelegate *delegate = table->itemDelegateForColumn(c);
        if (!delegate)
            delegate = table->itemDelegate();
        // The header is the lower limit. With a header hint of 60 and a longest entry of 84 the
        // width becomes 84 + 6 = 90: a column now at 70 grows to 90, one at 100 stays.
        int width = table->horizontalHeader()->sectionSizeHint(c);
        for (int r = 0; r < table->rowCount(); ++r) {
            if (table->item(r, c) && table->columnSpan(r, c) == 1)
                width = qMax(width,
                             delegate->sizeHint(option, table->model()->index(r, c)).width() + 6);
        }
        if (width > table->columnWidth(c))
            table->setColumnWidth(c, width);
    }
}
} // namespace

Archers::Archers(QWidget *parent, API *api, int compId)
    : QTableWidget(parent), m_api(api), m_compId(compId)
{
    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
         QStringLiteral("Отчество"), QStringLiteral("Пол"), QStringLiteral("Разряд"),
         QStringLiteral("Дивизион"), QStringLiteral("Смена"), QStringLiteral("Мишень"),
         QStringLiteral("Город"), QStringLiteral("Дата рождения"), QStringLiteral("Регион"),
         QStringLiteral("Ведомство"), QStringLiteral("Спортивная организация"),
         QStringLiteral("Тренер"), QStringLiteral("Телефон"), QStringLiteral("Финал"),
         QStringLiteral("Выбыл"), QStringLiteral("Примечание")});
    setObjectName(QStringLiteral("archers"));
    setMinimumWidth(25);
    setColumnWidth(4, 70);
    setColumnWidth(5, 60);
    setColumnWidth(7, 60);
    setColumnWidth(8, 70);
    verticalHeader()->setDefaultSectionSize(17);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setAlternatingRowColors(true);
    setItemDelegateForColumn(5, new LevelDelegate(this, 0));
    setItemDelegateForColumn(6, new CategoryDelegate(this));
    setItemDelegateForColumn(4, new GenderDelegate(this));
    setColumnHidden(0, true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setStyleSheet(QStringLiteral("selection-background-color:  blue"));
    // Only a table with an API whose slave is empty is filled here and gets sorting by header
    // click and the context menu. updateData() already connects cellChanged at its end, and
    // Qt::UniqueConnection keeps the connect below from running the write slot twice for each
    // edit.
    if (m_api && m_api->slave.isEmpty()) {
        updateData();
        connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &Archers::headerclicked);
        connect(this, &QTableWidget::cellChanged, this, &Archers::cellChanged,
                Qt::UniqueConnection);
        setContextMenuPolicy(Qt::CustomContextMenu);
        connect(this, &QWidget::customContextMenuRequested, this, &Archers::contextMenu);
    }
    connect(horizontalHeader(), &QWidget::customContextMenuRequested, this,
            &Archers::headerContextMenu);
}

// Leaves the rows in place. Sorting single items would tear the archers away from their group
// headings.
void Archers::sortItems(int column, Qt::SortOrder order)
{
    qDebug() << Q_FUNC_INFO << column << order;
}

// A missing item and a text that is not a number both give 0, which cellChanged() takes as "no
// archer".
int Archers::archerIdAt(int row) const
{
    const QTableWidgetItem *it = item(row, IdColumn);
    return it ? it->text().toInt() : 0;
}

void Archers::updateData()
{
    // Filling the cells must not reach the write slot.
    disconnect(this, &QTableWidget::cellChanged, this, &Archers::cellChanged);
    qDebug() << Q_FUNC_INFO << m_compId << columnKeys[m_sortColumn];
    // Spans of the old heading rows are dropped, as the headings may fall on other rows in the new
    // fill.
    clearSpans();
    setRowCount(0);
    AppContext *app = AppContext::instance();
    const QList<DivizionRecord> divisions = app->divizions(false);
    const QMap<int, DivizionRecord> byId = app->divizionsById(false);
    // Without an API the table is filled from the archers given by setArchers().
    if (m_api) {
        m_api->archers(m_compId, 0);
        m_archers = m_api->archersCache;
    }

    // Maps a division id to its od value, built once because the comparison below runs many times.
    QHash<int, int> od;
    for (const DivizionRecord &d : divisions)
        od.insert(d.value(QStringLiteral("id")).toInt(), d.value(QStringLiteral("od")).toInt());
    QList<QJsonObject> list;
    list.reserve(m_archers.size());
    for (const QJsonValue &v : std::as_const(m_archers))
        list.append(v.toObject());
    const QString key = QLatin1String(columnKeys[m_sortColumn]);
    const bool desc = m_sortDirection == 1;
    // A stable sort keeps archers that compare equal in the order the data service gave them.
    std::stable_sort(list.begin(), list.end(), [&](const QJsonObject &a, const QJsonObject &b) {
        return ResultsOrder::archersListLess(a, b, key, desc, od);
    });

    const Qt::ItemFlags readOnly = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    int row = 0;
    // The first archer always gets a heading. prevCategory and prevGender hold no real archer yet,
    // so they are not consulted for it.
    bool first = true;
    int prevCategory = 0;
    int prevGender = 0;
    for (const QJsonObject &a : std::as_const(list)) {
        const int category = a.value(QLatin1String("category")).toInt();
        const int gender = a.value(QLatin1String("gender")).toInt();
        const int oneGender = byId.value(category).value(QStringLiteral("one_gender")).toInt();
        if (first
            || ScoreRules::startsGroup(prevCategory, prevGender, category, gender, oneGender)) {
            // The heading may use up rows, so the archer goes into the row returned here. The
            // table then grows to row + 1 before the cells are set, because setItem() needs an
            // existing row.
            row = addGroupRow(this, row, 1, ColumnCount - 1,
                              app->disciplineTitle(m_compId, category, gender, false, false),
                              category);
            first = false;
        }
        prevCategory = category;
        prevGender = gender;
        setRowCount(row + 1);
        for (int c = 0; c < ColumnCount; ++c) {
            // A missing key gives an undefined value, which ends up as an empty cell or an
            // unticked box.
            const QJsonValue v = a.value(QLatin1String(columnKeys[c]));
            auto *it = new QTableWidgetItem;
            if (c == FinalColumn || c == DroppedColumn) {
                // Going through QVariant ticks the box for the number 1 and for the text "1"
                // alike.
                it->setFlags(readOnly | Qt::ItemIsUserCheckable);
                it->setCheckState(v.toVariant().toInt() == 1 ? Qt::Checked : Qt::Unchecked);
            } else {
                // JSON numbers are doubles and toString() would return an empty text for them, so
                // 3.0 is turned into "3" here.
                it->setText(v.isDouble() ? QString::number(v.toInt()) : v.toString());
                // Only the shift and the target are stored when edited in place.
                if (c != ShiftColumn && c != TargetColumn)
                    it->setFlags(readOnly);
            }
            setItem(row, c, it);
        }
        ++row;
    }
    widenToContents(this);
    // Reconnected only after the last cell is set. From here on a changed cell means a write.
    connect(this, &QTableWidget::cellChanged, this, &Archers::cellChanged, Qt::UniqueConnection);
}

// Clicking the current sort column flips the direction, and another column takes over the
// direction in force. The table starts on column 1 ascending, so a first click on column 1 sorts
// it descending, and a click on column 9 after that sorts by city, still descending.
void Archers::headerclicked(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    if (column == m_sortColumn)
        m_sortDirection = m_sortDirection == 1 ? 0 : 1;
    m_sortColumn = column;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, m_sortDirection == 1 ? Qt::DescendingOrder
                                                                      : Qt::AscendingOrder);
    updateData();
}

// Blocks the signals of the table widget only. Its model still announces the change, so the view
// repaints. The earlier blocking state is put back, which keeps nested use correct.
void Archers::setQuietly(const std::function<void()> &change)
{
    const bool was = blockSignals(true);
    change();
    blockSignals(was);
}

// Runs for any changed cell, whether by typing or by ticking a box. Rows without an archer id are
// left alone, and so are columns without a case below.
void Archers::cellChanged(int row, int column)
{
    QTableWidgetItem *it = item(row, column);
    const int id = archerIdAt(row);
    if (!it || id <= 0)
        return;
    switch (column) {
    case ShiftColumn: {
        QString error;
        if (!ArcherCommands::setShift(id, it->text(), &error)) {
            // The cell shows what is stored, not the refused text.
            const QString stored = ArcherCommands::storedShift(id);
            setQuietly([&] { it->setText(stored); });
            // The cell is already restored when this modal box opens.
            ArcherCommands::reportWriteFailure(this, QStringLiteral("Смена"),
                                               QStringLiteral("Смена не сохранена:"), error);
            break;
        }
        emit dataChanged();
        break;
    }
    case TargetColumn: {
        const QString stored = ArcherCommands::setTarget(id, it->text());
        // Rewriting the cell without blocking would call this slot again and store the target a
        // second time.
        if (stored != it->text())
            setQuietly([&] { it->setText(stored); });
        emit dataChanged();
        break;
    }
    case FinalColumn:
        ArcherCommands::setFinal(id, it->checkState() == Qt::Checked);
        break;
    case DroppedColumn: {
        // The box has already flipped when the slot runs, so ticked is the state the user asks for
        // and the stored state is still the opposite.
        const bool ticked = it->checkState() == Qt::Checked;
        QString error;
        bool withdrawn = false;
        if (ticked) // without a reason the archer is not withdrawn
            withdrawn = ArcherCommands::askDropped(this, id, &error);
        else // clearing the box takes the withdrawal back
            ArcherCommands::setDropped(id, false, QString(), &error);
        // A refused write (the archer's teams could not follow, say) changed nothing.
        const bool stored = error.isEmpty();
        // A failed write leaves the old state, the opposite of the box: after a failed tick
        // withdrawn becomes false, after a failed clearing it becomes true. Either way it differs
        // from ticked, and the box is set back below.
        if (!stored)
            withdrawn = !ticked;
        // The box shows what is stored.
        if (withdrawn != ticked)
            setQuietly([&] { it->setCheckState(withdrawn ? Qt::Checked : Qt::Unchecked); });
        if (!stored) {
            ArcherCommands::reportWriteFailure(this, QStringLiteral("Выбыл"),
                                               QStringLiteral("Отметка «Выбыл» не сохранена:"),
                                               error);
            break;
        }
        // Also reached when the reason was cancelled or left empty, since askDropped() has then
        // stored 0.
        emit withdrawalChanged(id);
        break;
    }
    default:
        break;
    }
}

// The entries are the actions added to the table from outside this class, so its owner decides
// what the menu offers. It opens at the cursor, as point is relative to the widget and not to the
// screen.
void Archers::contextMenu(QPoint point)
{
    Q_UNUSED(point);
    QMenu menu;
    menu.addActions(actions());
    menu.exec(QCursor::pos());
}

void Archers::headerContextMenu(QPoint point)
{
    Q_UNUSED(point);
    qDebug() << "header context menu";
    QMenu menu;
    menu.addActions(actions());
    menu.exec(QCursor::pos());
}
