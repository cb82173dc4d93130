// What a round holds, by every road its scores take on a competition day: the tablets' routes
// with their real bodies, the desk's sum editor and series write, the results table's typed
// figures. A figure within what the round's shots score on the archer's face is stored; one
// beyond it is refused, the user or the tablet told, and nothing changes. A series sent again
// as it is stored leaves what was typed over its round.
#include "apifixture.h"
#include "core/scoring/scorerules.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"
#include "scoring/roundtable.h"
#include "scoringfixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// "[serie:]rest": the series addressed (1 when not given) and the rest.
int serieOf(const QString &figure, QString *rest)
{
    const int colon = figure.indexOf(QLatin1Char(':'));
    *rest = figure.mid(colon + 1);
    return colon < 0 ? 1 : figure.left(colon).toInt();
}

// "10x,9,11": shots, x marking an inner ten.
QList<ScoreRules::Shot> shotsOf(const QString &text)
{
    QList<ScoreRules::Shot> shots;
    for (QString s : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const bool x = s.endsWith(QLatin1Char('x'));
        shots.append({s.remove(QLatin1Char('x')).toInt(), x ? 1 : 0});
    }
    return shots;
}

// The stored form "result/extra_ten ..." of shots (ScoringFixture::shots).
QString storedForm(const QList<ScoreRules::Shot> &shots)
{
    QStringList out;
    for (const ScoreRules::Shot &s : shots)
        out << QStringLiteral("%1/%2").arg(s.result).arg(s.extraTen);
    return out.join(QLatin1Char(' '));
}

// A tablet's body: every shot with its result and inner-ten mark.
QByteArray tabletBody(const QList<ScoreRules::Shot> &shots)
{
    QJsonArray serie;
    for (const ScoreRules::Shot &s : shots)
        serie.append(QJsonObject{{QStringLiteral("result"), s.result},
                                 {QStringLiteral("extra_ten"), s.extraTen}});
    return compact(QJsonObject{{QStringLiteral("serie"), serie}});
}

int sum(const QList<ScoreRules::Shot> &shots)
{
    int total = 0;
    for (const ScoreRules::Shot &s : shots)
        total += s.result;
    return total;
}

} // namespace

class TestRoundBounds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SKIP_UNLESS_BACKEND_AVAILABLE(); }
    void init();
    void cleanup();
    void figures_data();
    void figures();
    void seriesSentAgain_data();
    void seriesSentAgain();
    void roundLoweredAfterScoring_data();
    void roundLoweredAfterScoring();
    void statusShowsLatestOutcome_data();
    void statusShowsLatestOutcome();

private:
    // Round 1 with a row per "category=face" (a bare face: every division), 10 series of 3;
    // then round 2, the same on the "6-10" face.
    void addRounds(const QString &faces);
    // A tablet's request; "" when it was answered 200, else the status and the error.
    QString tablet(const QByteArray &method, const QByteArray &path, const QByteArray &body = {});
    std::unique_ptr<Results> resultsTable();
    // The tab view in a window, as the desk shows it, with round 1's table current.
    std::unique_ptr<MainTabWidget> desk(QLabel *status, bool onlySum);
    static RoundTable *round1(MainTabWidget &tabs);
    // Types values ("," between fields) into the archer's series of round 1 and leaves the
    // editor with Return.
    void typeSeries(MainTabWidget &tabs, int serie, const QString &values);
    // Types a figure into the results table's column under `heading`, through its editor.
    void typeResult(MainTabWidget &tabs, const QString &heading, const QString &figure);

    std::unique_ptr<ScoringFixture> fx;
    std::unique_ptr<ApiServer> server;
    int comp = 0;
    int archer = 0; // a recurve man
};

void TestRoundBounds::init()
{
    fx = std::make_unique<ScoringFixture>();
    comp = fx->db.addCompetition(QStringLiteral("Кубок"));
    archer = fx->db.addArcher(comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0,
                              {{"target", "1A"}});
    server = std::make_unique<ApiServer>(fx->api.get());
    QVERIFY(server->port() != 0);
}

void TestRoundBounds::cleanup()
{
    server.reset();
    fx.reset();
}

