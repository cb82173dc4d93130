/*
 * Finds the n-th row whose key cell contains a text and selects it in a view. The text becomes a
 * regular expression in pattern(), matchingRow() counts matches down the model, and selectMatch()
 * moves the view and colours the field. The match number and last text belong to the caller and
 * are passed by reference: showField() raises the number for a repeated search, and a changed text
 * sets it back to 0.
 */
#include "mainwindow/people/search.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QDebug>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

namespace Search {

namespace {

// Wildcard text to a regular expression: "*" any run of characters (including "/"), "?"
// one character, "[...]" a set ("[!...]" or "[^...]" negated); everything else literal.
QString wildcardToRegex(const QString &w)
{
    // Example: "[!a-c]?" becomes "[^a-c].": the scan finds the closing bracket at index 5, the set
    // is copied with "!" turned into "^", and the loop goes on at the "?".
    QString rx;
    for (int i = 0; i < w.size(); ++i) {
        const QChar c = w.at(i);
        if (c == QLatin1Char('*')) {
            rx += QStringLiteral(".*");
        } else if (c == QLatin1Char('?')) {
            rx += QLatin1Char('.');
        } else if (c == QLatin1Char('[')) {
            int j = i + 1;
            if (j < w.size() && (w.at(j) == QLatin1Char('!') || w.at(j) == QLatin1Char('^')))
                ++j;
            if (j < w.size() && w.at(j) == QLatin1Char(']'))
                ++j; // a leading "]" belongs to the set
            while (j < w.size() && w.at(j) != QLatin1Char(']'))
                ++j;
            if (j >= w.size()) { // no closing bracket: a plain "["
                rx += QStringLiteral("\\[");
                continue;
            }
            QString set = QStringLiteral("[");
            int k = i + 1;
            if (w.at(k) == QLatin1Char('!') || w.at(k) == QLatin1Char('^')) {
                set += QLatin1Char('^');
                ++k;
            }
            for (; k < j; ++k) {
                const QChar s = w.at(k);
                // A hyphen stays unescaped so that "a-c" remains a range. Other characters are
                // escaped, so a leading "]" cannot end the set early.
                if (s == QLatin1Char('-'))
                    set += s;
                else
                    set += QRegularExpression::escape(QString(s));
            }
            set += QLatin1Char(']');
            rx += set;
            i = j;
        } else {
            rx += QRegularExpression::escape(QString(c));
        }
    }
    return rx;
}

} // namespace

QRegularExpression pattern(const QString &text, Mode mode)
{
    const QString body =
        mode == Mode::Wildcard
            ? wildcardToRegex(QLatin1Char('*') + text + QLatin1Char('*'))
            : QStringLiteral(".*") + QRegularExpression::escape(text) + QStringLiteral(".*");
    // The body is wrapped in ".*" on both sides, so the anchors still allow a match anywhere in
    // the cell, and an empty text matches every cell. The dot option lets ".*" cross line breaks
    // within a cell.
    return QRegularExpression(QStringLiteral("\\A(?:") + body + QStringLiteral(")\\z"),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::DotMatchesEverythingOption
                                  | QRegularExpression::UseUnicodePropertiesOption);
}

int matchingRow(QAbstractItemModel *model, int column, const QRegularExpression &re, int skip)
{
    // A typed set such as "[z-a]" gives an invalid expression; it counts as no match.
    if (!model || skip < 0 || !re.isValid())
        return -1;
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    int seen = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex idx = model->index(row, column);
        if (!(model->flags(idx) & Qt::ItemIsEnabled))
            continue;
        if (!re.match(idx.data(Qt::DisplayRole).toString()).hasMatch())
            continue;
        // With matches in rows 2, 5 and 9 and skip 1, row 2 raises seen to 1 and row 5 is
        // returned.
        if (seen == skip)
            return row;
        ++seen;
    }
    return -1;
}

bool selectMatch(QAbstractItemView *view, int column, const QString &text, Mode mode, int index,
                 QLineEdit *field)
{
    int row = -1;
    if (view && view->model())
        row = matchingRow(view->model(), column, pattern(text, mode), index);
    qDebug() << "search match row" << row;
    if (row >= 0) {
        const QModelIndex idx = view->model()->index(row, column);
        view->scrollTo(idx, QAbstractItemView::EnsureVisible);
        // selectRow() also makes the row current, which code reading currentIndex(), such as
        // Peoples::currentId(), depends on. The selection model's select() in the other branch
        // changes the selection only.
        if (auto *table = qobject_cast<QTableView *>(view)) {
            table->selectRow(row);
        } else if (view->selectionModel()) {
            view->selectionModel()->select(idx, QItemSelectionModel::ClearAndSelect
                                                    | QItemSelectionModel::Rows);
        }
    }
    if (field)
        field->setStyleSheet(row >= 0 ? QStringLiteral("color:green")
                                      : QStringLiteral("color:red"));
    return row >= 0;
}

void searchTabView(QTabWidget *tabView, QLineEdit *field, const QString &text, QString &lastText,
                   int &index)
{
    if (text != lastText)
        index = 0;
    QWidget *page = tabView ? tabView->currentWidget() : nullptr;
    qDebug() << "search" << text << (page ? page->objectName() : QString());
    // Leaving before lastText is stored means that the same text still counts as changed, and
    // starts at match 0, when it is next searched on a suitable page.
    if (!page || !page->objectName().startsWith(QLatin1String("personal")))
        return;
    auto *inner = qobject_cast<QTabWidget *>(page);
    auto *view = inner ? qobject_cast<QAbstractItemView *>(inner->currentWidget()) : nullptr;
    const QString name = view ? view->objectName() : QString();
    qDebug() << "search table" << name;
    const bool byFirstColumn =
        name.startsWith(QLatin1String("round")) || name.startsWith(QLatin1String("final"));
    selectMatch(view, byFirstColumn ? 0 : 1, text, Mode::Wildcard, index, field);
    lastText = text;
}

bool showField(QLineEdit *field, int &index)
{
    // Visibility is the only sign of a repeated request, so the index is raised here and not by
    // the caller.
    if (field->isVisible()) {
        field->setFocus(Qt::OtherFocusReason);
        ++index;
        return true;
    }
    index = 0;
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace Search
