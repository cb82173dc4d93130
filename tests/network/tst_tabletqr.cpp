// The tablet set-up QR code: its text, the archers of a butt, and the picture read back
// by a real scanner (zbarimg).
#include "core/qr/qrsymbol.h"
#include "core/qr/tabletsetup.h"
#include "mainwindow/qr/tabletqr.h"
#include "scoring/roundtable.h"

#include "dialogdriver.h"
#include "testdatabase.h"

#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// What a scanner reads from the picture ("" when it finds no code).
QString scan(const QImage &image)
{
    // The folder and the picture in it are deleted when this function returns, so the scanner has
    // to be done with the file before then; the wait below sees to that.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    // Failures come back as text in angle brackets, which no payload contains, so the caller's
    // comparison fails and prints the reason. An empty result is left to mean that no code was
    // found.
    if (!image.save(file))
        return QStringLiteral("<not saved>");
    QProcess zbar;
    // With -q and --raw zbarimg prints just the decoded data, without statistics or a symbology
    // prefix, so its output can be compared with the payload as it stands.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), file});
    // False covers both a scanner that could not be started and one still running after 20
    // seconds.
    if (!zbar.waitForFinished(20000))
        return QStringLiteral("<zbarimg did not run>");
    QString text = QString::fromUtf8(zbar.readAllStandardOutput());
    // Only the one line end that zbarimg puts after a symbol is cut. Were two codes found, a line
    // break would remain between them and the comparison would fail.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

// Qt Test calls the private slots in order of declaration, and a slot named X_data supplies the
// rows with which X is run, one call for each row. QFETCH finds a column by name and type, so both
// must agree with addColumn.
class TestTabletQr : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void payloadText_data();
    void payloadText();
    void roundFigures_data();
    void roundFigures();
    void buttNumber_data();
    void buttNumber();
    void archersOnButt_data();
    void archersOnButt();
    void symbol();
    void codeReadsBack_data();
    void codeReadsBack();
    void commandShowsTheCodeOfTheButt();
    void commandWithoutServerShowsNoCode();
};

void TestTabletQr::initTestCase()
{
    SKIP_UNLESS_BACKEND_AVAILABLE();
    // A failure in initTestCase stops the whole run, so a machine without the scanner gives one
    // clear message instead of a mismatch in every test that reads a picture.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty(),
             "zbarimg (zbar-tools) is needed: tools/install-deps.sh installs it");
}

// The text has seven fields parted by semicolons: addresses, port, competition, archers, rounds,
// series, shots per series. The third is 12 in each row because payloadText() sets that
// competition id itself.
void TestTabletQr::payloadText_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<int>("port");
    QTest::addColumn<QList<int>>("archers");
    QTest::addColumn<int>("rounds");
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("shots");
    QTest::addColumn<QString>("text");
    const QStringList one{QStringLiteral("192.168.1.5")};
    // clang-format off
    QTest::newRow("example")        << one << 8080 << QList<int>{101, 102, 103} << 2 << 10 << 6 << "192.168.1.5;8080;12;101,102,103;2;10;6";
    // An empty list leaves its field empty but keeps the semicolon, hence ";;" here and the
    // leading ";" in "no address". A reader that splits by position still finds each field in its
    // place.
    QTest::newRow("no archers")     << one << 8080 << QList<int>{}              << 2 << 10 << 6 << "192.168.1.5;8080;12;;2;10;6";
    QTest::newRow("two addresses")  << QStringList{"192.168.1.5", "10.0.0.2"} << 9000 << QList<int>{7} << 1 << 12 << 6 << "192.168.1.5,10.0.0.2;9000;12;7;1;12;6";
    QTest::newRow("no address")     << QStringList{} << 8080 << QList<int>{7} << 1 << 12 << 6 << ";8080;12;7;1;12;6";
    // Numbers that are zero are written as 0, unlike empty lists, which leave nothing between the
    // semicolons.
    QTest::newRow("no rounds")      << one << 8080 << QList<int>{7}             << 0 << 0  << 0 << "192.168.1.5;8080;12;7;0;0;0";
    // clang-format on
}

