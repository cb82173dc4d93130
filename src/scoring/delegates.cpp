/*
 * Turns coded table cells into readable text and supplies editors for the cells that can be
 * changed in place. The three delegates that draw names paint along one path: the cell's
 * Qt::EditRole value goes through textFor, and the resulting string goes to drawText.
 * LevelDelegate also carries a value back: createEditor fills a combo box, setEditorData selects
 * the entry for the cell, and setModelData writes a code or a name depending on m_mode.
 * EditDelegate keeps the base painting and only attaches a completer to the base editor.
 */
#include "scoring/delegates.h"

#include "core/appcontext.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDebug>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace {

void drawText(QPainter *painter, const QStyleOptionViewItem &option, const QString &text)
{
    // The option arrives const, so the text goes into a copy; the style then draws background,
    // selection and text together.
    QStyleOptionViewItem opt(option);
    opt.text = text;
    // Tells the style that the item has text to lay out.
    opt.features |= QStyleOptionViewItem::HasDisplay;
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, nullptr);
}

// The entry of `names` at the integer value of `value`; "" for no number or out of range.
QString nameAt(const QStringList &names, const QVariant &value)
{
    bool ok = false;
    // Going through a string accepts number cells and text cells alike, so " 2 " gives 2. The ok
    // flag matters because a failed toInt returns 0, which would otherwise be drawn as the first
    // name.
    const int code = value.toString().trimmed().toInt(&ok);
    if (!ok || code < 0 || code >= names.size())
        return QString();
    return names.at(code);
}

} // namespace

// ---- CategoryDelegate

CategoryDelegate::CategoryDelegate(QObject *parent) : QItemDelegate(parent) {}

CategoryDelegate::~CategoryDelegate() = default;

// The id is reduced to an integer and looked up by its decimal string, so 7 uses the key "7"; a
// value that is no number is looked up as "0".
QString CategoryDelegate::textFor(const QVariant &value) const
{
    // Looked up on every use: the divisions editor reloads the names after a change.
    return AppContext::instance()->divizionNames(false).value(QString::number(value.toInt()));
}

void CategoryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    drawText(painter, option, textFor(index.data(Qt::EditRole)));
}

QSize CategoryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QItemDelegate::sizeHint(option, index);
    // Keeps the base height but replaces the width, which the base measures from the stored id. A
    // name 60 pixels wide asks for 68.
    size.setWidth(option.fontMetrics.horizontalAdvance(textFor(index.data(Qt::EditRole))) + 8);
    return size;
}

QWidget *CategoryDelegate::createEditor(QWidget *, const QStyleOptionViewItem &,
                                        const QModelIndex &) const
{
    // With a null editor the view leaves the cell closed, even where the item's flags allow
    // editing.
    return nullptr;
}

// ---- GenderDelegate

GenderDelegate::GenderDelegate(QObject *parent)
    : QItemDelegate(parent), m_names{QStringLiteral("Мужской"), QStringLiteral("Женский"),
                                     QStringLiteral("Юниор"), QStringLiteral("Юниорка")}
{}

GenderDelegate::~GenderDelegate() = default;

QString GenderDelegate::textFor(const QVariant &value) const
{
    // The position in m_names is the code, so the order of that list must match the stored codes.
    return nameAt(m_names, value);
}

void GenderDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                           const QModelIndex &index) const
{
    drawText(painter, option, textFor(index.data(Qt::EditRole)));
}

QWidget *GenderDelegate::createEditor(QWidget *, const QStyleOptionViewItem &,
                                      const QModelIndex &) const
{
    return nullptr;
}

// ---- LevelDelegate

LevelDelegate::LevelDelegate(QObject *parent, int mode) : QItemDelegate(parent), m_mode(mode)
{
    // The names are later picked by position, so the codes in sportLevels must run 0, 1, 2 and so
    // on in the order of the table.
    for (const SportLevel &level : sportLevels)
        m_names.append(sportLevelName(level.code));
    // Replaces the name of code 0, so sportLevels must not be empty. In mode 1 choosing this entry
    // writes a single space to the cell.
    if (m_mode != 0)
        m_names[0] = QStringLiteral(" ");
}

LevelDelegate::~LevelDelegate() = default;

QString LevelDelegate::textFor(const QVariant &value) const
{
    if (m_mode == 1)
        return value.toString();
    return nameAt(m_names, value);
}

void LevelDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    drawText(painter, option, textFor(index.data(Qt::EditRole)));
}

QWidget *LevelDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    // Entries stand in the order of m_names, so an entry's index equals its level code;
    // setEditorData and setModelData rely on this.
    for (int i = 0; i < m_names.size(); ++i)
        combo->addItem(m_names.at(i), i);
    return combo;
}

void LevelDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    const QVariant value = index.data(Qt::EditRole);
    // Stays -1 when the cell matches no entry; findText reports a missing name with the same
    // value.
    int i = -1;
    if (m_mode == 1) {
        i = combo->findText(value.toString());
    } else {
        bool ok = false;
        const int code = value.toString().trimmed().toInt(&ok);
        if (ok && code >= 0 && code < combo->count())
            i = code;
    }
    // An unmatched cell opens on entry 0: with codes 0..10, a cell holding 11 shows the first
    // level, and committing the editor then stores 0.
    combo->setCurrentIndex(i >= 0 ? i : 0);
}

// The counterpart of setEditorData: both choose between name and code by m_mode and must be
// changed together.
void LevelDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                 const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo)
        return;
    // A code cell receives the level code; a name cell (the results table's achieved
    // level) the name.
    if (m_mode == 1)
        model->setData(index, combo->currentText(), Qt::EditRole);
    else
        model->setData(index, combo->currentIndex(), Qt::EditRole);
}

// ---- EditDelegate

EditDelegate::EditDelegate(QCompleter *completer, QObject *parent)
    : QItemDelegate(parent), m_completer(completer)
{
    qDebug() << Q_FUNC_INFO;
}

EditDelegate::~EditDelegate() = default;

QWidget *EditDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // The base class picks the editor by the type of the cell's value, so a cell holding an
    // integer gets a spin box and passes through without a completer.
    QWidget *editor = QItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor); line && m_completer) {
        // This changes the shared completer itself, so it also applies wherever else that
        // completer is used.
        m_completer->setCaseSensitivity(Qt::CaseInsensitive);
        line->setCompleter(m_completer);
    }
    return editor;
}
