// Printed documents rendered through PrintReports into PDFs and read back with pdftotext:
// texts present, in order, on the right page; the shift choice, missing layouts and the
// column options seen from the printed side.
#include "dialogdriver.h"
#include "pdftext.h"
#include "reportengine/templateobjects.h"
#include "reports/columnoptions.h"
#include "reports/printreports.h"
#include "reports/templatesoptions.h"
#include "reportsfixture.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString oddJudge = QStringLiteral("\"Лук\" & Ко [comp_title]");

// A page of a PDF as an image (pdftoppm); a null image when it cannot be made.
QImage pdfPageImage(const QString &pdf, int page, int dpi = 50)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
             QString::number(dpi), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, stem});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QImage();
    return QImage(stem + QStringLiteral(".png"));
}

// The cells of one drawing of a band: left edge and width in template units, in the order
// they are drawn.
using Cells = QList<QPair<int, int>>;

// The first drawing of each band of a document, as the engine lays its fields out: a field
// without a left edge follows the one before it.
class CellRecorder
{
public:
    void record(const FieldObject &field)
    {
        BandObject *band = field.parentBand;
        if (!band)
            return;
        const bool starts = field.rect.left() >= 0;
        if (band != m_current || starts) {
            // Another band, or the band drawn again: only the first drawing counts.
            if (m_current)
                m_done.insert(m_current);
            m_current = band;
            if (m_done.contains(band))
                return;
            m_x = 0;
            m_width = 0;
        }
        if (m_done.contains(band))
            return;
        const int x = starts ? field.rect.left() : m_x + m_width;
        m_x = x;
        m_width = field.rect.width();
        m_cells[band->type == MasterHeader ? 0
                : band->type == MasterData ? 1
                                           : 2]
            .append({x, m_width});
    }
    Cells headings() const { return m_cells[0]; }
    Cells data() const { return m_cells[1]; }

private:
    BandObject *m_current = nullptr;
    QSet<BandObject *> m_done;
    int m_x = 0;
    int m_width = 0;
    Cells m_cells[3];
};

} // namespace

class TestPrintReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void qualificationResults();
    void fourRoundsPrintFourValues();
    void resultsOverSeveralPages();
    void participantsList();
    void judgesList();
    void regionsList();
    void teamResults();
    void schedule();
    void logosReadOncePerPrint();
    void shiftChoice_data();
    void shiftChoice();
    void noLayoutIsTold();
    void columnOptionsChangeTheDocument();
    void headingsOverTheirColumns_data();
    void headingsOverTheirColumns();
    void headerColourReachesTheBands();

private:
    void fillCompetition();
    QString print(void (PrintReports::*slot)());

    std::unique_ptr<ReportsFixture> fx;
    std::unique_ptr<PrintReports> reports;
    std::unique_ptr<PdfPrinter> printer;
    int comp = 0;
};

void TestPrintReports::initTestCase()
{
    if (!havePdftotext())
        QSKIP("pdftotext is not installed (tools/install-deps.sh installs poppler-utils)");
}

void TestPrintReports::init()
{
    fx = std::make_unique<ReportsFixture>();
    reports = std::make_unique<PrintReports>(nullptr);
    printer = std::make_unique<PdfPrinter>(*reports);
    comp = fx->db.addCompetition(QStringLiteral("Первенство области"), QStringLiteral("30.06.2024"),
                                 {{"cdate2", "02.07.2024"}, {"city", "Тула"}, {"usex", 1}});
    reports->comp_id = comp;
}

void TestPrintReports::cleanup()
{
    printer.reset();
    reports.reset();
    fx.reset();
}

QString TestPrintReports::print(void (PrintReports::*slot)())
{
    return printer->print([&] { (reports.get()->*slot)(); });
}

// Two rounds, four archers of recurve (one withdrawn), two judges marked for printing.
void TestPrintReports::fillCompetition()
{
    TestDatabase &db = fx->db;
    db.addRound(comp, 1, 70, 6, 36, 0);
    db.addRound(comp, 2, 70, 6, 36, 0);
    auto archer = [&](const char *last, const char *first, int gender, int r1, int r2,
                      const QVariantMap &more = {}) {
        QVariantMap m = more;
        m.insert("region", "Тульская область");
        const int id = db.addArcher(comp, last, first, 2, gender, m);
        fx->addResult(id, 1, r1, 10, 3, 8);
        fx->addResult(id, 2, r2, 11, 4, 7);
        return id;
    };
    archer("Петров", "Пётр", 0, 320, 318);
    archer("Иванов", "Иван", 0, 330, 325, {{"middlename", "Ильич"}});
    archer("Сидоров", "Семён", 0, 340, 340,
           {{"dropped", 1}, {"dropped_comment", "болезнью"}, {"bdate", "01.01.2000"}});
    archer("Смирнова", "Анна", 1, 300, 301);
    fx->addJudge(comp, oddJudge, "Главный судья", 1, 1);
    fx->addJudge(comp, "Орлова Ольга", "Главный секретарь", 1, 2);
}

