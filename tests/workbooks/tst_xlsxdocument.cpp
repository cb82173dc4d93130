// The workbook layer, checked in the files it saves: which format a cell ends with,
// numbers and texts, 1-based cells, widths, merges, and how a save replaces a file.
#include "reports/xlsx/document.h"
#include "xlsxreader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The colour reaches the file with its alpha in front, so "#FF0000" here shows up as
// "fill=FFFF0000" in the expected looks.
Xlsx::Format filled(const char *color)
{
    Xlsx::Format f;
    f.setPatternBackgroundColor(QColor(QLatin1String(color)));
    return f;
}

Xlsx::Format bordered(const char *color)
{
    Xlsx::Format f;
    f.setBorderStyle(Xlsx::Format::BorderThin);
    f.setBorderColor(QColor(QLatin1String(color)));
    return f;
}

// A file that cannot be opened gives an empty array. failedSave() compares the result with
// non-empty bytes, so an unreadable file fails the test as a changed one would.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestXlsxDocument : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this slot once before the others and skips them if it fails, so formats() can
    // use m_formats without a null check.
    void initTestCase();
    void formats_data();
    void formats();
    void values_data();
    void values();
    void refusedCalls();
    void columns();
    void merges();
    void saveReplacesFile();
    void failedSave_data();
    void failedSave();

private:
    // Shared by the tests that just need a place for a workbook; values() overwrites its file for
    // each data row. The two save tests list a folder's content and therefore make folders of
    // their own.
    QTemporaryDir m_dir;
    std::unique_ptr<XlsxReader> m_formats;
};

// One sheet where row, column, merge and cell formats meet:
//   columns 1..4: column look (thin black border); row 1: row look (red fill);
//   row 3: merged A3:C3 with the merge look (grey, centred), its first cell written after;
//   B4: written with its own look (green); later written again without one;
//   D5: written before column 4 got a width; F6: outside every formatted row and column.
void TestXlsxDocument::initTestCase()
{
    QVERIFY(m_dir.isValid());
    Xlsx::Document doc;
    Xlsx::Format merge = filled("#AAAAAA");
    merge.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
    doc.write(1, 1, QStringLiteral("row 1"));
    doc.write(1, 6, QStringLiteral("row 1 outside the columns"));
    doc.write(2, 2, QStringLiteral("column only"));
    doc.write(4, 2, QStringLiteral("own"), filled("#00FF00"));
    doc.write(4, 2, QStringLiteral("own, written again"));
    // C4 also lies in red row 4 and bordered column 3, so the cell's own format has two rivals
    // here.
    doc.write(4, 3, QStringLiteral("own beats the row"), filled("#00FF00"));
    // The range is first row, first column, last row, last column, here A3:C3. The merge comes
    // before the write to A3, which passes no format and must not wipe the merge look.
    doc.mergeCells({3, 1, 3, 3}, merge);
    doc.write(3, 1, QStringLiteral("heading"));
    doc.write(5, 4, QStringLiteral("before the column format"));
    doc.write(6, 6, QStringLiteral("plain"));
    // Row and column formats are set after all the writes, so they have to take effect on cells
    // that already exist.
    doc.setRowFormat(1, 1, filled("#FF0000"));
    doc.setRowFormat(4, 4, filled("#FF0000"));
    doc.setColumnFormat(1, 4, bordered("#000000"));
    const QString path = m_dir.filePath(QStringLiteral("formats.xlsx"));
    QVERIFY2(doc.saveAs(path), qPrintable(doc.errorString()));
    m_formats = std::make_unique<XlsxReader>(path);
    QVERIFY2(m_formats->isValid(), qPrintable(m_formats->error()));
}

void TestXlsxDocument::formats_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("look");
    // These are whole looks as XlsxReader builds them. A1 has both a red row and a bordered column
    // but expects the fill alone: the winning format replaces the other, and the two are not
    // blended.
    const QString column = QStringLiteral("border=thin:FF000000");
    const QString row = QStringLiteral("fill=FFFF0000");
    const QString own = QStringLiteral("fill=FF00FF00");
    const QString merge = QStringLiteral("fill=FFAAAAAA align=center");
    QTest::newRow("the row's format beats the column's") << 1 << 1 << row;
    QTest::newRow("the row's format outside the formatted columns") << 1 << 6 << row;
    QTest::newRow("the column's format when the row has none") << 2 << 2 << column;
    QTest::newRow("a merge keeps its look under a later write") << 3 << 1 << merge;
    QTest::newRow("the merge's other cells take its look") << 3 << 3 << merge;
    QTest::newRow("a write without a format keeps the cell's own") << 4 << 2 << own;
    QTest::newRow("a cell's own format beats the row's") << 4 << 3 << own;
    QTest::newRow("a column format given after the write") << 5 << 4 << column;
    QTest::newRow("nothing applies") << 6 << 6 << QString();
}

