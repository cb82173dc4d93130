/*
 * Copies a hash of connection values into a form and, after the modal run, copies the form back
 * into the same hash. The caller reads dbSettings once exec() has returned, and must look at the
 * returned result to tell a confirmed choice from a cancelled one.
 */
#include "changedatabase.h"

#include "ui_changedatabase.h"

#include <QDebug>

ChangeDatabase::ChangeDatabase(QWidget *parent, QHash<QString, QString> settings)
    : QDialog(parent), dbSettings(settings), ui(new Ui::ChangeDatabase)
{
    ui->setupUi(this);
    // Any other value, a missing key included, selects the server option.
    if (settings.value(QStringLiteral("dbtype")) == QLatin1String("sqlite"))
        ui->sqlite->setChecked(true);
    else
        ui->mysql->setChecked(true);
    ui->sqliteFile->setText(settings.value(QStringLiteral("sqlitefile")));
    ui->mysqlHost->setText(settings.value(QStringLiteral("host")));
    ui->mysqlUser->setText(settings.value(QStringLiteral("user")));
    ui->mysqlPassword->setText(settings.value(QStringLiteral("password")));
    ui->mysqlDatabase->setText(settings.value(QStringLiteral("database")));
}

ChangeDatabase::~ChangeDatabase()
{
    // The generated form object is no QObject child and needs its own delete; the widgets it
    // points to belong to the dialog.
    delete ui;
}

int ChangeDatabase::exec()
{
    const int result = QDialog::exec();
    dbSettings.insert(QStringLiteral("dbtype"),
                      ui->sqlite->isChecked() ? QStringLiteral("sqlite") : QStringLiteral("mysql"));
    dbSettings.insert(QStringLiteral("sqlitefile"), ui->sqliteFile->text());
    dbSettings.insert(QStringLiteral("host"), ui->mysqlHost->text());
    dbSettings.insert(QStringLiteral("user"), ui->mysqlUser->text());
    dbSettings.insert(QStringLiteral("password"), ui->mysqlPassword->text());
    dbSettings.insert(QStringLiteral("database"), ui->mysqlDatabase->text());

    // Everything but the password.
    QHash<QString, QString> shown = dbSettings;
    // Removed from the copy, so dbSettings keeps the password for the caller.
    shown.remove(QStringLiteral("password"));
    qDebug() << Q_FUNC_INFO << result << shown;
    return result;
}

void ChangeDatabase::dbChanged()
{
    qDebug() << Q_FUNC_INFO;
}