void TestPrintReports::qualificationResults()
{
    fillCompetition();
    const QString pdf = print(&PrintReports::printResults);
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(pdfPages(pdf), 1);
    const QString text = pdfText(pdf, 1);
    QVERIFY2(inOrder(text, {"Первенство области", "Квалификационный раунд", "Тула",
                            "30.06-02.07.2024 г."}),
             qPrintable(text));
    // Men ranked, the withdrawn archer after them without a place, then the women.
    QVERIFY2(inOrder(text, {"Классический лук - Мужчины", "1", "Иванов Иван Ильич", "655",
                            "Петров Пётр", "638", "Сидоров Семён", "680",
                            "Классический лук - Женщины", "Смирнова Анна", "601"}),
             qPrintable(text));
    QVERIFY2(inOrder(text, {"Сидоров Семён", "01.01.2000 Тульская область - снят с соревнований "
                                             "в связи с болезнью"}),
             qPrintable(text));
    // A judge's name prints as typed, quotes, ampersand and brackets included.
    QVERIFY2(text.contains(oddJudge + ", Москва,ВК"), qPrintable(text));
    QVERIFY(text.contains("Главный секретарь"));
    // Inner tens are counted: the X column prints, the nines column does not.
    QVERIFY(text.contains(QRegularExpression("Σ +10 +X\\s")));
    QVERIFY(!text.contains(QRegularExpression("10 +X +9")));
    QVERIFY(text.contains("1 стр."));
}

// Rounds numbered with gaps (an older template's 1, 1, 2, 2, 5, 6): each round's value
// prints under its own heading, none blank.
void TestPrintReports::fourRoundsPrintFourValues()
{
    TestDatabase &db = fx->db;
    const QList<QList<int>> rounds{{1, 90, 1}, {1, 70, 2}, {2, 70, 1},
                                   {2, 60, 2}, {5, 50, 0}, {6, 30, 0}}; // number, distance, gender
    for (const QList<int> &r : rounds)
        db.addRound(comp, r[0], r[1], 6, 36, 1, 0, r[2]);
    const int id = db.addArcher(comp, "Орлов", "Олег", 2, 0);
    for (const int n : {1, 2, 5, 6})
        fx->addResult(id, n, 300 + n);
    const QString pdf = print(&PrintReports::printResults);
    QVERIFY(!pdf.isEmpty());
    const QString text = pdfText(pdf, 1);
    // The first two headings ("90/70м", "70/60м") are shortened to fit their columns.
    QVERIFY2(inOrder(text, {"90/7", "70/6", "50м", "30м", "Орлов Олег", "301", "302", "305", "306",
                            "1214"}),
             qPrintable(text));
}

void TestPrintReports::resultsOverSeveralPages()
{
    TestDatabase &db = fx->db;
    db.addRound(comp, 1, 18, 10, 30, 0);
    for (int i = 0; i < 70; ++i) {
        const int id =
            db.addArcher(comp, QStringLiteral("Лучник%1").arg(i, 2, 10, QChar('0')), "И", 2, 0);
        fx->addResult(id, 1, 300 - i);
    }
    const QString pdf = print(&PrintReports::printResults);
    QVERIFY(!pdf.isEmpty());
    QVERIFY(pdfPages(pdf) >= 2);
    const QString first = pdfText(pdf, 1);
    const QString second = pdfText(pdf, 2);
    QVERIFY(first.contains("Лучник00"));
    QVERIFY(!first.contains("Лучник69"));
    QVERIFY(second.contains("Лучник69"));
    // The column header repeats on the continuation page, the title does not.
    QVERIFY(second.contains("Регион"));
    QVERIFY(!second.contains("Квалификационный раунд"));
    QVERIFY(second.contains("2 стр."));
}

