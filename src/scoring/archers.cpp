#include "scoring/archers.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "scoring/resultsorder.h"
#include "scoring/scorerules.h"
#include "scoring/tableitems.h"

#include <QDebug>
#include <QHeaderView>
#include <QJsonObject>
#include <algorithm>

namespace {
const char *const columnKeys[] = {"id",   "lastname", "firstname", "middlename", "gender", "level", "category",
                                  "shift", "target",  "city",      "bdate",      "region", "dept",  "school",
                                  "traner", "phone",  "final",     "dropped",    "misc"};
constexpr int ColumnCount = 19;
} // namespace

Archers::Archers(QWidget *parent, API *api, int compId)
    : QTableWidget(parent)
    , m_api(api)
    , m_compId(compId)
{
    setColumnCount(ColumnCount);
    setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Фамилия"), QStringLiteral("Имя"),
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
    setColumnHidden(0, true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setStyleSheet(QStringLiteral("selection-background-color:  blue"));
    if (m_api && m_api->slave.isEmpty())
        updateData();
}

void Archers::updateData()
{
    qDebug() << Q_FUNC_INFO << m_compId;
    clearSpans();
    setRowCount(0);
    AppContext *app = AppContext::instance();
    const QList<DivizionRecord> divisions = app->divizions(false);
    const QMap<int, DivizionRecord> byId = app->divizionsById(false);
    const QHash<QString, QString> names = app->divizionNames(false);
    if (m_api) {
        m_api->archers(m_compId, 0);
        m_archers = m_api->archersCache;
    }

    ResultsOrder::ArcherOrder order;
    for (const DivizionRecord &d : divisions)
        order.divisionOd.insert(d.value(QStringLiteral("id")).toInt(), d.value(QStringLiteral("od")).toInt());
    QList<QJsonObject> list;
    for (const QJsonValue &v : std::as_const(m_archers))
        list.append(v.toObject());
    std::sort(list.begin(), list.end(),
              [&order](const QJsonObject &a, const QJsonObject &b) { return ResultsOrder::archerLess(a, b, order); });

    int row = 0;
    bool first = true;
    int prevCategory = 0;
    int prevGender = 0;
    for (const QJsonObject &a : std::as_const(list)) {
        const int category = a.value(QLatin1String("category")).toInt();
        const int gender = a.value(QLatin1String("gender")).toInt();
        const int oneGender = byId.value(category).value(QStringLiteral("one_gender")).toInt();
        if (first || ScoreRules::startsGroup(prevCategory, prevGender, category, gender, oneGender)) {
            setRowCount(row + 1);
            setSpan(row, 1, 1, ColumnCount - 1);
            setItem(row, 1, new NullRowItem(app->disciplineTitle(m_compId, category, gender, false, false), category));
            ++row;
            first = false;
        }
        prevCategory = category;
        prevGender = gender;
        setRowCount(row + 1);
        for (int c = 0; c < ColumnCount; ++c) {
            const QJsonValue v = a.value(QLatin1String(columnKeys[c]));
            QString text = v.isDouble() ? QString::number(v.toInt()) : v.toString();
            if (c == 4)
                text = gender == 1 ? QStringLiteral("Женский") : QStringLiteral("Мужской");
            else if (c == 5)
                text = sportLevelName(v.toInt());
            else if (c == 6)
                text = names.value(QString::number(category));
            auto *it = new QTableWidgetItem(text);
            if (c == 16 || c == 17) {
                it->setText(QString());
                it->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                it->setCheckState(v.toInt() == 1 ? Qt::Checked : Qt::Unchecked);
            }
            setItem(row, c, it);
        }
        ++row;
    }
}
