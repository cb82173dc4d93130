#include "scoring/serieeditdelegate.h"

#include "scoring/serieedit.h"

#include <QAbstractItemView>

void SerieEditDelegate::setEditorData(QWidget *, const QModelIndex &) const
{
    // Filled when created: the cell text must not overwrite what the operator is typing.
}

void SerieEditDelegate::commitWhenFinished(SerieEdit *editor) const
{
    auto *self = const_cast<SerieEditDelegate *>(this);
    connect(editor, &SerieEdit::finished, self, [self, editor] {
        // Give the focus back to the view first: hiding a focused field would otherwise
        // pass the focus on as if Tab had been pressed on the table.
        for (QWidget *w = editor->parentWidget(); w; w = w->parentWidget()) {
            if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
                view->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
        emit self->commitData(editor);
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
}