void TestPrintReports::participantsList()
{
    fillCompetition();
    fx->db.exec("UPDATE archers SET target = '10A' WHERE lastname = 'Петров'");
    fx->db.exec("UPDATE archers SET target = '9A' WHERE lastname = 'Иванов'");
    const QString pdf = print(&PrintReports::printArchers);
    QVERIFY(!pdf.isEmpty());
    const QString text = pdfText(pdf, 1);
    QVERIFY2(inOrder(text, {"Список участников", "NN", "Мишень", "ФИО", "Регион",
                            "Классический лук - Мужчины", "Сидоров Семён", "9A", "Иванов Иван",
                            "10A", "Петров Пётр", "Классический лук - Женщины", "Смирнова"}),
             qPrintable(text));
    QVERIFY(!text.contains("Смена")); // off by default
}

void TestPrintReports::judgesList()
{
    fillCompetition();
    fx->addJudge(comp, "Не для печати", "Судья", 0, 3);
    const QString pdf = print(&PrintReports::printJudges);
    QVERIFY(!pdf.isEmpty());
    const QString text = pdfText(pdf);
    QVERIFY2(inOrder(text, {"Справка о составе судейской коллегии", "ФИО (полностью)", oddJudge,
                            "Главный судья", "Орлова Ольга", "Не для печати"}),
             qPrintable(text));
    // The summary lists the judges marked for printing once more, below the table.
    QCOMPARE(text.count(oddJudge), 2);
    QCOMPARE(text.count("Не для печати"), 1);
    QVERIFY(text.contains("30.06.2024 г."));
}

void TestPrintReports::regionsList()
{
    fillCompetition();
    fx->db.addArcher(comp, "Гость", "Г", 1, 0, {{"region", "Калужская область"}});
    const QString pdf = print(&PrintReports::printRegions);
    const QString text = pdfText(pdf);
    QVERIFY2(inOrder(text, {"Список регионов участников", "Калужская область", "1",
                            "Тульская область", "4"}),
             qPrintable(text));
}

void TestPrintReports::teamResults()
{
    fillCompetition();
    const QList<QVariant> ids = [&] {
        QList<QVariant> l;
        for (const QString &row : fx->db.rows("SELECT id FROM archers ORDER BY id"))
            l.append(row.toInt());
        return l;
    }();
    fx->addTeam(comp, "Тула-1", 2, 0, 1293, {ids[0].toInt(), ids[1].toInt()}, 42, 30, 14,
                "Тульская область");
    const QString pdf = print(&PrintReports::printTeams);
    const QString text = pdfText(pdf);
    QVERIFY2(inOrder(text, {"Командное первенство - Квалификационный раунд", "Место", "Команда",
                            "Классический лук - Мужчины", "Тула-1", "Тульская область",
                            "Петров Пётр", "638", "1293", "42", "14", "Иванов Иван", "655"}),
             qPrintable(text));
}

void TestPrintReports::schedule()
{
    TestDatabase &db = fx->db;
    const int tpl = db.insert("schedule_templates", {{"title", "Один день"}});
    db.exec("UPDATE competitions SET schedule_template = ? WHERE id = ?", {tpl, comp});
    db.insert("schedule_template_days",
              {{"template_id", tpl}, {"day", 2}, {"start_time", "10:00"}, {"comp_id", 0}});
    db.insert("schedule_template_item", {{"template_id", tpl},
                                         {"day", 2},
                                         {"n", 1},
                                         {"length", 90},
                                         {"etext", "Квалификация 70 м"},
                                         {"itype", 0},
                                         {"comp_id", 0}});
    const QString pdf = print(&PrintReports::printSchedule);
    const QString text = pdfText(pdf);
    QVERIFY2(inOrder(text, {"Расписание", "1 июля 2024, понедельник", "10:00", "01:30",
                            "Квалификация 70 м"}),
             qPrintable(text));
}

// The logos are read when printing starts: a file gone while the pages are painted still
// prints, and a "logo" asked for is the first logo, never a file of a fixed path.
void TestPrintReports::logosReadOncePerPrint()
{
    fillCompetition();
    QTemporaryDir dir;
    const QString path = dir.filePath("logo.png");
    QImage logo(64, 64, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(path));
    const int image = fx->db.insert("images", {{"comp_id", comp}, {"path", path}});
    fx->db.exec("UPDATE competitions SET logo1 = ? WHERE id = ?", {image, comp});

    QImage asked[3];
    reports->previewRunner = [&](ReportEngine &engine) {
        QVERIFY(QFile::remove(path));
        const char *names[] = {"logo1", "logo2", "logo"};
        for (int i = 0; i < 3; ++i)
            emit engine.setValueImage(0, QString::fromLatin1(names[i]), asked[i], 0);
    };
    reports->printResults();
    QCOMPARE(asked[0].pixel(1, 1), QColor(Qt::red).rgb());
    QVERIFY(asked[1].isNull()); // no second logo
    QCOMPARE(asked[2].pixel(1, 1), QColor(Qt::red).rgb());
}

