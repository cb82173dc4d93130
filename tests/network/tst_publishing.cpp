// Publishing a competition to a fake web service on loopback: the document that arrives,
// what is stored from each kind of answer, and that tablets are served meanwhile.
#include "../api/apifixture.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/gzip.h"
#include "core/publishing/publishing.h"
#include "mainwindow/publishing/publishcompetition.h"

#include "dialogdriver.h"
#include "fakehttpserver.h"
#include "testdatabase.h"

#include <QAbstractButton>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// The path the client is expected to add to the service address kept in the settings.
const QString kPublishPath = QStringLiteral("/api/publish");

// Every log message of the run, to check what is never written there.
QStringList *s_log = nullptr;
// Installed as the Qt message handler for the length of one publication. While s_log is null,
// messages are dropped.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (s_log)
        s_log->append(message);
}

// A script for the dialogs of one publication and a record of what they showed. The test fills in
// address and publish beforehand and reads the other fields once publish() has returned. The
// handlers keep a pointer to it, so it must outlive the run.
struct Dialogs
{
    QString address;     // typed when the address is asked for ("": cancel)
    bool publish = true; // the answer to the question
    QStringList seen;    // object names (or class names) in order
    QString question;    // the question's text
    QString outcome;     // the text of the link or failure box
};

// Answers the dialogs of one publication until it ends.
void drive(Dialogs *d, int left = 6)
{
    // Each handled dialog uses up one step, so a flow that keeps asking stops being answered after
    // six dialogs instead of looping for ever.
    if (left == 0)
        return;
    // Handles one modal widget. When another dialog is to follow, the handler calls drive() again
    // before it returns, which arms the next one; without that the next dialog would stay open and
    // block the test.
    whenModal([d, left](QWidget *w) {
        if (auto *input = qobject_cast<QInputDialog *>(w)) {
            d->seen.append(QStringLiteral("address"));
            // Cancelling ends the publication, so no further handler is armed.
            if (d->address.isEmpty()) {
                input->reject();
                return;
            }
            input->setTextValue(d->address);
            input->accept();
            drive(d, left - 1);
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(w);
        // An unexpected dialog is closed without being recorded, and the chain ends there. The
        // test then fails on its outcome or on seen rather than hanging.
        if (!box) {
            w->close();
            return;
        }
        d->seen.append(box->objectName());
        // The question is told apart from the final box by its object name. After Yes one more box
        // is expected, with the link or the failure; after No nothing follows.
        if (box->objectName() == QLatin1String("publishQuestion")) {
            d->question = box->text();
            box->button(d->publish ? QMessageBox::Yes : QMessageBox::No)->click();
            if (d->publish)
                drive(d, left - 1);
            return;
        }
        // Any other message box is taken as the last one: its text is kept and no new handler is
        // armed.
        d->outcome = box->text();
        box->button(QMessageBox::Ok)->click();
    });
}

// The JSON object a request carried, unpacked from gzip. A body that is not gzip or not a JSON
// object gives an empty object, so comparisons on its fields fail instead of crashing.
QJsonObject received(const FakeHttpServer::Request &r)
{
    QByteArray plain;
    if (!gzipDecompress(r.body, &plain))
        return {};
    return QJsonDocument::fromJson(plain).object();
}

} // namespace

// Every test runs the real publication, dialogs included, against m_web and then compares the
// requests, the dialogs and the database. Server, API and database are created anew by init() for
// each test and each data row, so ids, requests and stored keys do not carry over.
class TestPublishing : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void documentAndFirstPublication();
    void secondPublicationSendsTheEditKey();
    void numericEditKeyIsStoredWhole_data();
    void numericEditKeyIsStoredWhole();
    void unusableAnswers_data();
    void unusableAnswers();
    void onlySentArchersGetTheServiceIds();
    void answerWithoutArchers();
    void declinedOrNoAddressSendsNothing_data();
    void declinedOrNoAddressSendsNothing();
    void tabletsAreServedWhileThePublicationWaits();

