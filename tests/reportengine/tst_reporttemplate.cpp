// Template reading: attribute conversions, reader defaults and the cross table.
#include "reportengine/conversions.h"
#include "reportengine/crosstab.h"
#include "reportengine/reportengine.h"

#include <QDomDocument>
#include <QtTest>

using namespace reportengine;

namespace {

// Parses a fixture and returns its root element. QDomDocument is a shared handle, so the copy put
// in the static list keeps the node tree alive for the whole run after the local handle is gone.
// Text that is not well-formed ends the run through qFatal.
QDomElement elementOf(const QString &xml)
{
    static QList<QDomDocument> keep; // elements must outlive their document
    QDomDocument doc;
    if (!doc.setContent(xml))
        qFatal("bad fixture xml");
    keep.append(doc);
    return doc.documentElement();
}

} // namespace

// QtTest calls each private slot as a test and takes a slot named like another plus _data as its
// table, so the test runs once per row. A test without such a table runs once. Renaming one slot
// of a pair means renaming the other.
class TestReportTemplate : public QObject
{
    Q_OBJECT

private slots:
    void colorFromString_data();
    void colorFromString();
    void colorRoundTrip();
    void alignment_data();
    void alignment();
    void fieldType_data();
    void fieldType();
    void penStyle_data();
    void penStyle();
    void numberFormat_data();
    void numberFormat();

    void fieldDefaults_data();
    void fieldDefaults();
    void headerColour_data();
    void headerColour();
    void fontSize_data();
    void fontSize();
    void pageWithoutAttributes();
    void bandsAndLookup();
    void placeholdersAskedWhileLoading();
    void loadingErrors();
    void crossTabPlaceholder();
    void crossTabLayout();
};

// Besides the texts in rgba form, the rows cover malformed ones. Apart from empty text and an
// unreadable hash name, malformed text still gives a valid colour, in which a component that was
// not found counts as 0.
void TestReportTemplate::colorFromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QColor>("expected");
    // clang-format off
    QTest::newRow("empty is invalid")          << "" << false << QColor();
    // Text starting with a hash is read as a hexadecimal name: 8F is 143 and FF is 255, with full
    // alpha.
    QTest::newRow("hash name")                 << "#8FFFFF" << true << QColor(143, 255, 255);
    QTest::newRow("hash that is no colour")    << "#xyz" << false << QColor();
    QTest::newRow("transparent white")         << "rgba(255,255,255,0)" << true << QColor(255, 255, 255, 0);
    QTest::newRow("opaque light cyan")         << "rgba(128,255,255,255)" << true << QColor(128, 255, 255, 255);
    // The fourth number is alpha. With only three numbers it is 0, not 255, so the result is fully
    // transparent although red, green and blue are set.
    QTest::newRow("three numbers: alpha 0")    << "rgba(10,20,30)" << true << QColor(10, 20, 30, 0);
    QTest::newRow("rgb form: alpha 0")         << "rgb(10,20,30)" << true << QColor(10, 20, 30, 0);
    QTest::newRow("no parentheses")            << "1,2,3,4" << true << QColor(1, 2, 3, 4);
    // Colour words are not looked up. No number is found, so the four components are 0 and the
    // result is transparent black, yet it counts as valid.
    QTest::newRow("colour word is clear black") << "red" << true << QColor(0, 0, 0, 0);
    // Each component is limited to 0..255 on its own: 300 becomes 255 and -5 becomes 0, while 0
    // and 255 stay.
    QTest::newRow("components clamped")        << "rgba(300,-5,0,255)" << true << QColor(255, 0, 0, 255);
    QTest::newRow("missing close parenthesis") << "rgba(1,2,3,4" << true << QColor(1, 2, 3, 4);
    // clang-format on
}

void TestReportTemplate::colorFromString()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QColor, expected);
    // The namespace is spelt out because inside this class the plain name finds the test slot,
    // which hides the free function.
    const QColor c = reportengine::colorFromString(text);
    QCOMPARE(c.isValid(), valid);
    // For an invalid result only the validity matters; its components are not compared. Valid
    // colours are compared as 8-bit rgba values, so alpha counts too.
    if (valid)
        QCOMPARE(c.rgba(), expected.rgba());
}

