#pragma once

// The few modal questions of the main window's commands (file pickers, warnings, the delete
// confirmation) go through these replaceable functions, so that tests can answer them
// without a blocking dialog. The defaults show the toolkit's standard dialogs.

#include <QString>

#include <functional>

class QWidget;

namespace DialogHooks {

// Answers a file question; an empty text means the picker was cancelled.
using FileName = std::function<QString(QWidget *parent, const QString &caption, const QString &dir,
                                       const QString &filter)>;
// Shows a message with a single OK button.
using Message = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
// Asks OK / Cancel (Cancel the default); true for OK.
using Confirm = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;

FileName &openFileName();
FileName &saveFileName();
Message &warning();
Confirm &confirm();

// Puts the standard dialogs back.
void reset();

} // namespace DialogHooks
