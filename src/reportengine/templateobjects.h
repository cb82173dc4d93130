#pragma once

#include "reportengine/textfit.h"

#include <QByteArray>
#include <QColor>
#include <QDomElement>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

class ReportEngine;
class BandObject;
class CrossTabObject;

// One field of a band as read from its template element. Report processing reads it again
// before every drawing, so its members describe the current record while a band is painted.
class FieldObject
{
public:
    FieldObject();
    ~FieldObject();
    FieldObject(const FieldObject &) = delete; // owns its cross table
    FieldObject &operator=(const FieldObject &) = delete;

    void setProperty(ReportEngine *engine, const QDomElement &element);
    void setBackgroundColor(const QColor &colour);
    void setAbsoluteTop(int top);
    void applyHighlighting();
    QString toHtml();

    QString name;
    QString value;
    QRect rect;
    QColor borderTop = Qt::black;
    QColor borderBottom = Qt::black;
    QColor borderLeft = Qt::black;
    QColor borderRight = Qt::black;
    QColor borderColor = Qt::black;
    QColor fontColor = Qt::black;
    QColor backgroundColor = Qt::white;
    int borderWidth = 1;
    bool autoHeight = false;
    bool textWrap = false;
    QDomElement element;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString borderStyle;
    QFont font;
    int fieldType = 0;
    QString format;
    QString highlighting;
    QString imgFormat;
    QString printing = QStringLiteral("1");
    int ignoreAspectRatio = 0;
    QByteArray picture;
    BandObject *parentBand = nullptr;
    int lineStartX = 0;
    int lineEndX = 0;
    int lineStartY = 0;
    int lineEndY = 0;
    bool arrowStart = false;
    bool arrowEnd = false;
    bool showGrid = false;
    bool showLegend = false;
    bool showCaption = false;
    bool showGraphCaption = false;
    bool showPercent = false;
    bool autoFillData = false;
    int previousLeft = 0;
    int previousWidth = 0;
    QString caption;
    CrossTabObject *crossTab = nullptr;
    QColor defaultFontColor = Qt::black;
    QColor defaultBackgroundColor = Qt::white;
    int recNo = 0;
    int reportPage = 0;
    int absoluteTop = 0;
    ReportEngine *engine = nullptr;

    // How the field's texts were fitted into its box, by text: a column prints the same
    // values again and again. Valid while the print, device, font, box and flags stay.
    struct FitCache
    {
        quint64 print = 0;
        const void *device = nullptr;
        QFont font;
        QFont deviceFont; // the font resolved for the device
        QSizeF box;
        int flags = 0;
        QHash<QString, reportengine::FittedText> texts;
    } fitCache;
};

// A horizontal strip of a page template with a role (header, data row, ...); owns its fields.
class BandObject
{
public:
    BandObject() = default;
    ~BandObject();
    BandObject(const BandObject &) = delete;
    BandObject &operator=(const BandObject &) = delete;

    void setProperty(ReportEngine *engine, const QDomElement &element);

    QString name;
    QString groupingField;
    bool showInGroup = false;
    bool startNewPage = false;
    int actualHeight = 0;
    int height = 0;
    int width = 0;
    int left = 0;
    int right = 0;
    int type = 0;
    QList<FieldObject *> fieldList;
    class SheetObject *sheet = nullptr;
};

// Band role codes.
enum BandType {
    NoBand = 0,
    ReportTitle = 1,
    PageHeader = 2,
    DataGroupHeader = 3,
    MasterHeader = 4,
    MasterData = 5,
    MasterFooter = 6,
    DataGroupFooter = 7,
    ReportSummary = 8,
    PageFooter = 9,
};

// One page template (a child of the template root); owns its bands.
class SheetObject
{
public:
    SheetObject() = default;
    ~SheetObject();
    SheetObject(const SheetObject &) = delete;
    SheetObject &operator=(const SheetObject &) = delete;

    void setProperty(ReportEngine *engine, const QDomElement &element);
    BandObject *bandByType(int type) const;

    int pageNo = 0;
    int orientation = 0;
    int pageHeight = 1188;
    int pageWidth = 840;
    int marginsLeft = 40;
    int marginsRight = 40;
    int marginsTop = 40;
    int marginsBottom = 40;
    bool border = false;
    int borderWidth = 1;
    QColor borderColor = Qt::black;
    QString borderStyle = QStringLiteral("solid");
    QList<BandObject *> bands;
};
