#pragma once

#include "reportengine/crosstab.h"
#include "reportengine/templateobjects.h"
#include "reportengine/textfit.h"

#include <QDomDocument>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPrinter>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

class QAction;
class QPagedPaintDevice;
class QPainter;
class QPen;
class QPrintPreviewDialog;
class QPrintPreviewWidget;

// One evaluated variable value, kept to form data groups and to count lines.
struct ParamValue
{
    QString paramName;   // as written in the template, brackets included
    QVariant paramValue; // held as text
    int recNo = 0;
    int reportPage = 0;
};

namespace reportengine {
// Shared by every engine of the process: the program renders one report at a time, in the
// GUI thread.
extern QList<ParamValue> collectedValues;
extern QList<int> groupRecordNumbers;
// Empties both lists (and the duplicate index of collectedValues).
void clearCollectedValues();
} // namespace reportengine

// Renders a report template: loads the page/band/field tree, asks its owner for every bracketed
// variable through setValue/setValueImage, and paints to the print preview, a printer, PDF or
// HTML. Usage: create, load, append pageRecordCounts, connect setValue, runPrint.
class ReportEngine : public QObject
{
    Q_OBJECT

public:
    explicit ReportEngine(QObject *parent = nullptr);
    ~ReportEngine() override;

    // Loading. Both return false when the template could not be read or parsed; errorString()
    // then tells why (with line and column for a parse error).
    bool loadTemplateFile(const QString &fileName);
    bool loadTemplateText(const QString &xml);
    QString errorString() const { return m_errorString; }

    // Opens the modal print preview; returns when it is closed. Opens nothing when no template
    // is loaded.
    void runPrint(bool fitToWidth = false, bool directPrint = false,
                  const QString &printerName = QString());
    // Builds the preview dialog runPrint runs (with the export actions), without running it.
    // The caller owns the dialog.
    QPrintPreviewDialog *createPreviewDialog(bool fitToWidth = false);

    bool exportToPdf(const QString &fileName, bool open);
    bool exportToHtml(const QString &fileName, bool open);

    // Asked for the target file of an export (caption, filter); an empty name cancels.
    using FileNameProvider = std::function<QString(const QString &caption, const QString &filter)>;
    void setFileNameProvider(FileNameProvider provider)
    {
        m_fileNameProvider = std::move(provider);
    }
    // Opens an exported file with the desktop's default handler.
    using UrlOpener = std::function<bool(const QUrl &url)>;
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    // Value protocol.
    QString paramValue(const QString &name);
    QImage paramImage(const QString &name);

    // Evaluation.
    QString evaluateText(const QString &text, bool expression, bool collect, const QString &format);
    QVariant specialVariable(const QString &name);
    bool isFieldVisible(FieldObject *field);
    void collectBandValues(BandObject *band);
    QVariant highlightingValue(FieldObject *field, int kind);

    // Processing of one print (the device is the preview's printer or an export's writer).
    // Returns false when nothing could be painted on the device.
    bool render(QPagedPaintDevice *device);
    void applyPageSetup(QPagedPaintDevice *device, int pageIndex);
    void processReport(QPagedPaintDevice *device, int *y, bool draw, int pageIndex);
    void processMasterData(QPagedPaintDevice *device, int *y, bool draw, int pageIndex);
    void beginNextPage(QPagedPaintDevice *device, int *y, bool draw);
    void drawPageHeader(int *y, bool draw);
    void drawPageFooter(bool draw);
    void drawMasterHeader(int *y, bool draw);
    void drawMasterFooter(QPagedPaintDevice *device, int *y, bool draw);
    void drawReportSummary(QPagedPaintDevice *device, int *y, bool draw);
    bool summaryNeedsNewPage(int y) const;
    void drawBand(BandObject *band, int y, bool draw);
    void setPageBackground();
    int printableHeight() const { return pageHeight - marginsBottom - marginsTop; }
    bool pageInRange() const;

    // Field drawing.
    void drawField(FieldObject *field, int bandTop, bool draw);
    void drawLineField(FieldObject *field, int bandTop);
    QPen fieldPen(FieldObject *field);

    bool eventFilter(QObject *watched, QEvent *event) override;

    QList<SheetObject *> pages;
    QList<int> pageRecordCounts;
    QPrinter *printer = nullptr;
    QPainter *painter = nullptr;
    int recNo = 0;
    int lineNo = 0;
    int reportPage = 0;
    float scaleY = 1;
    float scaleX = 1;
    int pageHeight = 0;
    int pageWidth = 0;
    int marginsLeft = 0;
    int marginsRight = 0;
    int marginsTop = 0;
    int marginsBottom = 0;
    int curPage = 0;
    int totalPages = 0;
    int lastOrientation = 0;
    int runningX = 0;
    int runningWidth = 0;
    QPointer<QPrintPreviewWidget> previewWidget;
    QList<QAction *> previewActions;
    QDomDocument document;
    int fromPage = 0;
    int toPage = 0;
    QList<QString> groupValues;
    QString html;
    int outputMode = 0;
    QPrinter::PrinterMode printerMode = QPrinter::HighResolution;

signals:
    void setValue(int recNo, QString paramName, QVariant &paramValue, int reportPage);
    void setField(FieldObject &fieldObject);
    void setValueImage(int recNo, QString paramName, QImage &paramValue, int reportPage);
    void newPage(int page);
    // A text field was painted: its text box in device pixels, its text, and the text as drawn
    // there (the same, or elided with "…" where it did not fit even at a reduced font).
    void textDrawn(const FieldObject &field, const QRect &box, const QString &text,
                   const QString &drawn);

public slots:
    void printPreview(QPrinter *printer);
    void exportTo();

private:
    void buildPages();
    void deletePages();
    bool setDocument(const QByteArray &bytes, const QString &source);
    void drawFieldContent(FieldObject *field, int bandTop, int x, int top, int width, int height,
                          bool draw);
    void drawRichText(FieldObject *field, int x, int top, int width, int height, bool draw);
    reportengine::FittedText fitField(FieldObject *field, const QRect &textRect, int flags,
                                      const QString &text, bool growing);
    void openUrl(const QString &fileName);
    int exportResolution() const;
    QWidget *parentWidget() const;

    QString m_errorString;
    bool m_loaded = false;
    QSet<int> m_warnedPages;
    int m_htmlOffset = 0;
    int m_runningXUnits = 0;     // runningX and runningWidth in template units
    int m_runningWidthUnits = 0; // top of the current report page in the HTML document
    quint64 m_renderCount = 0;   // tells the fitted texts of an earlier print from this one's
    QAction *m_pdfAction = nullptr;
    QAction *m_htmlAction = nullptr;
    // The preview widget as the event filter sees it: compared as a plain QObject, as the widget
    // may already be half destroyed when its last events arrive.
    QPointer<QObject> m_filteredPreview;
    FileNameProvider m_fileNameProvider;
    UrlOpener m_urlOpener;
};
