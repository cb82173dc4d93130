/*
 * Lets the user edit a schedule template as tabs of days, each with a start time and a list of
 * entries that are reordered by drag and drop. Loading reads the title, then the day rows, then
 * the entries of each day; saving checks the durations first and then writes everything through
 * one transaction. The lists days and startTimes run parallel to the tabs, so adding or closing a
 * day must change the three together. What is saved follows the layout order of the entry widgets.
 * An editor is open exactly while nameEdit is set.
 */
#include "mainwindow/competitions/scheduletemplates.h"

#include "core/exchange/columnrules.h"
#include "core/sql.h"
#include "mainwindow/dialoghooks.h"

#include <QComboBox>
#include <QDebug>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyleOption>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// An empty text that is stored as such, not as NULL.
const QString kEmpty = QStringLiteral("");

// The integer column `length` holds no duration as NULL: a group heading has none, and an
// event may be left without one. Read back, NULL gives an empty field, as the empty texts
// of earlier versions do.
const QVariant kNoDuration = QVariant(QMetaType::fromType<int>());

const QString kPlusIcon = QStringLiteral(":/images/images/plus.png");

// The icon-only button gets its meaning for the user from the tool tip alone.
QPushButton *plusButton(const QString &toolTip, QWidget *parent)
{
    auto *button = new QPushButton(QIcon(kPlusIcon), QString(), parent);
    button->setFlat(true);
    button->setToolTip(toolTip);
    return button;
}

} // namespace

// ---------------------------------------------------------------- ScheduleItemWidget

ScheduleItemWidget::ScheduleItemWidget(int type, bool indicator, QWidget *parent) : QWidget(parent)
{
    // Builds the fields of both entry types at once; setType() then only switches their
    // visibility, which lets the one drop indicator stand in for an event or a heading.
    auto *main = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    const QString captions[] = {QStringLiteral("Продолжительность"), QStringLiteral("Текст"),
                                QStringLiteral("Комментарий")};
    duration = new QLineEdit(this);
    duration->setMaxLength(5);
    duration->setMaximumWidth(50);
    duration->setText(QStringLiteral("30"));
    text = new QLineEdit(this);
    comment = new QLineEdit(this);
    // Same order as captions, since the loop pairs the two arrays by index.
    QLineEdit *fields[] = {duration, text, comment};
    for (int i = 0; i < 3; ++i) {
        auto *column = new QVBoxLayout;
        auto *label = new QLabel(captions[i], this);
        if (i == 1)
            label->setObjectName(QStringLiteral("l2"));
        m_labels.append(label);
        column->addWidget(label);
        column->addWidget(fields[i]);
        row->addLayout(column);
    }
    main->addLayout(row);
    groupTitle = new QLineEdit(this);
    groupTitle->setPlaceholderText(QStringLiteral("Название группы событий"));
    main->addWidget(groupTitle);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    main->addWidget(line);

    // The name "si" marks a real entry: entries() and draggedEntry() test for it. The indicator is
    // built without it, so it is neither saved nor dragged.
    if (!indicator) {
        setObjectName(QStringLiteral("si"));
        setAccessibleName(QStringLiteral("si"));
    }
    setAcceptDrops(true);
    setMouseTracking(true);
    // Comes last because setType() touches every field and label created above.
    setType(type);
}

void ScheduleItemWidget::setType(int type)
{
    // Any type other than 0 is taken as a heading, so a stored 2 becomes 1 and later code can rely
    // on 0 or 1.
    m_type = type == 0 ? 0 : 1;
    const bool event = m_type == 0;
    for (QLabel *label : std::as_const(m_labels))
        label->setVisible(event);
    duration->setVisible(event);
    text->setVisible(event);
    comment->setVisible(event);
    groupTitle->setVisible(!event);
}

void ScheduleItemWidget::mouseMoveEvent(QMouseEvent *event)
{
    // With mouse tracking on, moves arrive without a pressed button too. The comparison is exact,
    // so left and right held together start no drag either.
    if (event->buttons() != Qt::LeftButton)
        return;
    qDebug() << Q_FUNC_INFO << event->position();
    // The drag's source is this widget, and that is how the lists recognise the entry; the mime
    // data carries nothing. exec() returns only when the drag is over, and until then
    // dragMoveEvent() may have hidden this widget.
    auto *drag = new QDrag(this);
    drag->setMimeData(new QMimeData);
    drag->exec(Qt::MoveAction);
    // Wherever the drag ended, the entry is seen again.
    show();
}