private:
    void seed();
    PublishCompetition::Outcome publish(Dialogs *dialogs);
    // Answers with a fixed length and a JSON content type. The body is sent exactly as given, so
    // tests can also use it for text that is not valid JSON.
    static void answerJson(QTcpSocket *s, const QByteArray &json, int status = 200)
    {
        FakeHttpServer::reply(s, status, json, FakeHttpServer::Framing::Length,
                              {{"Content-Type", "application/json"}});
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<API> m_api;
    std::unique_ptr<FakeHttpServer> m_web;
    QLabel m_status;
    // Ids of the rows made by seed(). They are put into answers and expected documents instead of
    // literal numbers, because the database hands them out.
    int m_comp = 0, m_other = 0, m_ivanov = 0, m_petrova = 0, m_foreign = 0, m_team = 0;
};

void TestPublishing::initTestCase()
{
    SKIP_UNLESS_BACKEND_AVAILABLE();
}

// The service address is stored in advance, so a publication normally starts with the question;
// tests that need the address dialog remove or replace the setting.
void TestPublishing::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isOpen());
    m_api = std::make_unique<API>();
    // Bounds the wait for the service, so a test whose answer does not come fails after about two
    // seconds.
    m_api->requestTimeoutMs = 2000;
    m_web = std::make_unique<FakeHttpServer>();
    AppContext::instance()->settings->setValue(QLatin1String(Publishing::settingsKey),
                                               m_web->url(QString()));
    m_status.clear();
    seed();
}

// Runs after failed tests too. The address is removed because the settings belong to the
// application context and outlive a single test, while the port in it is gone with m_web. The API
// goes before the database.
void TestPublishing::cleanup()
{
    AppContext::instance()->settings->remove(QLatin1String(Publishing::settingsKey));
    m_web.reset();
    m_api.reset();
    m_db.reset();
}

// Fills one competition with at least one row for most lists of the published document, and a
// second competition whose data must stay out of it. The expected JSON in
// documentAndFirstPublication() mirrors these values, so a change here needs the same change
// there.
void TestPublishing::seed()
{
    TestDatabase &db = *m_db;
    m_comp = db.addCompetition(QStringLiteral("Кубок города"), QStringLiteral("01.06.2024"),
                               {{QStringLiteral("city"), QStringLiteral("Казань")},
                                {QStringLiteral("cdate2"), QStringLiteral("02.06.2024")},
                                {QStringLiteral("shifts"), 2}});
    // Exists to show that publishing m_comp neither sends nor changes the rows of another
    // competition.
    m_other = db.addCompetition(QStringLiteral("Другое"), QStringLiteral("03.06.2024"));
    // Appears in the document as round 1 with distance 18, 10 series, 30 shots and target 0.
    db.addRound(m_comp, 1, 18, 10, 30, 0);
    m_ivanov = db.addArcher(m_comp, QStringLiteral("Иванов"), QStringLiteral("Иван"), 2, 0,
                            {{QStringLiteral("target"), QStringLiteral("1a")},
                             {QStringLiteral("city"), QStringLiteral("Казань")}});
    // Has no target, city or series, so the document must show empty strings and empty arrays for
    // her rather than leave the fields out.
    m_petrova = db.addArcher(m_comp, QStringLiteral("Петрова"), QStringLiteral("Анна"), 1, 1);
    // Starts with ext_id 77, so an overwrite by the service's answer would be visible; a default
    // of 0 could not be told from an untouched row as clearly.
    m_foreign = db.addArcher(m_other, QStringLiteral("Чужой"), QStringLiteral("Пётр"), 2, 0,
                             {{QStringLiteral("ext_id"), 77}});
    // The X is worth 10 and is also marked as an extra ten: 10 + 9 + 10 = 29, the sum expected for
    // the series and for the round.
    db.addSeries(m_ivanov, 1, 1, {10, 9, TestDatabase::X});
    db.addSeries(m_foreign, 1, 1, {1, 1, 1});
    m_team =
        db.insert(QStringLiteral("teams"), {{QStringLiteral("comp_id"), m_comp},
                                            {QStringLiteral("title"), QStringLiteral("Казань")},
                                            {QStringLiteral("city"), QStringLiteral("Казань")},
                                            {QStringLiteral("points"), 29},
                                            {QStringLiteral("category"), 2},
                                            {QStringLiteral("gender"), 0},
                                            {QStringLiteral("extras"), 1},
                                            {QStringLiteral("tens"), 1},
                                            {QStringLiteral("nines"), 1}});
    // Only the archer's id and points are sent for a member, nested inside the team.
    db.insert(QStringLiteral("team_members"), {{QStringLiteral("comp_id"), m_comp},
                                               {QStringLiteral("team_id"), m_team},
                                               {QStringLiteral("archer_id"), m_ivanov},
                                               {QStringLiteral("points"), 29}});
    db.insert(QStringLiteral("divizions"), {{QStringLiteral("id"), 4},
                                            {QStringLiteral("name"), QStringLiteral("Юниоры")},
                                            {QStringLiteral("shortname"), QStringLiteral("Ю")},
                                            {QStringLiteral("od"), 4},
                                            {QStringLiteral("one_gender"), 0}});
    db.insert(QStringLiteral("judges"), {{QStringLiteral("comp_id"), m_comp},
                                         {QStringLiteral("judge"), QStringLiteral("Сергеев С.С.")},
                                         {QStringLiteral("category"), QStringLiteral("ВК")},
                                         {QStringLiteral("pos"), QStringLiteral("Главный судья")},
                                         {QStringLiteral("city"), QStringLiteral("Казань")},
                                         {QStringLiteral("print"), 1},
                                         {QStringLiteral("jorder"), 1}});
    db.insert(QStringLiteral("disciplines"), {{QStringLiteral("comp_id"), m_comp},
                                              {QStringLiteral("category"), 2},
                                              {QStringLiteral("gender"), 0},
                                              {QStringLiteral("title"), QStringLiteral("Лук")}});
}