void TestRoundBounds::addRounds(const QString &faces)
{
    for (const QString &row : faces.split(QLatin1Char(','))) {
        const bool division = row.contains(QLatin1Char('='));
        const int category = division ? row.section(QLatin1Char('='), 0, 0).toInt() : 0;
        const int face = row.section(QLatin1Char('='), division ? 1 : 0).toInt();
        fx->db.addRound(comp, 1, 18, 10, 30, face, category);
    }
    fx->db.addRound(comp, 2, 18, 10, 30, 0);
}

QString TestRoundBounds::tablet(const QByteArray &method, const QByteArray &path,
                                const QByteArray &body)
{
    const HttpAnswer a = httpRequest(server->port(), method, path, body);
    if (!a.ok)
        return QStringLiteral("no answer");
    if (a.status == 200)
        return QString();
    return QStringLiteral("%1 %2").arg(a.status).arg(
        QJsonDocument::fromJson(a.body).object().value(QStringLiteral("error")).toString());
}

std::unique_ptr<Results> TestRoundBounds::resultsTable()
{
    auto t = std::make_unique<Results>(nullptr);
    t->compId = comp;
    t->updateData();
    return t;
}

std::unique_ptr<MainTabWidget> TestRoundBounds::desk(QLabel *status, bool onlySum)
{
    QSqlDatabase handle = QSqlDatabase::database();
    auto tabs = std::make_unique<MainTabWidget>(nullptr, fx->api.get(), nullptr, status, &handle);
    tabs->setOnlySum(onlySum);
    tabs->resize(1200, 600);
    tabs->show();
    QApplication::setActiveWindow(tabs.get());
    if (!QTest::qWaitForWindowActive(tabs.get()))
        return nullptr;
    tabs->setCurrentIndex(1);
    if (RoundTable *r1 = round1(*tabs))
        tabs->personalRounds()->setCurrentWidget(r1);
    return tabs;
}

RoundTable *TestRoundBounds::round1(MainTabWidget &tabs)
{
    for (RoundTable *table : tabs.roundTables()) {
        if (table->roundNumber() == 1)
            return table;
    }
    return nullptr;
}

void TestRoundBounds::typeSeries(MainTabWidget &tabs, int serie, const QString &values)
{
    RoundTable *r1 = round1(tabs);
    QVERIFY(r1);
    tabs.personalRounds()->setCurrentWidget(r1);
    QCOMPARE(r1->item(1, 0)->text().toInt(), archer);
    r1->setCurrentCell(1, 2 + serie);
    r1->edit(r1->model()->index(1, 2 + serie));
    QTRY_VERIFY(focusedField());
    const QStringList fields = values.split(QLatin1Char(','));
    for (int i = 0; i < fields.size(); ++i) {
        focusedField()->selectAll();
        typeIntoField(fields.at(i));
        pressInField(i + 1 < fields.size() ? Qt::Key_Space : Qt::Key_Return);
    }
}

void TestRoundBounds::typeResult(MainTabWidget &tabs, const QString &heading, const QString &figure)
{
    Results *t = tabs.results;
    tabs.personalRounds()->setCurrentWidget(t);
    int row = -1, column = -1;
    for (int r = 0; r < t->rowCount(); ++r)
        row = t->item(r, 2) && t->item(r, 2)->text().toInt() == archer ? r : row;
    for (int c = 0; c < t->columnCount(); ++c)
        column = t->horizontalHeaderItem(c)->text().trimmed() == heading ? c : column;
    QVERIFY(row >= 0 && column >= 0);
    t->setCurrentCell(row, column);
    t->editItem(t->item(row, column));
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = qobject_cast<QLineEdit *>(QApplication::focusWidget())));
    editor->selectAll();
    QTest::keyClicks(editor, figure);
    QTest::keyClick(editor, Qt::Key_Return);
}