// A plain QWidget subclass does not draw its style sheet background by itself. Without this
// primitive the colour and border set for the indicator would not appear.
void ScheduleItemWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// ---------------------------------------------------------------- ScheduleItemsList

ScheduleItemsList::ScheduleItemsList(QWidget *parent) : QScrollArea(parent)
{
    setAccessibleName(QStringLiteral("sa"));
    setAcceptDrops(true);
    setWidgetResizable(true);
    m_container = new QWidget;
    m_layout = new QVBoxLayout(m_container);
    // The expanding spacer sits at layout index 0, so entries gather at the bottom of the area. It
    // has no widget, which is why loops over the layout must expect a null widget().
    m_layout->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding));
    indicator = new ScheduleItemWidget(0, true, m_container);
    indicator->setObjectName(QStringLiteral("di"));
    indicator->setAccessibleName(QStringLiteral("di"));
    indicator->setStyleSheet(
        QStringLiteral("QWidget#di {background-color: #AEA2F1; border:1px solid black;}"));
    indicator->hide();
    m_layout->addWidget(indicator);
    setWidget(m_container);
}

void ScheduleItemsList::addItem(ScheduleItemWidget *item)
{
    // Records where an entry was added; moveItem() does not update this list. Use entries() for
    // the current content and order.
    items.append(item);
    // In a new list the layout holds the spacer at 0 and the indicator at 1, so the first entry
    // goes in at 1, between them, and the second at 2, after the first. The insertion also makes
    // the container the entry's parent.
    m_layout->insertWidget(m_layout->count() - 1, item);
    qDebug() << "events count: " << items.size();
}

int ScheduleItemsList::dropIndex(const QPoint &pos) const
{
    // Each widget answers for its own height plus half the spacing on both sides, so the gaps
    // between neighbours count as hits. With spacing 6, a widget at top 100 and 40 high takes y
    // from 97 to 143; where two ranges meet, the lower index wins.
    const int y = qRound(double(pos.y()));
    const int half = m_layout->spacing() / 2;
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget *w = m_layout->itemAt(i)->widget();
        if (!w)
            continue;
        // The widget's top within the viewport, taking the scroll position into account.
        const int top = w->mapTo(viewport(), QPoint(0, 0)).y();
        if (y >= top - half && y <= top + w->height() + half)
            return i;
    }
    return -1;
}

void ScheduleItemsList::moveItem(ScheduleItemWidget *item, int index)
{
    if (!item || item == indicator)
        return;
    // Takes the entry out of its present layout, which may belong to another day. The index
    // therefore refers to this layout without the entry.
    if (auto *from = item->parentWidget(); from && from->layout())
        from->layout()->removeWidget(item);
    // Keeps the index within the layout and before its last item: with 4 items left, 9 becomes 3
    // and -1 becomes 0.
    index = qBound(0, index, m_layout->count() - 1);
    // An entry that comes from another day gets this list's container as its parent here, so it
    // lives on when the old day's page is deleted.
    m_layout->insertWidget(index, item);
    item->show();
    m_container->adjustSize();
}

QList<ScheduleItemWidget *> ScheduleItemsList::entries() const
{
    QList<ScheduleItemWidget *> result;
    for (int i = 0; i < m_layout->count(); ++i) {
        // The cast of the spacer's null widget gives null, and the name test drops the indicator.
        auto *entry = dynamic_cast<ScheduleItemWidget *>(m_layout->itemAt(i)->widget());
        if (entry && entry->accessibleName() == QLatin1String("si"))
            result.append(entry);
    }
    return result;
}

ScheduleItemWidget *ScheduleItemsList::draggedEntry(QDropEvent *event) const
{
    // A drag from another program, or from any widget that is not an entry of this
    // editor, has no entry to move.
    auto *entry = dynamic_cast<ScheduleItemWidget *>(event->source());
    if (!entry || entry == indicator || entry->accessibleName() != QLatin1String("si")
        || entry->window() != window())
        return nullptr;
    return entry;
}

