#include "commandline.h"

namespace {

// Index of the value that follows the first occurrence of option, or -1 when the option
// is absent or is the last argument.
int valueIndex(const QStringList &arguments, const QString &option)
{
    const int at = arguments.indexOf(option, 1);
    if (at < 0 || at + 1 >= arguments.size())
        return -1;
    return at + 1;
}

} // namespace

int parsePort(const QString &text)
{
    bool ok = false;
    const int port = text.toInt(&ok, 10);
    if (!ok || port < 0 || port > 65535)
        return 0;
    return port;
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine cl;

    if (const int v = valueIndex(arguments, QStringLiteral("--log")); v >= 0) {
        cl.hasLog = true;
        cl.logFile = arguments.at(v);
    }

    // The downloader starts the new executable as "<exe> --update <old path>". Anything
    // else (the option elsewhere, or no path) must not delete or move files: with the
    // option further on, index 2 could be another option's value such as the log file.
    if (arguments.indexOf(QStringLiteral("--update"), 1) >= 0) {
        cl.update = true;
        if (arguments.size() >= 3 && arguments.at(1) == QLatin1String("--update")
            && !arguments.at(2).isEmpty())
            cl.updatePath = arguments.at(2);
    }

    if (const int v = valueIndex(arguments, QStringLiteral("--port")); v >= 0)
        cl.port = parsePort(arguments.at(v));

    // An empty master address would leave the data service in normal mode without a
    // server of its own, so it counts as no "--slave" at all.
    if (const int v = valueIndex(arguments, QStringLiteral("--slave"));
        v >= 0 && !arguments.at(v).isEmpty()) {
        cl.hasSlave = true;
        cl.slave = arguments.at(v);
        cl.slaveIndex = v - 1;
    }

    return cl;
}