void TestRoundBounds::figures_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("faces");  // round 1's faces (ScoreRules::faceName order)
    QTest::addColumn<bool>("older");     // series 1 and 2 of round 1 hold 400 each
    QTest::addColumn<QString>("figure"); // "[serie:]shots" or "[serie:]sum", or what is typed
    QTest::addColumn<bool>("stored");

    // Round 1: 10 series of 3 shots, 30 in all; round 2 (face "6-10") 30 more.
    // clang-format off
    QTest::newRow("tablet: 11 on a ten face")           << "tablet series" << "1" << false << "11,11,11" << false;
    QTest::newRow("tablet: an inner ten that is a 5")   << "tablet series" << "1" << false << "5x"       << false;
    QTest::newRow("tablet: an inner ten and a 1")       << "tablet series" << "1" << false << "10x,10,1" << true;
    QTest::newRow("tablet: below the lowest of 6-10")   << "tablet series" << "0" << false << "3,1,10"   << false;
    QTest::newRow("tablet: a miss and 6 on 6-10")       << "tablet series" << "0" << false << "0,6,10x"  << true;
    QTest::newRow("tablet: 11 on 5,8,10,11")            << "tablet series" << "4" << false << "11,11,8"  << true;
    QTest::newRow("tablet: 9 on 5,8,10,11")             << "tablet series" << "4" << false << "9"        << false;
    QTest::newRow("tablet: an inner ten on 5,8,10,11")  << "tablet series" << "4" << false << "10x"      << false;
    QTest::newRow("tablet: 11 on his own face")         << "tablet series" << "0=1,2=4" << false << "11,11,11" << true;
    QTest::newRow("tablet: 11 on another's face")       << "tablet series" << "0=4,2=1" << false << "11,11,11" << false;
    QTest::newRow("tablet: a series lowering a round left beyond it") << "tablet series" << "1" << true << "1:10,10,10" << true;
    QTest::newRow("tablet: a series raising a round left beyond it")  << "tablet series" << "1" << true << "3:1"        << false;
    QTest::newRow("tablet sum: 31 for 3 shots of 10")   << "tablet sum" << "1" << false << "31"   << false;
    QTest::newRow("tablet sum: 30 for 3 shots of 10")   << "tablet sum" << "1" << false << "30"   << true;
    QTest::newRow("tablet sum: 34 for 3 shots of 11")   << "tablet sum" << "4" << false << "34"   << false;
    QTest::newRow("tablet sum: 33 for 3 shots of 11")   << "tablet sum" << "4" << false << "33"   << true;
    QTest::newRow("tablet sum: lowering a round left beyond it") << "tablet sum" << "1" << true << "2:30" << true;
    QTest::newRow("tablet sum: 31 for 3 shots, no face for his division") << "tablet sum" << "1=4" << false << "31" << false;
    QTest::newRow("tablet sum: 30 for 3 shots, no face for his division") << "tablet sum" << "1=4" << false << "30" << true;
    QTest::newRow("desk sum editor: 31 for 3 shots of 10") << "desk sum editor" << "1" << false << "31" << false;
    QTest::newRow("desk sum editor: 30 for 3 shots of 10") << "desk sum editor" << "1" << false << "30" << true;
    QTest::newRow("desk series: 4 shots in a series of 3") << "desk series" << "1" << false << "10,10,10,10" << false;
    QTest::newRow("desk series: 3 shots")               << "desk series" << "1" << false << "10,10,10" << true;
    QTest::newRow("results table: 301 for 30 shots on 6-10") << "results table: 1 круг" << "0" << false << "301" << false;
    QTest::newRow("results table: 300 for 30 shots on 6-10") << "results table: 1 круг" << "0" << false << "300" << true;
    QTest::newRow("results table: 331 for 30 shots on 5,8,10,11") << "results table: 1 круг" << "4" << false << "331" << false;
    QTest::newRow("results table: 330 for 30 shots on 5,8,10,11") << "results table: 1 круг" << "4" << false << "330" << true;
    QTest::newRow("results table: 301 in round 2 on 6-10 beside 5,8,10,11") << "results table: 2 круг" << "4" << false << "301" << false;
    QTest::newRow("results table: 300 in round 2 on 6-10 beside 5,8,10,11") << "results table: 2 круг" << "4" << false << "300" << true;
    QTest::newRow("results table: 61 tens in 60 shots") << "results table: 10" << "0" << false << "61" << false;
    QTest::newRow("results table: 60 tens in 60 shots") << "results table: 10" << "0" << false << "60" << true;
    QTest::newRow("results table: 61 inner tens in 60 shots") << "results table: X" << "0" << false << "61" << false;
    // clang-format on
}