void ScheduleItemsList::dragEnterEvent(QDragEnterEvent *event)
{
    qDebug() << Q_FUNC_INFO;
    // Accepted whatever the source, because Qt sends move and drop events only after an accepted
    // enter. Foreign drags are sorted out later by draggedEntry().
    event->accept();
}

void ScheduleItemsList::dragMoveEvent(QDragMoveEvent *event)
{
    qDebug() << Q_FUNC_INFO;
    event->accept();
    ScheduleItemWidget *entry = draggedEntry(event);
    if (!entry)
        return;
    const int index = dropIndex(event->position().toPoint());
    if (index < 0)
        return;
    // The index was found with the indicator still in the layout, so its removal shifts what lies
    // below. With spacer, indicator, A, B and the pointer on B, index 3 puts the indicator after
    // B; with spacer, A, B, indicator, index 2 puts it before B. So the indicator passes the entry
    // pointed at in either direction.
    m_layout->removeWidget(indicator);
    m_layout->insertWidget(qMin(index, m_layout->count()), indicator);
    // The indicator takes the entry's place on screen; mouseMoveEvent() shows the entry again when
    // the drag ends.
    entry->hide();
    // For a heading the indicator may keep an earlier event's duration and comment, which
    // setType() hides.
    if (entry->type() == 0) {
        indicator->duration->setText(entry->duration->text());
        indicator->comment->setText(entry->comment->text());
    }
    indicator->text->setText(entry->text->text());
    indicator->groupTitle->setText(entry->groupTitle->text());
    indicator->setType(entry->type());
    indicator->show();
}

void ScheduleItemsList::dragLeaveEvent(QDragLeaveEvent *event)
{
    qDebug() << Q_FUNC_INFO;
    indicator->hide();
    event->accept();
}

void ScheduleItemsList::dropEvent(QDropEvent *event)
{
    qDebug() << Q_FUNC_INFO;
    indicator->hide();
    event->accept();
    ScheduleItemWidget *entry = draggedEntry(event);
    if (!entry)
        return;
    // Removed before indexOf() so that the indicator's position is counted without the entry, as
    // moveItem() expects. Dragging A in spacer, A, B, indicator, C lowers that position from 3 to
    // 2, and A lands right after B.
    if (auto *from = entry->parentWidget(); from && from->layout())
        from->layout()->removeWidget(entry);
    moveItem(entry, m_layout->indexOf(indicator));
}

// ---------------------------------------------------------------- ScheduleTemplates

ScheduleTemplates::ScheduleTemplates(int templateId_, int compId_, bool edited_, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScheduleTemplates"));
    setWindowTitle(QStringLiteral("Шаблоны расписаний"));
    setMinimumSize(800, 500);
    setAcceptDrops(true);

    m_mainLayout = new QVBoxLayout(this);
    // Template id 0 selects the general mode: a combo box chooses the template, and compId and
    // edited keep their defaults 0 and false whatever was passed in.
    const bool general = templateId_ == 0;
    if (general) {
        auto *top = new QHBoxLayout;
        templatesCombo = new QComboBox(this);
        templatesCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *add = plusButton(QStringLiteral("Добавить шаблон"), this);
        connect(add, &QPushButton::pressed, this, &ScheduleTemplates::addTemplate);
        top->addWidget(templatesCombo);
        top->addWidget(add);
        m_mainLayout->addLayout(top);
    }
    titleLabel = new QLabel(this);
    m_mainLayout->addWidget(titleLabel);
    m_editArea = new QVBoxLayout;
    m_mainLayout->addLayout(m_editArea, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *save = new QPushButton(QStringLiteral("Сохранить"), this);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(save, &QPushButton::pressed, this, &ScheduleTemplates::saveTemplate);
    connect(cancel, &QPushButton::pressed, this, &ScheduleTemplates::reject);
    bottom->addWidget(save);
    bottom->addWidget(cancel);
    m_mainLayout->addLayout(bottom);

    if (general) {
        updateTemplatesList();
    } else {
        // These must be set before loadTemplate(), which picks the rows to read by compId and
        // edited.
        templateId = templateId_;
        compId = compId_;
        edited = edited_;
        loadTemplate(templateId);
    }
}

void ScheduleTemplates::addTemplate()
{
    // A template shown stays as it was stored: the new one is saved beside it.
    if (nameEdit) {
        // The old widgets must go first, since buildEditor() adds a new title field and new tabs
        // to the same area. With templateId at 0, saving then inserts a new template.
        clearEditor();
        templateId = 0;
        if (templatesCombo) {
            // "-" names no stored template, as the one being typed is not stored yet.
            const QSignalBlocker blocker(templatesCombo);
            templatesCombo->setCurrentIndex(0);
        }
    }
    buildEditor();
}

void ScheduleTemplates::buildEditor()
{
    titleLabel->setText(QStringLiteral("Название шаблона"));
    nameEdit = new QLineEdit(this);
    m_editArea->addWidget(nameEdit);
    tabs = new QTabWidget(this);
    tabs->setTabsClosable(true);
    auto *corner = plusButton(QStringLiteral("Добавить день"), tabs);
    connect(corner, &QPushButton::pressed, this, &ScheduleTemplates::addDay);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);
    connect(tabs, &QTabWidget::tabCloseRequested, this, &ScheduleTemplates::tabCloseRequest);
    m_editArea->addWidget(tabs, 1);
    // An editor starts with one day, which loadTemplate() fills first; tabCloseRequest() never
    // removes the last one.
    addDay();
}

