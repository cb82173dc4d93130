// The frame shared by the printed documents: value answering, dates, escaping, the summary
// band, the template choice, the column options, and that every template parses and every
// variable in it is answered.
#include "reports/columnoptions.h"
#include "reports/competitioninfo.h"
#include "reports/logos.h"
#include "reports/printreports.h"
#include "reports/reporttemplates.h"
#include "reports/reportvalues.h"
#include "reports/reportxml.h"
#include "reports/summaryband.h"
#include "reportsfixture.h"

#include <QDomDocument>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

namespace {

// Every element of a parsed document, depth first.
void collectElements(const QDomElement &e, QList<QDomElement> *out)
{
    // The element goes in before its children, so the list is in document order; the calls nest as
    // deep as the XML does.
    out->append(e);
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        collectElements(c, out);
}

// The names of the bracketed variables in every attribute of a template text.
QSet<QString> templateVariables(const QString &xml, QString *error)
{
    // A parse failure and a template without variables both give an empty set, so callers must
    // look at error as well. It is written only on failure, so it has to be empty when passed in.
    QDomDocument doc;
    QString message;
    int line = 0;
    if (!doc.setContent(xml, &message, &line)) {
        *error = QStringLiteral("%1 at line %2").arg(message).arg(line);
        return {};
    }
    QList<QDomElement> elements;
    collectElements(doc.documentElement(), &elements);
    // The pattern takes the innermost bracket pair with at least one character inside: "[a] - [b]"
    // gives a and b, "[[a]]" gives a, and "[]" gives nothing.
    static const QRegularExpression variable(QStringLiteral("\\[([^\\[\\]]+)\\]"));
    QSet<QString> names;
    for (const QDomElement &e : elements) {
        const QDomNamedNodeMap attributes = e.attributes();
        for (int i = 0; i < attributes.count(); ++i) {
            auto it = variable.globalMatch(attributes.item(i).nodeValue());
            // One attribute can hold several variables, so the matches are walked to the end. The
            // set merges names used more than once.
            while (it.hasNext())
                names.insert(it.next().captured(1));
        }
    }
    return names;
}

// One child element of a band, with its position in the band's own units. An attribute that is
// absent or not a number reads as 0.
struct Field
{
    QString value;
    int left, top, height;
    // Set when the element has no text: the tests count such a field as the frame of a card, and
    // one with text as a printed line.
    bool box;
};

// Takes the direct children of the band element, in document order. If the XML does not parse, the
// list is empty and height is left as it was, so callers start it at 0 and a broken band then
// fails their height check.
QList<Field> bandFields(const QString &bandXml, int *height)
{
    QDomDocument doc;
    if (!doc.setContent(bandXml))
        return {};
    const QDomElement band = doc.documentElement();
    *height = band.attribute("height").toInt();
    QList<Field> fields;
    for (QDomElement f = band.firstChildElement(); !f.isNull(); f = f.nextSiblingElement())
        fields.append({f.attribute("value"), f.attribute("left").toInt(),
                       f.attribute("top").toInt(), f.attribute("height").toInt(),
                       f.attribute("value").isEmpty()});
    return fields;
}

} // namespace

// QtTest runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. init() and cleanup() run around each row, so database rows added
// through fx belong to one run of one test.
class TestReportFrame : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dates_data();
    void dates();
    void values_data();
    void values();
    void escaping_data();
    void escaping();
    void summaryBand_data();
    void summaryBand();
    void databaseTextStaysText();
    void logoFiles_data();
    void logoFiles();
    void templateChoice_data();
    void templateChoice();
    void columnOptions_data();
    void columnOptions();
    void flagsCountOnlyAsText();
    void templatesAreAnswered_data();
    void templatesAreAnswered();

private:
    // Set from init() until cleanup(); the tests use it without a null check.
    std::unique_ptr<ReportsFixture> fx;
};

void TestReportFrame::init()
{
    fx = std::make_unique<ReportsFixture>();
}

void TestReportFrame::cleanup()
{
    // QtTest calls this after a failed check too, so the fixture is released before the next row
    // builds its own.
    fx.reset();
}

// ---------------------------------------------------------------------------------------------

