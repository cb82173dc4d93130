/*
 * Connects the database settings with the user: one function opens the configured database, asking
 * for a password through a callback, and the other lets the user edit the settings. DatabaseConfig
 * does the reading, opening and storing, while the code here supplies the dialogs and reports what
 * went wrong. Problems while opening are shown later, without blocking; those while storing are
 * shown at once.
 */
#include "databasecommands.h"

#include "changedatabase.h"
#include "core/credentialstore.h"
#include "core/databaseconfig.h"

#include <QDebug>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>

namespace DatabaseCommands {

namespace {
QString title()
{
    return QObject::tr("База данных");
}
} // namespace

bool openConfiguredDatabase(QWidget *parent, QSettings *settings, CredentialStore *store,
                            bool *isMysql, QString *error, int port)
{
    // Returns false on cancel and then leaves *password untouched, so an empty password confirmed
    // with OK differs from a cancelled prompt.
    const auto prompt = [parent, settings](const QString &reason, QString *password) {
        bool ok = false;
        const QString label = reason + QLatin1String("\n\n")
                              + QObject::tr("Введите пароль пользователя %1 на сервере %2:")
                                    .arg(settings->value(QStringLiteral("user")).toString(),
                                         settings->value(QStringLiteral("host")).toString());
        const QString typed =
            QInputDialog::getText(parent, title(), label, QLineEdit::Password, QString(), &ok);
        if (ok)
            *password = typed;
        return ok;
    };
    const DatabaseConfig::OpenResult result =
        DatabaseConfig::openConfiguredDatabase(settings, store, prompt, port);
    // Both output pointers are optional and are filled whether or not the opening succeeded.
    if (isMysql)
        *isMysql = result.isMysql;
    if (error)
        *error = result.error;
    // Shown once the event loop runs: start-up (and the schema upgrade that follows) must
    // not wait in a nested loop, in which the HTTP server would already serve.
    const auto showLater = [parent](const QString &objectName, const QString &text) {
        auto *box = new QMessageBox(QMessageBox::Warning, title(), text, QMessageBox::Ok, parent);
        box->setObjectName(objectName);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The box is also the timer's context object: if the parent deletes it before the event
        // loop runs, the call is dropped.
        QTimer::singleShot(0, box, [box] { box->open(); });
    };
    // Independent of the result below, so a warning and an error can each bring up a box.
    if (!result.warning.isEmpty()) {
        qWarning() << Q_FUNC_INFO << result.warning;
        showLater(QStringLiteral("passwordInClear"), result.warning);
    }
    if (!result.opened) {
        qWarning() << Q_FUNC_INFO << result.error;
        showLater(QStringLiteral("databaseNotOpened"),
                  QObject::tr("База данных не открыта.\n%1").arg(result.error));
    }
    return result.opened;
}

int changeDatabase(QWidget *parent, QSettings *settings, CredentialStore *store)
{
    qDebug() << Q_FUNC_INFO;
    const QHash<QString, QString> current = DatabaseConfig::dialogValues(settings, store);
    ChangeDatabase dialog(parent, current);
    const int result = dialog.exec();
    // Cancelling returns before anything is stored.
    if (result != QDialog::Accepted)
        return result;
    QString storeError;
    if (!DatabaseConfig::storeDialogValues(settings, store, dialog.dbSettings, &storeError)) {
        QMessageBox::warning(parent, title(),
                             QObject::tr("Пароль не сохранён: хранилище паролей недоступно (%1).\n"
                                         "Остальные настройки сохранены; пароль будет запрошен "
                                         "при следующем запуске.")
                                 .arg(storeError));
    }
    // This is the dialog's own result, so the caller gets Accepted even when the password could
    // not be stored.
    return result;
}

} // namespace DatabaseCommands