void ScheduleTemplates::addDay()
{
    if (!tabs)
        return;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    auto *start = new QTimeEdit(page);
    start->setDisplayFormat(QStringLiteral("HH:mm"));
    auto *addEventButton = plusButton(QStringLiteral("Добавить событие"), page);
    auto *addGroupButton = plusButton(QStringLiteral("Добавить группу"), page);
    row->addWidget(new QLabel(QStringLiteral("Время начала:"), page));
    row->addWidget(start);
    row->addStretch();
    row->addWidget(addEventButton);
    row->addWidget(addGroupButton);
    layout->addLayout(row);
    auto *list = new ScheduleItemsList(page);
    layout->addWidget(list, 1);
    // The buttons find their day by its list, so they keep adding to it after other
    // days are closed.
    addEventButton->setProperty("scheduleDay", QVariant::fromValue<QObject *>(list));
    addGroupButton->setProperty("scheduleDay", QVariant::fromValue<QObject *>(list));
    connect(addEventButton, &QPushButton::pressed, this, &ScheduleTemplates::addEvent);
    connect(addGroupButton, &QPushButton::pressed, this, &ScheduleTemplates::addGroup);

    // The list, the time field and the tab are appended together, which keeps their indexes equal.
    // The number in the caption is only a label: saving numbers the days by position.
    days.append(list);
    startTimes.append(start);
    tabs->addTab(page, QStringLiteral("День ") + QString::number(days.size()));
}

void ScheduleTemplates::addEntry(int type)
{
    // Called through addEvent() or addGroup(), so the sender is the pressed button, whose property
    // names its list. Without such a sender the entry goes to the day on the current tab.
    QObject *source = sender();
    auto *list =
        source
            ? dynamic_cast<ScheduleItemsList *>(source->property("scheduleDay").value<QObject *>())
            : nullptr;
    if (!list && tabs && tabs->currentIndex() >= 0 && tabs->currentIndex() < days.size())
        list = days[tabs->currentIndex()];
    if (!list || !days.contains(list))
        return;
    // Created without a parent; addItem() hands it to the list's container.
    list->addItem(new ScheduleItemWidget(type, false));
}

void ScheduleTemplates::addEvent()
{
    addEntry(0);
}

void ScheduleTemplates::addGroup()
{
    addEntry(1);
}