// Arms the dialog answers first and then runs the publication. The order matters: run() returns
// only when the publication is over, so nothing could answer its dialogs afterwards.
PublishCompetition::Outcome TestPublishing::publish(Dialogs *dialogs)
{
    drive(dialogs);
    return PublishCompetition::run(nullptr, m_api.get(), m_comp, &m_status);
}

void TestPublishing::documentAndFirstPublication()
{
    // No address yet: it is asked for, checked and kept.
    AppContext::instance()->settings->remove(QLatin1String(Publishing::settingsKey));
    // The handler captures by reference, which holds because the request arrives while publish()
    // below is still running. It answers with the real archer ids, each given a new service
    // number.
    m_web->on(kPublishPath, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        answerJson(s, QStringLiteral(R"({"hedit": "edit-7f3a", "hpub": "kubok-2024",
                                         "archers": [{"id": %1, "ext_id": 501},
                                                     {"id": %2, "ext_id": 502}]})")
                          .arg(m_ivanov)
                          .arg(m_petrova)
                          .toUtf8());
    });
    QStringList log;
    // Log capture covers just the publication. The previous handler is put back and s_log cleared
    // before the first check, because a failing check returns from the function and would leave
    // the pointer aimed at a dead list.
    s_log = &log;
    const QtMessageHandler previous = qInstallMessageHandler(captureLog);
    Dialogs d;
    // A plain http address is accepted here because it is on loopback;
    // declinedOrNoAddressSendsNothing() covers one that is not.
    d.address = m_web->url(QString());
    const PublishCompetition::Outcome outcome = publish(&d);
    qInstallMessageHandler(previous);
    s_log = nullptr;

    QCOMPARE(outcome, PublishCompetition::Outcome::Published);
    // The whole sequence is compared, so an additional, missing or reordered dialog fails the
    // test.
    QCOMPARE(d.seen, QStringList({QStringLiteral("address"), QStringLiteral("publishQuestion"),
                                  QStringLiteral("publishLink")}));
    // The typed address must have been saved, so the next publication need not ask again.
    QCOMPARE(settingText(AppContext::instance()->settings, QLatin1String(Publishing::settingsKey)),
             m_web->url(QString()));
    // The question names the competition and the service.
    QVERIFY(d.question.contains(QStringLiteral("Кубок города")));
    QVERIFY(d.question.contains(m_web->url(QString())));

    // Exactly one request: no trial call when the address is entered and no repeat after the
    // answer.
    QCOMPARE(m_web->requests().size(), 1);
    const FakeHttpServer::Request &r = m_web->requests().first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, kPublishPath.toUtf8());
    QCOMPARE(r.headers.value("content-type"), QByteArray("application/json"));
    QCOMPARE(r.headers.value("content-encoding"), QByteArray("gzip"));
    QByteArray plain;
    QVERIFY(gzipDecompress(r.body, &plain));
    const QJsonObject document = QJsonDocument::fromJson(plain).object();
    // Writing the parsed document out again in compact form must give the same bytes, which rules
    // out indentation and stray spaces in what was sent.
    QCOMPARE(plain, QJsonDocument(document).toJson(QJsonDocument::Compact)); // compact JSON

    // The complete document, so that a field added or lost by the sender is noticed. %1 stands
    // twice, for the archer and for the team member, and one arg() call fills both. ext_id is 0
    // for both archers because nothing has been published yet, and hash is empty for the same
    // reason.
    const QJsonObject expected = QJsonDocument::fromJson(QStringLiteral(R"({"competition": {
        "title": "Кубок города", "city": "Казань", "cdate": "01.06.2024", "cdate2": "02.06.2024",
        "template_id": 0, "logo1": "", "logo2": "", "shifts": 2, "usex": 1, "hash": "",
        "teamst": 0,
        "archers": [
          {"id": %1, "lastname": "Иванов", "firstname": "Иван", "middlename": "", "bdate": "",
           "gender": 0, "level": 0, "category": 2, "city": "Казань", "region": "", "traner": "",
           "shift": 1, "target": "1a", "result_level": 0, "ext_id": 0,
           "series": [{"round": 1, "serie": 1, "s": 29}],
           "shots": [{"round": 1, "serie": 1, "result": 10, "extra_ten": 0},
                     {"round": 1, "serie": 1, "result": 9, "extra_ten": 0},
                     {"round": 1, "serie": 1, "result": 10, "extra_ten": 1}],
           "round_results": [{"round": 1, "result": 29}],
           "finals": [], "final_shots": [], "final_add_order": []},
          {"id": %2, "lastname": "Петрова", "firstname": "Анна", "middlename": "", "bdate": "",
           "gender": 1, "level": 0, "category": 1, "city": "", "region": "", "traner": "",
           "shift": 1, "target": "", "result_level": 0, "ext_id": 0,
           "series": [], "shots": [], "round_results": [],
           "finals": [], "final_shots": [], "final_add_order": []}],
        "teams": [
          {"id": %3, "title": "Казань", "city": "Казань", "points": 29, "category": 2,
           "gender": 0, "extras": 1, "tens": 1, "nines": 1,
           "team_shots": [], "team_rounds": [],
           "team_members": [{"archer_id": %1, "points": 29}]}],
        "divizions": [{"id": 4, "name": "Юниоры", "shortname": "Ю", "od": 4, "one_gender": 0}],
        "rounds": [{"distance": 18, "series": 10, "shots": 30, "target": 0, "category": 0,
                    "n": 1, "gender": 0}],
        "disciplines": [{"category": 2, "gender": 0, "title": "Лук"}],
        "judges": [{"judge": "Сергеев С.С.", "category": "ВК", "pos": "Главный судья",
                    "city": "Казань", "print": 1, "jorder": 1}],
        "comp_final_set": [],
        "comp_norm_set": []}})")
                                                             .arg(m_ivanov)
                                                             .arg(m_petrova)
                                                             .arg(m_team)
                                                             .toUtf8())
                                     .object();
    // A typing error in the literal above would parse to an empty object; this check reports it as
    // such instead of as a mismatch.
    QVERIFY(!expected.isEmpty());
    // Objects are compared by content, so key order does not matter, but the order of array
    // elements does.
    QCOMPARE(document, expected);

    // The answer is stored and the link shown as plain text.
    QCOMPARE(
        m_db->rows(QStringLiteral("SELECT hedit, hpub FROM competitions WHERE id = ?"), {m_comp}),
        QStringList{QStringLiteral("edit-7f3a|kubok-2024")});
    // Each archer has to receive the number sent for that id, not just any number.
    QCOMPARE(
        m_db->rows(QStringLiteral("SELECT id, ext_id FROM archers WHERE comp_id = ? ORDER BY id"),
                   {m_comp}),
        QStringList(
            {QStringLiteral("%1|501").arg(m_ivanov), QStringLiteral("%1|502").arg(m_petrova)}));
    // The link is the service address followed by /c/ and the hpub from the answer.
    QCOMPARE(d.outcome, QStringLiteral("Ссылка на соревнование: ")
                            + m_web->url(QStringLiteral("/c/kubok-2024")));
    // The count is the size of the compressed body as received, not that of the JSON inside it.
    QCOMPARE(m_status.text(), QStringLiteral("Соревнование опубликовано, отправлено байт: ")
                                  + QString::number(r.body.size()));

    // Neither the edit key nor the document reaches the log.
    for (const QString &line : std::as_const(log)) {
        // Lines are searched for the edit key and, below, for a judge's surname that occurs only
        // inside the document, so either one betrays a logged answer or request.
        QVERIFY2(!line.contains(QLatin1String("edit-7f3a")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("Сергеев")), qPrintable(line));
    }
}

