// The fitting rule of field texts: a text that fits its box is left alone, a longer one is
// drawn at a font reduced just enough, and one that does not fit at the floor font is elided
// with "…", never cut unmarked.
#include "reportengine/textfit.h"

#include <QFontMetricsF>
#include <QImage>
#include <QtTest>

using namespace reportengine;

Q_DECLARE_METATYPE(QFont)

namespace {

const QString longName = QStringLiteral("Константинопольский Александр Александрович");
const QString region = QStringLiteral("Ханты-Мансийский автономный округ — Югра");

// Drawn on a printer-like device, so that sizes are not rounded to screen pixels.
QImage &device()
{
    // Built once, on the first call. Only its resolution matters, not its 10 x 10 pixels: at 300
    // dpi, 8 points are about 33 pixels, against fewer than 11 on a 96 dpi screen.
    static QImage image = [] {
        QImage i(10, 10, QImage::Format_RGB32);
        i.setDotsPerMeterX(11811); // 300 dpi
        i.setDotsPerMeterY(11811);
        return i;
    }();
    return image;
}

QFont font(qreal points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

qreal advance(const QString &text, qreal points)
{
    return QFontMetricsF(font(points), &device()).horizontalAdvance(text);
}

qreal lineHeight(qreal points)
{
    return QFontMetricsF(font(points), &device()).lineSpacing();
}

// Measures the fitted text with its own font and flags on the same device, so the result can be
// compared directly with the box given to fitText().
QSizeF drawnSize(const FittedText &fitted, const QRectF &box)
{
    return QFontMetricsF(fitted.font, &device())
        .boundingRect(box, fitted.flags, fitted.text)
        .size();
}

// The two flag sets differ in word wrap, which decides whether a text may use the height of its
// box. They are plain ints because the flags column is one.
const int wrap = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip | Qt::TextWordWrap;
const int oneLine = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextDontClip;

enum Outcome { Unchanged, Shrunk, Elided };

} // namespace

// Needed for Outcome to be a column type in the test table. It has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)

class TestTextFit : public QObject
{
    Q_OBJECT

private slots:
    void rule_data();
    void rule();
    void justEnough();
    void templateFontBelowTheFloorIsKept();
};

// Boxes are given as fractions of measured text sizes, not as fixed numbers, so the rows keep
// their meaning when the font's metrics differ.
void TestTextFit::rule_data()
{
    QTest::addColumn<qreal>("points");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("lines"); // of the elided text

    const qreal name8 = advance(longName, 8);
    const qreal line8 = lineHeight(8);
    const qreal line6 = lineHeight(6);
    // clang-format off
    QTest::newRow("fits on one line")
        << 8.0 << longName << oneLine << QSizeF(name8 + 2, line8) << Unchanged << 0;
    // Height alone does not shrink a single line: it fits as soon as its width does, even in a box
    // half as high.
    QTest::newRow("one line lower than its box still fits")
        << 8.0 << longName << oneLine << QSizeF(name8 + 2, line8 / 2) << Unchanged << 0;
    // At three quarters of its width the name takes two lines, and a height of 2.2 lines holds
    // them.
    QTest::newRow("wraps into the lines its box holds")
        << 8.0 << longName << wrap << QSizeF(name8 * 0.75, 2.2 * line8) << Unchanged << 0;
    QTest::newRow("empty text")
        << 8.0 << QString() << oneLine << QSizeF(1, 1) << Unchanged << 0;
    QTest::newRow("slightly long line")
        << 8.0 << longName << oneLine << QSizeF(name8 * 0.9, line8) << Shrunk << 0;
    // Wrapping would need a second line that the box cannot hold, so the font is reduced until the
    // name fits on one, at roughly 8 x 0.9 = 7.2 points.
    QTest::newRow("slightly long, wrapping in a one-line box")
        << 8.0 << longName << wrap << QSizeF(name8 * 0.9, line8) << Shrunk << 0;
    QTest::newRow("wrapped lines slightly too many for a tall box")
        << 10.0 << region << wrap << QSizeF(advance(region, 10) * 0.5, 2.2 * lineHeight(10)) << Shrunk << 0;
    // A single word has no place to wrap, so the spare height is no help and the width alone
    // forces a smaller font, about 8 x 0.85 = 6.8 points.
    QTest::newRow("one word wider than the box")
        << 8.0 << QStringLiteral("Константинопольский") << wrap
        << QSizeF(advance(QStringLiteral("Константинопольский"), 8) * 0.85, 3 * line8) << Shrunk << 0;
    // Fitting by size alone would take about 8 x 0.3 = 2.4 points, which is below the floor, so
    // the text is cut and marked.
    QTest::newRow("far too long: elided at the floor")
        << 8.0 << longName << oneLine << QSizeF(name8 * 0.3, line8) << Elided << 1;
    QTest::newRow("far too long for a wrapped one-line box")
        << 8.0 << longName << wrap << QSizeF(name8 * 0.3, line8) << Elided << 1;
    QTest::newRow("far too long for a tall box: lines, the last elided")
        << 8.0 << longName + QLatin1Char(' ') + region << wrap
        << QSizeF(advance(longName, 6) * 0.5, 2.5 * line6) << Elided << 2;
    // The box ends inside the part after the hyphen. The single line must still be an unbroken
    // start of the text, with no break put in at the hyphen.
    QTest::newRow("far too long, wrapping after a hyphen")
        << 8.0 << QStringLiteral("Кирилло-Мефодиевский Владислав") << wrap
        << QSizeF(advance(QStringLiteral("Кирилло-Мефод"), 6), line8) << Elided << 1;
    // Nothing but the ellipsis is left, and even that is wider than the box, which is why the
    // width check in rule() lets an empty remainder pass.
    QTest::newRow("box narrower than the ellipsis")
        << 8.0 << longName << oneLine << QSizeF(1, line8) << Elided << 1;
    // clang-format on
}

void TestTextFit::rule()
{
    QFETCH(qreal, points);
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(QSizeF, box);
    QFETCH(Outcome, outcome);
    QFETCH(int, lines);

    // The box is placed away from the origin, so a fit that took its right or bottom edge for its
    // width or height would show up.
    const QRectF rect(QPointF(30, 40), box);
    const FittedText fitted = fitText(font(points), rect, flags, text, &device());

    if (outcome == Unchanged) {
        QCOMPARE(fitted.font, font(points));
        QCOMPARE(fitted.text, text);
        QCOMPARE(fitted.flags, flags);
        QVERIFY(!fitted.shrunk && !fitted.elided);
        return;
    }
    const QSizeF drawn = drawnSize(fitted, rect);
    if (outcome == Shrunk) {
        QVERIFY(fitted.shrunk && !fitted.elided);
        QCOMPARE(fitted.text, text);
        QCOMPARE(fitted.flags, flags);
        QVERIFY2(fitted.font.pointSizeF() < points
                     && fitted.font.pointSizeF() >= kFitFloorPointSize,
                 qPrintable(QString::number(fitted.font.pointSizeF())));
        QVERIFY2(drawn.width() <= box.width() + 0.5, qPrintable(QString::number(drawn.width())));
        // A single line may be higher than its box. Less than 1.5 line heights at the template's
        // size means that only one line was drawn.
        QVERIFY(drawn.height() <= box.height() + 0.5 || drawn.height() < 1.5 * lineHeight(points));
        return;
    }
    QVERIFY(fitted.elided);
    QCOMPARE(fitted.font.pointSizeF(), kFitFloorPointSize);
    const QStringList drawnLines = fitted.text.split(QLatin1Char('\n'));
    QCOMPARE(drawnLines.size(), lines);
    QVERIFY2(drawnLines.constLast().endsWith(QStringLiteral("…")), qPrintable(fitted.text));
    // What is shown is the text's start, read across the lines.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Spaces are lost where lines break, so both sides are compared without white space. The
    // ellipsis, one character, is then removed from the end.
    QString shown = drawnLines.join(QString()).remove(space);
    shown.chop(1);
    QVERIFY2(QString(text).remove(space).startsWith(shown), qPrintable(fitted.text));
    if (lines == 1) // one line is the text's start exactly, nothing put in between
        QVERIFY2(text.startsWith(fitted.text.chopped(1)), qPrintable(fitted.text));
    QVERIFY2(drawn.width() <= box.width() + 0.5 || shown.isEmpty(),
             qPrintable(QString::number(drawn.width())));
    QVERIFY(drawn.height() <= box.height() + 0.5 || lines == 1);
}

// The reduced font is the largest, to a tenth of a point, at which the text still fits.
void TestTextFit::justEnough()
{
    // The width shrinks by a tenth, so the expected size is near 8 x 0.9 = 7.2 points. The range
    // below leaves room for metrics that do not scale exactly.
    const QRectF box(0, 0, advance(longName, 8) * 0.9, lineHeight(8));
    const FittedText fitted = fitText(font(8), box, oneLine, longName, &device());
    const qreal size = fitted.font.pointSizeF();
    QVERIFY(size >= 7.0 && size < 7.5);
    QVERIFY(advance(longName, size) <= box.width() + 0.5);
    QVERIFY(advance(longName, size + 0.1) > box.width() + 0.5);
}

// A font already smaller than the floor is never enlarged: the text is elided at it.
void TestTextFit::templateFontBelowTheFloorIsKept()
{
    // The width is measured in the regular weight while the text is set in bold, and it is half of
    // what is needed, so the text cannot fit.
    const QRectF box(0, 0, advance(longName, 4) * 0.5, lineHeight(4));
    const FittedText fitted = fitText(font(4, true), box, oneLine, longName, &device());
    QCOMPARE(fitted.font, font(4, true));
    QVERIFY(fitted.elided);
    QVERIFY(fitted.text.endsWith(QStringLiteral("…")));
}

// The application object made here must exist before fonts are measured, so metrics are taken only
// inside functions and not in file-level constants.
QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
