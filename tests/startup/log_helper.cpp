// Test helper: log_helper [--log FILE] TYPE... installs the program's message handler (with
// the log file when given) and raises one message "message <n> <type>" per TYPE (debug,
// info, warning, critical, fatal), in order.
#include "core/log.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.first() == QLatin1String("--log")) {
        openLogFile(args.at(1));
        args = args.mid(2);
    }
    qInstallMessageHandler(messageHandler);
    int n = 0;
    for (const QString &type : args) {
        const QByteArray text = QStringLiteral("message %1 %2").arg(++n).arg(type).toUtf8();
        if (type == QLatin1String("debug"))
            qDebug("%s", text.constData());
        else if (type == QLatin1String("info"))
            qInfo("%s", text.constData());
        else if (type == QLatin1String("warning"))
            qWarning("%s", text.constData());
        else if (type == QLatin1String("critical"))
            qCritical("%s", text.constData());
        else if (type == QLatin1String("fatal"))
            qFatal("%s", text.constData());
    }
    return 0;
}
