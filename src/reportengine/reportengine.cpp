/*
 * Loads a template into a list of sheets, fetches values from the application through signals, and
 * drives preview, direct printing and export. A load parses the XML, rebuilds pages and sets
 * m_loaded, without which printing and exports refuse to run. Preview and direct print go through
 * printPreview(), while the exports call render() with writers of their own; outputMode tells the
 * drawing code which output is under way. The printer and painter are created on first use and
 * kept until the destructor.
 */
#include "reportengine/reportengine.h"

#include <QAction>
#include <QBuffer>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScreen>
#include <QToolBar>

using namespace reportengine;

ReportEngine::ReportEngine(QObject *parent) : QObject(parent), document(QStringLiteral("Reports"))
{}

ReportEngine::~ReportEngine()
{
    deletePages();
    // The painter goes before the printer, since a painter must not outlive the device it paints
    // on.
    delete painter;
    delete printer;
}

// ---------------------------------------------------------------------------------------------
// Loading

bool ReportEngine::setDocument(const QByteArray &bytes, const QString &source)
{
    // Template texts end at their first zero byte (resource fragments may carry padding).
    const qsizetype nul = bytes.indexOf('\0');
    const QByteArray data = nul >= 0 ? bytes.left(nul) : bytes;
    QString message;
    int line = 0;
    int column = 0;
    // Parsed into a local document first, so a failed load leaves the current one untouched.
    QDomDocument parsed;
    if (!parsed.setContent(data, false, &message, &line, &column)) {
        m_errorString = QStringLiteral("%1: %2 at line %3, column %4")
                            .arg(source, message)
                            .arg(line)
                            .arg(column);
        qWarning() << "Report template not loaded:" << m_errorString;
        return false;
    }
    document = parsed;
    return true;
}

bool ReportEngine::loadTemplateFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorString = QStringLiteral("%1: %2").arg(fileName, file.errorString());
        qWarning() << "Report template not loaded:" << m_errorString;
        // Sheets of an earlier template stay in pages after a failed load, so callers have to test
        // m_loaded and not just whether pages is empty.
        m_loaded = false;
        return false;
    }
    // Collected values belong to the old template; its page indexes and names would otherwise mix
    // with those of the new one.
    clearCollectedValues();
    const QByteArray data = file.readAll();
    file.close();
    if (!setDocument(data, fileName)) {
        m_loaded = false;
        return false;
    }
    // Cleared only after a successful parse, so the message of a failed load remains for the later
    // warnings of runPrint() and the exports.
    m_errorString.clear();
    buildPages();
    m_loaded = true;
    return true;
}

bool ReportEngine::loadTemplateText(const QString &xml)
{
    clearCollectedValues();
    if (!setDocument(xml.toUtf8(), QStringLiteral("template text"))) {
        m_loaded = false;
        return false;
    }
    m_errorString.clear();
    reportPage = 0;
    buildPages();
    m_loaded = true;
    return true;
}

// The engine owns the sheets. The list is emptied as well, so that no deleted pointer stays in it.
void ReportEngine::deletePages()
{
    qDeleteAll(pages);
    pages.clear();
}

void ReportEngine::buildPages()
{
    deletePages();
    const QDomElement root = document.documentElement();
    const QDomNodeList children = root.childNodes();
    // Child i of the root becomes page i, the index that pageRecordCounts and the reportPage
    // argument of the value signals use.
    for (int i = 0; i < children.count(); ++i) {
        reportPage = int(pages.size());
        recNo = i;
        auto *sheet = new SheetObject;
        sheet->setProperty(this, children.at(i).toElement());
        pages.append(sheet);
    }
}

// ---------------------------------------------------------------------------------------------
// Value protocol

QString ReportEngine::paramValue(const QString &name)
{
    // The connected slot writes its answer into value while the signal is being emitted, so it has
    // to answer at once. With no slot connected the result is an empty string. The slot is asked
    // for the same record several times in one print and must give the same answer each time, or
    // the two passes may break pages differently.
    QVariant value = QString();
    // The template writes "[a]", but the slot is asked for "a".
    QString bare = name;
    bare.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    emit setValue(recNo, bare, value, reportPage);
    return value.toString();
}