void TestReportFrame::dates_data()
{
    // Column names and types have to match the QFETCH lines of dates(), and the values of a row
    // follow the order in which the columns are added.
    QTest::addColumn<QString>("cdate");
    QTest::addColumn<QString>("cdate2");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("single");
    // clang-format off
    QTest::newRow("within a month") << "12.07.2024" << "15.07.2024" << "12-15.07.2024 г." << "12.07.2024 г.";
    // The range leaves out of the first date what both dates share. With the same year the first
    // keeps day and month, "30.06-02.07.2024"; with the same month too, only the day,
    // "12-15.07.2024"; with different years both are written in full.
    QTest::newRow("across months")  << "30.06.2024" << "02.07.2024" << "30.06-02.07.2024 г." << "30.06.2024 г.";
    QTest::newRow("across years")   << "30.12.2024" << "02.01.2025" << "30.12.2024-02.01.2025 г." << "30.12.2024 г.";
    // Equal dates collapse into one instead of printing "15-15.07.2024".
    QTest::newRow("one day")        << "15.07.2024" << "15.07.2024" << "15.07.2024 г." << "15.07.2024 г.";
    QTest::newRow("no last day")    << "05.03.2024" << "" << "05.03.2024 г." << "05.03.2024 г.";
    // With the dates in reverse order the range is expected to be the last day alone, while the
    // single date still prints the first day.
    QTest::newRow("last day first") << "15.07.2024" << "10.07.2024" << "10.07.2024 г." << "15.07.2024 г.";
    // Text that is not a date gives an empty string in both forms; the text itself is not passed
    // through.
    QTest::newRow("unreadable")     << "весной" << "" << "" << "";
    // clang-format on
}

void TestReportFrame::dates()
{
    QFETCH(QString, cdate);
    QFETCH(QString, cdate2);
    QFETCH(QString, range);
    QFETCH(QString, single);
    QCOMPARE(ReportDates::dateRange(cdate, cdate2), range);
    // The single form is given the first day alone, so cdate2 cannot affect it.
    QCOMPARE(ReportDates::singleDate(cdate), single);
}

void TestReportFrame::values_data()
{
    QTest::addColumn<bool>("perPage");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("expected");
    // Page 0: two rows; page 1: no rows, a band height as page value; page 2 does not exist.
    // clang-format off
    QTest::newRow("row value")               << true  << 1  << "NN"          << 0 << "2";
    // The name is put together from the row's parts with a blank on both sides. In the row of
    // values() the family name is stored under firstname, which is why firstname comes first here.
    QTest::newRow("archer, family first")    << true  << 0  << "archer"      << 0 << " Иванов Иван ";
    // The template's name differs from the row's key: birthdate is answered from bdate.
    QTest::newRow("birthdate")               << true  << 0  << "birthdate"   << 0 << "01.02.2003";
    // Record 1 has no header key and gets the word "header" back; record 0 has header "1" and gets
    // its headertitle instead.
    QTest::newRow("header word")             << true  << 1  << "header"      << 0 << "header";
    QTest::newRow("header title")            << true  << 0  << "header"      << 0 << "Группа";
    QTest::newRow("missing key")             << true  << 0  << "nothing"     << 0 << "";
    QTest::newRow("record past the rows")    << true  << 2  << "NN"          << 0 << "";
    // A negative record number reads the first row when values are kept per page, and gives an
    // empty text in the single list style.
    QTest::newRow("negative record per page") << true << -1 << "NN"          << 0 << "1";
    QTest::newRow("negative record one list") << false << -1 << "NN"         << 0 << "";
    // A width stays available past the last row, unlike NN above. Only the first of the two rows
    // holds fwidth, so 77 has to come from there and not from the row nearest to record 3.
    QTest::newRow("fwidth past the rows")    << true  << 3  << "fwidth"      << 0 << "77";
    // Asked while the template loads: record number = page index, past the page's rows.
    QTest::newRow("band height at load")     << true  << 1  << "fhheight"    << 1 << "26";
    // Page values are found whatever the record number is. The two pages hold 20 and 26, so an
    // answer taken from the wrong page shows.
    QTest::newRow("band height beside rows") << true  << 5  << "fhheight"    << 0 << "20";
    QTest::newRow("title without rows")      << true  << 0  << "comp_title"  << 1 << "Кубок \"Стрела\"";
    // Competition values depend on neither rows nor pages: record 9 of the missing page 2 still
    // gets the title, while a row value asked there is empty.
    QTest::newRow("title on no page")        << false << 9  << "comp_title"  << 2 << "Кубок \"Стрела\"";
    QTest::newRow("city")                    << true  << 0  << "comp_city"   << 0 << "Тверь";
    QTest::newRow("date range per page")     << true  << 0  << "comp_date"   << 0 << "30.06-02.07.2024 г.";
    // The value style decides the form of comp_date: the whole range per page, the first day alone
    // for a single list.
    QTest::newRow("first day one list")      << false << 0  << "comp_date"   << 0 << "30.06.2024 г.";
    QTest::newRow("header colour")           << false << 7  << "header_color" << 1 << "#8FFFFF";
    QTest::newRow("row on no page")          << true  << 0  << "NN"          << 2 << "";
    // clang-format on
}