void TestTabletQr::payloadText()
{
    QFETCH(QStringList, addresses);
    QFETCH(int, port);
    QFETCH(QList<int>, archers);
    QFETCH(int, rounds);
    QFETCH(int, series);
    QFETCH(int, shots);
    QFETCH(QString, text);
    TabletSetup::Payload p;
    p.addresses = addresses;
    p.port = port;
    p.compId = 12;
    p.archerIds = archers;
    p.rounds = rounds;
    p.series = series;
    p.shotsPerSeries = shots;
    QCOMPARE(TabletSetup::payloadText(p), text);
}

void TestTabletQr::roundFigures_data()
{
    QTest::addColumn<int>("series");
    QTest::addColumn<int>("shots");
    QTest::addColumn<int>("perSeries");
    QTest::newRow("72 in 12") << 12 << 72 << 6;
    QTest::newRow("30 in 4, whole shots") << 4 << 30 << 7;
    QTest::newRow("no series") << 0 << 30 << 0;
}

void TestTabletQr::roundFigures()
{
    QFETCH(int, series);
    QFETCH(int, shots);
    QFETCH(int, perSeries);
    QCOMPARE(TabletSetup::shotsPerSeries(series, shots), perSeries);
}

// 0 is the answer for anything that is not a positive number, so it can't be confused with a real
// butt.
void TestTabletQr::buttNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("butt");
    QTest::newRow("7") << "7" << 7;
    QTest::newRow("blanks") << " 12 " << 12;
    QTest::newRow("leading zero") << "07" << 7;
    QTest::newRow("text") << "abc" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << 0;
    // The whole text must be a number. A target such as "7a" is not cut down to butt 7 here,
    // although archersOnButt() does match such targets to their butt.
    QTest::newRow("with a letter") << "7a" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestTabletQr::buttNumber()
{
    QFETCH(QString, text);
    QFETCH(int, butt);
    QCOMPARE(TabletSetup::buttNumber(text), butt);
}

// Archers are added in the order of "targets", which in several rows differs from the order of
// "found"; a result sorted by id would fail there.
void TestTabletQr::archersOnButt_data()
{
    QTest::addColumn<QStringList>("targets"); // one archer each, ids in this order
    QTest::addColumn<int>("butt");
    QTest::addColumn<QStringList>("found"); // targets of the archers found, in order
    // clang-format off
    QTest::newRow("ordered by letter")  << QStringList{"7c", "7a", "7b"}        << 7 << QStringList{"7a", "7b", "7c"};
    QTest::newRow("capitals")           << QStringList{"7C", "7A", "7B"}        << 7 << QStringList{"7A", "7B", "7C"};
    // The number is compared as a number: "07c" is on butt 7 and "17a" is not, though it contains
    // a 7. The order goes by letter alone, since sorting the plain strings would put "07c" before
    // "7b".
    QTest::newRow("leading zero, not 17") << QStringList{"17a", "07c", "7b"}    << 7 << QStringList{"7b", "07c"};
    QTest::newRow("Cyrillic letters")   << QStringList{"7в", "7а", "7б"}        << 7 << QStringList{"7а", "7б", "7в"};
    QTest::newRow("several butts")      << QStringList{"1a", "2a", "1b", "2b"}  << 2 << QStringList{"2a", "2b"};
    QTest::newRow("nobody there")       << QStringList{"1a", "2a"}              << 3 << QStringList{};
    // An archer without a target belongs to no butt and must not upset the search for the others.
    QTest::newRow("unplaced archers")   << QStringList{"", "1a"}                << 1 << QStringList{"1a"};
    // clang-format on
}