void TestRoundBounds::figures()
{
    QFETCH(QString, road);
    QFETCH(QString, faces);
    QFETCH(bool, older);
    QFETCH(QString, figure);
    QFETCH(bool, stored);
    addRounds(faces);
    TestDatabase &db = fx->db;
    // A series stored before, which a refused one leaves as it is.
    QVERIFY(fx->api->serie(archer, 1, 1, ScoreRules::shotObjects({{8, 0}, {8, 0}, {8, 0}}, 1, 1)));
    if (older) {
        // What an older version let a sum-only desk store: 800 in a round that scores 300.
        db.exec("DELETE FROM shots WHERE archer_id = ?", {archer});
        db.exec("UPDATE series SET s = 400 WHERE archer_id = ?", {archer});
        db.insert("series", {{"archer_id", archer}, {"serie", 2}, {"round", 1}, {"s", 400}});
        db.exec("UPDATE round_results SET result = 800, nines = 0 WHERE archer_id = ?", {archer});
    }
    fx->api->archers(comp, 0);
    const QString before = db.dump();

    QString rest;
    const int serie = serieOf(figure, &rest);
    const QString id = QString::number(archer);
    QString told;            // what the tablet or the user was told; empty when nothing
    QString expected, holds; // the figure as it should be stored, and what is stored
    if (road == u"tablet series" || road == u"desk series") {
        const QList<ScoreRules::Shot> shots = shotsOf(rest);
        if (road == u"tablet series") {
            told = tablet("POST", QStringLiteral("/serie/%1/%2/1").arg(id).arg(serie).toLatin1(),
                          tabletBody(shots));
        } else if (!fx->api->serie(archer, serie, 1, ScoreRules::shotObjects(shots, serie, 1))) {
            told = QStringLiteral("API::serie refused");
        }
        expected = storedForm(shots) + QStringLiteral(" = %1").arg(sum(shots));
        holds = fx->shots(archer, 1, serie)
                + QStringLiteral(" = %1").arg(fx->seriesSum(archer, 1, serie));
    } else if (road == u"tablet sum") {
        told = tablet(
            "GET", QStringLiteral("/serie_sum/%1/%2/1/%3").arg(id).arg(serie).arg(rest).toLatin1());
        expected = rest;
        holds = QString::number(fx->seriesSum(archer, 1, serie));
    } else if (road == u"desk sum editor") {
        QLabel status;
        auto tabs = desk(&status, true);
        QVERIFY(tabs);
        typeSeries(*tabs, serie, rest);
        // A series not taken is said in red, with the reason.
        const QString notStored = QStringLiteral("Серия %1 круга 1 не сохранена: ").arg(serie);
        if (stored)
            QTRY_COMPARE(fx->seriesSum(archer, 1, serie), rest.toInt());
        else
            QTRY_VERIFY(status.text().startsWith(notStored));
        told = status.text().startsWith(notStored) ? status.text() : QString();
        expected = rest;
        holds = QString::number(fx->seriesSum(archer, 1, serie));
    } else {
        const QString heading = road.section(QStringLiteral(": "), 1);
        auto t = resultsTable();
        QSignalSpy failed(t.get(), &Results::writeFailed);
        int row = -1, column = -1;
        for (int r = 0; r < t->rowCount(); ++r)
            row = t->item(r, 2) && t->item(r, 2)->text() == id ? r : row;
        for (int c = 0; c < t->columnCount(); ++c)
            column = t->horizontalHeaderItem(c)->text().trimmed() == heading ? c : column;
        QVERIFY(row >= 0 && column >= 0);
        t->item(row, column)->setText(figure);
        if (!failed.isEmpty())
            told = failed.at(0).at(0).toString();
        // A count over every round, or the total of the round under the heading ("2 круг").
        QVariantList binds{archer};
        QString what =
            heading == u"10" ? QStringLiteral("SUM(tens)") : QStringLiteral("SUM(extra_tens)");
        if (heading != u"10" && heading != u"X") {
            what = QStringLiteral("SUM(CASE WHEN round = ? THEN result ELSE 0 END)");
            binds.prepend(heading.section(QLatin1Char(' '), 0, 0).toInt());
        }
        expected = figure;
        holds = db.value("SELECT " + what + " FROM round_results WHERE archer_id = ?", binds)
                    .toString();
    }

    if (stored) {
        QVERIFY2(told.isEmpty(), qPrintable(told));
        QCOMPARE(holds, expected);
    } else {
        QVERIFY2(!told.isEmpty(), "refused without a word");
        if (road.startsWith(QLatin1String("tablet")))
            QVERIFY2(told.startsWith(QLatin1String("400 ")), qPrintable(told));
        QCOMPARE(db.dump(), before);
    }
}

