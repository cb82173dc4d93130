// The bracket grid templates: the stored resources are what tools/gridtemplates writes, and
// every grid holds each slot of its bracket once, in the column and order the bracket gives
// it, with its number, target and score boxes, the place lines, and no box over another.
#include "gridtemplate.h"
#include "reports/bracketsheet.h"

#include <QDomDocument>
#include <QFile>
#include <QRect>
#include <QRegularExpression>
#include <QtTest>

namespace {

// One field of the grid: its text as stored in the template, and its place within the band.
struct Box
{
    QString value;
    QRect rect;
};

// A path in the compiled-in Qt resources, so the test reads what the program ships: size 8 gives
// final8.xml.
QString resourceOf(int size)
{
    return QStringLiteral(":/reports/grids/final%1.xml").arg(size);
}

} // namespace

// Qt Test runs the _data slot before its test and then the test once per row, here once per grid
// size.
class TestBracketGrids : public QObject
{
    Q_OBJECT

private slots:
    void generatedFilesAreStored_data();
    void generatedFilesAreStored();
    void gridsHoldTheirSlots_data();
    void gridsHoldTheirSlots();
};

void TestBracketGrids::generatedFilesAreStored_data()
{
    QTest::addColumn<int>("size");
    // Sizes come from BracketSheet, so a size added there is tested without a change here.
    for (const int size : BracketSheet::gridSizes())
        QTest::addRow("final%d", size) << size;
}

void TestBracketGrids::generatedFilesAreStored()
{
    QFETCH(int, size);
    QFile file(resourceOf(size));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares bytes, so even a change of whitespace in the generator's output fails until the
    // files are written again.
    QVERIFY2(file.readAll() == GridTemplate::xml(size).toUtf8(),
             "run tools/gridtemplates to write the grids again");
}

void TestBracketGrids::gridsHoldTheirSlots_data()
{
    // Both tests run over the same sizes; the rows are shared to keep them so.
    generatedFilesAreStored_data();
}