void TestReportTemplate::colorRoundTrip()
{
    // Only texts already in the written form come back unchanged. "rgba(10,20,30)" would not,
    // since it is read with alpha 0 and the writer puts out all four numbers.
    for (const char *text : {"rgba(0,0,0,255)", "rgba(128,255,255,255)", "rgba(1,22,133,0)"})
        QCOMPARE(colorToString(reportengine::colorFromString(QString::fromLatin1(text))),
                 QString::fromLatin1(text));
    // An invalid colour is written as opaque black, so it does not survive a round trip: empty
    // text reads as invalid, but would be written back as a real colour.
    QCOMPARE(colorToString(QColor()), QStringLiteral("rgba(0,0,0,255)"));
}

// Each axis is read by itself. An absent attribute means centred on that axis, while one that is
// present but not recognised adds no flag at all.
void TestReportTemplate::alignment_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("expected");
    // clang-format off
    QTest::newRow("absent: centred both ways") << "<f/>" << int(Qt::AlignHCenter | Qt::AlignVCenter);
    // The attribute names are spelt aligmentH and aligmentV in the templates. The reader must keep
    // this spelling, or these values would count as absent and the field would be centred.
    QTest::newRow("left top")          << "<f aligmentH='hLeft' aligmentV='vTop'/>" << int(Qt::AlignLeft | Qt::AlignTop);
    QTest::newRow("right bottom")      << "<f aligmentH='hRight' aligmentV='vBottom'/>" << int(Qt::AlignRight | Qt::AlignBottom);
    QTest::newRow("justify")           << "<f aligmentH='hJustify'/>" << int(Qt::AlignJustify | Qt::AlignVCenter);
    // The horizontal text is unknown and adds nothing; the vertical attribute is absent and gives
    // AlignVCenter. So the sum is AlignVCenter alone, not the centred default of both axes.
    QTest::newRow("misspelt hLeftl")   << "<f aligmentH='hLeftl'/>" << int(Qt::AlignVCenter);
    // Both attributes are present but empty, so neither default applies and no flag is set.
    QTest::newRow("empty texts")       << "<f aligmentH='' aligmentV=''/>" << 0;
    QTest::newRow("case matters")      << "<f aligmentH='hleft'/>" << int(Qt::AlignVCenter);
    // clang-format on
}

void TestReportTemplate::alignment()
{
    QFETCH(QString, xml);
    QFETCH(int, expected);
    QCOMPARE(int(alignmentFromElement(elementOf(xml))), expected);
}

// The numbers are the field type codes, 0 for a label up to 12 for a cross table. An absent or
// unknown type falls back to 0.
void TestReportTemplate::fieldType_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("expected");
    // clang-format off
    QTest::newRow("absent type")             << "<f/>" << 0;
    QTest::newRow("label")                   << "<f type='label'/>" << 0;
    QTest::newRow("labelImage")              << "<f type='labelImage'/>" << 1;
    QTest::newRow("textRich")                << "<f type='textRich'/>" << 2;
    QTest::newRow("image")                   << "<f type='image'/>" << 3;
    QTest::newRow("diagram")                 << "<f type='diagram'/>" << 4;
    // The names reactangle and roundedReactangle are matched in this spelling. The correctly spelt
    // rectangle in a later row is unknown to the reader and becomes a label, type 0.
    QTest::newRow("reactangle")              << "<f type='reactangle'/>" << 5;
    QTest::newRow("roundedReactangle")       << "<f type='roundedReactangle'/>" << 6;
    QTest::newRow("circle")                  << "<f type='circle'/>" << 7;
    QTest::newRow("triangle")                << "<f type='triangle'/>" << 8;
    QTest::newRow("rhombus")                 << "<f type='rhombus'/>" << 9;
    QTest::newRow("line")                    << "<f type='line'/>" << 10;
    QTest::newRow("DatabaseImage")           << "<f type='DatabaseImage'/>" << 11;
    QTest::newRow("crossTab")                << "<f type='crossTab'/>" << 12;
    QTest::newRow("unknown name is label")   << "<f type='rectangle'/>" << 0;
    // A picture turns the line, normally 10, into an image, type 3. The next two rows show that a
    // label, given or by default, stays 0 even with a picture.
    QTest::newRow("line with picture")       << "<f type='line' picture='aGk='/>" << 3;
    QTest::newRow("label with picture")      << "<f type='label' picture='aGk='/>" << 0;
    QTest::newRow("no type with picture")    << "<f picture='aGk='/>" << 0;
    // The word text in the picture attribute counts as no picture, so the line keeps its own type
    // 10.
    QTest::newRow("picture text is none")    << "<f type='line' picture='text'/>" << 10;
    // clang-format on
}