void TestTabletQr::archersOnButt()
{
    QFETCH(QStringList, targets);
    QFETCH(int, butt);
    QFETCH(QStringList, found);
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Кубок"));
    const int other = db.addCompetition(QStringLiteral("Другое"));
    // Ids are handed out by the database, so the test turns them back into targets to compare
    // against the row.
    QHash<int, QString> targetOf;
    for (const QString &t : targets) {
        const int id =
            db.addArcher(comp, QStringLiteral("Лучник"), t, 2, 0, {{QStringLiteral("target"), t}});
        targetOf.insert(id, t);
    }
    // The same butt in another competition is not this competition's.
    db.addArcher(other, QStringLiteral("Чужой"), QStringLiteral("x"), 2, 0,
                 {{QStringLiteral("target"), QStringLiteral("%1a").arg(butt)}});

    QString error;
    const QList<int> ids = TabletSetup::archersOnButt(comp, butt, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList got;
    // An id that was not added to this competition, such as the archer of the other one, shows up
    // as "<foreign ...>" in the failure message.
    for (int id : ids)
        got.append(targetOf.value(id, QStringLiteral("<foreign %1>").arg(id)));
    QCOMPARE(got, found);
}

void TestTabletQr::symbol()
{
    // Input that can't be encoded still yields a symbol object, one that is not ready, which is
    // why the results are used without a null check. "empty" is used again after two more encode
    // calls, so a symbol must outlast later ones.
    QrEncode::QrEncoder encoder;
    QrEncode::QrSymbol *empty = encoder.encode(QString(), 0, QR_ECLEVEL_M);
    QVERIFY(!empty->isReady());
    QCOMPARE(empty->width(), 0);
    QVERIFY(!encoder.encode(QVariant(), 0, QR_ECLEVEL_M)->isReady());
    // Lower-case letters need byte mode, where the largest QR symbol at level M holds 2331 bytes,
    // so 8000 can't fit.
    QVERIFY(!encoder.encode(QString(8000, QLatin1Char('x')), 0, QR_ECLEVEL_M)->isReady());
    QrEncode::QrColorFactory factory(nullptr, Qt::black);
    // A symbol that is not ready gives a null picture, not a blank one.
    QVERIFY(!factory.buildImageFromCode(empty));

    // The picture is the symbol as laid out, with 4 white modules around it: the finder
    // patterns sit in the top-left, top-right and bottom-left corners.
    QrEncode::QrSymbol *code =
        encoder.encode(QStringLiteral("192.168.1.5;8080;12;;2;10;6"), 0, QR_ECLEVEL_M);
    QVERIFY(code->isReady());
    const int w = code->width();
    // The caller owns the picture, hence the unique_ptr.
    std::unique_ptr<QImage> image(factory.buildImageFromCode(*code));
    QVERIFY(image);
    // One pixel per module plus 4 on each side: a symbol 29 modules wide gives a picture of 37 by
    // 37.
    QCOMPARE(image->size(), QSize(w + 8, w + 8));
    // isActive() takes row, then column, while pixelColor() takes x, then y, so a and b change
    // places. Swapping them would mirror the symbol along its diagonal, which leaves the three
    // finder patterns where they are; only comparing each module shows it.
    for (int a = 0; a < w; ++a)
        for (int b = 0; b < w; ++b)
            QCOMPARE(image->pixelColor(4 + b, 4 + a) == QColor(Qt::black), code->isActive(a, b));
    for (int i = 0; i < w + 8; ++i) {
        QCOMPARE(image->pixelColor(i, 0), QColor(Qt::white));
        QCOMPARE(image->pixelColor(w + 7, i), QColor(Qt::white));
    }
}

void TestTabletQr::codeReadsBack_data()
{
    QTest::addColumn<QString>("payload");
    // Thirty ids of four digits and their commas make 149 characters, so this payload needs a much
    // denser symbol than the other rows, in a picture of the same size.
    QStringList many;
    for (int id = 1001; id <= 1030; ++id)
        many.append(QString::number(id));
    QTest::newRow("example") << "192.168.1.5;8080;12;101,102,103;2;10;6";
    QTest::newRow("no archers") << "192.168.1.5;8080;12;;2;10;6";
    QTest::newRow("many archers, two addresses")
        << QStringLiteral("192.168.100.250,10.20.30.40;65535;123456;%1;4;12;6").arg(many.join(','));
}

void TestTabletQr::codeReadsBack()
{
    QFETCH(QString, payload);
    const QImage image = TabletQr::codeImage(payload);
    QCOMPARE(image.size(), QSize(TabletQr::imageSize, TabletQr::imageSize));
    QCOMPARE(scan(image), payload);
}

void TestTabletQr::commandShowsTheCodeOfTheButt()
{
    TestDatabase db;
    const int comp = db.addCompetition(QStringLiteral("Кубок"));
    // Two rounds of 10 series and 30 shots, the same figures the round tables below are built
    // with.
    db.addRound(comp, 1, 18, 10, 30, 0);
    db.addRound(comp, 2, 18, 10, 30, 0);
    // The archer on 3b is added before the one on 3a, so the expected order {a, b} can come only
    // from the target letter. The third archer, on 13a, must stay out of butt 3.
    const int b = db.addArcher(comp, QStringLiteral("Б"), QStringLiteral("Б"), 2, 0,
                               {{QStringLiteral("target"), QStringLiteral("3b")}});
    const int a = db.addArcher(comp, QStringLiteral("А"), QStringLiteral("А"), 2, 0,
                               {{QStringLiteral("target"), QStringLiteral("3a")}});
    db.addArcher(comp, QStringLiteral("В"), QStringLiteral("В"), 2, 0,
                 {{QStringLiteral("target"), QStringLiteral("13a")}});
    QJsonObject competition;
    RoundTable first(nullptr, 1, 10, 30, comp, false, QJsonValue(1), &competition);
    RoundTable second(nullptr, 2, 10, 30, comp, false, QJsonValue(2), &competition);

    // Makes a handler that fills in the butt dialog and confirms it. The text is captured by value
    // because the handler runs after this call has returned. It emits pressed() itself, so the
    // dialog must react to that signal and not to clicked().
    auto typeButt = [](const QString &text) {
        return [text](QWidget *w) {
            w->findChild<QLineEdit *>(QStringLiteral("butt"))->setText(text);
            QPushButton *ok = w->findChild<QPushButton *>();
            emit ok->pressed();
        };
    };
    bool refused = false;
    QString scanned;
    // A butt that is no positive number is refused and asked for again.
    whenShown(QStringLiteral("buttDialog"), [&](QWidget *w) {
        // Each handler is set up before the step that opens its dialog: first the refusal box,
        // then, before that box is closed, the second butt dialog, which gets "3".
        whenShown(QStringLiteral("buttRefused"), [&](QWidget *box) {
            refused = true;
            whenShown(QStringLiteral("buttDialog"), typeButt(QStringLiteral("3")));
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
        });
        typeButt(QStringLiteral("0"))(w);
    });
    whenShown(
        QStringLiteral("tabletQrDialog"),
        [&](QWidget *w) {
            const QLabel *label = w->findChild<QLabel *>(QStringLiteral("qrImage"));
            // The picture is read while the dialog is still open, straight from the label the user
            // would see; rejecting the dialog then lets the command end.
            scanned = scan(label->pixmap().toImage());
            qobject_cast<QDialog *>(w)->reject();
        },
        nullptr, 1500);
    TabletQr::run(nullptr, comp, {&first, &second}, 9123);

    QVERIFY(refused);
    TabletSetup::Payload expected;
    // Addresses differ from machine to machine, so they are taken from the same function the
    // command is expected to use.
    expected.addresses = TabletSetup::hostAddresses();
    expected.port = 9123; // the port the server listens on, not a fixed one
    expected.compId = comp;
    expected.archerIds = {a, b};
    expected.rounds = 2;
    expected.series = 10;
    // 30 shots in 10 series.
    expected.shotsPerSeries = 3;
    QCOMPARE(scanned, TabletSetup::payloadText(expected));
}

void TestTabletQr::commandWithoutServerShowsNoCode()
{
    bool dialog = false;
    // Port 0 stands for a server that is not running. Whatever modal window appears is closed so
    // the command can return, and it must not be the one asking for a butt.
    whenModal([&](QWidget *w) {
        dialog = w->objectName() == QLatin1String("buttDialog");
        w->close();
    });
    TabletQr::run(nullptr, 1, {}, 0);
    QVERIFY(!dialog);
}

QTEST_MAIN(TestTabletQr)
#include "tst_tabletqr.moc"