// Sorts the boxes of the grid by the form of their text, works out from BracketSheet which slots
// should exist and where they belong, and compares the two.
void TestBracketGrids::gridsHoldTheirSlots()
{
    QFETCH(int, size);
    QFile file(resourceOf(size));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    QString error;
    // The stored file is a run of sibling bands without a common root, which XML does not allow,
    // so a root is wrapped around it for parsing.
    QVERIFY2(
        doc.setContent(QByteArray("<Report>") + file.readAll() + QByteArray("</Report>"), &error),
        qPrintable(error));

    QStringList bands;
    QDomElement grid;
    for (QDomElement b = doc.documentElement().firstChildElement(QStringLiteral("ReportBand"));
         !b.isNull(); b = b.nextSiblingElement(QStringLiteral("ReportBand"))) {
        bands.append(b.attribute("type") + QLatin1Char(':') + b.attribute("name"));
        if (b.attribute("type") == QLatin1String("MasterData"))
            grid = b;
    }
    // Fixes the bands and their order, and so also ensures that a MasterData band was found before
    // grid is used.
    QCOMPARE(bands, QStringList({"ReportTitle:RepTitleBand", "MasterData:MasterDataBand",
                                 "PageFooter:PageFooterBand"}));
    const int bandHeight = grid.attribute("height").toInt();
    QCOMPARE(bandHeight, size <= 4 ? 1100 : 1170);

    // The suffix tells the kind of box: [field12] is a name, [field12n] a number, [field12r] a
    // score and [field12t] a target.
    static const QRegularExpression slotField(QStringLiteral("^\\[field(\\d+)([nrt]?)\\]$"));
    // A place line starts with a space and joins the place to its field; the space after the dot
    // is optional.
    static const QRegularExpression placeLine(QStringLiteral("^ (\\d)\\. ?\\[field(\\d+)\\]$"));
    QHash<int, Box> names, numbers, scores, targets;
    QList<QPair<int, Box>> places;
    QStringList headings;
    QList<Box> all;
    for (QDomElement f = grid.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
        const Box box{f.attribute("value"),
                      QRect(f.attribute("left").toInt(), f.attribute("top").toInt(),
                            f.attribute("width").toInt(), f.attribute("height").toInt())};
        QVERIFY2(QRect(0, 0, 1766, bandHeight).contains(box.rect), qPrintable(box.value));
        const QRegularExpressionMatch slot = slotField.match(box.value);
        const QRegularExpressionMatch place = placeLine.match(box.value);
        if (slot.hasMatch()) {
            // A reference, so the check and the insert below act on the chosen table. The check
            // must come first, since insert would silently replace an earlier box of the same
            // slot.
            QHash<int, Box> &kind = slot.captured(2) == "n"   ? numbers
                                    : slot.captured(2) == "r" ? scores
                                    : slot.captured(2) == "t" ? targets
                                                              : names;
            QVERIFY2(!kind.contains(slot.captured(1).toInt()), qPrintable(box.value));
            kind.insert(slot.captured(1).toInt(), box);
        } else if (place.hasMatch()) {
            // Place fields are numbered on from placeBase: if that were 30, the line for place 2
            // would have to hold field32.
            QCOMPARE(place.captured(2).toInt(),
                     BracketSheet::placeBase(size) + place.captured(1).toInt());
            places.append({place.captured(1).toInt(), box});
        } else {
            // Whatever is neither slot nor place counts as a heading, so a stray or misspelt field
            // shows up when the headings are compared.
            headings.append(box.value);
        }
        all.append(box);
    }

    // Every stage in its column, left to right, in bracket order top to bottom.
    const QList<int> stages = BracketSheet::stagesOf(size);
    QStringList expectedHeadings;
    QList<int> expectedNames, firstColumn;
    // Below any valid left edge, so the first column passes the left-to-right check.
    int previousLeft = -1;
    QList<double> previousCentres;
    for (int c = 0; c < stages.size(); ++c) {
        const int stage = stages.at(c);
        expectedHeadings.append(stage == 1 ? "[final]" : QStringLiteral("1/%1").arg(stage));
        const int base = BracketSheet::stageBase(size, stage);
        // Offsets within the stage, from top to bottom; added to the stage's base they give the
        // field numbers.
        QList<int> order = BracketSheet::columnOrder(stage);
        if (size == 1)
            order = order.mid(0, 2); // the medal matches alone: the gold match
        QList<double> centres;
        for (int i = 0; i < order.size(); ++i) {
            const int k = base + order.at(i);
            expectedNames.append(k);
            if (c == 0)
                firstColumn.append(k);
            QVERIFY2(names.contains(k), qPrintable(QString::number(k)));
            const QRect r = names.value(k).rect;
            if (i > 0) {
                // All slots of a column share the left edge of its first one.
                QCOMPARE(r.left(), names.value(base + order.at(0)).rect.left());
                if (!(stage == 1 && i == 2)) // the bronze match stands apart
                    QVERIFY2(r.center().y() > centres.last(), qPrintable(QString::number(k)));
            }
            centres.append(r.top() + r.height() / 2.0);
            // A later slot lies between the two slots whose match it follows.
            if (c > 0 && !(stage == 1 && i >= 2)) {
                // Slot i is fed by slots 2i and 2i + 1 of the column before: the third slot (i =
                // 2) must lie between its fifth and sixth. Bronze slots are left out, since index
                // 4 would run past the four semifinal slots.
                QVERIFY(centres.last() > previousCentres.at(2 * i));
                QVERIFY(centres.last() < previousCentres.at(2 * i + 1));
            }
        }
        QVERIFY(names.value(base + order.at(0)).rect.left() > previousLeft);
        previousLeft = names.value(base + order.at(0)).rect.left();
        // Kept for the next column, whose slots are measured against these centres.
        previousCentres = centres;
    }
    QCOMPARE(headings, expectedHeadings);
    // Hash keys come in no fixed order and the expected slots in bracket order, so both are
    // sorted. Comparing whole lists catches missing and surplus slots alike.
    std::sort(expectedNames.begin(), expectedNames.end());
    QList<int> nameSlots = names.keys();
    std::sort(nameSlots.begin(), nameSlots.end());
    QCOMPARE(nameSlots, expectedNames);

    // Numbers beside the first column only; targets and scores on every slot (final1 has no
    // targets, final32 no scores), each on its name box's line.
    std::sort(firstColumn.begin(), firstColumn.end());
    QList<int> numbered = numbers.keys();
    std::sort(numbered.begin(), numbered.end());
    QCOMPARE(numbered, firstColumn);
    QCOMPARE(targets.size(), size == 1 ? 0 : int(names.size()));
    QCOMPARE(scores.size(), size == 32 ? 0 : int(names.size()));
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        for (const QHash<int, Box> *kind : {&numbers, &targets, &scores}) {
            // Not every slot has every kind of box; the comparisons above have already settled
            // which may be absent.
            if (!kind->contains(it.key()))
                continue;
            const QRect r = kind->value(it.key()).rect;
            QCOMPARE(r.top(), it->rect.top());
            QCOMPARE(r.height(), it->rect.height());
            if (kind != &scores)
                QVERIFY(r.right() < it->rect.left());
            else
                QCOMPARE(r.left(), it->rect.right() + 1); // right beside the name
        }
    }

    // The place lines: 1 between the gold match's slots, 3 between the bronze match's.
    QCOMPARE(places.size(), BracketSheet::placeLines(size));
    // Slots medal + 1 and medal + 2 are the gold match, medal + 3 and medal + 4 the bronze match.
    const int medal = BracketSheet::stageBase(size, 1);
    auto centre = [](const QRect &r) { return r.top() + r.height() / 2.0; };
    QVERIFY(centre(places.at(0).second.rect) > centre(names.value(medal + 1).rect));
    QVERIFY(centre(places.at(0).second.rect) < centre(names.value(medal + 2).rect));
    // The bronze line is checked only where three place lines exist. Places are taken by their
    // order in the template, so index 2 is the third line.
    if (places.size() == 3) {
        QVERIFY(centre(places.at(2).second.rect) > centre(names.value(medal + 3).rect));
        QVERIFY(centre(places.at(2).second.rect) < centre(names.value(medal + 4).rect));
    }

    // No box covers another.
    for (int i = 0; i < all.size(); ++i)
        for (int j = i + 1; j < all.size(); ++j)
            QVERIFY2(!all.at(i).rect.intersects(all.at(j).rect),
                     qPrintable(all.at(i).value + " over " + all.at(j).value));
}

// The grids are checked as XML and plain rectangles, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestBracketGrids)
#include "tst_bracketgrids.moc"