QImage ReportEngine::paramImage(const QString &name)
{
    QImage image;
    QString bare = name;
    bare.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    emit setValueImage(recNo, bare, image, reportPage);
    return image;
}

// ---------------------------------------------------------------------------------------------
// Preview, printing and export

QWidget *ReportEngine::parentWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

// With directPrint the report goes straight to the printer and fitToWidth has no effect; otherwise
// the call blocks until the preview is closed.
void ReportEngine::runPrint(bool fitToWidth, bool directPrint, const QString &printerName)
{
    outputMode = 0;
    if (!printer)
        printer = new QPrinter(printerMode);
    if (!printerName.isEmpty()) {
        printer->setPrinterName(printerName);
        // A name that matches no installed printer makes the printer invalid, and the system's
        // default printer is used instead.
        if (!printer->isValid())
            printer->setPrinterName(QPrinterInfo::defaultPrinter().printerName());
    }
    if (!painter)
        painter = new QPainter;
    if (!m_loaded || pages.isEmpty()) {
        // A template that failed to load was reported then; an empty preview helps nobody.
        qWarning() << "No report template loaded; the print preview is not opened."
                   << m_errorString;
        return;
    }
    if (directPrint) {
        printPreview(printer);
        return;
    }
    // The dialog belongs to this function and is deleted on return, even though it may also have a
    // parent widget.
    std::unique_ptr<QPrintPreviewDialog> dialog(createPreviewDialog(fitToWidth));
    dialog->exec();
}

// The caller has to delete the returned dialog. The printer it shows belongs to the engine and
// must outlive it.
QPrintPreviewDialog *ReportEngine::createPreviewDialog(bool fitToWidth)
{
    outputMode = 0;
    if (!printer)
        printer = new QPrinter(printerMode);
    if (!painter)
        painter = new QPainter;

    auto *dialog = new QPrintPreviewDialog(printer, parentWidget(), Qt::Window);
    previewWidget = dialog->findChild<QPrintPreviewWidget *>();
    if (fitToWidth && previewWidget)
        previewWidget->setZoomMode(QPrintPreviewWidget::FitToWidth);
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, &ReportEngine::printPreview);

    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog->setGeometry(QRect(QPoint(5, 30), QPoint(area.right() - 6, area.bottom() - 6)));
    }
    previewActions = dialog->findChildren<QAction *>();

    // Both actions are children of the engine, not of the dialog, so those of an earlier preview
    // are removed here or they would pile up.
    delete m_pdfAction;
    delete m_htmlAction;
    m_pdfAction = new QAction(QIcon(QPixmap(QStringLiteral(":/pdf.png"))), tr("Save as PDF"), this);
    // exportTo() serves both actions and tells them apart by this object name, so the two places
    // must agree.
    m_pdfAction->setObjectName(QStringLiteral("actExpToPdf"));
    connect(m_pdfAction, &QAction::triggered, this, &ReportEngine::exportTo);
    m_htmlAction =
        new QAction(QIcon(QPixmap(QStringLiteral(":/html.png"))), tr("Save as HTML"), this);
    m_htmlAction->setObjectName(QStringLiteral("actExpToHtml"));
    connect(m_htmlAction, &QAction::triggered, this, &ReportEngine::exportTo);
    if (auto *toolbar = dialog->findChild<QToolBar *>()) {
        toolbar->addAction(m_pdfAction);
        toolbar->addAction(m_htmlAction);
    }
    // Kept so that eventFilter() can recognise the widget of the current preview.
    m_filteredPreview = previewWidget.data();
    if (previewWidget)
        previewWidget->installEventFilter(this);
    return dialog;
}