void TestReportFrame::values()
{
    QFETCH(bool, perPage);
    QFETCH(int, recNo);
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(QString, expected);
    ReportDocument document;
    document.valueStyle =
        perPage ? ReportDocument::ValueStyle::PerPage : ReportDocument::ValueStyle::SingleList;
    ReportPage first;
    // The second row holds nothing but NN, so that values missing from a row and values taken over
    // from the first row can be told apart.
    first.rows = {{{"NN", "1"},
                   {"firstname", "Иванов"},
                   {"lastname", "Иван"},
                   {"bdate", "01.02.2003"},
                   {"header", "1"},
                   {"headertitle", "Группа"},
                   {"fwidth", "77"}},
                  {{"NN", "2"}}};
    first.constants.insert("fhheight", "20");
    ReportPage second;
    second.constants.insert("fhheight", "26");
    document.addPage(QString(), first);
    document.addPage(QString(), second);
    CompetitionInfo competition;
    competition.title = "Кубок \"Стрела\"";
    competition.city = "Тверь";
    competition.cdate = "30.06.2024";
    competition.cdate2 = "02.07.2024";
    // The document is handed over by address. It is declared earlier in this scope and so outlives
    // values.
    const ReportValues values(&document, competition, "#8FFFFF");
    QCOMPARE(values.value(recNo, name, page), expected);
}

void TestReportFrame::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "Иванов"
                           << "Иванов";
    // All five characters reserved in XML are replaced, both kinds of quotes included, so the
    // result fits an attribute whichever quote encloses it.
    QTest::newRow("reserved") << "\"Лук\" & <Ко> 'А'"
                              << "&quot;Лук&quot; &amp; &lt;Ко&gt; &apos;А&apos;";
    // Escaping leaves brackets alone, so escaped text placed straight in a template could still
    // read as a variable. That is why the summary band keeps database text in the page constants.
    QTest::newRow("brackets stay") << "[comp_title]"
                                   << "[comp_title]";
    // An XML parser turns a raw line break inside an attribute into a space; written as a
    // character reference it survives the reading back in escaping().
    QTest::newRow("line break kept") << "а\nб"
                                     << "а&#10;б";
    // XML 1.0 does not allow U+0001 even as a character reference, so dropping it is the way to
    // keep the document parseable.
    QTest::newRow("control dropped") << QString("а") + QChar(0x01) + "б"
                                     << "аб";
}

void TestReportFrame::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ReportXml::escaped(text), expected);
    // Read back from an attribute, the text is whole again (the dropped character aside).
    QDomDocument doc;
    QVERIFY(doc.setContent(ReportXml::element("f", {{"value", text}})));
    // The character is removed from the expected text of all rows; for those without it this
    // changes nothing.
    QCOMPARE(doc.documentElement().attribute("value"), QString(text).remove(QChar(0x01)));
}