void TestRoundBounds::seriesSentAgain_data()
{
    QTest::addColumn<QString>("heading"); // the results table's column typed into
    QTest::addColumn<QString>("typed");
    // The archer's round rows lost after the figure was typed (a file can leave them out).
    QTest::addColumn<bool>("lost");
    // The tablet's, "%A" the archer; "desk " before it: the same series through the desk's road.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("shown"); // the figure afterwards, stored and in the table

    // Round 1: series 1 "10,10,9" and series 2 the sum 27; round 2: series 1 "10,9,9". Three
    // tens, two of them in round 1.
    const QByteArray same2 = R"({"serie":[{"result":10},{"result":9},{"result":9}]})";
    const QByteArray same1 =
        R"({"serie":[{"result":10,"extra_ten":0},{"result":10,"extra_ten":0},{"result":9,"extra_ten":0}]})";
    // clang-format off
    QTest::newRow("tens, a series of round 2 sent again")   << "10"     << "4"   << false << QByteArray("/serie/%A/1/2") << same2 << 4;
    QTest::newRow("tens, a series of round 2 changed")      << "10"     << "4"   << false << QByteArray("/serie/%A/1/2")
        << QByteArray(R"({"serie":[{"result":9},{"result":9},{"result":9}]})") << 3;
    QTest::newRow("tens, shots after a sum of the same sum") << "10"    << "4"   << false << QByteArray("/serie/%A/2/1")
        << QByteArray(R"({"serie":[{"result":10},{"result":10},{"result":7}]})") << 5;
    QTest::newRow("round total, a series sent again")       << "1 круг" << "250" << false << QByteArray("/serie/%A/1/1") << same1 << 250;
    QTest::newRow("round total, a sum sent again")          << "1 круг" << "250" << false << QByteArray("/serie_sum/%A/2/1/27") << QByteArray() << 250;
    QTest::newRow("round total, a series typed again at the desk") << "1 круг" << "250" << false << QByteArray("desk /serie/%A/1/1") << same1 << 250;
    QTest::newRow("round total, a sum typed again at the desk") << "1 круг" << "250" << false << QByteArray("desk /serie_sum/%A/2/1/27") << QByteArray() << 250;
    QTest::newRow("round total, a series changed")          << "1 круг" << "250" << false << QByteArray("/serie/%A/1/1")
        << QByteArray(R"({"serie":[{"result":10},{"result":10},{"result":10}]})") << 57;
    QTest::newRow("round total, a series sent again without its round row") << "1 круг" << "250" << true << QByteArray("/serie/%A/1/1") << same1 << 56;
    // clang-format on
}