// Publishes twice: the first answer's hedit must come back as hash in the second document, which
// is how the service recognises the competition.
void TestPublishing::secondPublicationSendsTheEditKey()
{
    m_web->on(kPublishPath, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        // The service may use a number as the key; it goes back unchanged.
        answerJson(s, R"({"hedit": 90210, "hpub": "p1"})");
    });
    Dialogs first;
    QCOMPARE(publish(&first), PublishCompetition::Outcome::Published);
    Dialogs second;
    QCOMPARE(publish(&second), PublishCompetition::Outcome::Published);
    QCOMPARE(m_web->requests().size(), 2);
    // Reads hash from the document of request i, counted from 0. It stays a QJsonValue so that a
    // missing field, which is undefined, differs from an empty string.
    const auto hash = [&](int i) {
        return received(m_web->requests().at(i))
            .value(QLatin1String("competition"))
            .toObject()
            .value(QLatin1String("hash"));
    };
    // Nothing was stored before the first publication, so the field is present but empty.
    QCOMPARE(hash(0), QJsonValue(QStringLiteral("")));
    // Compared as text, so the key may travel as a number or as a string as long as its digits are
    // the same.
    QCOMPARE(hash(1).toVariant().toString(), QStringLiteral("90210"));
    // Another competition keeps its own (empty) key.
    QCOMPARE(m_db->value(QStringLiteral("SELECT hedit FROM competitions WHERE id = ?"), {m_other})
                 .toString(),
             QString());
}