void TestReportTemplate::fieldType()
{
    QFETCH(QString, xml);
    QFETCH(int, expected);
    QCOMPARE(fieldTypeFromElement(elementOf(xml)), expected);
}

void TestReportTemplate::penStyle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("solid") << "solid" << int(Qt::SolidLine);
    QTest::newRow("dashed") << "dashed" << int(Qt::DashLine);
    QTest::newRow("dotted") << "dotted" << int(Qt::DotLine);
    QTest::newRow("dot-dash") << "dot-dash" << int(Qt::DashDotLine);
    QTest::newRow("dot-dot-dash") << "dot-dot-dash" << int(Qt::DashDotDotLine);
    // Empty text and names that do not match exactly, including in case, fall back to a solid line
    // rather than to no line.
    QTest::newRow("empty") << "" << int(Qt::SolidLine);
    QTest::newRow("case matters") << "Dashed" << int(Qt::SolidLine);
}

void TestReportTemplate::penStyle()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(int(penStyleFromString(text)), expected);
}

// In a format such as "N#.###,##1" the character after the first # separates thousands, the one
// before the last ## separates decimals, and the final digit is the number of decimals.
void TestReportTemplate::numberFormat_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    // U+202F is the narrow no-break space. The format with a space and a decimal comma groups with
    // it, whereas the format with a space and a decimal point groups with a plain space.
    const QString nnbsp(QChar(0x202F));
    // clang-format off
    QTest::newRow("space and point")   << "1234.5" << "N# ###.##2" << "1 234.50";
    QTest::newRow("comma and point")   << "1234.5" << "N#,###.##2" << "1,234.50";
    QTest::newRow("french")            << "1234.5" << "N# ###,##2" << QString("1" + nnbsp + "234,50");
    // Rounded to one decimal, 1234.567 becomes 1234.6; with a point for thousands and a comma for
    // decimals this is written 1.234,6.
    QTest::newRow("german rounds")     << "1234.567" << "N#.###,##1" << "1.234,6";
    // Text that is no number is formatted as zero, so "abc" gives 0,0 and is not passed through.
    QTest::newRow("not a number")      << "abc" << "N#.###,##1" << "0,0";
    QTest::newRow("negative no decimals") << "-1234.4" << "N# ###.##0" << "-1 234";
    QTest::newRow("millions")          << "1234567" << "N#,###.##0" << "1,234,567";
    // A format that does not start with N, is not a known pattern or is empty leaves the value as
    // it was, without rounding or grouping.
    QTest::newRow("no leading N")      << "1234.5" << "# ###.##2" << "1234.5";
    QTest::newRow("unknown pattern")   << "1234.5" << "N###2" << "1234.5";
    QTest::newRow("empty format")      << "12" << "" << "12";
    // clang-format on
}

