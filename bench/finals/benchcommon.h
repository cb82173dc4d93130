#pragma once

// What the eliminations and the teams benchmarks share: their output, the stop on a failed
// step, the median of the runs, the --runs option and a database file opened and upgraded
// as the program opens it.

#include "core/database.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

namespace Bench {

inline QTextStream out(stdout);

inline void must(bool ok, const char *what)
{
    if (!ok) {
        out << "failed: " << what << "\n";
        out.flush();
        std::exit(1);
    }
}

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// "--runs N" of the command line (at least 1); 15 without it.
inline int runsOption(const QStringList &args)
{
    if (const qsizetype i = args.indexOf(QStringLiteral("--runs")); i > 0 && i + 1 < args.size())
        return std::max(1, args.at(i + 1).toInt());
    return 15;
}

// A new database file in dir, opened as the program opens it (WAL, synchronous=FULL) and
// upgraded to the current schema; its path.
inline QString openDatabase(const QTemporaryDir &dir)
{
    const QString file = dir.filePath(QStringLiteral("dornel.db"));
    QString error;
    must(Database::openSqlite(file, &error), "open");
    QSqlDatabase db = QSqlDatabase::database();
    must(Database::upgrade(db), "upgrade");
    return file;
}

} // namespace Bench
