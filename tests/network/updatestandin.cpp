// A stand-in for a new version of the program, for the update tests: small, so that a test
// can sign and serve it, and it does what the program's start-up does with "--update",
// through the same function. Each run appends a line to the file named by
// VANTREL_STANDIN_LOG: its process id, the path it was started by and its arguments, all
// separated by tabs.
//
// Conditions of a test come from the environment, which every process it starts inherits.
// They apply to runs with "--update" only:
//   VANTREL_STANDIN_DELAY_MS=<ms>    waits that long first, as a program loading from a slow
//                                    disk does;
//   VANTREL_STANDIN_EXIT=<code>      then ends with that code instead of running the update
//                                    step, as a program that lacks a library does;
//   VANTREL_STANDIN_STALL_MS=<ms>    once its update step has taken the program's place,
//                                    waits that long before starting from there;
//   VANTREL_STANDIN_NO_START=1       once its update step has taken the program's place, the
//                                    start from there fails (the file there loses its
//                                    execute permission, as on a disk mounted without it).
// The last two act when the update step logs that the new version is in place.
#include "core/commandline.h"
#include "core/update/updateinstall.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace {

QtMessageHandler previousHandler = nullptr;
QString place;

void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (previousHandler)
        previousHandler(type, context, message);
    if (!message.startsWith(QLatin1String("update: the new version is in place")))
        return;
    if (const int stall = qEnvironmentVariableIntValue("VANTREL_STANDIN_STALL_MS"); stall > 0)
        QThread::msleep(ulong(stall));
    if (qEnvironmentVariableIntValue("VANTREL_STANDIN_NO_START") == 1)
        QFile::setPermissions(place, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();

    QFile log(qEnvironmentVariable("VANTREL_STANDIN_LOG"));
    if (!log.fileName().isEmpty() && log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        log.write(QByteArray::number(QCoreApplication::applicationPid()) + '\t'
                  + arguments.join(QLatin1Char('\t')).toUtf8() + '\n');
        log.close();
    }
    const CommandLine cl = parseCommandLine(arguments);
    if (!cl.update)
        return 0; // the installed program, started from its place: the log line says so
    if (const int delay = qEnvironmentVariableIntValue("VANTREL_STANDIN_DELAY_MS"); delay > 0)
        QThread::msleep(ulong(delay));
    if (qEnvironmentVariableIsSet("VANTREL_STANDIN_EXIT"))
        return qEnvironmentVariableIntValue("VANTREL_STANDIN_EXIT");
    place = cl.updatePath;
    previousHandler = qInstallMessageHandler(onMessage);
    return UpdateInstall::runUpdateStep(cl.updatePath, arguments.constFirst());
}
