#pragma once

// The divisions editor "Дивизионы" and its small add dialog. Every change is written to
// `divizions` at once; OK and Cancel only close the editor.
//
// Wiring (MainWindow::editDivizions, menu "Дивизионы"):
//     if (Divisions::runEditor(nullptr)) {
//         divizions = AppContext::instance()->divizions();          // the window's copies
//         divizionNames = AppContext::instance()->divizionNames();
//         divizionShortNames = AppContext::instance()->divizionShortNames();
//     }
// runEditor reloads the application context's division lookups itself after a change.

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace Divisions {

// The rows that still refer to a division.
struct Usage
{
    int archers = 0;
    int peoples = 0;
    int rounds = 0;
    int teams = 0;
    bool any() const { return archers || peoples || rounds || teams; }
};

Usage usage(int id);
// Removes a division the organiser added that nothing refers to. Otherwise removes nothing
// and, when `why` is given, explains the refusal (or why the removal failed).
bool remove(int id, QString *why = nullptr);
// Adds a division (editable, order and gender flag from the column defaults); returns its
// id. A blank name, or one that another division has (Exchange::divisionNameFree: built in
// or added, blanks around it and letter case ignored; a built-in division also under the
// name a new database gives it), is refused: 0, nothing written, and *why (when given) says
// why, as it does when the insert fails.
int add(const QString &name, const QString &shortName, QString *why = nullptr);
// Stores one cell of the editor: 1 short name, 2 name, 3 "Нет пола" (value 1/0), 4 order.
// A value its column does not take (a blank name or another division's, an order that is
// no whole number) is refused: false, nothing written, and *why names the column by its
// heading and says what it takes; false too when the statement fails.
bool store(int id, int column, const QVariant &value, QString *why = nullptr);
// A typed division name checked as add and store check it (id: the division renamed, 0 for
// a new one): false with *why naming the field. *stored gets the name as it is stored.
bool typedName(int id, const QString &text, QVariant *stored, QString *why);
// Reloads the four division lookups of the application context.
void reloadLookups();
// Runs the editor modally; after a change reloads the lookups. Returns whether it changed
// anything.
bool runEditor(QWidget *parent);

} // namespace Divisions

class AddDivizion : public QDialog
{
    Q_OBJECT
public:
    explicit AddDivizion(QWidget *parent = nullptr);
    ~AddDivizion() override;

    QLineEdit *shortEdit;
    QLineEdit *fullEdit;

    // OK: a name that Divisions::add would refuse (blank, or another division's) is refused
    // here with its warning, and the dialog stays open with what was typed.
    void accept() override;
};

class EditDivizions : public QDialog
{
    Q_OBJECT
public:
    explicit EditDivizions(QWidget *parent = nullptr);
    ~EditDivizions() override;

    void updateData();
    // Whether the editor wrote anything since it was built.
    bool changed() const { return m_changed; }

    QTableWidget *tableWidget;
    QPushButton *addButton;
    QPushButton *removeButton;

public slots:
    void addDivizion();
    void removeDivizion();
    void dataChanged(int row, int column);

private:
    // Puts the stored value of a division's cell back into the table.
    void showStored(int row, int column);

    bool m_changed = false;
};
