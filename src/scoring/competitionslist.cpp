/*
 * Shows the competitions as a read-only table, sorted by date with undated ones first.
 * updateData() takes them from the API held by AppContext, sorts them with competitionDateLess()
 * and rewrites all rows. The constructor calls it once, and later changes appear only when it is
 * called again. Hidden column 0 carries the competition id of each row.
 */
#include "scoring/competitionslist.h"

#include "core/api.h"
#include "core/appcontext.h"

#include <QAction>
#include <QCursor>
#include <QDate>
#include <QDebug>
#include <QHeaderView>
#include <QJsonArray>
#include <QMenu>
#include <algorithm>

namespace {
// A missing date or one in another format gives an invalid QDate, which the comparison below
// treats as undated.
QDate competitionDate(const QJsonObject &o)
{
    return QDate::fromString(o.value(QLatin1String("cdate")).toString(),
                             QStringLiteral("dd.MM.yyyy"));
}
} // namespace

// Compares real dates, so 31.01.2024 comes before 01.02.2024, which a text comparison would
// reverse. An undated competition is less than a dated one, and two undated ones are equal: both
// orders return false, as std::sort requires of its comparison.
bool competitionDateLess(const QJsonObject &a, const QJsonObject &b)
{
    const QDate da = competitionDate(a);
    const QDate db = competitionDate(b);
    if (!da.isValid())
        return db.isValid();
    if (!db.isValid())
        return false;
    return da < db;
}

CompetitionsList::CompetitionsList() : QTableWidget(nullptr)
{
    setColumnCount(4);
    setObjectName(QStringLiteral("competitions"));
    setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Название"),
                               QStringLiteral("Город"), QStringLiteral("Дата")});
    setColumnHidden(0, true);
    setMinimumWidth(30);
    verticalHeader()->setDefaultSectionSize(17);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSortingEnabled(false);
    setAlternatingRowColors(true);
    setStyleSheet(QStringLiteral("alternate-background-color:#BBBBBB"));
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnWidth(1, 400);
    setColumnWidth(2, 200);

    // Kept for the shortcut's owner; not part of the list's own actions, so neither the
    // context menu nor F12 reaches it (publishing is the tab view's action).
    auto *publish = new QAction(QStringLiteral("Опубликовать текущее соревнование"), this);
    publish->setShortcut(Qt::Key_F12);
    publish->setShortcutContext(Qt::WidgetShortcut);
    connect(publish, &QAction::triggered, this, &CompetitionsList::publishCompetition);

    updateData();
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CompetitionsList::contextMenu);
}

CompetitionsList::~CompetitionsList() = default;

void CompetitionsList::updateData()
{
    qDebug() << Q_FUNC_INFO;
    // Remembered as a row number, not as a competition id, and -1 when no row is current.
    const int current = currentRow();
    QJsonArray array;
    // Without an API the array stays empty and the table ends up with no rows.
    if (API *api = AppContext::instance()->api)
        array = api->competitions().value(QLatin1String("competitions")).toArray();
    QList<QJsonObject> list;
    for (const QJsonValue &v : std::as_const(array))
        list.append(v.toObject());
    // std::sort is not stable, so competitions of the same date have no guaranteed order among
    // themselves.
    std::sort(list.begin(), list.end(), competitionDateLess);

    setRowCount(list.size());
    for (int k = 0; k < list.size(); ++k) {
        const QJsonObject &o = list.at(k);
        // Going through QVariant accepts the id as a number or as text.
        setItem(k, 0,
                new QTableWidgetItem(
                    QString::number(o.value(QLatin1String("id")).toVariant().toInt())));
        setItem(k, 1, new QTableWidgetItem(o.value(QLatin1String("title")).toString()));
        setItem(k, 2, new QTableWidgetItem(o.value(QLatin1String("city")).toString()));
        setItem(k, 3, new QTableWidgetItem(o.value(QLatin1String("cdate")).toString()));
    }
    // The list may have become shorter: with row 5 remembered and 4 rows left, nothing is selected
    // here.
    if (current >= 0 && current < rowCount())
        selectRow(current);
}

// Offers the actions that were added to the widget, and opens at the cursor, so the position
// passed in is not needed.
void CompetitionsList::contextMenu(QPoint)
{
    QMenu menu(this);
    menu.addActions(actions());
    menu.exec(QCursor::pos());
}

void CompetitionsList::publishCompetition()
{
    qDebug() << Q_FUNC_INFO << currentRow();
}
