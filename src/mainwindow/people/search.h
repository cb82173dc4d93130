#pragma once

// Finding a row by the text of its key cell, for the main window's search field and the
// people register's search.
//
// Wiring in MainWindow (members searchText, searchIndex, the form's line edit "search"):
//     void MainWindow::searchChanged(QString text)
//     { Search::searchTabView(tabWidget, ui->search, text, searchText, searchIndex); }
//     void MainWindow::showSearch()
//     { if (Search::showField(ui->search, searchIndex)) searchChanged(ui->search->text()); }
//
// The matching itself (pattern(), matchingRow()) needs no widgets.

#include <QRegularExpression>
#include <QString>

class QAbstractItemModel;
class QAbstractItemView;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace Search {

enum class Mode {
    Wildcard,   // "*", "?" and "[...]" in the text act as wildcards
    FixedString // the text is matched literally
};

// A case-insensitive pattern that matches a cell whose text contains `text` anywhere.
QRegularExpression pattern(const QString &text, Mode mode);

// The model row of the match number `skip` (from 0) in the model's row order, testing the
// display text of `column`; -1 when there are fewer matches. Models that fetch lazily (SQL
// models) are fetched completely first, so every row takes part. Rows whose key cell is
// not enabled (group heading rows) are no matches.
int matchingRow(QAbstractItemModel *model, int column, const QRegularExpression &re, int skip);

// Looks up match number `index` in `view` on `column`; when found, scrolls to the row and
// selects it. Colours `field` green on a match, red otherwise. Returns whether one was found.
bool selectMatch(QAbstractItemView *view, int column, const QString &text, Mode mode, int index,
                 QLineEdit *field);

// The main window's search on the individual-championship tab of the tab view: the archer
// list and the results table are searched on column 1, round and bracket tables (object
// name "round..." / "final...") on column 0. Other tab pages are not searched and leave
// `lastText` as it was. A changed text starts again at the first match.
void searchTabView(QTabWidget *tabView, QLineEdit *field, const QString &text, QString &lastText,
                   int &index);

// Ctrl+F: when the field is shown, focus it, raise `index` and return true (the caller then
// searches again with the field's text); otherwise reset `index`, show and focus the field
// and return false.
bool showField(QLineEdit *field, int &index);

} // namespace Search