void ScheduleTemplates::loadTemplate(int id)
{
    QSqlQuery title;
    title.prepare(QStringLiteral("SELECT title FROM schedule_templates WHERE id = ?"));
    title.addBindValue(id);
    QString name;
    if (title.exec() && title.next())
        name = title.value(0).toString();
    buildEditor();
    nameEdit->setText(name);

    // A competition without a copy of its own starts from the general rows, stored under 0. Saving
    // then writes under compId.
    const int owner = edited ? compId : 0;
    QSqlQuery dayQuery;
    dayQuery.prepare(QStringLiteral("SELECT day, start_time FROM schedule_template_days "
                                    "WHERE template_id = ? AND comp_id = ? ORDER BY day"));
    dayQuery.addBindValue(id);
    dayQuery.addBindValue(owner);
    if (!dayQuery.exec())
        return;
    // Stored day numbers may have gaps (or repeats); each distinct number takes the next
    // tab, in ascending order.
    int position = -1;
    int previousDay = 0;
    // Stored days 1, 3, 3, 7 fill tabs 0, 1 and 2, the second 3 being skipped. The first uses the
    // tab that buildEditor() made, the others call addDay().
    while (dayQuery.next()) {
        const int day = dayQuery.value(0).toInt();
        qDebug() << "load day: " << day;
        if (position >= 0 && day == previousDay)
            continue;
        previousDay = day;
        ++position;
        if (days.size() <= position)
            addDay();
        startTimes[position]->setTime(
            QTime::fromString(dayQuery.value(1).toString(), Qt::TextDate));

        QSqlQuery items;
        items.prepare(
            QStringLiteral("SELECT length, etext, comment, itype FROM schedule_template_item "
                           "WHERE template_id = ? AND day = ? AND comp_id = ? ORDER BY n"));
        items.addBindValue(id);
        items.addBindValue(day);
        items.addBindValue(owner);
        if (!items.exec())
            continue;
        while (items.next()) {
            qDebug() << "adding schedule item";
            // The constructor presets a duration of 30, so an event's field has to be set even
            // when the stored value is NULL.
            auto *entry = new ScheduleItemWidget(items.value(3).toInt(), false);
            if (entry->type() == 1) {
                // A heading keeps its title in etext, the column that holds the text of an event.
                entry->groupTitle->setText(items.value(1).toString());
            } else {
                // No duration (NULL) is an empty field; a server's NULL integer would read
                // as "0".
                entry->duration->setText(items.isNull(0) ? QString() : items.value(0).toString());
                entry->text->setText(items.value(1).toString());
                entry->comment->setText(items.value(2).toString());
            }
            days[position]->addItem(entry);
        }
    }
}

void ScheduleTemplates::clearEditor()
{
    // Emptied along with the tabs, because deleting these also deletes the lists and time fields
    // the pointers refer to. The null nameEdit afterwards tells the other methods that no editor
    // is open.
    days.clear();
    startTimes.clear();
    delete tabs;
    tabs = nullptr;
    delete nameEdit;
    nameEdit = nullptr;
    titleLabel->clear();
}

void ScheduleTemplates::changeTemplate(int)
{
    if (!templatesCombo)
        return;
    const int id = templatesCombo->currentData().toInt();
    // Choosing the template already shown reloads nothing, so unsaved edits stay.
    if (id == templateId)
        return;
    templateId = id;
    qDebug() << "current_template:" << id;
    clearEditor();
    if (id >= 1)
        loadTemplate(id);
}

void ScheduleTemplates::updateTemplatesList()
{
    if (!templatesCombo)
        return;
    // Refilling the box changes its current index. While connected, that would call
    // changeTemplate() with id 0 and close the editor that is open.
    disconnect(templatesCombo, &QComboBox::currentIndexChanged, this,
               &ScheduleTemplates::changeTemplate);
    templatesCombo->clear();
    templatesCombo->addItem(QStringLiteral("-"), 0);
    QSqlQuery query;
    if (query.exec(QStringLiteral("SELECT id, title FROM schedule_templates"))) {
        while (query.next()) {
            templatesCombo->addItem(query.value(1).toString(), query.value(0).toInt());
            if (templateId >= 1 && query.value(0).toInt() == templateId)
                templatesCombo->setCurrentIndex(templatesCombo->count() - 1);
        }
    }
    connect(templatesCombo, &QComboBox::currentIndexChanged, this,
            &ScheduleTemplates::changeTemplate);
}