void TestReportFrame::summaryBand_data()
{
    QTest::addColumn<int>("judges");
    QTest::addColumn<int>("withdrawn");
    QTest::addColumn<bool>("withDropped");
    QTest::addColumn<QStringList>("cards"); // "left,top" of each card box
    QTest::addColumn<int>("height");
    // clang-format off
    QTest::newRow("nothing")        << 0 << 0 << true  << QStringList{} << 30;
    // Cards stand four to a row, 430 apart (1, 431, 861, 1291), and a row of cards takes 150. The
    // fifth card starts a new row at 30 + 150 = 180, and the band ends at 30 + 2 * 150 = 330.
    QTest::newRow("five judges")    << 5 << 0 << false
                                    << QStringList{"1,30", "431,30", "861,30", "1291,30", "1,180"} << 330;
    // Each withdrawn archer takes a line of 30 above the cards: with two, the card moves from 30
    // to 30 + 2 * 30 = 90, and the height is 90 + 150 = 240.
    QTest::newRow("two withdrawn")  << 1 << 2 << true  << QStringList{"1,90"} << 240;
    // The same two archers take no room when they are not asked for: the card is back at 30 and
    // the height is 30 + 150 = 180.
    QTest::newRow("withdrawn left out") << 1 << 2 << false << QStringList{"1,30"} << 180;
    // Eight cards fill two rows exactly. The height equals that of five judges, which shows that
    // no empty third row is opened.
    QTest::newRow("eight judges")   << 8 << 0 << false
                                    << QStringList{"1,30", "431,30", "861,30", "1291,30",
                                                   "1,180", "431,180", "861,180", "1291,180"} << 330;
    // clang-format on
}

void TestReportFrame::summaryBand()
{
    QFETCH(int, judges);
    QFETCH(int, withdrawn);
    QFETCH(bool, withDropped);
    QFETCH(QStringList, cards);
    QFETCH(int, height);
    const int comp = fx->db.addCompetition("Кубок");
    for (int i = 0; i < judges; ++i)
        fx->addJudge(comp, QStringLiteral("Судья %1").arg(i), "Судья", 1, 10 - i);
    // Present in each run but not marked for printing: a band that took this judge in would have
    // one card and one count too many.
    fx->addJudge(comp, "Не печатается", "Судья", 0);
    for (int i = 0; i < withdrawn; ++i)
        fx->db.addArcher(comp, QStringLiteral("Снятый%1").arg(i), "С", 2, 0,
                         {{"dropped", 1}, {"dropped_comment", "травмой"}});
    ReportPage page;
    // The band comes in two parts that belong together: the XML holds bracketed names, and build()
    // puts the texts for them into page.constants. The XML without this page would have nothing to
    // print.
    const SummaryBand band = SummaryBand::build(comp, withDropped, page);
    int declared = 0;
    const QList<Field> fields = bandFields(band.xml, &declared);
    // The height stands both in the XML and in the returned structure, and both must agree with
    // the layout.
    QCOMPARE(declared, height);
    QCOMPARE(band.height, height);
    QCOMPARE(band.judgesCount, judges);
    QStringList boxes;
    QStringList lines;
    for (const Field &f : fields) {
        // Fields are told apart by form: an empty value is a card frame, a text 25 high is the
        // line of a withdrawn archer. Texts in the cards must have another height, or the count of
        // lines below would be off.
        if (f.box)
            boxes.append(QStringLiteral("%1,%2").arg(f.left).arg(f.top));
        else if (f.height == 25)
            lines.append(page.constants.value(QString(f.value).remove('[').remove(']')));
        // Nothing hangs out of the band.
        QVERIFY2(f.top + f.height <= height, qPrintable(f.value));
    }
    // Compared as a list, so the cards must also come in the XML row by row, from left to right.
    QCOMPARE(boxes, cards);
    // With withDropped off no line may appear, even though the withdrawn archers are in the
    // database.
    QCOMPARE(lines.size(), withDropped ? withdrawn : 0);
    for (const QString &line : lines)
        QVERIFY(line.endsWith(" - снят с соревнований в связи с травмой "));
    // The judges print in listing order.
    if (judges > 1)
        QVERIFY(page.constants.values().contains(
            QStringLiteral(" Судья %1, Москва,ВК").arg(judges - 1)));
}

// Names, duties and reasons never enter the assembled XML: quotes and ampersands cannot
// break it and brackets cannot be read as variables.
void TestReportFrame::databaseTextStaysText()
{
    const int comp = fx->db.addCompetition("Кубок");
    // One text with all that could do harm: quotes and an ampersand for the XML, a tag, and the
    // name of a real variable in brackets.
    const QString odd = "\"Лук\" & Ко [comp_title] <b>";
    fx->addJudge(comp, odd, "Главный & [NN]", 1);
    fx->db.addArcher(comp, odd, "И", 2, 0, {{"dropped", 1}, {"dropped_comment", "[archer]"}});
    ReportPage page;
    const SummaryBand band = SummaryBand::build(comp, true, page);
    QVERIFY(!band.xml.contains("Лук"));
    QVERIFY(!band.xml.contains("comp_title"));
    int height = 0;
    const QList<Field> fields = bandFields(band.xml, &height);
    // One line for the withdrawn archer, then one card made of a frame and two texts, the duty and
    // the name.
    QCOMPARE(fields.size(), 4);
    QStringList printed;
    for (const Field &f : fields)
        if (!f.box) {
            // The value has to be one whole variable. With the brackets cut off it is the key of
            // the text in the page constants.
            QVERIFY(f.value.startsWith('[') && f.value.endsWith(']'));
            printed.append(page.constants.value(f.value.mid(1, f.value.size() - 2)));
        }
    // The texts must come out as stored, without escaping and with the brackets kept; the blanks
    // inside and around them are part of the expected format.
    QCOMPARE(printed, (QStringList{odd + " И    - снят с соревнований в связи с [archer] ",
                                   " Главный & [NN]", " " + odd + ", Москва,ВК"}));
}

