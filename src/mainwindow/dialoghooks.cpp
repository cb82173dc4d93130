/*
 * Keeps one replaceable function per modal question in a function-local static that is handed out
 * by reference. A command calls through the reference, as in warning()(parent, title, text), while
 * a test assigns to it. The hooks are shared by the whole process, so a replacement stays in force
 * until it is assigned again or reset() runs.
 */
#include "mainwindow/dialoghooks.h"

#include <QFileDialog>
#include <QMessageBox>

namespace DialogHooks {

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

bool standardConfirm(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    // Enter therefore answers Cancel, and so does Escape; true needs a deliberate OK.
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

} // namespace

FileName &openFileName()
{
    // Initialized on the first call, so the hook does not depend on the start-up order of other
    // globals.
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

Confirm &confirm()
{
    static Confirm hook = standardConfirm;
    return hook;
}

void reset()
{
    openFileName() = standardOpenFileName;
    saveFileName() = standardSaveFileName;
    warning() = standardWarning;
    confirm() = standardConfirm;
}

} // namespace DialogHooks
