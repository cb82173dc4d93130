/*
 * Builds the in-memory form of a report template from its XML. Reading runs top down: a sheet
 * creates a band for each ReportBand child, and a band creates its fields. Each parent deletes its
 * children in its destructor, so deleting a sheet frees the whole tree. Some attributes may hold
 * bracketed variables, so the engine can be asked for values while the tree is still being read. A
 * field can be read again from its element; after that, applyHighlighting settles its font and
 * colours, and toHtml turns the result into markup.
 */
#include "reportengine/templateobjects.h"

#include "reportengine/conversions.h"
#include "reportengine/crosstab.h"
#include "reportengine/reportengine.h"

#include <QDebug>

using namespace reportengine;

namespace {

// An integer attribute, or the program's answer when the text holds a bracketed variable.
int intOrParam(ReportEngine *engine, const QString &raw)
{
    // Without an engine a bracketed text falls through to toInt, which gives 0, as it does for an
    // empty or non-numeric text.
    if (raw.contains(QLatin1Char('[')) && engine)
        return engine->paramValue(raw).toInt();
    return raw.toInt();
}

// True for a non-zero integer only: a word such as "true" converts to 0 and reads as false. The
// absent text applies only when the attribute is missing; an attribute that is present but empty
// is false even where the default is "1".
bool flag(const QDomElement &e, const QString &name, const QString &absent = QString())
{
    return e.attribute(name, absent).toInt() != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// FieldObject

FieldObject::FieldObject()
{
    // Holds only until setProperty replaces the whole font.
    font.setPointSize(12);
}

FieldObject::~FieldObject()
{
    delete crossTab;
}

// May run repeatedly on the same field, so each attribute read here is assigned a value or a
// default and nothing stays from the previous reading. The placement members parentBand,
// absoluteTop, previousLeft and previousWidth are left alone.
void FieldObject::setProperty(ReportEngine *engineArg, const QDomElement &e)
{
    engine = engineArg;
    highlighting = e.attribute(QStringLiteral("highlighting"));
    printing = e.attribute(QStringLiteral("printing"), QStringLiteral("1"));
    name = e.attribute(QStringLiteral("name"));
    value = e.attribute(QStringLiteral("value"));

    // A missing left becomes -1, which toHtml takes as "right of the previous field". The moves
    // keep the size and setWidth and setHeight keep the top left corner, so a repeated reading
    // ends with the same rectangle.
    rect.moveLeft(e.attribute(QStringLiteral("left"), QStringLiteral("-1")).toInt());
    rect.moveTop(e.attribute(QStringLiteral("top")).toInt());
    const int w = intOrParam(engine, e.attribute(QStringLiteral("width")));
    const int h = intOrParam(engine, e.attribute(QStringLiteral("height")));
    rect.setWidth(w);
    rect.setHeight(h);

    // Each side falls back to the common border colour, and that one to fully transparent white.
    // With only border and borderTop given, the top has its own colour and the other three sides
    // share border.
    const QString border =
        e.attribute(QStringLiteral("border"), QStringLiteral("rgba(255,255,255,0)"));
    borderTop = colorFromString(e.attribute(QStringLiteral("borderTop"), border));
    borderBottom = colorFromString(e.attribute(QStringLiteral("borderBottom"), border));
    borderLeft = colorFromString(e.attribute(QStringLiteral("borderLeft"), border));
    borderRight = colorFromString(e.attribute(QStringLiteral("borderRight"), border));

    // Accepts "2px" as well as "2"; a text that is still no number gives 0.
    borderWidth = e.attribute(QStringLiteral("borderWidth"), QStringLiteral("1"))
                      .remove(QStringLiteral("px"))
                      .toInt();
    borderStyle = e.attribute(QStringLiteral("borderStyle"), QStringLiteral("solid"));
    borderColor = colorFromString(
        e.attribute(QStringLiteral("borderColor"), QStringLiteral("rgba(0,0,0,255)")));

    alignment = alignmentFromElement(e);
    autoHeight = flag(e, QStringLiteral("autoHeight"));

    // A signed size is relative to 8 points: "+2" gives 10, "-3" gives 5. An empty or missing size
    // is 8, and an unsigned one is taken as it stands.
    const QString t = e.attribute(QStringLiteral("fontSize"));
    int size;
    if (t.startsWith(QLatin1Char('+')))
        size = 8 + QString(t).remove(QLatin1Char('+')).toInt();
    else if (t.startsWith(QLatin1Char('-')))
        size = 8 - QString(t).remove(QLatin1Char('-')).toInt();
    else if (t.isEmpty())
        size = 8;
    else
        size = t.toInt();
    QFont f(e.attribute(QStringLiteral("fontFamily"), QStringLiteral("DejaVu Sans")));
    // QFont needs a point size above zero, so "-8" (8 - 8 = 0) or an unreadable text ends up as
    // 12.
    f.setPointSize(size > 0 ? size : 12);
    f.setWeight(flag(e, QStringLiteral("fontBold")) ? QFont::Bold : QFont::Normal);
    f.setItalic(flag(e, QStringLiteral("fontItalic")));
    f.setUnderline(flag(e, QStringLiteral("fontUnderline")));
    f.setStrikeOut(flag(e, QStringLiteral("fontStrikeout")));
    font = f;

    QString background =
        e.attribute(QStringLiteral("backgroundColor"), QStringLiteral("rgba(255,255,255,0)"));
    // The answer is turned back into colour text so that the single conversion below serves both
    // plain and variable backgrounds. Only the start is compared, so anything after the closing
    // bracket is ignored.
    if (background.startsWith(QLatin1String("[header_color]"))) {
        // The program's header colour; light cyan when it gives none or none that reads.
        const QString answer =
            engine ? engine->paramValue(QStringLiteral("header_color")) : QString();
        const QColor colour = colorFromString(answer);
        background = !answer.isEmpty() && colour.isValid()
                         ? colorToString(colour)
                         : QStringLiteral("rgba(128,255,255,255)");
    }
    backgroundColor = colorFromString(background);
    // The defaults keep the template's colours, because applyHighlighting overwrites the current
    // ones and needs something to return to.
    defaultBackgroundColor = backgroundColor;
    fontColor = colorFromString(
        e.attribute(QStringLiteral("fontColor"), QStringLiteral("rgba(0,0,0,255)")));
    defaultFontColor = fontColor;

    imgFormat = e.attribute(QStringLiteral("imgFormat"), QStringLiteral("PNG"));
    textWrap = flag(e, QStringLiteral("textWrap"), QStringLiteral("1"));
    fieldType = fieldTypeFromElement(e);
    format = e.attribute(QStringLiteral("format"));
    // Held as decoded bytes; toHtml encodes them again.
    picture = QByteArray::fromBase64(
        e.attribute(QStringLiteral("picture"), QStringLiteral("text")).toLatin1());
    ignoreAspectRatio =
        e.attribute(QStringLiteral("ignoreAspectRatio"), QStringLiteral("1")).toInt();

    // These five are on unless the template switches them off, unlike autoFillData below, which is
    // off when missing.
    showGrid = flag(e, QStringLiteral("showGrid"), QStringLiteral("1"));
    showLegend = flag(e, QStringLiteral("showLegend"), QStringLiteral("1"));
    showCaption = flag(e, QStringLiteral("showCaption"), QStringLiteral("1"));
    showGraphCaption = flag(e, QStringLiteral("showGraphCaption"), QStringLiteral("1"));
    showPercent = flag(e, QStringLiteral("showPercent"), QStringLiteral("1"));
    caption = e.attribute(QStringLiteral("caption"), QStringLiteral("Example"));
    autoFillData = flag(e, QStringLiteral("autoFillData"));

    lineStartX = e.attribute(QStringLiteral("lineStartX")).toInt();
    lineEndX = e.attribute(QStringLiteral("lineEndX")).toInt();
    lineStartY = e.attribute(QStringLiteral("lineStartY")).toInt();
    lineEndY = e.attribute(QStringLiteral("lineEndY")).toInt();
    arrowStart = flag(e, QStringLiteral("arrowStart"));
    arrowEnd = flag(e, QStringLiteral("arrowEnd"));

    // A repeated reading builds the cross table anew, so the old one is deleted first and pointers
    // to it do not survive this call. It has to come after the rectangle is read, since the table
    // takes its frame from it.
    if (fieldType == 12) {
        delete crossTab;
        crossTab = new CrossTabObject;
        crossTab->rect = rect;
        crossTab->parentField = this;
        crossTab->fillPlaceholder();
    }
}

// Sets the default too; otherwise applyHighlighting would bring the old colour back for a field
// without highlighting. The next setProperty replaces both.
void FieldObject::setBackgroundColor(const QColor &colour)
{
    backgroundColor = colour;
    defaultBackgroundColor = colour;
}

// toHtml positions the field vertically by this value and does not use rect.top().
void FieldObject::setAbsoluteTop(int top)
{
    absoluteTop = top;
}

// Both branches fill the same six values, so the code after them need not know where they came
// from. Without a rule or an engine the font style stays as it is, while the colours go back to
// the template's defaults.
void FieldObject::applyHighlighting()
{
    QVariant bold, italic, underline, strikeout, fontColour, background;
    if (highlighting.isEmpty() || !engine) {
        // Anything heavier than Medium counts as bold, and the weight is then written back as
        // exactly Bold or Normal.
        bold = font.weight() > QFont::Medium;
        italic = font.style() != QFont::StyleNormal;
        underline = font.underline();
        strikeout = font.strikeOut();
        fontColour = colorToString(defaultFontColor);
        background = colorToString(defaultBackgroundColor);
    } else {
        // The second argument selects the property: 0 to 3 are the style switches, read as
        // integers below, 4 is the font colour and 5 the background, both read as colour text.
        bold = engine->highlightingValue(this, 0);
        italic = engine->highlightingValue(this, 1);
        underline = engine->highlightingValue(this, 2);
        strikeout = engine->highlightingValue(this, 3);
        fontColour = engine->highlightingValue(this, 4);
        background = engine->highlightingValue(this, 5);
    }
    QFont f = font;
    f.setWeight(bold.toInt() != 0 ? QFont::Bold : QFont::Normal);
    f.setItalic(italic.toInt() != 0);
    f.setUnderline(underline.toInt() != 0);
    f.setStrikeOut(strikeout.toInt() != 0);
    font = f;
    backgroundColor = colorFromString(background.toString());
    fontColor = colorFromString(fontColour.toString());
}

QString FieldObject::toHtml()
{
    // The tests are independent, so the last matching flag wins; with no horizontal flag the text
    // stays empty.
    QString align;
    if (alignment & Qt::AlignRight)
        align = QStringLiteral("right");
    if (alignment & Qt::AlignLeft)
        align = QStringLiteral("left");
    if (alignment & Qt::AlignHCenter)
        align = QStringLiteral("center");
    if (alignment & Qt::AlignJustify)
        align = QStringLiteral("justify");

    // Changes the rectangle itself, so the band's height stays in the field until setProperty
    // reads it again.
    if (autoHeight && parentBand)
        rect.setHeight(parentBand->actualHeight);

    if (fieldType == 0) {
        // A left of zero or less continues the row: with previousLeft 100 and previousWidth 60 the
        // field starts at 160. Both must be set before this call.
        const int left = rect.left() <= 0 ? previousLeft + previousWidth : rect.left();
        // QColor::name() writes #rrggbb without alpha. The font size is the point size plus 5 in
        // pixels, so 8 points become 13px.
        QString style =
            QStringLiteral("style='color:") + fontColor.name() + QLatin1Char(';')
            + QStringLiteral("background:") + backgroundColor.name() + QLatin1Char(';')
            + QStringLiteral("border-left: solid thin ") + borderLeft.name() + QLatin1Char(';')
            + QStringLiteral("border-right: solid thin ") + borderRight.name() + QLatin1Char(';')
            + QStringLiteral("border-top: solid thin ") + borderTop.name() + QLatin1Char(';')
            + QStringLiteral("border-bottom: solid thin ") + borderBottom.name() + QLatin1Char(';')
            + QStringLiteral("text-align:") + align + QLatin1Char(';')
            + QStringLiteral("font-size:") + QString::number(font.pointSize() + 5)
            + QStringLiteral("px;") + QStringLiteral("position: absolute; left: ")
            + QString::number(left) + QLatin1Char(';') + QStringLiteral("top: ")
            + QString::number(absoluteTop) + QLatin1Char(';') + QStringLiteral("width: ")
            + QString::number(rect.width()) + QLatin1Char(';') + QStringLiteral("height: ")
            + QString::number(rect.height()) + QLatin1Char(';');
        if (font.weight() > QFont::Medium)
            style += QStringLiteral("font-weight: bold;");
        if (font.style() != QFont::StyleNormal)
            style += QStringLiteral("font-style: italic;");
        // Only the style attribute is returned here, for the caller to put into a tag of its own;
        // the picture types below return a complete element.
        return style + QLatin1Char('\'');
    }
    if (fieldType == 1 || fieldType == 3 || fieldType == 11) {
        // The frame decides the displayed size; the picture itself is already fitted to it.
        const QString w = QString::number(rect.width());
        const QString h = QString::number(rect.height());
        // The bytes are embedded in the page as base64, so the HTML needs no image file beside it.
        return QStringLiteral("<div style='position: absolute; left: ")
               + QString::number(rect.left()) + QLatin1Char(';') + QStringLiteral("top: ")
               + QString::number(absoluteTop) + QLatin1Char(';') + QStringLiteral("width: ") + w
               + QLatin1Char(';') + QStringLiteral("height: ") + h + QLatin1Char(';')
               + QStringLiteral("text-align:") + align + QLatin1Char(';') + QStringLiteral("'>")
               + QStringLiteral("<img width=") + w + QStringLiteral(" height=") + h
               + QLatin1Char(' ') + QStringLiteral("src=\"data:image/png;base64,")
               + QString::fromLatin1(picture.toBase64()) + QStringLiteral("\" /></div>\n");
    }
    // Other field types give no markup.
    return QString();
}

// ---------------------------------------------------------------------------------------------
// BandObject

BandObject::~BandObject()
{
    qDeleteAll(fieldList);
}

// Appends to fieldList without clearing it, so it is meant to run once for each band object.
void BandObject::setProperty(ReportEngine *engine, const QDomElement &e)
{
    qDebug() << Q_FUNC_INFO;
    name = e.attribute(QStringLiteral("name"));
    const QString widthText = e.attribute(QStringLiteral("width"));
    const QString heightText = e.attribute(QStringLiteral("height"));
    width = intOrParam(engine, widthText);
    height = intOrParam(engine, heightText);
    // Starts at the template height; an autoHeight field takes its HTML height from here.
    actualHeight = height;
    left = e.attribute(QStringLiteral("left")).toInt();
    right = e.attribute(QStringLiteral("right")).toInt();
    groupingField = e.attribute(QStringLiteral("groupingField"));
    showInGroup = flag(e, QStringLiteral("showInGroup"));
    const QString newPageText = e.attribute(QStringLiteral("startNewPage"));
    startNewPage = intOrParam(engine, newPageText) != 0;

    // The order must follow BandType, because the code is the index plus one: MasterData at index
    // 4 becomes 5. A new role needs its name here, its enum value and a higher loop limit.
    static const char *const typeNames[] = {"ReportTitle",     "PageHeader",    "DataGroupHeader",
                                            "MasterHeader",    "MasterData",    "MasterFooter",
                                            "DataGroupFooter", "ReportSummary", "PageFooter"};
    const QString typeText = e.attribute(QStringLiteral("type"));
    // An unknown or missing type name leaves the band with no role.
    type = NoBand;
    for (int i = 0; i < 9; ++i)
        if (typeText == QLatin1String(typeNames[i]))
            type = i + 1;

    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        auto *field = new FieldObject;
        // The element is kept so that the field can be read again later. The list keeps the
        // template's order.
        field->element = n.toElement();
        field->parentBand = this;
        field->setProperty(engine, field->element);
        fieldList.append(field);
    }
}

// ---------------------------------------------------------------------------------------------
// SheetObject

SheetObject::~SheetObject()
{
    qDeleteAll(bands);
}

// A missing number is stored as 0; the defaults in the class declaration, such as margins of 40,
// apply only to a sheet that was never read.
void SheetObject::setProperty(ReportEngine *engine, const QDomElement &e)
{
    pageHeight = e.attribute(QStringLiteral("pageHeight")).toInt();
    pageWidth = e.attribute(QStringLiteral("pageWidth")).toInt();
    marginsLeft = e.attribute(QStringLiteral("marginsLeft")).toInt();
    marginsRight = e.attribute(QStringLiteral("marginsRight")).toInt();
    marginsTop = e.attribute(QStringLiteral("marginsTop")).toInt();
    marginsBottom = e.attribute(QStringLiteral("marginsBottom")).toInt();
    orientation = e.attribute(QStringLiteral("orientation")).toInt();
    pageNo = e.attribute(QStringLiteral("pageNo")).toInt();
    border = flag(e, QStringLiteral("border"));
    borderWidth = e.attribute(QStringLiteral("borderWidth")).toInt();
    borderColor = colorFromString(e.attribute(QStringLiteral("borderColor")));
    borderStyle = e.attribute(QStringLiteral("borderStyle"));

    for (QDomNode n = e.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement child = n.toElement();
        // Other children of the page, such as text, comments or differently named elements, are
        // skipped.
        if (child.isNull() || child.tagName() != QLatin1String("ReportBand"))
            continue;
        auto *band = new BandObject;
        band->sheet = this;
        band->setProperty(engine, child);
        bands.append(band);
    }
}

// Searches from the end, so the last band of a type wins: with types 5, 8, 5 a request for 5
// returns the third band. Gives null when the page has no such band, which callers must expect.
BandObject *SheetObject::bandByType(int wanted) const
{
    for (int i = int(bands.size()) - 1; i >= 0; --i)
        if (bands.at(i)->type == wanted)
            return bands.at(i);
    return nullptr;
}