// The limits are those of a signed 64-bit integer. A double holds integers exactly only up to
// 2^53, so a key that passed through one would turn 9223372036854775807 into 9223372036854775808.
void TestPublishing::numericEditKeyIsStoredWhole_data()
{
    QTest::addColumn<QByteArray>("hedit"); // as the service writes it
    QTest::addColumn<QString>("stored");
    QTest::newRow("small") << QByteArray("90210") << "90210";
    QTest::newRow("exponent form") << QByteArray("1e3") << "1000";
    QTest::newRow("largest") << QByteArray("9223372036854775807") << "9223372036854775807";
    QTest::newRow("smallest") << QByteArray("-9223372036854775808") << "-9223372036854775808";
}

void TestPublishing::numericEditKeyIsStoredWhole()
{
    QFETCH(QByteArray, hedit);
    QFETCH(QString, stored);
    m_web->on(kPublishPath, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        // The bytes are placed in the JSON without quotes, so the parser sees a number in exactly
        // the notation of the data row, such as 1e3, which has to be stored as 1000.
        answerJson(s, R"({"hedit": )" + hedit + R"(, "hpub": "p1"})");
    });
    Dialogs d;
    QCOMPARE(publish(&d), PublishCompetition::Outcome::Published);
    QCOMPARE(m_db->value(QStringLiteral("SELECT hedit FROM competitions WHERE id = ?"), {m_comp})
                 .toString(),
             stored);
}

