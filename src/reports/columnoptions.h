#pragma once

#include "reports/reportdocument.h"

#include <QJsonArray>
#include <QList>
#include <QString>

class QSettings;

// The per-report column options: which optional columns a list prints, their widths and
// headings. The built-in file lists the reports and their columns with the defaults; the
// organiser's choices live in the settings under report + "_" + column + "_enabled",
// "_width" and "_title".
namespace ColumnOptions {

inline constexpr char fieldsResource[] = ":/reports/template_fields.json";

struct Column
{
    QString name;
    QString title;
    QString defaultWidth; // empty when the column has none
    bool defaultEnabled = true;
    bool fixed = false;        // cannot be switched off
    bool checkboxOnly = false; // an option without width and heading
};

struct Report
{
    QString name;
    QString title;
    QList<Column> columns;
};

// The "reports" array of the built-in file (empty when it cannot be read or parsed).
QJsonArray reportArray(const QString &resource = QLatin1String(fieldsResource));
// The same, read into reports in file order.
QList<Report> reports(const QString &resource = QLatin1String(fieldsResource));

QString enabledKey(const QString &report, const QString &column);
QString widthKey(const QString &report, const QString &column);
QString titleKey(const QString &report, const QString &column);

// A width as the templates can use it: a whole number from 0 to 9999.
bool isWidth(const QString &text);

// The template variables of one report: column + "_enabled" ("1" or "0"), "_width" and
// "_title", from the settings or the file's defaults. A stored width that is not a number
// gives the default width. An unknown report gives an empty record.
ReportRecord variables(QSettings *settings, const QString &reportName,
                       const QString &resource = QLatin1String(fieldsResource));

} // namespace ColumnOptions
