#pragma once

// The people register window: persons who can be entered into competitions again and
// again. It deletes itself when closed (by the window's close button or by Esc) and stores
// its geometry under "peoples_geometry" in either case.
//
// Wiring (MainWindow::showPeoples, and MainTabWidget::addArcher the same way):
//     auto *peoples = new Peoples(nullptr);
//     connect(peoples, &Peoples::addMan, tabWidget, &MainTabWidget::addMan);
//     connect(peoples, &Peoples::updateMan, this, &MainWindow::updateMan);
//     peoples->show();

#include <QDialog>
#include <QModelIndex>
#include <QString>

class QLineEdit;
class QPushButton;
class QShortcut;
class QSqlTableModel;
class QTableView;
class QAction;

class Peoples : public QDialog
{
    Q_OBJECT
public:
    explicit Peoples(QWidget *parent = nullptr);
    ~Peoples() override;

    QSqlTableModel *model;
    QShortcut *searchShortcut;
    int searchIndex = 0;
    QString lastSearch;

    // The form's widgets, named after their object names.
    QPushButton *pushButton;
    QPushButton *pushButton_2;
    QTableView *archers;
    QLineEdit *search;
    QAction *actionDeleteArcher;

    // The `peoples` id of the table's current row; 0 when there is none.
    int currentId() const;

signals:
    void addMan(int id);
    void updateMan(int id);

public slots:
    void createMan();
    void doubleClick(QModelIndex index);
    void editMan();
    void deleteArcher();
    void showSearch();
    void searchChanged(QString text);

public:
    void done(int r) override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void storeGeometry();
};