void TestReportTemplate::numberFormat()
{
    QFETCH(QString, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(formatNumber(value, format), expected);
}

void TestReportTemplate::fieldDefaults_data()
{
    // What a field element without attributes reads, and what single attributes change.
    QTest::addColumn<QString>("xml");
    // Names the entry to look up in the table that fieldDefaults() fills from the field. A new
    // member needs an entry there before a row can use it.
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariant>("expected");
    const QVariant clearWhite = QColor(255, 255, 255, 0);
    // clang-format off
    QTest::newRow("left absent is -1")      << "<f/>" << "left" << QVariant(-1);
    QTest::newRow("printing absent shows")  << "<f/>" << "printing" << QVariant("1");
    // Absent and empty differ: without the attribute the value is "1", but an empty attribute
    // stays empty.
    QTest::newRow("printing empty")         << "<f printing=''/>" << "printing" << QVariant("");
    QTest::newRow("borders invisible")      << "<f/>" << "borderLeft" << clearWhite;
    QTest::newRow("border for all sides")   << "<f border='#000000'/>" << "borderTop" << QVariant(QColor(Qt::black));
    // The border attribute sets the four sides first and a side's own attribute then replaces that
    // side only. Here the left becomes transparent while the right, in the next row, stays black.
    QTest::newRow("side overrides border")  << "<f border='#000000' borderLeft='rgba(0,0,0,0)'/>" << "borderLeft" << QVariant(QColor(0, 0, 0, 0));
    QTest::newRow("other side keeps border") << "<f border='#000000' borderLeft='rgba(0,0,0,0)'/>" << "borderRight" << QVariant(QColor(Qt::black));
    QTest::newRow("borderWidth absent")     << "<f/>" << "borderWidth" << QVariant(1);
    QTest::newRow("borderWidth 5px")        << "<f borderWidth='5px'/>" << "borderWidth" << QVariant(5);
    QTest::newRow("borderWidth 5")          << "<f borderWidth='5'/>" << "borderWidth" << QVariant(5);
    // The px suffix is dropped before the number is read, so "5px" is 5 and a bare "px" leaves
    // nothing to read and gives 0. The default of 1 applies only when the attribute is absent.
    QTest::newRow("borderWidth only px")    << "<f borderWidth='px'/>" << "borderWidth" << QVariant(0);
    QTest::newRow("background transparent") << "<f/>" << "backgroundColor" << clearWhite;
    // No slot is connected to the engine in this test, so the placeholder gets no answer and the
    // fixed light cyan is used.
    QTest::newRow("header colour unanswered") << "<f backgroundColor='[header_color]'/>" << "backgroundColor" << QVariant(QColor(128, 255, 255, 255));
    QTest::newRow("font colour black")      << "<f/>" << "fontColor" << QVariant(QColor(0, 0, 0, 255));
    QTest::newRow("text wraps")             << "<f/>" << "textWrap" << QVariant(true);
    QTest::newRow("family")                 << "<f/>" << "family" << QVariant("DejaVu Sans");
    QTest::newRow("not bold")               << "<f/>" << "bold" << QVariant(false);
    QTest::newRow("bold")                   << "<f fontBold='1'/>" << "bold" << QVariant(true);
    QTest::newRow("imgFormat")              << "<f/>" << "imgFormat" << QVariant("PNG");
    QTest::newRow("ignoreAspectRatio")      << "<f/>" << "ignoreAspectRatio" << QVariant(1);
    QTest::newRow("caption")                << "<f/>" << "caption" << QVariant("Example");
    QTest::newRow("width unanswered")       << "<f width='[n_width]'/>" << "width" << QVariant(0);
    // clang-format on
}

void TestReportTemplate::fieldDefaults()
{
    QFETCH(QString, xml);
    QFETCH(QString, member);
    QFETCH(QVariant, expected);
    ReportEngine engine;
    FieldObject f;
    f.setProperty(&engine, elementOf(xml));
    // Every member is read into one table, so that a row can choose its value by name. Bold is
    // derived from the weight: anything heavier than Medium counts.
    const QHash<QString, QVariant> actual{
        {"left", f.rect.left()},
        {"printing", f.printing},
        {"borderLeft", f.borderLeft},
        {"borderTop", f.borderTop},
        {"borderRight", f.borderRight},
        {"borderWidth", f.borderWidth},
        {"backgroundColor", f.backgroundColor},
        {"fontColor", f.fontColor},
        {"textWrap", f.textWrap},
        {"family", f.font.family()},
        {"bold", f.font.weight() > QFont::Medium},
        {"imgFormat", f.imgFormat},
        {"ignoreAspectRatio", f.ignoreAspectRatio},
        {"caption", f.caption},
        {"width", f.rect.width()},
    };
    // A misspelt name would otherwise look up an empty QVariant, which turns into an empty string
    // and could match a row that expects one.
    QVERIFY2(actual.contains(member), qPrintable(member));
    // Colours are compared by their rgba value, so transparency counts. The other values are
    // compared as text, which lets numbers, flags and strings share one column but does not check
    // their types.
    if (expected.typeId() == QMetaType::QColor)
        QCOMPARE(actual.value(member).value<QColor>().rgba(), expected.value<QColor>().rgba());
    else
        QCOMPARE(actual.value(member).toString(), expected.toString());
}

void TestReportTemplate::headerColour_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("setting") << "#123456" << QColor(0x12, 0x34, 0x56);
    QTest::newRow("rgba setting") << "rgba(10,20,30,255)" << QColor(10, 20, 30);
    // An empty or unreadable answer gives the same light cyan as no answer, so a bad setting never
    // leaves the field with an invalid colour.
    QTest::newRow("no setting") << "" << QColor(128, 255, 255, 255);
    QTest::newRow("unreadable setting") << "#zz" << QColor(128, 255, 255, 255);
}