bool ReportEngine::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filteredPreview && event->type() == QEvent::Show) {
        // The preview has just rendered its pages; make its navigation stand on page 1.
        for (QAction *action : std::as_const(previewActions))
            if (action->text().contains(QLatin1String("Previous page"), Qt::CaseInsensitive))
                action->activate(QAction::Trigger);
        // Returning true ends the handling of this event, so the preview widget itself does not
        // receive it.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ReportEngine::exportTo()
{
    // sender() is set only while a signal is being handled; a direct call gets an empty name and
    // returns without exporting.
    const QString senderName = sender() ? sender()->objectName() : QString();
    const bool pdf = senderName == QLatin1String("actExpToPdf");
    const bool htmlExport = senderName == QLatin1String("actExpToHtml");
    if (!pdf && !htmlExport)
        return;
    const QString caption = tr("Save File");
    const QString filter = pdf ? tr("PDF Files (*.pdf)") : tr("HTML Files (*.html)");
    const QString fileName =
        m_fileNameProvider
            ? m_fileNameProvider(caption, filter)
            : QFileDialog::getSaveFileName(parentWidget(), caption, QString(), filter);
    // An empty name means the file dialog was cancelled.
    if (fileName.isEmpty())
        return;
    if (pdf)
        exportToPdf(fileName, false);
    else
        exportToHtml(fileName, true);
}

// The exports paint at the resolution the preview's printer would use.
int ReportEngine::exportResolution() const
{
    return printerMode == QPrinter::HighResolution ? 1200 : 96;
}

void ReportEngine::openUrl(const QString &fileName)
{
    const QUrl url = QUrl::fromLocalFile(fileName);
    if (m_urlOpener)
        m_urlOpener(url);
    else
        QDesktopServices::openUrl(url);
}

// The exports paint through writers of their own, so the preview's printer keeps its output
// settings and the preview goes on rendering as a preview afterwards. Without a loaded template
// they write nothing.
bool ReportEngine::exportToPdf(const QString &fileName, bool open)
{
    if (!m_loaded || pages.isEmpty()) {
        qWarning() << "PDF export failed: no report template loaded." << m_errorString;
        return false;
    }
    // The mode is put back before returning, so an export started from the preview does not change
    // how the preview renders next.
    const int previousMode = outputMode;
    outputMode = 1;
    if (!painter)
        painter = new QPainter;
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // render leaves an existing file as it was.
    QSaveFile file(fileName);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok) {
        // Lives in this block so that the writer is gone before commit() completes the file.
        QPdfWriter writer(&file);
        writer.setResolution(exportResolution());
        writer.setCreator(QCoreApplication::applicationName());
        ok = render(&writer);
    }
    ok = ok && file.commit();
    outputMode = previousMode;
    if (!ok) {
        qWarning() << "PDF export failed:" << fileName << file.errorString();
        return false;
    }
    if (open)
        openUrl(fileName);
    return true;
}

bool ReportEngine::exportToHtml(const QString &fileName, bool open)
{
    if (!m_loaded || pages.isEmpty()) {
        qWarning() << "HTML export failed: no report template loaded." << m_errorString;
        return false;
    }
    const int previousMode = outputMode;
    outputMode = 2;
    // render() runs between this opening and the closing tags added below, so what the drawing
    // code adds to html lands inside the body.
    html = QStringLiteral("<HTML><HEAD><meta charset=\"UTF-8\"></HEAD><BODY>");
    QSaveFile file(fileName);
    // Opened before rendering, so a target that cannot be written ends the export before the work
    // is done. This early exit has to restore the mode too.
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "HTML export failed:" << fileName << file.errorString();
        outputMode = previousMode;
        return false;
    }
    if (!painter)
        painter = new QPainter;
    bool rendered = false;
    {
        // Text is measured on a PDF device of the printer's resolution; its pages are thrown away.
        QBuffer scratch;
        scratch.open(QIODevice::WriteOnly);
        // Declared after scratch and therefore destroyed first, while its buffer still exists.
        QPdfWriter writer(&scratch);
        writer.setResolution(exportResolution());
        rendered = render(&writer);
    }
    html += QStringLiteral("</BODY></HTML>");
    file.write(html.toUtf8());
    // commit() also returns false if the write above failed, so that result needs no test of its
    // own.
    const bool ok = rendered && file.commit();
    outputMode = previousMode;
    if (!ok) {
        qWarning() << "HTML export failed:" << fileName << file.errorString();
        return false;
    }
    if (open)
        openUrl(fileName);
    return true;
}
