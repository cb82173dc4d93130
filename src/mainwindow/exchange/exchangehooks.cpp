/*
 * Holds a replaceable open picker, save picker and warning, each in a static of its own reached by
 * reference, with reset() putting the Qt dialogs back. These statics are separate from those of
 * DialogHooks: assigning a hook here does not change what DialogHooks calls, and the other way
 * round.
 */
#include "mainwindow/exchange/exchangehooks.h"

#include <QFileDialog>
#include <QMessageBox>

namespace ExchangeHooks {

namespace {

QString standardOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                             const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString standardSaveFileName(QWidget *parent, const QString &caption, const QString &dir,
                             const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void standardWarning(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

} // namespace

FileName &openFileName()
{
    static FileName hook = standardOpenFileName;
    return hook;
}

FileName &saveFileName()
{
    static FileName hook = standardSaveFileName;
    return hook;
}

Message &warning()
{
    static Message hook = standardWarning;
    return hook;
}

// Assigns through the same references callers use, so the next call through a hook already gets
// the standard dialog.
void reset()
{
    openFileName() = standardOpenFileName;
    saveFileName() = standardSaveFileName;
    warning() = standardWarning;
}

} // namespace ExchangeHooks