// Each row is an answer that must fail, with a part of the message the user should then see. Rows
// differ in one fault each, so the text also proves which check refused the answer.
void TestPublishing::unusableAnswers_data()
{
    QTest::addColumn<int>("status"); // 0: no answer at all; -1: nobody listens
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("says");
    // clang-format off
    QTest::newRow("no hedit")               << 200 << QByteArray(R"({"hpub": "p1"})")                << "нет ключа";
    // A null key is treated like a missing one and gives the same message, not an empty stored
    // key.
    QTest::newRow("hedit null")             << 200 << QByteArray(R"({"hedit": null, "hpub": "p1"})") << "нет ключа";
    QTest::newRow("not JSON")               << 200 << QByteArray("<html>Bad gateway</html>")         << "не является объектом JSON";
    // Valid JSON is not enough; the outermost value has to be an object.
    QTest::newRow("JSON array")             << 200 << QByteArray(R"([{"hedit": "k"}])")              << "не является объектом JSON";
    // The body would be accepted with status 200, so this row shows that the status decides before
    // the content.
    QTest::newRow("error status with JSON") << 500 << QByteArray(R"({"hedit": "k", "hpub": "p1"})") << "кодом 500";
    QTest::newRow("not found")              << 404 << QByteArray("Not Found")                         << "кодом 404";
    // hpub becomes part of the link, so quotes, markup and, in the next row, slashes and dots that
    // change the path are refused, and so is a missing value.
    QTest::newRow("hostile hpub")           << 200 << QByteArray(R"({"hedit": "k", "hpub": "x\"><a href='//evil'>"})") << "недопустимую ссылку";
    QTest::newRow("hpub with a path")       << 200 << QByteArray(R"({"hedit": "k", "hpub": "../../admin"})") << "недопустимую ссылку";
    QTest::newRow("no hpub")                << 200 << QByteArray(R"({"hedit": "k"})")                << "недопустимую ссылку";
    // Numbers that no column can hold as they are: refused before anything is converted.
    QTest::newRow("hedit 2^63")             << 200 << QByteArray(R"({"hedit": 9223372036854775808, "hpub": "p1"})") << "недопустимый ключ";
    QTest::newRow("hedit 1e300")            << 200 << QByteArray(R"({"hedit": 1e300, "hpub": "p1"})")  << "недопустимый ключ";
    // About -10^19, while the smallest value that fits is about -9.22 * 10^18.
    QTest::newRow("hedit below -2^63")      << 200 << QByteArray(R"({"hedit": -1e19, "hpub": "p1"})")  << "недопустимый ключ";
    QTest::newRow("hedit with a fraction")  << 200 << QByteArray(R"({"hedit": 90210.5, "hpub": "p1"})") << "недопустимый ключ";
    QTest::newRow("ext_id 2^63")            << 200 << QByteArray(R"({"hedit": "k", "hpub": "p1", "archers": [{"id": 1, "ext_id": 9223372036854775808}]})") << "недопустимый номер";
    // This is 2^32 + 1: it fits into 64 bits, but cut to 32 bits it would silently become 1.
    QTest::newRow("ext_id beyond 32 bits")  << 200 << QByteArray(R"({"hedit": "k", "hpub": "p1", "archers": [{"id": 1, "ext_id": 4294967297}]})") << "недопустимый номер";
    QTest::newRow("ext_id with a fraction") << 200 << QByteArray(R"({"hedit": "k", "hpub": "p1", "archers": [{"id": 1, "ext_id": 501.5}]})") << "недопустимый номер";
    // The archer's id is checked as strictly as ext_id: a number out of range fails the whole
    // answer, whereas an id that merely matches no archer is passed over, as
    // onlySentArchersGetTheServiceIds() shows.
    QTest::newRow("archer id 1e20")         << 200 << QByteArray(R"({"hedit": "k", "hpub": "p1", "archers": [{"id": 1e20, "ext_id": 501}]})") << "недопустимый номер";
    QTest::newRow("silence")                << 0   << QByteArray()                                    << "не ответил";
    QTest::newRow("nobody listens")         << -1  << QByteArray()                                    << "нет связи";
    // clang-format on
}