// A tablet that did not hear its answer sends the series again: the typed figure stays. A
// changed series recounts its own round, which holds its own share of a typed count only. A
// series is the same only with the same shots, and only where its round has its row.
void TestRoundBounds::seriesSentAgain()
{
    QFETCH(QString, heading);
    QFETCH(QString, typed);
    QFETCH(bool, lost);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, body);
    QFETCH(int, shown);
    addRounds(QStringLiteral("0"));
    API &api = *fx->api;
    QVERIFY(api.serie(archer, 1, 1, ScoreRules::shotObjects({{10, 0}, {10, 0}, {9, 0}}, 1, 1)));
    QVERIFY(api.serie_sum(archer, 2, 1, 27));
    QVERIFY(api.serie(archer, 1, 2, ScoreRules::shotObjects({{10, 0}, {9, 0}, {9, 0}}, 1, 2)));
    api.archers(comp, 0);

    auto t = resultsTable();
    const auto cell = [&]() -> QTableWidgetItem * {
        int column = -1;
        for (int c = 0; c < t->columnCount(); ++c)
            column = t->horizontalHeaderItem(c)->text().trimmed() == heading ? c : column;
        for (int r = 0; r < t->rowCount(); ++r) {
            if (t->item(r, 2) && t->item(r, 2)->text().toInt() == archer)
                return t->item(r, column);
        }
        return nullptr;
    };
    QSignalSpy failed(t.get(), &Results::writeFailed);
    QVERIFY(cell());
    cell()->setText(typed);
    QCOMPARE(failed.count(), 0);
    QTRY_COMPARE(cell()->text(), typed);
    if (lost)
        fx->db.exec("DELETE FROM round_results WHERE archer_id = ?", {archer});
    // The desk's copy of the archers, read with the figure typed.
    api.archers(comp, 0);
    const QJsonArray cached = api.archersCache;

    QSignalSpy updated(&api, &API::updateResults);
    const QByteArray path = request.replace("%A", QByteArray::number(archer));
    if (path.startsWith("desk ")) {
        // "/route/archer/serie/round[/sum]"
        const QList<QByteArray> at = path.mid(5).split('/');
        const ApiResult r =
            body.isEmpty()
                ? api.storeSerieSum(archer, at.at(3).toInt(), at.at(4).toInt(), at.at(5).toInt())
                : api.storeSerie(archer, at.at(3).toInt(), at.at(4).toInt(),
                                 QJsonDocument::fromJson(body)
                                     .object()
                                     .value(QStringLiteral("serie"))
                                     .toArray());
        QVERIFY2(r.ok(), qPrintable(r.message));
    } else {
        QCOMPARE(tablet(body.isEmpty() ? "GET" : "POST", path, body), QString());
    }
    const QString column = heading == u"10" ? QStringLiteral("SUM(tens)")
                                            : QStringLiteral("SUM(CASE WHEN round = 1 THEN "
                                                             "result ELSE 0 END)");
    QCOMPARE(fx->db.value("SELECT " + column + " FROM round_results WHERE archer_id = ?", {archer})
                 .toInt(),
             shown);
    // Nothing to tell the tables, nor to patch in the desk's copy, when nothing changed.
    QCOMPARE(updated.isEmpty(), shown == typed.toInt());
    if (updated.isEmpty())
        QCOMPARE(api.archersCache, cached);
    t->updateData();
    QCOMPARE(cell()->text(), QString::number(shown));
}

void TestRoundBounds::roundLoweredAfterScoring_data()
{
    QTest::addColumn<int>("serie");
    QTest::addColumn<QString>("shots");
    QTest::addColumn<bool>("stored");

    // clang-format off
    QTest::newRow("as many shots as the series replaces") << 1  << "10,10,10" << true;
    QTest::newRow("more shots than the series replaces")  << 10 << "8,8,8"    << false;
    // clang-format on
}

// Round 1 of 10 series of 3 holds 29 shots (series 10 of 2) when its shots are lowered to 27.
// A corrected series that adds no shot to it is stored, so that it can be mended; one that
// adds shots is refused.
void TestRoundBounds::roundLoweredAfterScoring()
{
    QFETCH(int, serie);
    QFETCH(QString, shots);
    QFETCH(bool, stored);
    addRounds(QStringLiteral("0"));
    for (int s = 1; s <= 10; ++s) {
        QVERIFY(fx->api->serie(archer, s, 1,
                               ScoreRules::shotObjects(shotsOf(s < 10 ? "8,8,8" : "8,8"), s, 1)));
    }
    fx->db.exec("UPDATE rounds SET shots = 27 WHERE comp_id = ? AND n = 1", {comp});
    const QString before = fx->db.dump();

    const QList<ScoreRules::Shot> sent = shotsOf(shots);
    const QString told =
        tablet("POST", QStringLiteral("/serie/%1/%2/1").arg(archer).arg(serie).toLatin1(),
               tabletBody(sent));
    if (stored) {
        QVERIFY2(told.isEmpty(), qPrintable(told));
        QCOMPARE(fx->shots(archer, 1, serie), storedForm(sent));
    } else {
        QVERIFY2(told.startsWith(QLatin1String("400 ")), qPrintable(told));
        QCOMPARE(fx->db.dump(), before);
    }
}

