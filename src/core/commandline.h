#pragma once

#include <QString>
#include <QStringList>

// What the program's own options ask for. Arguments that are no option of ours (the
// toolkit's standard options among them) are ignored.
struct CommandLine
{
    static constexpr int defaultPort = 8080;

    // "--log FILE": append every log message to FILE.
    bool hasLog = false;
    QString logFile;

    // "--update PATH" as the first option: the last step of a self-update. `update` is set
    // whenever "--update" is given; `updatePath` is only filled when the step can be done
    // safely (the option first, followed by a path), and stays empty otherwise.
    bool update = false;
    QString updatePath;

    // "--port N": 0 for text that is no port number (the system then picks a free port).
    int port = defaultPort;

    // "--slave HOST:PORT": work through a master instance; no server of our own.
    bool hasSlave = false;
    QString slave;
    int slaveIndex = -1; // position of "--slave" in the argument list
};

// Turns the argument list (program path at index 0) into a CommandLine. Options are exact,
// case-sensitive texts; the value is the argument after the option's first occurrence.
// An option that is the last argument has no value and is ignored.
CommandLine parseCommandLine(const QStringList &arguments);

// "--port" value: a decimal number 0..65535; anything else gives 0.
int parsePort(const QString &text);
