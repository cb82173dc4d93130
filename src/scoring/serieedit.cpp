/*
 * Builds the row of two-character fields in which one series is typed, and turns keys into a step
 * between fields or a departure from the editor. A departing key first sets one of the move flags
 * on the SerieEdit and then emits finished(), so a receiver can read the direction while handling
 * the signal. The owner fills the fields with setEdit() and reads them back with getEdit(); colour
 * is only a hint and blocks no input.
 */
#include "scoring/serieedit.h"

#include "core/scoring/scorerules.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>

ShotEdit::ShotEdit(SerieEdit *parent) : QLineEdit(parent), m_editor(parent)
{
    setStyleSheet(QStringLiteral("border:1px solid grey;margin:2px"));
    setMaxLength(2);
}

bool ShotEdit::event(QEvent *event)
{
    // QWidget handles Tab as a focus change inside event(), before keyPressEvent() sees it, so it
    // is taken here. With Ctrl or Alt held it keeps its normal handling.
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
            && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(event);
}

void ShotEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool backtab =
        key == Qt::Key_Backtab || (key == Qt::Key_Tab && (event->modifiers() & Qt::ShiftModifier));
    if (backtab) {
        // Shift+Tab steps back one field and never leaves the editor.
        if (index > 0)
            m_editor->focusField(index - 1);
        event->accept();
    } else if (key == Qt::Key_Space || key == Qt::Key_Tab || key == Qt::Key_Return
               || key == Qt::Key_Enter) {
        if (index + 1 < m_editor->m_fields.size()) {
            m_editor->focusField(index + 1);
        } else {
            m_editor->moveDown = true;
            leave();
        }
        event->accept();
    } else if (key == Qt::Key_Right) {
        m_editor->moveRight = true;
        leave();
    } else if (key == Qt::Key_Left) {
        m_editor->moveLeft = true;
        leave();
    } else if (key == Qt::Key_Down) {
        m_editor->moveDown = true;
        leave();
    } else if (key == Qt::Key_Up) {
        m_editor->moveUp = true;
        leave();
    } else {
        QLineEdit::keyPressEvent(event);
    }
    // Runs after the base class has applied the key, so text() already includes the new character.
    recolour();
}

void ShotEdit::leave()
{
    // The signal goes out before close(), while the field is still visible and its text can be
    // committed.
    emit m_editor->finished();
    close();
}

void ShotEdit::recolour()
{
    setStyleSheet(ScoreRules::isPlausible(text(), face, lowest, highest)
                      ? QStringLiteral("color:green")
                      : QStringLiteral("color:red"));
}

SerieEdit::SerieEdit(QWidget *parent, int kind, int count, int face, int lowest)
    : QWidget(parent), m_face(face), m_lowest(lowest)
{
    Q_UNUSED(kind);
    qDebug() << Q_FUNC_INFO << count;
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setMinimumHeight(25);
    setMaximumHeight(40);
    setMinimumWidth(count * 35);
    setBackgroundRole(QPalette::Window);
    for (int i = 0; i < count; ++i) {
        auto *f = new ShotEdit(this);
        f->index = i;
        f->count = count;
        f->lowest = lowest;
        f->face = face;
        f->setFocusPolicy(Qt::StrongFocus);
        // textEdited reports typing but not setText(), so filling through setEdit() leaves
        // m_modified false.
        connect(f, &QLineEdit::textEdited, this, [this] { m_modified = true; });
        m_fields.append(f);
        layout->addWidget(f);
    }
    if (!m_fields.isEmpty()) {
        m_fields.first()->setFocus(Qt::OtherFocusReason);
        // Focus given to the editor as a whole lands in the first field.
        setFocusProxy(m_fields.first());
    }
}

void SerieEdit::setShotFields()
{
    for (ShotEdit *f : std::as_const(m_fields))
        f->highest = ScoreRules::MaxShotValue;
}

int SerieEdit::getEdit(int i) const
{
    const ShotEdit *f = m_fields.value(i);
    if (!f)
        return -1;
    return ScoreRules::fieldValue(f->text(), m_lowest);
}

void SerieEdit::setEdit(int i, int value)
{
    if (value < 0)
        return;
    if (ShotEdit *f = m_fields.value(i))
        f->setText(QString::number(value));
}

void SerieEdit::focusField(int i)
{
    ShotEdit *f = m_fields.value(i);
    if (!f)
        return;
    f->setFocus(Qt::OtherFocusReason);
    // A length of 3 exceeds the two-character limit, so the whole text is selected and the next
    // character typed replaces it.
    f->setSelection(0, 3);
}
