#pragma once

#include <QStyledItemDelegate>

class SerieEdit;

// Base of the delegates whose editor is a series editor filled when it is created (from the
// stored shots or arrows): the view never writes the cell text into it, and when the
// operator leaves its last field the view takes the focus back and the editor is committed
// and closed.
class SerieEditDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setEditorData(QWidget *editor, const QModelIndex &index) const override;

protected:
    // Makes a filled editor ready for typing: it covers the cell, its first field is
    // selected, and it is committed and closed once the operator finishes it.
    SerieEdit *ready(SerieEdit *editor) const;

    // The nearest widget of type T that holds `widget`, the widget itself included.
    template <class T>
    static T *enclosing(QWidget *widget)
    {
        for (QWidget *w = widget; w; w = w->parentWidget()) {
            if (auto *t = qobject_cast<T *>(w))
                return t;
        }
        return nullptr;
    }
};