void TestXlsxDocument::formats()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, look);
    // cellLook() gives an empty string for an absent cell too, so without this check the row
    // "nothing applies" would pass with F6 missing.
    QVERIFY2(m_formats->hasCell(row, column), qPrintable(XlsxReader::cellName(row, column)));
    QCOMPARE(m_formats->cellLook(row, column), look);
}

void TestXlsxDocument::values_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("cell"); // the cell name it lands in
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("text");
    QTest::newRow("int is a number") << 1 << 1 << QVariant(42) << "A1"
                                     << "42" << false;
    QTest::newRow("double is a number") << 2 << 2 << QVariant(2.5) << "B2"
                                        << "2.5" << false;
    // This row and the first one both store the characters 42; the text flag is what tells them
    // apart.
    QTest::newRow("digits in a text stay text") << 1 << 3 << QVariant(QStringLiteral("42")) << "C1"
                                                << "42" << true;
    // Column 27 is the first with two letters, as Z is 26. The non-ASCII text also checks the
    // encoding on the way out and back.
    QTest::newRow("Cyrillic and symbols")
        << 3 << 27 << QVariant(QStringLiteral("Ёлкина Σ «Юг»")) << "AA3"
        << "Ёлкина Σ «Юг»" << true;
    // XFD is 24 * 676 + 6 * 26 + 4 = 16384, the last column of the xlsx format, so this row pins
    // the value of MaxColumns as well.
    QTest::newRow("last column") << 1 << Xlsx::Document::MaxColumns << QVariant(QStringLiteral("x"))
                                 << "XFD1"
                                 << "x" << true;
}

void TestXlsxDocument::values()
{
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, cell);
    QFETCH(QString, stored);
    QFETCH(bool, text);
    QCOMPARE(XlsxReader::cellName(row, column), cell);
    Xlsx::Document doc;
    QVERIFY(doc.write(row, column, value));
    const QString path = m_dir.filePath(QStringLiteral("values.xlsx"));
    QVERIFY2(doc.saveAs(path), qPrintable(doc.errorString()));
    XlsxReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QVERIFY(book.hasCell(row, column));
    QCOMPARE(book.cell(row, column).value, stored);
    QCOMPARE(book.cell(row, column).text, text);
    QCOMPARE(book.lastRow(), row);
}

void TestXlsxDocument::refusedCalls()
{
    Xlsx::Document doc;
    // Rows and columns start at 1, so 0 is refused, and so is one step past either maximum.
    QVERIFY(!doc.write(0, 1, 1));
    QVERIFY(!doc.write(1, 0, 1));
    QVERIFY(!doc.write(Xlsx::Document::MaxRows + 1, 1, 1));
    QVERIFY(!doc.write(1, Xlsx::Document::MaxColumns + 1, 1));
    // The first column, 3, lies after the last column, 1; the width call below has its range
    // reversed in the same way.
    QVERIFY(!doc.mergeCells({2, 3, 2, 1}));
    QVERIFY(!doc.setColumnWidth(3, 2, 10));
    QVERIFY(!doc.setRowFormat(0, 1, filled("#FF0000")));
    // Nothing of the refused calls reached the file; an empty text leaves no cell.
    QVERIFY(doc.write(2, 2, QString()));
    const QString path = m_dir.filePath(QStringLiteral("refused.xlsx"));
    QVERIFY2(doc.saveAs(path), qPrintable(doc.errorString()));
    XlsxReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    // lastRow() is 0 when the sheet holds no cell, which covers the refused writes and the
    // accepted empty text at once.
    QCOMPARE(book.lastRow(), 0);
    QVERIFY(book.merges().isEmpty());
}

