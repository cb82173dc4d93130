#pragma once

// Item delegates of the people register, the archer list, the results table and the
// judges table: coded cells drawn as names, and the level and completer editors.

#include <QItemDelegate>
#include <QStringList>

class QCompleter;

// Draws a division id as the division's name, as the application context's division
// lookups hold it at the time of drawing; an unknown id is drawn blank. Opens no editor.
class CategoryDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit CategoryDelegate(QObject *parent);
    ~CategoryDelegate() override;

    QString textFor(const QVariant &value) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    // As wide as the division name it draws (not the stored id).
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};

// Draws a gender code (0 "Мужской", 1 "Женский", 2 "Юниор", 3 "Юниорка"); other codes
// blank. Opens no editor.
class GenderDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit GenderDelegate(QObject *parent);
    ~GenderDelegate() override;

    QString textFor(const QVariant &value) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

private:
    QStringList m_names;
};

// Sport level cells. Mode 0: the cell holds the level code, drawn as its name (a code
// outside 0..10 or no number is drawn blank) and edited as a code. Mode 1: the cell holds
// the level name, drawn unchanged and edited as a name; the first entry is a blank " ".
class LevelDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    LevelDelegate(QObject *parent, int mode);
    ~LevelDelegate() override;

    QString textFor(const QVariant &value) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;

    const QStringList &names() const { return m_names; }

private:
    int m_mode;
    QStringList m_names;
};

// The base line-edit editor with a shared, case-insensitive completer (not owned).
class EditDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    EditDelegate(QCompleter *completer, QObject *parent);
    ~EditDelegate() override;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

private:
    QCompleter *m_completer;
};
