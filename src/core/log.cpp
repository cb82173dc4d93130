#include "log.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

namespace {

// Messages may come from the toolkit's own threads; the lock keeps their lines whole.
QMutex &logMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

QFile &logFile()
{
    // Closed at process exit, which writes out the buffer. Messages raised later still
    // (by other objects destroyed at exit) go to the toolkit's own output.
    struct File : QFile
    {
        ~File() override
        {
            qInstallMessageHandler(nullptr);
            close();
        }
    };
    static File file;
    return file;
}

QTextStream &stdoutStream()
{
    // Destroyed at exit, which writes out what is still buffered.
    struct Stream : QTextStream
    {
        Stream() : QTextStream(stdout) { setEncoding(QStringConverter::System); }
        ~Stream() override { qInstallMessageHandler(nullptr); }
    };
    static Stream stream;
    return stream;
}

bool openLogFile(const QString &fileName)
{
    QFile &file = logFile();
    if (file.isOpen())
        file.close();
    file.setFileName(fileName);
    // The log holds names, addresses and what was typed: its owner alone may read it. The
    // permissions given to open() apply only to a new file; an existing log (perhaps left
    // readable by an earlier version) is restricted too and then continued.
    const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append, ownerOnly))
        return false;
    if (!file.setPermissions(ownerOnly))
        std::fprintf(stderr, "cannot restrict the log file to its owner: %s\n",
                     qPrintable(file.errorString()));
    return true;
}

char logLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 'I';
    case QtWarningMsg:
        return 'E';
    case QtCriticalMsg:
        return '!';
    case QtFatalMsg:
        return 'X';
    case QtInfoMsg:
        return 'i';
    }
    return '?';
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Q_UNUSED(context);
    const QString line = QStringLiteral("[%1][%2] %3\n")
                             .arg(QDateTime::currentDateTime().toString(Qt::TextDate),
                                  QChar::fromLatin1(logLetter(type)), message);
    {
        QMutexLocker locker(&logMutex());
        QFile &file = logFile();
        if (file.isOpen()) {
            file.write(line.toUtf8());
            if (type == QtFatalMsg)
                file.flush();
        } else {
            QTextStream &out = stdoutStream();
            out << line;
            if (type == QtFatalMsg)
                out.flush();
            // Raised inside the handler, so the toolkit prints it on stderr itself.
            qDebug().noquote() << line;
        }
    }
    if (type == QtFatalMsg)
        std::abort();
}
