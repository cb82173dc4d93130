/*
 * Makes the button box a child of the dialog, so the dialog deletes it even if the caller's layout
 * never takes it.
 */
#include "mainwindow/dialogbuttons.h"

#include <QDialog>
#include <QDialogButtonBox>

QDialogButtonBox *okCancelButtons(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}