void TestPublishing::unusableAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, says);
    // Shorter than the value from init(), because the "silence" row has to sit out the whole wait.
    m_api->requestTimeoutMs = 500;
    m_web->on(kPublishPath, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        // With status 0 the request is read but nothing is written and the socket stays open, so
        // the client can only run into its time limit.
        if (status > 0)
            answerJson(s, body, status);
    });
    // Listening and closing again yields a port that was free a moment ago. With nobody listening
    // on it the connection is refused, a different failure from a server that stays silent.
    if (status < 0) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        AppContext::instance()->settings->setValue(QLatin1String(Publishing::settingsKey),
                                                   QStringLiteral("http://127.0.0.1:%1").arg(port));
    }
    // Taken before the publication and compared afterwards, so a partly applied answer, such as a
    // stored key followed by a refused archer number, would show.
    const QString before = m_db->dump();
    Dialogs d;
    QCOMPARE(publish(&d), PublishCompetition::Outcome::Failed);
    QCOMPARE(d.seen.last(), QStringLiteral("publishFailed"));
    QVERIFY2(d.outcome.contains(says), qPrintable(d.outcome));
    // The reason has to remain in the status label too, since the failure box is gone once it is
    // closed.
    QVERIFY2(m_status.text().contains(says), qPrintable(m_status.text()));
    QCOMPARE(m_db->dump(), before); // nothing stored
}

// The answer mixes one good entry with three to be passed over: a text instead of a number, an
// archer of another competition and an id that does not exist. The publication still succeeds,
// unlike with a number out of range.
void TestPublishing::onlySentArchersGetTheServiceIds()
{
    m_web->on(kPublishPath, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        answerJson(s, QStringLiteral(R"({"hedit": "k", "hpub": "p1", "archers": [
                                         {"id": %1, "ext_id": 501},
                                         {"id": %2, "ext_id": "not a number"},
                                         {"id": %3, "ext_id": 999},
                                         {"id": 987654, "ext_id": 998}]})")
                          .arg(m_ivanov)
                          .arg(m_petrova)
                          .arg(m_foreign)
                          .toUtf8());
    });
    Dialogs d;
    QCOMPARE(publish(&d), PublishCompetition::Outcome::Published);
    // All archers are read, not just those of m_comp: the first has 501, the second keeps 0 and
    // the one from the other competition keeps 77.
    QCOMPARE(
        m_db->rows(QStringLiteral("SELECT id, ext_id FROM archers ORDER BY id")),
        QStringList({QStringLiteral("%1|501").arg(m_ivanov), QStringLiteral("%1|0").arg(m_petrova),
                     QStringLiteral("%1|77").arg(m_foreign)}));
    // An unknown id must not create a row.
    QVERIFY(m_db->rows(QStringLiteral("SELECT id FROM archers WHERE id = 987654")).isEmpty());
}

// The archers list is optional: key and link are stored without it, and the archers keep their
// ext_id of 0.
void TestPublishing::answerWithoutArchers()
{
    m_web->on(kPublishPath, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        answerJson(s, R"({"hedit": "k2", "hpub": "p2"})");
    });
    Dialogs d;
    QCOMPARE(publish(&d), PublishCompetition::Outcome::Published);
    QCOMPARE(
        m_db->rows(QStringLiteral("SELECT hedit, hpub FROM competitions WHERE id = ?"), {m_comp}),
        QStringList{QStringLiteral("k2|p2")});
    QCOMPARE(
        m_db->value(QStringLiteral("SELECT SUM(ext_id) FROM archers WHERE comp_id = ?"), {m_comp})
            .toInt(),
        0);
}