// A background of "[header_color]" takes the program's answer.
void TestReportTemplate::headerColour()
{
    QFETCH(QString, answer);
    QFETCH(QColor, expected);
    ReportEngine engine;
    QStringList asked;
    // The answer travels back through the QVariant reference in the signal. That works because the
    // connection is direct: the lambda has run before the emit returns, and the reader then sees
    // the changed value.
    connect(&engine, &ReportEngine::setValue, this, [&](int, QString name, QVariant &value, int) {
        asked.append(name);
        value = answer;
    });
    FieldObject f;
    f.setProperty(&engine, elementOf(QStringLiteral("<f backgroundColor='[header_color]'/>")));
    // The colour is asked for exactly once, and by its name without the brackets.
    QCOMPARE(asked, QStringList{QStringLiteral("header_color")});
    QCOMPARE(f.backgroundColor.rgba(), expected.rgba());
}

// A size with a sign is relative to the base of 8 points, so "-2" gives 6 and "+4" gives 12.
// Without a sign it is absolute, and empty text keeps the base.
void TestReportTemplate::fontSize_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("points");
    QTest::newRow("minus two") << "-2" << 6;
    QTest::newRow("plus four") << "+4" << 12;
    QTest::newRow("absolute") << "12" << 12;
    QTest::newRow("empty") << "" << 8;
    // 8 - 9 is -1, which is no usable point size, so 12 is taken instead of the base 8.
    QTest::newRow("below zero gives 12") << "-9" << 12;
}

void TestReportTemplate::fontSize()
{
    QFETCH(QString, size);
    QFETCH(int, points);
    ReportEngine engine;
    FieldObject f;
    f.setProperty(&engine, elementOf(QStringLiteral("<f fontSize='%1'/>").arg(size)));
    QCOMPARE(f.font.pointSize(), points);
}

void TestReportTemplate::pageWithoutAttributes()
{
    ReportEngine engine;
    QVERIFY(engine.loadTemplateText(QStringLiteral("<Reports><Report/><!-- note --></Reports>")));
    QCOMPARE(engine.pages.size(), 2); // a comment in the root is a page as well
    // Both pages are checked, since the one made from the comment has to read the same defaults as
    // an element without attributes.
    for (SheetObject *s : engine.pages) {
        QCOMPARE(s->pageWidth, 0);
        QCOMPARE(s->pageHeight, 0);
        QCOMPARE(s->marginsLeft + s->marginsRight + s->marginsTop + s->marginsBottom, 0);
        QVERIFY(!s->border);
        QVERIFY(!s->borderColor.isValid());
        QVERIFY(s->borderStyle.isEmpty());
        QVERIFY(s->bands.isEmpty());
    }
}

void TestReportTemplate::bandsAndLookup()
{
    ReportEngine engine;
    // The fixture mixes two footers, a comment between fields, a band type in the wrong case, a
    // misspelt starNewPage attribute and a misspelt RepotBand element.
    QVERIFY(engine.loadTemplateText(
        QStringLiteral("<Reports><Report>"
                       "<ReportBand name='f1' type='PageFooter' height='10'/>"
                       "<ReportBand name='f2' type='PageFooter' height='20' starNewPage='1'>"
                       "  <TContainerField value='a'/><!-- c --><TContainerField value='b'/>"
                       "</ReportBand>"
                       "<ReportBand name='odd' type='Masterdata'/>"
                       "<RepotBand name='skipped' type='MasterData'/>"
                       "</Report></Reports>")));
    SheetObject *s = engine.pages.value(0);
    QVERIFY(s);
    // The two footers and the band of unknown type are kept; the RepotBand element is not read as
    // a band.
    QCOMPARE(s->bands.size(), 3);
    // When two bands have the same type, the lookup returns the later one.
    QCOMPARE(s->bandByType(PageFooter)->name, QStringLiteral("f2"));
    // The fixture says starNewPage, which is not the name the reader looks for, so the flag stays
    // off despite the value 1.
    QVERIFY(!s->bandByType(PageFooter)->startNewPage);
    // "Masterdata" does not match in case, so the band gets type 0. It stays in the list, but the
    // loop below shows that no lookup from 1 to 9 returns it.
    QCOMPARE(s->bands.at(2)->type, 0);
    for (int role = 1; role <= 9; ++role)
        QVERIFY(s->bandByType(role) != s->bands.at(2));
    QVERIFY(!s->bandByType(MasterData));
    // The comment between the fields is a field with every attribute absent.
    const auto &fields = s->bandByType(PageFooter)->fieldList;
    QCOMPARE(fields.size(), 3);
    // Of the four numbers only the left edge has a default other than 0.
    QCOMPARE(fields.at(1)->rect, QRect(-1, 0, 0, 0));
    QCOMPARE(fields.at(1)->fieldType, 0);
    QCOMPARE(fields.at(1)->parentBand, s->bandByType(PageFooter));
}

