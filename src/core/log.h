#pragma once

#include <QtGlobal>

class QFile;
class QString;
class QTextStream;

// The program's log: with "--log FILE" every message of the toolkit's message system is
// appended to FILE as "[date and time][letter] text".

// The process-wide log file, nameless until openLogFile gives it a name.
QFile &logFile();

// Names the log file and opens it for appending; a new file is readable by its owner
// only, since the log holds personal data of the archers. Returns whether it opened.
bool openLogFile(const QString &fileName);

// The type letter of a log line: I debug, E warning, ! critical, X fatal, i info.
char logLetter(QtMsgType type);

// The message handler installed with "--log". Writes to the log file when it is open,
// otherwise to the standard output. A fatal message is written out before the abort.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

// One shared text stream on the standard output, created on first use.
QTextStream &stdoutStream();
