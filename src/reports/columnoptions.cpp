/*
 * Reads report descriptions from a JSON resource and merges them with the stored settings into the
 * flat variables of one report. Control runs from variables() through reports() to reportArray(),
 * so the resource is opened and parsed anew on each call and nothing is cached. The key functions
 * give the names used in the settings; the template variables carry the same suffixes without the
 * report prefix.
 */
#include "reports/columnoptions.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

namespace ColumnOptions {

namespace {

// A flag of the file counts only as the JSON string "1".
bool flag(const QJsonObject &o, const char *key)
{
    // A missing key gives an undefined value, which is no string, so it reads as false; so do the
    // JSON number 1 and true.
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() && v.toString() == QLatin1String("1");
}

} // namespace

QJsonArray reportArray(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << Q_FUNC_INFO << "cannot read" << resource;
        return QJsonArray();
    }
    // Each step falls back to an empty value: broken JSON gives a null document with an empty
    // object, and a missing "reports" ends as an empty array.
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QLatin1String("reports"))
        .toArray();
}

QList<Report> reports(const QString &resource)
{
    QList<Report> list;
    for (const QJsonValue &rv : reportArray(resource)) {
        const QJsonObject r = rv.toObject();
        Report report;
        report.name = r.value(QLatin1String("name")).toString();
        report.title = r.value(QLatin1String("title")).toString();
        for (const QJsonValue &fv : r.value(QLatin1String("fields")).toArray()) {
            const QJsonObject f = fv.toObject();
            Column c;
            c.name = f.value(QLatin1String("name")).toString();
            c.title = f.value(QLatin1String("title")).toString();
            c.defaultWidth = f.value(QLatin1String("default_width")).toString();
            // The file names the exception, so a column without this key starts enabled.
            c.defaultEnabled = !flag(f, "default_disabled");
            c.fixed = flag(f, "disallow_disable");
            c.checkboxOnly = f.value(QLatin1String("type")).toString() == QLatin1String("checkbox");
            report.columns.append(c);
        }
        list.append(report);
    }
    return list;
}

QString enabledKey(const QString &report, const QString &column)
{
    return report + QLatin1Char('_') + column + QStringLiteral("_enabled");
}

QString widthKey(const QString &report, const QString &column)
{
    return report + QLatin1Char('_') + column + QStringLiteral("_width");
}

QString titleKey(const QString &report, const QString &column)
{
    return report + QLatin1Char('_') + column + QStringLiteral("_title");
}

bool isWidth(const QString &text)
{
    bool ok = false;
    // toInt() clears ok for empty text, fractions and values beyond int: "" and "12.5" fail here,
    // "10000" fails the range, "0" and "9999" pass.
    const int w = text.toInt(&ok);
    return ok && w >= 0 && w <= 9999;
}

ReportRecord variables(QSettings *settings, const QString &reportName, const QString &resource)
{
    ReportRecord vars;
    for (const Report &report : reports(resource)) {
        if (report.name != reportName)
            continue;
        for (const Column &c : report.columns) {
            const QVariant enabled =
                settings ? settings->value(enabledKey(report.name, c.name), c.defaultEnabled)
                         : QVariant(c.defaultEnabled);
            vars.insert(c.name + QStringLiteral("_enabled"),
                        enabled.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
            QString width =
                settings ? settings->value(widthKey(report.name, c.name), c.defaultWidth).toString()
                         : c.defaultWidth;
            // The default goes in unchecked, so a column without one ends with an empty width.
            if (!isWidth(width))
                width = c.defaultWidth;
            vars.insert(c.name + QStringLiteral("_width"), width);
            vars.insert(c.name + QStringLiteral("_title"),
                        settings
                            ? settings->value(titleKey(report.name, c.name), c.title).toString()
                            : c.title);
        }
    }
    return vars;
}

} // namespace ColumnOptions
