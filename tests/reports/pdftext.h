#pragma once

#include "reportengine/reportengine.h"
#include "reports/printreports.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// Prints through PrintReports into a PDF instead of the preview, and reads the PDF's text
// back with pdftotext.
class PdfPrinter
{
public:
    explicit PdfPrinter(PrintReports &reports) : m_reports(reports)
    {
        m_reports.previewRunner = [this](ReportEngine &engine) {
            ++previews;
            const QString file = m_dir.filePath(QStringLiteral("print%1.pdf").arg(previews));
            if (engine.exportToPdf(file, false))
                lastPdf = file;
            // VANTREL_KEEP_PDF=<dir> keeps a copy per test function (and data row), for
            // looking at the pages.
            const QString keep = qEnvironmentVariable("VANTREL_KEEP_PDF");
            if (!keep.isEmpty()) {
                QString name = QString::fromLatin1(QTest::currentTestFunction());
                if (QTest::currentDataTag())
                    name += QLatin1Char('_')
                            + QString::fromUtf8(QTest::currentDataTag())
                                  .replace(QRegularExpression(QStringLiteral("[^\\w.-]+")),
                                           QStringLiteral("_"));
                const QString copy = QDir(keep).filePath(name + QStringLiteral(".pdf"));
                QFile::remove(copy);
                QFile::copy(file, copy);
            }
        };
    }

    // Runs print (a print slot) and returns the PDF it wrote (empty when nothing printed).
    template <typename Print>
    QString print(Print print)
    {
        lastPdf.clear();
        print();
        return lastPdf;
    }

    int previews = 0;
    QString lastPdf;

private:
    PrintReports &m_reports;
    QTemporaryDir m_dir;
};

inline bool havePdftotext()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

// The layout text of one page (1-based) or, with page 0, of the whole document; pages are
// separated by form feeds.
inline QString pdfText(const QString &pdf, int page = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (page > 0)
        args << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
             << QString::number(page);
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int pdfPages(const QString &pdf)
{
    return int(pdfText(pdf).count(QLatin1Char('\f')));
}

// Whether the texts occur in the given order.
inline bool inOrder(const QString &text, const QStringList &parts)
{
    qsizetype from = 0;
    for (const QString &part : parts) {
        const qsizetype at = text.indexOf(part, from);
        if (at < 0)
            return false;
        from = at + part.size();
    }
    return true;
}