// Qt calls this before init() has made the server for a row, so the server's address cannot be
// written here; "WEB" marks the rows that want it, and the test puts in the real one.
void TestPublishing::declinedOrNoAddressSendsNothing_data()
{
    QTest::addColumn<QString>("stored"); // the address in the settings
    QTest::addColumn<QString>("typed");  // the address typed when asked ("": cancel)
    QTest::addColumn<bool>("publish");
    QTest::addColumn<QStringList>("seen");
    const QString ask = QStringLiteral("address");
    // clang-format off
    QTest::newRow("declined")             << "WEB"                    << ""    << false << QStringList{"publishQuestion"};
    QTest::newRow("no address, cancel")   << ""                       << ""    << true  << QStringList{ask};
    // The stored address uses http without encryption and is not on loopback, so it is not used:
    // the user is asked for another, and the empty typed value cancels.
    QTest::newRow("plain http elsewhere") << "http://192.168.1.5:80"  << ""    << true  << QStringList{ask};
    // clang-format on
}

void TestPublishing::declinedOrNoAddressSendsNothing()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, publish);
    QFETCH(QStringList, seen);
    AppContext::instance()->settings->setValue(
        QLatin1String(Publishing::settingsKey),
        stored == QLatin1String("WEB") ? m_web->url(QString()) : stored);
    const QString before = m_db->dump();
    Dialogs d;
    d.address = typed;
    d.publish = publish;
    // The local variable publish, named after the data column, hides the method, hence the
    // explicit this.
    QCOMPARE(this->publish(&d), PublishCompetition::Outcome::Cancelled);
    QCOMPARE(d.seen, seen);
    // Checked on the server's side, so even a request whose answer was ignored would count.
    QCOMPARE(m_web->requests().size(), 0);
    QCOMPARE(m_db->dump(), before);
}

// Shows that waiting for the service does not block the tablet server. The publication can only
// succeed if a tablet request is served in the middle of it; if the wait blocked, the answer would
// not come and the result would be Failed.
void TestPublishing::tabletsAreServedWhileThePublicationWaits()
{
    // Uses the same API object as the publication, so both share one thread and one event loop.
    ApiServer tablets(m_api.get());
    QVERIFY(tablets.port());
    // The service holds its answer until a tablet's series has been stored.
    QTcpSocket tablet;
    QByteArray tabletAnswer;
    QTcpSocket *waiting = nullptr;
    m_web->on(kPublishPath, [&](const FakeHttpServer::Request &, QTcpSocket *s) {
        // Keeps the socket and returns without answering, which leaves the publication waiting
        // while the tablet connects.
        waiting = s;
        const QByteArray body =
            R"({"serie":[{"result":8,"extra_ten":0},{"result":7,"extra_ten":0}]})";
        tablet.connectToHost(QHostAddress::LocalHost, tablets.port());
        // body is copied into the lambda because this handler has returned by the time the
        // connection is made; the tablet socket belongs to the test function and outlives the
        // call, so a reference will do.
        QObject::connect(&tablet, &QTcpSocket::connected, [&tablet, body, this] {
            tablet.write("POST /serie/" + QByteArray::number(m_petrova)
                         + "/1/1 HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                           "Content-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        });
        QObject::connect(&tablet, &QTcpSocket::readyRead, [&] {
            tabletAnswer += tablet.readAll();
            // The service answers only after the tablet has its 200. Clearing waiting keeps a
            // second piece of tablet data from answering the same socket twice.
            if (tabletAnswer.startsWith("HTTP/1.1 200") && waiting) {
                answerJson(waiting, R"({"hedit": "k", "hpub": "p1"})");
                waiting = nullptr;
            }
        });
    });
    Dialogs d;
    QCOMPARE(publish(&d), PublishCompetition::Outcome::Published);
    QVERIFY2(tabletAnswer.startsWith("HTTP/1.1 200"), tabletAnswer.constData());
    // The tablet's shots of 8 and 7 make 15 for an archer who had no series before, so the request
    // was stored and not just acknowledged.
    QCOMPARE(m_db->value(QStringLiteral("SELECT result FROM round_results WHERE archer_id = ?"),
                         {m_petrova})
                 .toInt(),
             15);
}

// The dialogs and the status label are widgets, so this test needs a full QApplication, unlike
// tests that use the GUI-less main.
QTEST_MAIN(TestPublishing)
#include "tst_publishing.moc"