void ScheduleTemplates::saveTemplate()
{
    if (!nameEdit)
        return;
    // The general template has comp_id 0; a competition's copy carries its id (-1 for a
    // competition that is not stored yet, whose creation takes the copy over).
    const int owner = compId;
    const QString title = nameEdit->text();

    // Every duration is checked before anything is written: an event lasts a whole number of
    // minutes or is left empty.
    QList<QVariantList> lengths;
    // Collects one value per entry in the order of entries(); the write loop below reads them back
    // as lengths[i][n].
    for (int i = 0; i < days.size(); ++i) {
        QVariantList dayLengths;
        const QList<ScheduleItemWidget *> entries = days[i]->entries();
        for (int n = 0; n < entries.size(); ++n) {
            ScheduleItemWidget *entry = entries[n];
            const QString typed = entry->duration->text();
            QVariant length = kNoDuration;
            QString why;
            // Headings are skipped because their hidden duration field still holds the preset 30.
            // A field of blanks counts as empty and is stored as NULL.
            if (entry->type() == 0 && !typed.trimmed().isEmpty()
                && !Exchange::typedField(
                    QStringLiteral("schedule_template_item"), QStringLiteral("length"),
                    QStringLiteral("Продолжительность в минутах (день %1, строка %2)")
                        .arg(i + 1)
                        .arg(n + 1),
                    typed, &length, &why)) {
                // The day's tab is brought to the front first, so that the focused field is
                // visible.
                tabs->setCurrentIndex(i);
                entry->duration->setFocus();
                DialogHooks::warning()(this, windowTitle(),
                                       QStringLiteral("Шаблон не сохранён.\n") + why);
                return;
            }
            dayLengths.append(length);
        }
        lengths.append(dayLengths);
    }

    // A local copy: templateId takes the new id only after the commit, so a failed first save is
    // tried again as an insert.
    int id = templateId;
    Sql::Transaction t;
    if (id < 1) {
        const QSqlQuery insert =
            t.query(QStringLiteral("INSERT INTO schedule_templates (title) VALUES(?)"), {title});
        id = insert.lastInsertId().toInt();
    } else {
        t.exec(QStringLiteral("UPDATE schedule_templates SET title = ? WHERE id = ?"), {title, id});
        // Old rows are deleted and written anew, which also drops closed days. The filter on
        // comp_id leaves the days and entries of other owners alone.
        for (const char *table : {"schedule_template_days", "schedule_template_item"})
            t.exec(QStringLiteral("DELETE FROM %1 WHERE template_id = ? AND comp_id = ?")
                       .arg(QLatin1String(table)),
                   {id, owner});
    }
    // Days are numbered by tab position from 1, so loaded days 1, 3, 7 are stored as 1, 2, 3.
    for (int i = 0; i < days.size(); ++i) {
        t.exec(QStringLiteral("INSERT INTO schedule_template_days (template_id, day, start_time, "
                              "comp_id) VALUES(?,?,?,?)"),
               {id, i + 1, startTimes[i]->time().toString(Qt::TextDate), owner});
        qDebug() << "events count: " << days[i]->items.size();
        const QList<ScheduleItemWidget *> entries = days[i]->entries();
        for (int n = 0; n < entries.size(); ++n) {
            ScheduleItemWidget *entry = entries[n];
            const bool group = entry->type() == 1;
            t.exec(QStringLiteral("INSERT INTO schedule_template_item "
                                  "(template_id, day, length, etext, comment, n, itype, comp_id) "
                                  "VALUES(?,?,?,?,?,?,?,?)"),
                   {id, i + 1, lengths[i][n],
                    group ? entry->groupTitle->text() : entry->text->text(),
                    group ? kEmpty : entry->comment->text(), n + 1, entry->type(), owner});
        }
    }
    if (!t.commit()) {
        qWarning() << "schedule template not stored:" << t.error();
        QMessageBox box(QMessageBox::Warning, windowTitle(),
                        QStringLiteral("Шаблон не сохранён:\n") + t.error(), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("writeFailed"));
        box.exec();
        return;
    }
    templateId = id;
    // From now on loadTemplate() reads the competition's own copy instead of the general rows.
    if (owner != 0)
        edited = true;
    // Selects a newly inserted template in the box while the editor stays open as it is.
    updateTemplatesList();
}

void ScheduleTemplates::tabCloseRequest(int index)
{
    qDebug() << Q_FUNC_INFO << index;
    if (!tabs || tabs->count() <= 1 || index < 0 || index >= days.size())
        return;
    // Fetched before removeTab(), after which the index would mean the next tab. removeTab() does
    // not delete the page, so that is done below, together with its list and buttons.
    QWidget *page = tabs->widget(index);
    tabs->removeTab(index);
    days.removeAt(index);
    startTimes.removeAt(index);
    delete page;
}