void TestReportTemplate::placeholdersAskedWhileLoading()
{
    ReportEngine engine;
    QList<std::tuple<int, QString, int>> asked;
    // Answers depend on the page number, so that the test can tell the pages apart. Names other
    // than the two handled here are recorded but left unanswered.
    connect(&engine, &ReportEngine::setValue, this,
            [&](int recNo, QString name, QVariant &v, int page) {
                asked.append({recNo, name, page});
                if (name == QLatin1String("fhheight"))
                    v = QString::number(40 + page);
                else if (name == QLatin1String("startnewpage"))
                    v = QStringLiteral("1");
            });
    const QString page =
        QStringLiteral("<Report><ReportBand type='DataGroupHeader' height='[fhheight]' "
                       "startNewPage='[startnewpage]'>"
                       "<TContainerField width='[[in]ner]' height='7'/></ReportBand></Report>");
    // arg() replaces all three %1 marks, which gives three equal pages numbered 0, 1 and 2.
    QVERIFY(engine.loadTemplateText(QStringLiteral("<Reports>%1%1%1</Reports>").arg(page)));
    QCOMPARE(engine.pages.size(), 3);
    // The second page has number 1, so its height is 40 + 1 = 41. The actual height starts out
    // equal to the height read from the template.
    QCOMPARE(engine.pages.at(1)->bands.at(0)->height, 41);
    QCOMPARE(engine.pages.at(1)->bands.at(0)->actualHeight, 41);
    QVERIFY(engine.pages.at(2)->bands.at(0)->startNewPage);
    // Every placeholder of the second page is asked with record 1 and report page 1, and inner
    // brackets are stripped as well.
    QVERIFY(asked.contains(std::make_tuple(1, QStringLiteral("fhheight"), 1)));
    QVERIFY(asked.contains(std::make_tuple(1, QStringLiteral("inner"), 1)));

    // Connected only after loading: the band height stays 0.
    ReportEngine late;
    QVERIFY(late.loadTemplateText(QStringLiteral("<Reports>%1</Reports>").arg(page)));
    // Placeholders are settled during loading. With no slot connected by then, the height has no
    // answer and reads as 0.
    QCOMPARE(late.pages.at(0)->bands.at(0)->height, 0);
}

void TestReportTemplate::loadingErrors()
{
    ReportEngine engine;
    // The list lives outside the engine. The entry is there to show whether a load clears it; the
    // count of 1 below also needs the list to have been empty before.
    collectedValues.append({QStringLiteral("[x]"), QStringLiteral("1"), 0, 0});
    QVERIFY(!engine.loadTemplateFile(QStringLiteral("/nonexistent/report.xml")));
    QCOMPARE(collectedValues.size(), 1); // a file that cannot be opened changes nothing
    QVERIFY(!engine.errorString().isEmpty());

    // The text ends at its first zero byte.
    QString padded = QStringLiteral("<Reports><Report/></Reports>");
    padded += QChar(0);
    padded += QStringLiteral("padding");
    // Anything but white space or comments after the root element would make the XML malformed, so
    // a successful load shows that the padding was cut off. It also clears the error text left by
    // the missing file.
    QVERIFY(engine.loadTemplateText(padded));
    QVERIFY(engine.errorString().isEmpty());
    QCOMPARE(engine.pages.size(), 1);

    QTemporaryFile broken;
    QVERIFY(broken.open());
    broken.write("<Reports>\n<Report pageWidth=840>\n</Reports>");
    // Closing writes the data out so that the engine can read it by name. The file itself remains
    // until the QTemporaryFile is destroyed.
    broken.close();
    collectedValues.append({QStringLiteral("[x]"), QStringLiteral("1"), 0, 0});
    // This must come before the call that warns. It is a check as well: the test fails if no
    // matching message arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Report template not loaded"));
    QVERIFY(!engine.loadTemplateFile(broken.fileName()));
    // Unlike a file that cannot be opened, one that opens but does not parse does clear the
    // collected values.
    QVERIFY(collectedValues.isEmpty());
    QVERIFY2(engine.errorString().contains(QLatin1String("line 2")),
             qPrintable(engine.errorString()));
    QVERIFY(engine.errorString().contains(QLatin1String("column")));
    QCOMPARE(engine.pages.size(), 1); // the previous pages stay

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Report template not loaded"));
    QVERIFY(!engine.loadTemplateText(QStringLiteral("<Reports><Report></Reports>")));
    QVERIFY(!engine.errorString().isEmpty());

    // No preview opens for a template that failed to load.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("print preview is not opened"));
    engine.runPrint(false, false, QString());
}