void TestReportFrame::logoFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("picture") << "png" << true;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("directory") << "dir" << false;
    QTest::newRow("device") << "device" << false;
    QTest::newRow("not a picture") << "text" << false;
    QTest::newRow("too many pixels") << "huge" << false;
}

// Only a regular file of a sane size, holding a picture of a sane size, is read.
void TestReportFrame::logoFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, read);
    QTemporaryDir dir;
    // The kind "missing" has no branch below: the path stays as set here and no file is ever made.
    QString path = dir.filePath("logo.png");
    if (kind == "png") {
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(path));
    } else if (kind == "dir") {
        path = dir.path();
    } else if (kind == "device") {
        // This path can be opened but has no end, so reading until the end of the file would not
        // return. It has to be refused as not being a regular file.
        path = "/dev/zero";
    } else if (kind == "text") {
        // The file is closed when f leaves this block, so its contents are on disk before
        // readImage() opens it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    } else if (kind == "huge") {
        // One bit per pixel keeps 30,000,000 pixels under 4 MB in memory, and a uniform picture
        // packs into a small PNG. The refusal thus comes from the pixel count, not from the size
        // of the file.
        QImage image(6000, 5000, QImage::Format_Mono);
        image.fill(0);
        QVERIFY(image.save(path));
        // Guards the test itself: if the limit were raised above this picture, the row would no
        // longer test anything, and this line says so.
        QVERIFY(6000LL * 5000 > Logos::maxPixels);
    }
    const QImage image = Logos::readImage(path);
    QCOMPARE(!image.isNull(), read);
    if (read)
        QCOMPARE(image.size(), QSize(40, 30));
}

void TestReportFrame::templateChoice_data()
{
    QTest::addColumn<int>("rounds");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("columns");
    QTest::newRow("no round") << 0 << ""
                              << "";
    // One round has a template of its own but shares the column options of two rounds; there are
    // no options named results1.
    QTest::newRow("one round") << 1 << ":/reports/results1.xml"
                               << "results2";
    QTest::newRow("two rounds") << 2 << ":/reports/results2.xml"
                                << "results2";
    QTest::newRow("three rounds") << 3 << ":/reports/results3.xml"
                                  << "results3";
    QTest::newRow("four rounds") << 4 << ":/reports/results4.xml"
                                 << "results4";
    // Layouts exist for one to four rounds. Outside that range, as for no round, the choice has no
    // resource and carries an error.
    QTest::newRow("five rounds") << 5 << ""
                                 << "";
}

void TestReportFrame::templateChoice()
{
    QFETCH(int, rounds);
    QFETCH(QString, resource);
    QFETCH(QString, columns);
    const ReportTemplates::Choice choice =
        ReportTemplates::choose(ReportTemplates::Document::QualificationResults, rounds);
    QCOMPARE(choice.resource, resource);
    QCOMPARE(choice.columns, columns);
    // Exactly one of the two is filled: a resource without an error, or an error without a
    // resource.
    QCOMPARE(choice.error.isEmpty(), !resource.isEmpty());
    // An unknown report gives no variables, so this catches a choice that names column options
    // which do not exist. Without settings the defaults are used.
    if (!columns.isEmpty())
        QVERIFY(!ColumnOptions::variables(nullptr, columns).isEmpty());
}