void TestRoundBounds::statusShowsLatestOutcome_data()
{
    QTest::addColumn<QString>("road");     // "series", "sum" or a results table's heading
    QTest::addColumn<QString>("faces");    // round 1's faces, as in figures()
    QTest::addColumn<QString>("refused");  // typed first (series 2 of round 1)
    QTest::addColumn<QString>("reason");   // what the status line gives as the reason
    QTest::addColumn<QString>("accepted"); // typed next, into the same cell
    QTest::addColumn<QString>("holds");    // what is stored then

    // clang-format off
    QTest::newRow("series: 7 on 5,8,10,11")
        << "series" << "4" << "7,8,10" << "shot 1: 7 is not a score of the target face \"5,8,10,11\""
        << "8,8,10" << "8/0 8/0 10/0 = 26";
    QTest::newRow("series: 15 on 6-10 is no inner ten")
        << "series" << "0" << "10,15,10" << "shot 2: 15 is not a score of the target face \"6-10\""
        << "10,11,10" << "10/0 10/1 10/0 = 30";
    QTest::newRow("series: 15 on 5,8,10,11 is no miss")
        << "series" << "4" << "15,10,8" << "shot 1: 15 is not a score of the target face \"5,8,10,11\""
        << "11,10,3" << "11/0 10/0 0/0 = 21";
    QTest::newRow("sum: 70 for 3 shots of 10")
        << "sum" << "1" << "70" << "the series sum 70 is outside 0..30" << "30" << "30";
    QTest::newRow("results table: 400 for 30 shots on 6-10")
        << "1 круг" << "0" << "400" << "нужно целое число от 0 до 300, а введено \"400\""
        << "300" << "300";
    // clang-format on
}

// What the operator typed last is what the status line speaks of: a refusal in red with the
// data service's or the table's reason, then a stored entry in the ordinary colour.
void TestRoundBounds::statusShowsLatestOutcome()
{
    QFETCH(QString, road);
    QFETCH(QString, faces);
    QFETCH(QString, refused);
    QFETCH(QString, reason);
    QFETCH(QString, accepted);
    QFETCH(QString, holds);
    addRounds(faces);
    QVERIFY(fx->api->serie(archer, 1, 1, ScoreRules::shotObjects({{8, 0}, {8, 0}, {8, 0}}, 1, 1)));
    fx->api->archers(comp, 0);
    const bool table = road != u"series" && road != u"sum";
    QLabel status;
    auto tabs = desk(&status, road == u"sum");
    QVERIFY(tabs);
    const auto type = [&](const QString &figure) {
        if (table)
            typeResult(*tabs, road, figure);
        else
            typeSeries(*tabs, 2, figure);
    };
    const auto stored = [&] {
        if (table)
            return fx->db
                .value("SELECT result FROM round_results WHERE archer_id = ? AND round = 1",
                       {archer})
                .toString();
        if (road == u"sum")
            return QString::number(fx->seriesSum(archer, 1, 2));
        return fx->shots(archer, 1, 2) + QStringLiteral(" = %1").arg(fx->seriesSum(archer, 1, 2));
    };
    const QString refusal = table ? QStringLiteral("Исправление не сохранено: ")
                                  : QStringLiteral("Серия 2 круга 1 не сохранена: ");
    const QString success = table ? QStringLiteral("Исправление сохранено")
                                  : QStringLiteral("Серия 2 круга 1 сохранена");
    const QString before = fx->db.dump();

    type(refused);
    QTRY_VERIFY2(status.text().startsWith(refusal), qPrintable(status.text()));
    QVERIFY2(status.text().contains(reason), qPrintable(status.text()));
    QCOMPARE(status.styleSheet(), QStringLiteral("color:red"));
    QCOMPARE(fx->db.dump(), before);

    type(accepted);
    QTRY_COMPARE(status.text(), success);
    QCOMPARE(status.styleSheet(), QString());
    QCOMPARE(stored(), holds);
}

QTEST_MAIN(TestRoundBounds)
#include "tst_roundbounds.moc"
