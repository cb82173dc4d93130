#pragma once

// The few modal questions of the competition dialogs (file picker, warnings, the delete
// confirmation) go through these replaceable functions, so that tests can answer them
// without a blocking dialog. The defaults show the toolkit's standard dialogs.

#include <QString>

#include <functional>

class QWidget;

namespace CompetitionHooks {

// Answers an open-file question; an empty text means the picker was cancelled.
using OpenFileName = std::function<QString(QWidget *parent, const QString &caption,
                                           const QString &dir, const QString &filter)>;
// Shows a message with a single OK button.
using Message = std::function<void(QWidget *parent, const QString &title, const QString &text)>;
// Asks OK / Cancel (Cancel the default); true for OK.
using Confirm = std::function<bool(QWidget *parent, const QString &title, const QString &text)>;

OpenFileName &openFileName();
Message &warning();
Confirm &confirm();

// Puts the standard dialogs back.
void reset();

} // namespace CompetitionHooks