// Widths and column formats set by overlapping calls end as one entry per column.
void TestXlsxDocument::columns()
{
    Xlsx::Document doc;
    // Column 2 gets its width before the format call that spans it, columns 3 and 5 to 8 after it,
    // so both orders of overlap are covered.
    doc.setColumnWidth(2, 40);
    doc.setColumnFormat(1, 11, bordered("#000000"));
    doc.setColumnWidth(5, 8, 18);
    doc.setColumnWidth(3, 14);
    doc.write(1, 1, 1);
    const QString path = m_dir.filePath(QStringLiteral("columns.xlsx"));
    QVERIFY2(doc.saveAs(path), qPrintable(doc.errorString()));
    XlsxReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    // Item 0 is column 1. -1 means no width of its own: columns 1, 4 and 9 to 11 carry the border
    // alone, and column 12 was not touched.
    const QList<double> widths = {-1, 40, 14, -1, 18, 18, 18, 18, -1, -1, -1, -1};
    for (int c = 1; c <= 12; ++c) {
        QCOMPARE(book.columnEntries(c), c <= 11 ? 1 : 0);
        QCOMPARE(book.columnWidth(c), widths[c - 1]);
        QCOMPARE(book.columnLook(c), c <= 11 ? QStringLiteral("border=thin:FF000000") : QString());
    }
}

void TestXlsxDocument::merges()
{
    Xlsx::Document doc;
    QVERIFY(doc.mergeCells({2, 1, 2, 11}, filled("#AAAAAA")));
    QVERIFY(doc.mergeCells({3, 2, 4, 3}));
    // C4:E5 shares just the cell C4 with B3:C4, so one common corner is enough for a refusal.
    QVERIFY2(!doc.mergeCells({4, 3, 5, 5}), "a range overlapping another merge");
    doc.write(2, 1, QStringLiteral("Группа"));
    const QString path = m_dir.filePath(QStringLiteral("merges.xlsx"));
    QVERIFY2(doc.saveAs(path), qPrintable(doc.errorString()));
    XlsxReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    // The comparison depends on order: the merges must be stored in the order of the calls,
    // without the refused one.
    QCOMPARE(book.merges(), QStringList({"A2:K2", "B3:C4"}));
    QCOMPARE(book.cell(2, 1).value, QStringLiteral("Группа"));
    // Nothing was written to K2, so its look has to come from the merge.
    QCOMPARE(book.cellLook(2, 11), QStringLiteral("fill=FFAAAAAA"));
}

// An older or planted file of the same name is replaced, and no temporary file is left.
void TestXlsxDocument::saveReplacesFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Results.xlsx"));
    {
        // The inner block ends this object's life before the save, which closes the file and
        // flushes the old bytes to disk.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    Xlsx::Document doc;
    doc.write(1, 1, QStringLiteral("new"));
    QVERIFY2(doc.saveAs(path), qPrintable(doc.errorString()));
    // QDir::Hidden makes a leftover temporary file show even if its name starts with a dot.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Results.xlsx"});
    XlsxReader book(path);
    QVERIFY2(book.isValid(), qPrintable(book.error()));
    QCOMPARE(book.cell(1, 1).value, QStringLiteral("new"));
}

void TestXlsxDocument::failedSave_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder is a file") << "file";
    QTest::newRow("name taken by a folder") << "folder";
    QTest::newRow("read-only folder") << "readonly";
    QTest::newRow("a text too long for a cell") << "content";
}

// A save that cannot complete reports why, and leaves the old file as it was.
void TestXlsxDocument::failedSave()
{
    QFETCH(QString, kind);
    QTemporaryDir folder;
    QString target = folder.filePath(QStringLiteral("Results.xlsx"));
    const QByteArray old = "an older file";
    Xlsx::Document doc;
    doc.write(1, 1, QStringLiteral("new"));
    if (kind == QLatin1String("file")) {
        QFile f(folder.filePath(QStringLiteral("notafolder")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The path runs through a regular file, so nothing can be created below it.
        target = f.fileName() + QStringLiteral("/Results.xlsx");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("Results.xlsx")));
    } else {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
        f.close();
        if (kind == QLatin1String("readonly")) {
            if (::geteuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            // Read and search rights remain, so the old file can still be compared, but no entry
            // can be created, renamed or removed in the folder.
            QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::ExeOwner));
        } else {
            // 40000 characters exceed the 32767 that Excel allows in a cell. The result of the
            // write is not looked at; the failure is expected from saveAs().
            doc.write(2, 1, QString(40000, QLatin1Char('a')));
        }
    }
    // Taken once the obstacle is in place, so the list includes it and a later difference comes
    // from the save.
    const QStringList before =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    QVERIFY(!doc.saveAs(target));
    QVERIFY(!doc.errorString().isEmpty());
    // Gives the write right back so that QTemporaryDir can delete the content when it goes out of
    // scope.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    // These two kinds are the ones that put an older file at the target.
    if (kind == QLatin1String("readonly") || kind == QLatin1String("content"))
        QCOMPARE(readAll(target), old);
}

QTEST_GUILESS_MAIN(TestXlsxDocument)
#include "tst_xlsxdocument.moc"
