/*
 * Builds the report fragment for one bracket size as XML text: a title band, a grid band and a
 * page footer. xml() fetches the measures with spec(), lets layout() turn them into slot centres,
 * and then writes boxes through field() and line(). Centres are worked out column by column, from
 * the largest stage to the medal matches, because later columns take their positions from the one
 * before. Stages, computed columns and the columns of the spec are matched by index, so a spec
 * needs an entry for each stage of its size.
 */
#include "gridtemplate.h"

#include "reports/bracketsheet.h"
#include "reports/reportxml.h"

#include <QPair>

#include <cmath>

namespace GridTemplate {

namespace {

using Attributes = QList<QPair<QString, QString>>;

QString number(int n)
{
    return QString::number(n);
}

QString line(int indent, const QString &tag, const Attributes &attributes, bool close)
{
    // Values are escaped here, so callers pass raw text; tag and attribute names are written as
    // they stand.
    QString out(indent, QLatin1Char(' '));
    out += QLatin1Char('<') + tag;
    for (const auto &a : attributes)
        out += QLatin1Char(' ') + a.first + QStringLiteral("=\"") + ReportXml::escaped(a.second)
               + QLatin1Char('"');
    out += close ? QStringLiteral("/>\n") : QStringLiteral(">\n");
    return out;
}

// The opening line of a band; the caller closes it.
QString bandStart(const QString &name, const QString &type, int width, int left, int top,
                  int height)
{
    return line(2, QStringLiteral("ReportBand"),
                {{"name", name},
                 {"type", type},
                 {"width", number(width)},
                 {"left", number(left)},
                 {"top", number(top)},
                 {"height", number(height)}},
                false);
}

// A field: its text and box first, then the attributes of its look in the given order.
QString field(const QString &value, int left, int top, int width, int height,
              const Attributes &look = {})
{
    Attributes attributes{{"value", value},
                          {"left", number(left)},
                          {"top", number(top)},
                          {"width", number(width)},
                          {"height", number(height)}};
    // Nothing looks for duplicates: a look that repeats a name such as "left" would give the
    // element the same attribute twice, which is not well-formed XML.
    attributes += look;
    return line(3, QStringLiteral("TContainerField"), attributes, true);
}

// A font a step smaller: "9" -> "8", "-1" -> "-2", "+2" -> "+1", "" (8) -> "-1".
QString smaller(const QString &font)
{
    if (font.isEmpty())
        return QStringLiteral("-1");
    // The sign is looked at in the text because toInt() turns "+2" and "2" into the same number.
    const bool relative = font.startsWith(QLatin1Char('+')) || font.startsWith(QLatin1Char('-'));
    const int size = font.toInt() - 1;
    if (!relative)
        return number(size);
    // number() writes a minus by itself but no plus, so the plus is put back: "+3" becomes 2 and
    // then "+2".
    return size > 0 ? QLatin1Char('+') + number(size) : number(size);
}

const QString black = QStringLiteral("#000000");
const QString shade = QStringLiteral("#EEEEEE");

// clang-format off
const QList<Spec> allSpecs = [] {
    QList<Spec> list;
    Spec s;

    // Each block starts from a fresh Spec so that unset measures fall back to the defaults.
    // Without it, size 4 would inherit the name font "9" and the target width 36 of size 2.
    s = Spec();
    s.size = 1;
    s.bandHeight = 1100;
    s.headingFont = QStringLiteral("+3");
    s.nameFont = QStringLiteral("9");
    s.boxFont = QStringLiteral("-1");
    s.columns = {{40, -1, 40, 550, 30}};
    s.scoreWidth = 200;
    s.placesX = 600;
    s.placesWidth = 560;
    list.append(s);

    s = Spec();
    s.size = 2;
    s.bandHeight = 1100;
    s.headingFont = QStringLiteral("+2");
    s.nameFont = QStringLiteral("9");
    s.boxFont = QStringLiteral("-1");
    s.targetWidth = 36;
    s.columns = {{40, 40, 76, 550, 30}, {590, 590, 626, 550, 30}};
    s.scoreWidth = 200;
    s.bronzeCentre = 325;
    s.placesX = 1190;
    s.placesWidth = 560;
    list.append(s);

    s = Spec();
    s.size = 4;
    s.bandHeight = 1100;
    s.headingFont = QStringLiteral("+3");
    s.boxFont = QStringLiteral("-1");
    // Neighbouring columns may overlap sideways: the first names end at 440, while the next boxes
    // begin at 410. They don't collide because a later box sits in the gap between its two feeding
    // slots. With centres 55 and 115 and height 30 that gap runs from 70 to 100, just what the box
    // around 85 fills. Raising a height or lowering the pitch breaks this.
    s.columns = {{40, 40, 70, 370, 30}, {410, 410, 440, 370, 30}, {780, 780, 810, 370, 30}};
    s.scoreWidth = 170;
    s.bronzeCentre = 565;
    s.placesX = 1190;
    s.placesWidth = 560;
    s.shading = Spec::AlternateMatches;
    list.append(s);

    s = Spec();
    s.size = 8;
    s.bandHeight = 1170;
    s.headingFont = QStringLiteral("+2");
    s.nameFont = QStringLiteral("-1");
    s.boxFont = QStringLiteral("-2");
    s.columns = {{40, 40, 70, 370, 30}, {380, 380, 410, 370, 30}, {720, 690, 720, 370, 30},
                 {1060, 1030, 1060, 370, 30}};
    s.scoreWidth = 170;
    s.bronzeCentre = 1045;
    s.placesX = 1370;
    s.placesWidth = 380;
    s.shading = Spec::AlternateMatches;
    list.append(s);

    s = Spec();
    s.size = 16;
    s.bandHeight = 1170;
    s.headingFont = QStringLiteral("+2");
    s.nameFont = QStringLiteral("7");
    s.boxFont = QStringLiteral("-2");
    s.firstTop = 36;
    s.pitch = 31;
    s.numberX = 4;
    s.numberWidth = 36;
    s.targetWidth = 36;
    s.columns = {{40, 40, 76, 360, 23}, {436, 436, 472, 360, 24}, {646, 646, 682, 360, 26},
                 {856, 856, 892, 360, 26}, {1066, 1066, 1102, 380, 26}};
    s.scoreWidth = 170;
    s.bronzeCentre = 1075;
    s.bronzeGap = 60;
    s.placesX = 1345;
    s.placesWidth = 400;
    s.secondPlaceGap = 32;
    s.shading = Spec::AlternateMatches;
    list.append(s);

    s = Spec();
    s.size = 32;
    s.bandHeight = 1170;
    s.headingFont = QStringLiteral("-1");
    s.nameFont = QStringLiteral("6");
    s.boxFont = QStringLiteral("4");
    s.headingHeight = 18;
    s.firstTop = 18;
    // Slots are packed tightly to fit the band. With 64 slots in the first column, the last starts
    // at 18 + 63 * 18 = 1152 and, 15 high, ends at 1167 of 1170.
    s.pitch = 18;
    s.numberX = 14;
    s.numberWidth = 24;
    s.targetWidth = 22;
    s.columns = {{20, 38, 60, 222, 15}, {260, 284, 314, 312, 18}, {500, 404, 434, 300, 18},
                 {740, 644, 674, 300, 18}, {980, 884, 914, 300, 18}, {1220, 1244, 1274, 360, 18}};
    s.bronzeCentre = 1000;
    s.placesX = 1360;
    s.placesWidth = 400;
    s.secondPlaceGap = 22;
    s.scores = false;
    s.shading = Spec::SecondColumn;
    list.append(s);

    return list;
}();
// clang-format on

QString headingText(int stage)
{
    return stage == 1 ? QStringLiteral("[final]") : QStringLiteral("1/") + number(stage);
}

// The slots of one column, top to bottom: (slot, centre).
struct Placed
{
    int slot;
    double centre;
    int match; // the match's index in its column, for the shading
};

// Gives a list per stage, in the order of stagesOf(). Beyond the first column, a slot is centred
// between slots 2p and 2p+1 of the column before, which must therefore already be there and be
// long enough.
QList<QList<Placed>> layout(const Spec &spec)
{
    const QList<int> stages = BracketSheet::stagesOf(spec.size);
    QList<QList<Placed>> columns;
    for (int c = 0; c < stages.size(); ++c) {
        const int stage = stages.at(c);
        const int base = BracketSheet::stageBase(spec.size, stage);
        const QList<int> order = BracketSheet::columnOrder(stage);
        const Column &col = spec.columns.at(c);
        QList<Placed> placed;
        // A sheet of the medal matches alone shows the gold match only.
        const int shown = stage == 1 && c == 0 ? 2 : int(order.size());
        for (int p = 0; p < shown; ++p) {
            // Example for size 2: the first column has centres 55, 115, 175 and 235, so the gold
            // slots land on 85 and 205. The bronze slots have no such pair to average and take 325
            // and 385 from the spec.
            double centre;
            if (c == 0)
                centre = spec.firstTop + p * spec.pitch + col.nameHeight / 2.0;
            else if (stage == 1 && p >= 2)
                centre = spec.bronzeCentre + (p - 2) * spec.bronzeGap;
            else
                centre =
                    (columns.at(c - 1).at(2 * p).centre + columns.at(c - 1).at(2 * p + 1).centre)
                    / 2;
            // The position p decides where a slot stands and which match it belongs to (0 and 1
            // are match 0), while columnOrder() decides which slot number is printed there.
            placed.append({base + order.at(p), centre, p / 2});
        }
        columns.append(placed);
    }
    return columns;
}

// Rounding happens only here; centres stay fractional, so errors don't add up from column to
// column. A centre of 127.5 and height 30 give 112.5, rounded to 113.
int topOf(double centre, int height)
{
    return int(std::lround(centre - height / 2.0));
}

} // namespace

const QList<Spec> &specs()
{
    return allSpecs;
}

Spec spec(int size)
{
    for (const Spec &s : allSpecs)
        if (s.size == size)
            return s;
    return Spec();
}

QString xml(int size)
{
    const Spec s = spec(size);
    // An unknown size gives a null string, before any column is indexed.
    if (s.size == 0)
        return QString();
    const QList<int> stages = BracketSheet::stagesOf(size);
    const QList<QList<Placed>> columns = layout(s);

    QString out = QStringLiteral("  <!-- Generated by tools/gridtemplates: change the tool, then "
                                 "run it, rather than editing this file. -->\n");
    out +=
        bandStart(QStringLiteral("RepTitleBand"), QStringLiteral("ReportTitle"), 1760, 40, 40, 30);
    out += field(QStringLiteral("[headertitle]"), 0, 0, 1760, 30,
                 {{"backgroundColor", "[header_color]"}, {"fontSize", "+3"}, {"fontBold", "1"}});
    out += QStringLiteral("  </ReportBand>\n");

    out += bandStart(QStringLiteral("MasterDataBand"), QStringLiteral("MasterData"), 1608, 40, 60,
                     s.bandHeight);
    const QString scoreFont = smaller(s.nameFont);
    for (int c = 0; c < stages.size(); ++c) {
        const int stage = stages.at(c);
        const Column &col = s.columns.at(c);
        // A heading reaches up to the next column's.
        const int headingWidth =
            c + 1 < stages.size() ? s.columns.at(c + 1).headingX - col.headingX : col.nameWidth;
        // For size 32 the first heading is 260 - 20 = 240 wide; the last has no neighbour and
        // takes its name width, 360.
        out += field(headingText(stage), col.headingX, 0, headingWidth, s.headingHeight,
                     {{"fontSize", s.headingFont}, {"fontBold", "1"}, {"aligmentH", "hLeft"}});
        for (const Placed &p : columns.at(c)) {
            const int top = topOf(p.centre, col.nameHeight);
            const int height = col.nameHeight;
            // The slot number ties the boxes of a row together: slot 5 uses [field5n], [field5t],
            // [field5] and [field5r].
            const QString k = number(p.slot);
            // The medal column stays unshaded whatever the mode. AlternateMatches shades both
            // slots of the second, fourth and further even matches, counted from the top.
            const bool shaded = stage != 1
                                && ((s.shading == Spec::AlternateMatches && p.match % 2 == 1)
                                    || (s.shading == Spec::SecondColumn && c == 1));
            const Attributes box{{"border", black}, {"fontSize", s.boxFont}};
            if (c == 0)
                out += field(QStringLiteral("[field%1n]").arg(k), s.numberX, top, s.numberWidth,
                             height, box);
            if (col.targetX >= 0)
                out += field(QStringLiteral("[field%1t]").arg(k), col.targetX, top,
                             c == 0 ? s.targetWidth : col.nameX - col.targetX, height, box);
            // The name, and right of it the score in a box of its own, so that a long name
            // never runs into the score.
            const int scoreWidth = s.scores ? s.scoreWidth : 0;
            Attributes look{{"border", black}};
            if (shaded)
                look.append(qMakePair(QStringLiteral("backgroundColor"), shade));
            // Name and score each extend their own copy of the common look, so the font and
            // alignment of one don't reach the other.
            Attributes name = look;
            name.append(qMakePair(QStringLiteral("fontSize"), s.nameFont));
            name.append(qMakePair(QStringLiteral("aligmentH"), QStringLiteral("hLeft")));
            // The two boxes share the full width: in the first column of size 8 the name covers 70
            // to 270 and the score 270 to 440. Without scores the name takes it all.
            out += field(QStringLiteral("[field%1]").arg(k), col.nameX, top,
                         col.nameWidth - scoreWidth, height, name);
            if (s.scores) {
                Attributes score = look;
                score.append(qMakePair(QStringLiteral("fontSize"), scoreFont));
                score.append(qMakePair(QStringLiteral("aligmentH"), QStringLiteral("hRight")));
                out +=
                    field(QStringLiteral("[field%1r]").arg(k),
                          col.nameX + col.nameWidth - scoreWidth, top, scoreWidth, height, score);
            }
        }
    }

    // The place lines beside the medal matches.
    const QList<Placed> &medal = columns.constLast();
    // The code below needs two medal slots, and four when placeLines() is above 2; size 1 lays out
    // only two.
    const int lineHeight = s.columns.constLast().nameHeight;
    const int places = BracketSheet::placeBase(size);
    QList<double> centres;
    // The first two around the middle of the gold match, the third in the bronze match's.
    const double gold = (medal.at(0).centre + medal.at(1).centre) / 2;
    // For size 2 the gold middle is 145, so the lines are centred at 127.5 and 162.5, and the
    // third at 355.
    centres.append(gold - s.secondPlaceGap / 2.0);
    centres.append(gold + s.secondPlaceGap / 2.0);
    if (BracketSheet::placeLines(size) > 2)
        centres.append((medal.at(2).centre + medal.at(3).centre) / 2);
    for (int i = 0; i < centres.size(); ++i) {
        const QString gap = size == 1 ? QString() : QStringLiteral(" ");
        // Place fields are numbered from placeBase() + 1, so the first line uses the field right
        // after the base.
        out += field(QStringLiteral(" %1.%2[field%3]").arg(i + 1).arg(gap).arg(places + i + 1),
                     s.placesX, topOf(centres.at(i), lineHeight), s.placesWidth, lineHeight,
                     {{"fontSize", s.nameFont}, {"fontBold", "1"}, {"aligmentH", "hLeft"}});
    }
    out += QStringLiteral("  </ReportBand>\n");

    out += bandStart(QStringLiteral("PageFooterBand"), QStringLiteral("PageFooter"), 1760, 30, 297,
                     40);
    out += field(QStringLiteral("[comp_title]"), 0, 0, 1760, 40,
                 {{"backgroundColor", "[header_color]"}, {"fontBold", "1"}});
    // Shares its box with the title before it, but is aligned right. The angle brackets can stand
    // raw because line() escapes them.
    out += field(QStringLiteral("<Page> стр. "), 0, 0, 1760, 40, {{"aligmentH", "hRight"}});
    out += QStringLiteral("  </ReportBand>\n");
    return out;
}

} // namespace GridTemplate