void TestReportFrame::columnOptions_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QVariantMap none;
    // clang-format off
    QTest::newRow("fixed column")       << "archers_list" << none << "n_enabled" << "1";
    QTest::newRow("default width")      << "archers_list" << none << "n_width" << "41";
    QTest::newRow("default title")      << "archers_list" << none << "n_title" << "NN";
    QTest::newRow("off by default")     << "archers_list" << none << "shift_enabled" << "0";
    QTest::newRow("off by default 2")   << "archers_list" << none << "birthyear_enabled" << "0";
    QTest::newRow("level width")        << "archers_list" << none << "level_width" << "56";
    // Settings keys start with the report's name, the resulting variables do not:
    // results2_dept_enabled is answered as dept_enabled. A stored false becomes the text "0".
    QTest::newRow("stored off")         << "results2" << QVariantMap{{"results2_dept_enabled", false}} << "dept_enabled" << "0";
    // The same stored key must leave another report alone, so results3 keeps its default "1".
    QTest::newRow("other report kept")  << "results3" << QVariantMap{{"results2_dept_enabled", false}} << "dept_enabled" << "1";
    QTest::newRow("stored title")       << "judges_list" << QVariantMap{{"judges_list_dolzn_title", "Роль"}} << "dolzn_title" << "Роль";
    QTest::newRow("stored width")       << "judges_list" << QVariantMap{{"judges_list_city_width", "300"}} << "city_width" << "300";
    // A stored width that is not a number is passed over for the column's default, 530.
    QTest::newRow("width not a number") << "judges_list" << QVariantMap{{"judges_list_city_width", "широко"}} << "city_width" << "530";
    QTest::newRow("checkbox option")    << "results0" << none << "movetonextpage_enabled" << "0";
    // An option that is a mere checkbox has no width; the expected empty text is also what value()
    // gives for an absent key.
    QTest::newRow("checkbox no width")  << "results0" << none << "movetonextpage_width" << "";
    QTest::newRow("checkbox title")     << "results0" << none << "movetonextpage_title"
                                        << "Переносить результаты комманд на следующую страницу";
    QTest::newRow("unknown report")     << "results1" << none << "n_width" << "";
    // clang-format on
}

void TestReportFrame::columnOptions()
{
    QFETCH(QString, report);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QSettings *settings = AppContext::instance()->settings;
    // Stored before the variables are asked for, under full keys with the report's name.
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        settings->setValue(it.key(), it.value());
    const ReportRecord vars = ColumnOptions::variables(settings, report);
    QCOMPARE(vars.value(key), expected);
    // The empty text expected above would also come from a single missing key, so an unknown
    // report is checked for having no variables at all.
    if (report == "results1")
        QVERIFY(vars.isEmpty());
}

void TestReportFrame::flagsCountOnlyAsText()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    // Three fields differ only in the JSON type of the flag. The number 1 and true leave the
    // column on; the string "1" is what turns it off.
    file.write(R"({"reports":[{"name":"r","title":"R","fields":[
        {"name":"a","title":"A","default_disabled":1},
        {"name":"b","title":"B","default_disabled":true},
        {"name":"c","title":"C","default_disabled":"1"}]}]})");
    // Closing writes the buffered text out so that it can be read by name. The file stays on disk
    // until the object is destroyed.
    file.close();
    const ReportRecord vars = ColumnOptions::variables(nullptr, "r", file.fileName());
    QCOMPARE(vars.value("a_enabled"), "1");
    QCOMPARE(vars.value("b_enabled"), "1");
    QCOMPARE(vars.value("c_enabled"), "0");
}

void TestReportFrame::templatesAreAnswered_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<int>("rounds");
    QTest::newRow("archers") << ":/reports/archers.xml" << 2;
    // The number of rounds decides which results template is chosen, so it has to fit the resource
    // in these four rows.
    QTest::newRow("results1") << ":/reports/results1.xml" << 1;
    QTest::newRow("results2") << ":/reports/results2.xml" << 2;
    QTest::newRow("results3") << ":/reports/results3.xml" << 3;
    QTest::newRow("results4") << ":/reports/results4.xml" << 4;
    QTest::newRow("judges") << ":/reports/judges.xml" << 2;
    QTest::newRow("regions") << ":/reports/regions.xml" << 2;
    QTest::newRow("teams") << ":/reports/teams.xml" << 2;
    QTest::newRow("schedule") << ":/reports/schedule.xml" << 2;
}

