/*
 * Lists the teams of one competition under heading rows for each category and gender. updateData()
 * first collects the member names by team id, then walks the teams in category and gender order,
 * letting TeamGroupHeadings insert a heading wherever that pair changes. The caller sets compId
 * beforehand.
 */
#include "scoring/teams.h"

#include "core/appcontext.h"
#include "core/finals/teamstore.h"
#include "core/sql.h"
#include "scoring/tableitems.h"

#include <QDebug>
#include <QHash>
#include <QHeaderView>
#include <QSqlQuery>
#include <QStringList>

TeamGroupHeadings::TeamGroupHeadings() : m_names(AppContext::instance()->divizionNames()) {}

int TeamGroupHeadings::place(QTableWidget *table, int row, int column, int span, int category,
                             int gender)
{
    // m_first is needed because a first team with category 0 and gender 0 would equal the initial
    // values and get no heading.
    if (!m_first && category == m_category && gender == m_gender)
        return row;
    m_first = false;
    m_category = category;
    m_gender = gender;
    return addGroupRow(table, row, column, span,
                       TeamStore::groupTitle(m_names.value(QString::number(category)), gender),
                       category);
}

Teams::Teams(QWidget *parent, int mix) : QTableWidget(parent), m_mix(mix)
{
    verticalHeader()->setDefaultSectionSize(16);
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setColumnCount(5);
    setHorizontalHeaderLabels({QStringLiteral("id"), QStringLiteral("Название команды"),
                               QStringLiteral("Город"), QStringLiteral("Сумма балов"),
                               QStringLiteral("Участники")});
    setMinimumWidth(0);
    setColumnWidth(1, 300);
    setColumnWidth(2, 300);
    setColumnWidth(3, 200);
    hideColumn(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting would move rows while their cells are being set and would part the headings from
    // their teams.
    setSortingEnabled(false);
}

int Teams::teamIdAt(int row) const
{
    // Headings are placed from column 1, so their hidden column 0 has no item and the result is 0.
    const QTableWidgetItem *it = row >= 0 ? item(row, 0) : nullptr;
    return it ? it->text().toInt() : 0;
}

void Teams::updateData()
{
    clearSpans();
    setRowCount(0);
    const QString type = m_mix ? QStringLiteral("m") : QStringLiteral("t");

    // The members of every team of the competition in one read.
    QHash<int, QStringList> members;
    QSqlQuery m = Sql::prepared(
        QStringLiteral("SELECT team_members.team_id, archers.lastname, archers.firstname "
                       "FROM team_members INNER JOIN teams ON teams.id = team_members.team_id "
                       "INNER JOIN archers ON archers.id = team_members.archer_id "
                       "WHERE teams.comp_id = ? AND teams.ttype = ? ORDER BY team_members.id"),
        {compId, type});
    // If this read fails, the teams are still listed, with an empty members column.
    if (Sql::run(m)) {
        while (m.next())
            members[m.value(0).toInt()]
                << m.value(1).toString() + QLatin1Char(' ') + m.value(2).toString();
    }

    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT id, title, city, points, category, gender "
                                               "FROM teams WHERE comp_id = ? AND ttype = ? "
                                               "ORDER BY category, gender, id"),
                                {compId, type});
    // The old rows are already gone, so a failure here leaves the table empty.
    if (!Sql::run(q))
        return;
    TeamGroupHeadings headings;
    int row = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        // The query's order keeps each group together. For two teams of one group, the heading
        // takes row 0 and the teams rows 1 and 2; a team of another group then gets its heading at
        // row 3 and itself row 4.
        row = headings.place(this, row, 1, 4, q.value(4).toInt(), q.value(5).toInt());
        // place() grows the table only when it adds a heading, so the team's own row is added
        // here.
        setRowCount(row + 1);
        setItem(row, 0, new QTableWidgetItem(QString::number(id)));
        setItem(row, 1, new QTableWidgetItem(q.value(1).toString()));
        setItem(row, 2, new QTableWidgetItem(q.value(2).toString()));
        setItem(row, 3, new QTableWidgetItem(q.value(3).toString()));
        setItem(row, 4, new QTableWidgetItem(members.value(id).join(QStringLiteral(", "))));
        ++row;
    }
}