void TestPrintReports::shiftChoice_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("second shift chosen") << false;
    QTest::newRow("choice cancelled") << true;
}

void TestPrintReports::shiftChoice()
{
    QFETCH(bool, cancel);
    fillCompetition();
    fx->db.exec("UPDATE competitions SET shifts = 2 WHERE id = ?", {comp});
    fx->db.exec("UPDATE archers SET shift = 2 WHERE lastname = 'Смирнова'");
    QList<int> asked;
    reports->shiftChooser = [&](int count) -> std::optional<QList<int>> {
        asked.append(count);
        if (cancel)
            return std::nullopt;
        return QList<int>{2};
    };
    for (auto slot : {&PrintReports::printArchers, &PrintReports::printResults}) {
        const QString pdf = print(slot);
        if (cancel) {
            QVERIFY(pdf.isEmpty());
            continue;
        }
        const QString text = pdfText(pdf);
        QVERIFY(text.contains("Смирнова"));
        QVERIFY(!text.contains("Петров"));
    }
    QCOMPARE(asked, (QList<int>{2, 2}));
    QCOMPARE(printer->previews, cancel ? 0 : 2);
}

void TestPrintReports::noLayoutIsTold()
{
    for (int n = 1; n <= 5; ++n)
        fx->db.addRound(comp, n, 18, 10, 30, 0);
    QString told;
    whenModal([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            told = box->text();
        w->close();
    });
    QVERIFY(print(&PrintReports::printResults).isEmpty());
    QVERIFY2(told.contains("5 кругов"), qPrintable(told));
    QCOMPARE(printer->previews, 0);
}

// The options typed in the dialog reach the settings and change the printed document.
void TestPrintReports::columnOptionsChangeTheDocument()
{
    fillCompetition();
    fx->db.exec("UPDATE archers SET dept = 'Динамо'");
    QString text = pdfText(print(&PrintReports::printResults));
    QVERIFY(text.contains("Ведомство"));
    QVERIFY(text.contains("Динамо"));

    {
        TemplatesOptions dialog;
        auto find = [&](const QString &key) -> QWidget * {
            for (QWidget *w : dialog.findChildren<QWidget *>())
                if (w->accessibleName() == key)
                    return w;
            return nullptr;
        };
        auto *dept = qobject_cast<QCheckBox *>(find("results2_dept_enabled"));
        auto *title = qobject_cast<QLineEdit *>(find("results2_region_title"));
        auto *width = qobject_cast<QLineEdit *>(find("results2_archer_width"));
        QVERIFY(dept && title && width);
        dept->setChecked(false);
        title->setText("Субъект РФ");
        width->clear();
        QTest::keyClicks(width, "4x0y0"); // only the digits are taken
        QCOMPARE(width->text(), "400");
        dialog.save();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QSettings *settings = AppContext::instance()->settings;
    QCOMPARE(settings->value("results2_dept_enabled").toBool(), false);
    QCOMPARE(settings->value("results2_archer_width").toString(), "400");
    // Keys of other reports are stored with the values shown.
    QCOMPARE(settings->value("archers_list_shift_enabled").toBool(), false);
    QCOMPARE(settings->value("results3_dept_title").toString(), "Ведомство");

    text = pdfText(print(&PrintReports::printResults));
    QVERIFY(!text.contains("Ведомство"));
    QVERIFY(!text.contains("Динамо"));
    QVERIFY(text.contains("Субъект РФ"));
    QVERIFY(!text.contains("Регион"));

    // A reopened dialog shows what is stored.
    TemplatesOptions again;
    for (QLineEdit *e : again.titleEdits)
        if (e->accessibleName() == "results2_region_title")
            QCOMPARE(e->text(), "Субъект РФ");
}

void TestPrintReports::headingsOverTheirColumns_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("report"); // its column options
    QTest::addColumn<int>("rounds");
    QTest::newRow("participants") << "printArchers"
                                  << "archers_list" << 2;
    QTest::newRow("results of 2 rounds") << "printResults"
                                         << "results2" << 2;
    QTest::newRow("results of 3 rounds") << "printResults"
                                         << "results3" << 3;
    QTest::newRow("results of 4 rounds") << "printResults"
                                         << "results4" << 4;
    QTest::newRow("final results") << "printFinalReport"
                                   << "final_results" << 2;
    QTest::newRow("team final results") << "printTeamReport"
                                        << "team_results" << 2;
    QTest::newRow("judges") << "printJudges"
                            << "judges_list" << 2;
    QTest::newRow("regions") << "printRegions"
                             << "regions_list" << 2;
}

