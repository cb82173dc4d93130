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
    // Commits and closes the editor once the operator finishes it.
    void commitWhenFinished(SerieEdit *editor) const;
};