// Sample cells hold ten times the row number plus the column number, both counted from 1, so row
// 1, column 2 is 23. The last row and column hold sums: 11 + 12 + 13 = 36 across, 11 + 21 + 31 =
// 63 down, and 36 + 66 + 96 = 198 in the corner.
void TestReportTemplate::crossTabPlaceholder()
{
    CrossTabObject t;
    t.fillPlaceholder();
    QCOMPARE(t.colCaptions, QStringList({"C1", "C2", "C3", "Total"}));
    QCOMPARE(t.rowCaptions, QStringList({"R1", "R2", "R3", "Total"}));
    QCOMPARE(t.matrixValue(0, 0).toInt(), 11);
    QCOMPARE(t.matrixValue(0, 1).toInt(), 12);
    QCOMPARE(t.matrixValue(1, 2).toInt(), 23);
    QCOMPARE(t.matrixValue(0, 3).toInt(), 36);
    QCOMPARE(t.matrixValue(1, 3).toInt(), 66);
    QCOMPARE(t.matrixValue(2, 3).toInt(), 96);
    QCOMPARE(t.matrixValue(3, 0).toInt(), 63);
    QCOMPARE(t.matrixValue(3, 2).toInt(), 69);
    QCOMPARE(t.matrixValue(3, 3).toInt(), 198);
    // An unknown caption stores into the first column and row.
    t.setMatrixValue(QStringLiteral("nope"), QStringLiteral("nope"), 5);
    QCOMPARE(t.matrixValue(0, 0).toInt(), 5);
    // Checked at compile time: making the class copyable stops this file from building.
    static_assert(!std::is_copy_constructible_v<CrossTabObject>);
    static_assert(!std::is_copy_assignable_v<CrossTabObject>);
}

// With captions, the sample table has five rows and five columns. A field of 500 by 250 therefore
// gets cells of 100 by 50.
void TestReportTemplate::crossTabLayout()
{
    ReportEngine engine;
    FieldObject f;
    f.element =
        elementOf(QStringLiteral("<f type='crossTab' left='0' top='0' width='500' height='250'/>"));
    f.setProperty(&engine, f.element);
    CrossTabObject *first = f.crossTab;
    QVERIFY(first);
    // Reading the field creates the table but no cells; they are made here.
    f.crossTab->makeFeelMatrix();
    const auto &cells = f.crossTab->cellFields;
    // Four row captions, four column captions and 4 x 4 values, totals included, make 24. The list
    // belongs to the table that the second setProperty() replaces, so this reference must not be
    // used after that.
    QCOMPARE(cells.size(), 24);
    QHash<QString, QRect> byName;
    for (FieldObject *c : cells)
        byName.insert(c->name, c->rect);
    QCOMPARE(byName.value("rh0"), QRect(0, 50, 100, 50));
    QCOMPARE(byName.value("rh3"), QRect(0, 200, 100, 50));
    // Columns after the caption column start at 99, one less than the cell width, so ch3 is at 99
    // + 3 x 100 = 399. Rows have no such offset: rh3 is at 50 + 3 x 50 = 200.
    QCOMPARE(byName.value("ch0"), QRect(99, 0, 100, 50));
    QCOMPARE(byName.value("ch3"), QRect(399, 0, 100, 50));
    QCOMPARE(byName.value("f33"), QRect(399, 200, 100, 50));
    // The corner cell with the grand total is made last.
    QCOMPARE(cells.last()->value, QStringLiteral("198"));
    QVERIFY(cells.first()->font.weight() > QFont::Medium);
    // Reading the field again replaces its cross table.
    f.setProperty(&engine, f.element);
    QVERIFY(f.crossTab);
    QVERIFY(f.crossTab->cellFields.isEmpty());
}

// Supplies main() and creates the application object before the tests run. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(TestReportTemplate)
#include "tst_reporttemplate.moc"
