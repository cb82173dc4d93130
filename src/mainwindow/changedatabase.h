#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

namespace Ui {
class ChangeDatabase;
}

// The modal dialog in which the organiser chooses where the competition data lives: an
// SQLite file or a database server (host, user, password, database). It edits the six
// values its caller hands in ("dbtype", "sqlitefile", "host", "user", "password",
// "database") and hands them back in dbSettings; it reads and writes no settings and
// opens no database itself. The password field is masked and never logged.
class ChangeDatabase : public QDialog
{
    Q_OBJECT
public:
    ChangeDatabase(QWidget *parent, QHash<QString, QString> settings);
    ~ChangeDatabase() override;

    // Runs the dialog modally, then refreshes dbSettings from the form whatever the
    // result, and returns the result unchanged.
    int exec() override;

    // The values, keyed as in the settings file; overwritten from the form by exec().
    QHash<QString, QString> dbSettings;

public slots:
    void dbChanged();

private:
    Ui::ChangeDatabase *ui;
};
