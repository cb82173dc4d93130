// Writes the bracket grid templates final1.xml ... final32.xml into a folder:
//
//   gridtemplates resources/reports/grids
#include "gridtemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as an argument, so exactly one folder must follow. Wrong usage
    // returns 2, a failed write 1.
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: gridtemplates <folder>\n");
        return 2;
    }
    const QDir folder(args.at(1));
    for (const GridTemplate::Spec &spec : GridTemplate::specs()) {
        const QString name = folder.filePath(QStringLiteral("final%1.xml").arg(spec.size));
        // QSaveFile replaces the target only on commit(), so a failed write leaves the old
        // template whole. The run stops at the first failure; templates committed before it stay
        // replaced.
        QSaveFile file(name);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(GridTemplate::xml(spec.size).toUtf8()) < 0 || !file.commit()) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(name),
                         qPrintable(file.errorString()));
            return 1;
        }
        std::printf("%s\n", qPrintable(name));
    }
    return 0;
}
