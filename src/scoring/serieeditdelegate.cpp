#include "scoring/serieeditdelegate.h"

#include "scoring/serieedit.h"

#include <QAbstractItemView>

void SerieEditDelegate::setEditorData(QWidget *, const QModelIndex &) const
{
    // Filled when created: the cell text must not overwrite what the operator is typing.
}

SerieEdit *SerieEditDelegate::ready(SerieEdit *editor) const
{
    editor->setAutoFillBackground(true);
    editor->field(0)->setSelection(0, 3);
    auto *self = const_cast<SerieEditDelegate *>(this);
    connect(editor, &SerieEdit::finished, self, [self, editor] {
        // Give the focus back to the view first: hiding a focused field would otherwise
        // pass the focus on as if Tab had been pressed on the table.
        if (auto *view = enclosing<QAbstractItemView>(editor->parentWidget()))
            view->setFocus(Qt::OtherFocusReason);
        emit self->commitData(editor);
        emit self->closeEditor(editor, QAbstractItemDelegate::NoHint);
    });
    return editor;
}
