#pragma once

// ScheduleTemplates: the editor of schedule templates (titled lists of days, each with a
// start time and an ordered list of events and group headings). Opened from the main
// window for the general templates (template id 0, competition id 0) or from the
// competition dialog for the template chosen for one competition: then what is saved is
// that competition's own copy (comp_id = the competition's id; -1 while the competition
// is not stored yet, which its creation takes over), never the general template.

#include <QDialog>
#include <QList>
#include <QScrollArea>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTimeEdit;
class QVBoxLayout;

// One entry of a day: an event (type 0: duration, text, comment) or a group heading
// (type 1: title). Dragging it with the left button moves it within or between days.
class ScheduleItemWidget : public QWidget
{
public:
    ScheduleItemWidget(int type, bool indicator, QWidget *parent = nullptr);

    void setType(int type);
    int type() const { return m_type; }

    QLineEdit *duration = nullptr;
    QLineEdit *text = nullptr;
    QLineEdit *groupTitle = nullptr;
    QLineEdit *comment = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QLabel *> m_labels;
    int m_type = 0;
};

// The entries of one day, in a scroll area that shows where a dragged entry would land.
class ScheduleItemsList : public QScrollArea
{
public:
    explicit ScheduleItemsList(QWidget *parent = nullptr);

    void addItem(ScheduleItemWidget *item);
    // Layout index of the entry under a point of the viewport; -1 when there is none.
    int dropIndex(const QPoint &pos) const;
    // Moves an entry of the editor to layout index `index` of this list.
    void moveItem(ScheduleItemWidget *item, int index);
    // The entries in layout order (what is saved).
    QList<ScheduleItemWidget *> entries() const;

    QList<ScheduleItemWidget *> items;
    ScheduleItemWidget *indicator = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The dragged entry, when the drag started on an entry of the same editor.
    ScheduleItemWidget *draggedEntry(QDropEvent *event) const;

    QWidget *m_container = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

class ScheduleTemplates : public QDialog
{
    Q_OBJECT
public:
    ScheduleTemplates(int templateId, int compId, bool edited, QWidget *parent = nullptr);

    void loadTemplate(int id);
    void updateTemplatesList();

    QList<ScheduleItemsList *> days;
    QList<QTimeEdit *> startTimes;
    QLineEdit *nameEdit = nullptr;
    QComboBox *templatesCombo = nullptr;
    bool edited = false;
    QTabWidget *tabs = nullptr;
    QLabel *titleLabel = nullptr;
    int templateId = 0;
    int compId = 0;

public slots:
    void addEvent();
    void addGroup();
    void addTemplate();
    void addDay();
    void changeTemplate(int index);
    void saveTemplate();
    void tabCloseRequest(int index);

private:
    // The title field and the tabs with one empty day, in an empty editing area.
    void buildEditor();
    void clearEditor();
    void addEntry(int type);

    QVBoxLayout *m_mainLayout = nullptr;
    QVBoxLayout *m_editArea = nullptr;
};