// Every template parses, and each of its variables is answered by the frame or by the rows
// its preparer builds (the column options among them) on a competition that has everything.
void TestReportFrame::templatesAreAnswered()
{
    QFETCH(QString, resource);
    QFETCH(int, rounds);
    TestDatabase &db = fx->db;
    const int comp = db.addCompetition("Кубок", "01.06.2024", {{"cdate2", "02.06.2024"}});
    for (int n = 1; n <= rounds; ++n)
        db.addRound(comp, n, 70, 6, 36, 0);
    const int a = db.addArcher(comp, "Иванов", "Иван", 2, 0,
                               {{"result_level", 7}, {"bdate", "01.01.2000"}, {"region", "Тверь"}});
    // This archer has neither results nor the optional fields, so the rows are also built for
    // someone with gaps.
    const int b = db.addArcher(comp, "Петров", "Пётр", 2, 0);
    for (int n = 1; n <= rounds; ++n)
        fx->addResult(a, n, 300, 10, 5, 4);
    fx->addJudge(comp, "Судья", "Главный судья");
    fx->addTeam(comp, "Команда", 2, 0, 600, {a, b});
    const int tpl = db.insert("schedule_templates", {{"title", "Т"}});
    db.exec("UPDATE competitions SET schedule_template = ? WHERE id = ?", {tpl, comp});
    // The schedule hangs together by ids: the competition points to the template, and its days and
    // items carry template_id and day. Without these rows the schedule would have nothing to
    // print.
    db.insert("schedule_template_days",
              {{"template_id", tpl}, {"day", 1}, {"start_time", "09:00"}, {"comp_id", 0}});
    db.insert("schedule_template_item", {{"template_id", tpl},
                                         {"day", 1},
                                         {"n", 1},
                                         {"length", 30},
                                         {"etext", "Старт"},
                                         {"itype", 0},
                                         {"comp_id", 0}});

    PrintReports reports(nullptr);
    reports.comp_id = comp;
    ReportDocument document;
    if (resource.contains("archers"))
        QVERIFY(reports.prepareArchers(&document, {1}));
    else if (resource.contains("results"))
        QVERIFY(reports.prepareResults(&document, {1}));
    else if (resource.contains("judges"))
        QVERIFY(reports.prepareJudges(&document));
    else if (resource.contains("regions"))
        QVERIFY(reports.prepareRegions(&document));
    else if (resource.contains("teams"))
        QVERIFY(reports.prepareTeams(&document));
    else
        QVERIFY(reports.prepareSchedule(&document));
    QCOMPARE(document.pages.size(), 1);
    // The answered names are gathered from the rows further down; without rows, variables answered
    // by them would all be reported as missing.
    QVERIFY(!document.pages.first().rows.isEmpty());

    // The whole document as the engine receives it parses.
    QString error;
    // A document either names a template file or carries its text assembled in memory, and both
    // must yield the XML that is checked here.
    const QString text = document.isFile() ? ReportXml::readFragment(document.templateFile())
                                           : document.templateText();
    // A document that is a file must name the very resource of this row, and an assembled one must
    // not name it.
    QVERIFY(document.isFile() == (document.templateFile() == resource));
    QSet<QString> used = templateVariables(text, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // An assembled text has to contain the whole template of this row; otherwise the variables
    // checked would be those of some other layout.
    QVERIFY2(text.contains(ReportXml::readFragment(resource).trimmed()) || document.isFile(),
             "the chosen template is the one checked");

    // Names answered without a key in the rows: competition values, the colour, texts composed
    // from other keys such as archer and birthdate, and the two logos, which are asked for as
    // images.
    QSet<QString> answered{"comp_title", "comp_city", "comp_date", "header_color", "archer",
                           "birthdate",  "header",    "logo1",     "logo2"};
    for (const ReportPage &page : document.pages) {
        // A key found in one row or page is enough. The test shows that a name is known to the
        // preparer, not that each row fills it.
        for (const ReportRecord &row : page.rows)
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                answered.insert(it.key());
        for (auto it = page.constants.constBegin(); it != page.constants.constEnd(); ++it)
            answered.insert(it.key());
    }
    // subtract() changes used itself, which is not needed after this.
    QStringList unanswered = QStringList(used.subtract(answered).values());
    // A set has no fixed order; sorting keeps the failure message the same from run to run.
    unanswered.sort();
    QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(", ")));
}

// Supplies main(). The moc file is included after it because the class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(TestReportFrame)
#include "tst_reportframe.moc"