// Every column of the documents whose columns the user sets up has its heading over its
// cells: same left edge, same width. Each column gets a width of its own, so a heading that
// takes another column's width (or a fixed one) shows.
void TestPrintReports::headingsOverTheirColumns()
{
    QFETCH(QString, slot);
    QFETCH(QString, report);
    QFETCH(int, rounds);
    TestDatabase &db = fx->db;
    for (int n = 1; n <= rounds; ++n)
        db.addRound(comp, n, 70, 6, 36, 0);
    QList<int> members;
    for (const char *name : {"Петров", "Иванов", "Смирнов"}) {
        const int id = db.addArcher(comp, name, "Пётр", 2, 0,
                                    {{"region", "Тульская область"}, {"dept", "Динамо"}});
        for (int n = 1; n <= rounds; ++n)
            fx->addResult(id, n, 300, 10, 3, 8);
        members << id;
    }
    fx->addTeam(comp, "Тула", 2, 0, 1800, members);
    fx->addJudge(comp, "Орлова Ольга", "Главный судья");

    QSettings *settings = AppContext::instance()->settings;
    int width = 41;
    int columns = 0;
    for (const ColumnOptions::Report &r : ColumnOptions::reports()) {
        if (r.name != report)
            continue;
        for (const ColumnOptions::Column &c : r.columns) {
            settings->setValue(ColumnOptions::enabledKey(report, c.name), true);
            settings->setValue(ColumnOptions::widthKey(report, c.name), QString::number(width));
            width += 13;
            ++columns;
        }
    }
    QVERIFY(columns > 0);

    CellRecorder cells;
    const auto exportPdf = reports->previewRunner;
    reports->previewRunner = [&](ReportEngine &engine) {
        connect(&engine, &ReportEngine::setField, &engine,
                [&](FieldObject &field) { cells.record(field); });
        exportPdf(engine);
    };
    QVERIFY(!printer->print([&] { QMetaObject::invokeMethod(reports.get(), qPrintable(slot)); })
                 .isEmpty());
    QVERIFY(cells.headings().size() >= columns);
    QCOMPARE(cells.headings(), cells.data());
}

// The header colour of the settings fills the header bands of a printed page (the column
// headings and the title line of the footer) instead of the engine's own colour.
void TestPrintReports::headerColourReachesTheBands()
{
    fillCompetition();
    const QColor colour(0xC0, 0x20, 0xA0);
    AppContext::instance()->settings->setValue("header_color", colour.name());
    const QString pdf = print(&PrintReports::printResults);
    QVERIFY(!pdf.isEmpty());
    const QImage page = pdfPageImage(pdf, 1);
    QVERIFY(!page.isNull());
    auto near = [](QRgb a, const QColor &b) {
        return qAbs(qRed(a) - b.red()) + qAbs(qGreen(a) - b.green()) + qAbs(qBlue(a) - b.blue())
               < 24;
    };
    // The rows the colour fills.
    QList<int> rows;
    for (int y = 0; y < page.height(); ++y) {
        int filled = 0;
        for (int x = 0; x < page.width(); ++x)
            filled += near(page.pixel(x, y), colour) ? 1 : 0;
        if (filled > page.width() / 2)
            rows << y;
    }
    // A band across the page at the column headings near the top, and the footer's title line
    // at the bottom.
    QVERIFY2(!rows.isEmpty(), "no band of the header colour");
    QVERIFY2(rows.first() < page.height() / 3, qPrintable(QString::number(rows.first())));
    QVERIFY2(rows.last() > page.height() * 2 / 3, qPrintable(QString::number(rows.last())));
}

QTEST_MAIN(TestPrintReports)
#include "tst_printreports.moc"
