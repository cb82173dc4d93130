/*
 * Builds the main window and routes its menu actions to the command namespaces, report writers and
 * tab view. A typical slot runs a command with currentCompetition, looks at the result and then
 * refreshes the tables it affects. The current competition is held in several places at once (this
 * window, the tab view, the report preparer and the workbook writer), and the hooks and
 * competition_changed() keep them in step. In slave mode no database is opened, no report preparer
 * is created, the menu bar is hidden and connectActions() is not called.
 */
#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/database.h"
#include "core/people/targetallocation.h"
#include "core/sql.h"
#include "core/update/updaterules.h"
#include "finals/finalscommands.h"
#include "finals/teamcommands.h"
#include "finals/teamround.h"
#include "mainwindow/competitions/competitioncommands.h"
#include "mainwindow/databasecommands.h"
#include "mainwindow/exchange/exchangecommands.h"
#include "mainwindow/normatives/normativecommands.h"
#include "mainwindow/people/archercommands.h"
#include "mainwindow/people/disciplines.h"
#include "mainwindow/people/editdivizions.h"
#include "mainwindow/people/peoples.h"
#include "mainwindow/people/search.h"
#include "mainwindow/people/settargets.h"
#include "mainwindow/printing/printselect.h"
#include "mainwindow/printing/shifts.h"
#include "mainwindow/publishing/publishcompetition.h"
#include "mainwindow/qr/tabletqr.h"
#include "mainwindow/update/updatemanager.h"
#include "reports/excelreports.h"
#include "reports/printreports.h"
#include "reports/templatesoptions.h"
#include "scoring/archers.h"
#include "scoring/competitionslist.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTime>

// The order of the steps matters. The settings come before initDB(), which reads the database
// choice from them; the database and printReports come before the tab view, which receives both;
// the stage factories are set before the tab view is built; and the hooks and connections come
// last, because they use the objects made earlier.
MainWindow::MainWindow(API *api, QWidget *parent) : QMainWindow(parent), api(api)
{
    // The form; its own connections exist in both modes (the menu bar that reaches them is
    // hidden in slave mode).
    ui = new Ui_MainWindow;
    ui->setupUi(this);
    connect(ui->actionOtherComp, &QAction::triggered, this, &MainWindow::createCompetition);
    connect(ui->actionSetTargets, &QAction::triggered, this, &MainWindow::setTargets);
    connect(ui->actionFillTabs, &QAction::triggered, this, &MainWindow::fillFromTabs);
    connect(ui->actionPeoples, &QAction::triggered, this, &MainWindow::showPeoples);
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    connect(ui->actionDivizions, &QAction::triggered, this, &MainWindow::editDivizions);
    connect(ui->onlysum, &QAction::changed, this, &MainWindow::onlysumChanged);
    connect(ui->actionScheduleTemplates, &QAction::triggered, this, &MainWindow::scheduleTemplates);
    connect(ui->actionTemplatesOptions, &QAction::triggered, this, &MainWindow::templatesOptions);
    connect(ui->actionSchedule, &QAction::triggered, this, &MainWindow::showSchedule);
    connect(ui->aboutAction, &QAction::triggered, this, &MainWindow::aboutAction);
    connect(ui->actionImportCSVIanseo, &QAction::triggered, this, &MainWindow::ImportIanseoCSV);
    // Has no parent, so the destructor deletes it.
    settings =
        new QSettings(QDir::homePath() + QStringLiteral("/.vantrel.conf"), QSettings::IniFormat);
    // Read before the window is shown: an empty value means no geometry was stored, which selects
    // the first-start size below.
    const QByteArray geometry =
        settings->value(QStringLiteral("mainwindow_geometry")).toByteArray();
    // Shown at once, before the database is opened.
    showAtStartSize(!geometry.isEmpty());

    // A null api counts as normal mode.
    m_slave = api && !api->slave.isEmpty();

    if (!m_slave) {
        initDB();
        // Exists in normal mode only, which is why showSchedule(), whose action is connected in
        // both modes, tests the pointer first. It keeps the address of the member db, not a copy
        // of the connection.
        printReports = new PrintReports(&db, nullptr);
        printReports->settings = settings;
        // The report code asks for a shift or a protocol through these callbacks, which open this
        // library's dialogs.
        printReports->shiftChooser = [](int count) { return Shifts::choose(count); };
        printReports->protocolChooser = [] { return PrintSelect::choose(); };
    }
    updater = UpdateManager::instance();

    // Writes the default only when the key is missing, so a colour already stored survives.
    if (settings->value(QStringLiteral("header_color")).isNull())
        settings->setValue(QStringLiteral("header_color"), QStringLiteral("#8FFFFF"));

    // Bytes the toolkit cannot read are ignored by restoreGeometry.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);

    // Stands for no competition until the tab view has picked one.
    currentCompetition = -1;
    statusLabel = new QLabel(this);
    appContext = AppContext::instance();
    // Set before the tab view is built, so code that reaches the API through the context finds it
    // by then.
    appContext->api = api;

    if (m_slave) {
        menuBar()->hide();
    } else {
        // The window's own copies of the division lookups, passed later to target allocation and
        // to the seeding of brackets. They do not follow the context by themselves;
        // editDivizions() fetches them again.
        divizions = appContext->divizions();
        divizionNames = appContext->divizionNames();
        divizionShortNames = appContext->divizionShortNames();
        qDebug() << divizions;
        ui->mainToolBar->addAction(ui->actionPeoples);
        ui->mainToolBar->addAction(ui->actionFillTabs);
        parseCTemplates();
    }

    targetFaces = {QStringLiteral("6-10"), QStringLiteral("1-10"), QStringLiteral("9-10"),
                   QStringLiteral("5-10"), QStringLiteral("5,8,10,11")};

    ui->search->hide();
    searchShortcut = new QShortcut(QKeySequence(tr("Ctrl+F", "Search")), this);
    // Ctrl+F works whichever child of this window has the focus, but not while another window is
    // active.
    searchShortcut->setContext(Qt::WindowShortcut);
    searchText = QString();
    setStyleSheet(QStringLiteral("QTableWidget::item:selected{ background-color: blue }"));

    countryGroup = new QActionGroup(this);
    countryGroup->setExclusive(true);
    ui->russia->setData(QStringLiteral("RU"));
    ui->kazakhstan->setData(QStringLiteral("KZ"));
    countryGroup->addAction(ui->russia);
    countryGroup->addAction(ui->kazakhstan);
    // Russia is the fallback. A stored "KZ" checks Kazakhstan in the loop and the exclusive group
    // unchecks Russia; a missing or unknown code matches no action and leaves Russia checked.
    // setChecked() does not emit the group's triggered signal, so restoring the choice does not
    // write it back.
    ui->russia->setChecked(true);
    const QString country = settingText(settings, QStringLiteral("country"));
    for (QAction *action : countryGroup->actions()) {
        qDebug() << action->data();
        if (country == action->data().toString()) {
            qDebug() << action->data();
            action->setChecked(true);
        }
    }

    statusBar()->addWidget(statusLabel, 0);

    // The tab view lays out the current competition's bracket and team stages while it is
    // built.
    if (!m_slave) {
        // The factories are static members, so they can be set before any tab view exists. Set
        // later, they would miss the stages laid out by the constructor call below.
        MainTabWidget::bracketStageFactory = &FinalsCommands::makeStageTable;
        MainTabWidget::teamRoundFactory = [](QWidget *parent, int stage,
                                             int mixed) -> TeamStageTable * {
            return new TeamRound(parent, stage, mixed);
        };
    }

    // The tab view picks its current competition while it is built and announces it
    // before anybody listens, so read it back.
    tabWidget = new MainTabWidget(this, api, printReports, statusLabel, &db);
    currentCompetition = tabWidget->currentCompetition;
    ui->verticalLayout->addWidget(tabWidget, 0);
    currentCompetition = tabWidget->currentCompetition;

    // Created in both modes, but it gets its competition and its menu connections only in normal
    // mode.
    excelReports = new ExcelReports(this, 0);
    if (!m_slave) {
        excelReports->compId = currentCompetition;
        // Brings the report preparer up to the competition the tab view has already chosen, before
        // connectActions() makes the print actions reachable.
        installTabViewHooks();
        tabWidget->excelReports = excelReports;
        connectActions();
    }
}

// The report preparer goes first, while the settings it points to still exist. Deleting ui frees
// only the structure of pointers: the widgets are children of the window and are destroyed with
// it.
MainWindow::~MainWindow()
{
    delete printReports;
    delete ui;
    delete settings;
}

// The first start (no stored geometry) opens at a size that fits a competition's round
// table, in the middle of the screen, or maximized when the screen is smaller than that.
// With a stored geometry the window shows maximized until the constructor restores it.
void MainWindow::showAtStartSize(bool geometryStored)
{
    const QSize firstStartSize(1280, 800);
    // Without a screen this is a null rectangle, which isValid() rejects, so the window is
    // maximized and no geometry is set from it.
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    // One dimension that is too small is enough: a free area of 1366 x 768 is wide enough for 1280
    // but lower than 800, so the window opens maximized.
    if (geometryStored || !available.isValid() || available.width() < firstStartSize.width()
        || available.height() < firstStartSize.height()) {
        // Without a window manager a request to maximize changes nothing: the screen's free
        // area is the closest size it can have then.
        if (!geometryStored && available.isValid())
            setGeometry(available);
        showMaximized();
        return;
    }
    // With a free area of 1920 x 1040 at the origin, the centre is (959, 519); taking off half the
    // size, (640, 400), puts the window at (319, 119).
    resize(firstStartSize);
    move(available.center() - QPoint(firstStartSize.width() / 2, firstStartSize.height() / 2));
    show();
}

// The tab view's commands that need the dialogs of this library, and the report preparer
// and the workbook writer following the current competition.
void MainWindow::installTabViewHooks()
{
    // The lambdas look up printReports and excelReports through `this` when they run, so both must
    // live as long as the tab view can call its hooks.
    tabWidget->reportsCompIdHook = [this](int id) { printReports->comp_id = id; };
    tabWidget->reportsRoundTablesHook = [this](const QList<RoundTable *> *tables) {
        printReports->roundTables = tables;
    };
    // The tab view chose its competition before the hooks were there.
    printReports->comp_id = tabWidget->currentCompetition;
    // Passes the address of the tab view's own list, so the report preparer sees tables added or
    // removed later without being told again.
    printReports->roundTables = &tabWidget->roundTables();
    tabWidget->editArcherHook = [](QWidget *parent, int archerId) {
        return ArcherCommands::editArcher(parent, archerId);
    };
    tabWidget->showPeoplesHook = [this] { showPeoples(); };
    tabWidget->excelCompIdHook = [this](int id) { excelReports->compId = id; };
    tabWidget->editCompetitionHook = [](QWidget *parent, int compId) {
        return CompetitionCommands::editCompetition(parent, compId);
    };
    tabWidget->deleteCompetitionHook = [](QWidget *parent, int compId) {
        const CompetitionCommands::DeleteOutcome r =
            CompetitionCommands::deleteCompetition(parent, compId);
        // Translates the command's result into the tab view's own type: whether the competition
        // was deleted and which one becomes current next.
        return MainTabWidget::CompetitionDeletion{r.deleted, r.nextCurrent};
    };
    // The window adds the API object here; the tab view supplies the parent, the competition and
    // the label for the progress text.
    tabWidget->publishHook = [this](QWidget *parent, int compId, QLabel *status) {
        PublishCompetition::run(parent, api, compId, status);
    };
    tabWidget->addTeamHook = [](QWidget *parent, int compId, int mix) {
        return TeamCommands::addTeam(parent, compId, mix);
    };
    tabWidget->editTeamHook = [](QWidget *parent, int compId, int teamId) {
        return TeamCommands::editTeam(parent, compId, teamId);
    };
}

// The connections of normal mode; in slave mode none of them exists.
void MainWindow::connectActions()
{
    // Needs printReports, excelReports, tabWidget, searchShortcut and countryGroup to exist, so
    // the constructor calls it last. Reports that can print at once are connected straight to
    // their writer; those that first need a query or a seeding step go through a slot of this
    // window.
    connect(ui->actionDisciplines, &QAction::triggered, this, &MainWindow::editDisciplines);
    connect(ui->actionDatabase, &QAction::triggered, this, &MainWindow::changeDatabase);
    connect(ui->setNormatives, &QAction::triggered, this, &MainWindow::setNormatives);
    connect(ui->actionNormatives, &QAction::triggered, this, &MainWindow::editNormatives);
    connect(ui->actionExportPeoples, &QAction::triggered, this, &MainWindow::exportPeoples);
    connect(ui->actionImportPeoples, &QAction::triggered, this, &MainWindow::importPeoples);
    connect(ui->actionExportCompetition, &QAction::triggered, this, &MainWindow::exportCompetition);
    connect(ui->actionImportCompetition, &QAction::triggered, this, &MainWindow::importCompetition);
    connect(ui->actionCheckUpdate, &QAction::triggered, this, &MainWindow::checkUpdate);
    connect(ui->actionFinals, &QAction::triggered, this, &MainWindow::FinalsD);
    connect(ui->actionFinalsTargets, &QAction::triggered, this, &MainWindow::FinalsTargets);
    connect(ui->actionFinalsReport, &QAction::triggered, printReports,
            &PrintReports::printFinalReport);
    connect(ui->actionTeamResults, &QAction::triggered, printReports,
            &PrintReports::printTeamReport);
    connect(ui->actionProtocols, &QAction::triggered, printReports, &PrintReports::printProtocols);
    connect(ui->actionFinals_2, &QAction::triggered, this, &MainWindow::printFinal);
    connect(ui->actionTeamsGrid, &QAction::triggered, this, &MainWindow::printTeamsGrid);
    // The window listens to its own signal: updateMan() emits dataUpdated and the slot refreshes
    // the tables.
    connect(this, &MainWindow::dataUpdated, this, &MainWindow::dataUpdatedSlot);
    connect(ui->search, &QLineEdit::textChanged, this, &MainWindow::searchChanged);
    connect(searchShortcut, &QShortcut::activated, this, &MainWindow::showSearch);
    // The group's triggered signal comes from the user picking an action, not from setChecked(),
    // so the settings change on a real choice only.
    connect(countryGroup, &QActionGroup::triggered, this, &MainWindow::changeCountry);
    connect(tabWidget, &MainTabWidget::competition_changed, this, &MainWindow::competition_changed);
    connect(ui->actionPrintArchers, &QAction::triggered, printReports, &PrintReports::printArchers);
    connect(ui->actionPrintResults, &QAction::triggered, printReports, &PrintReports::printResults);
    connect(ui->actionPrintTeams, &QAction::triggered, printReports, &PrintReports::printTeams);
    connect(ui->actionPrintJudges, &QAction::triggered, printReports, &PrintReports::printJudges);
    connect(ui->actionPrintRegions, &QAction::triggered, printReports, &PrintReports::printRegions);
    connect(ui->actionPrintCards, &QAction::triggered, printReports, &PrintReports::printCards);
    connect(ui->actionArcherCard, &QAction::triggered, printReports,
            &PrintReports::printArcherCards);
    connect(ui->actionFinalCards, &QAction::triggered, printReports,
            &PrintReports::printFinalCards);
    connect(ui->actionTeamCards, &QAction::triggered, this, &MainWindow::printTeamCards);
    connect(ui->actionExcelResults, &QAction::triggered, excelReports, &ExcelReports::results);
    connect(ui->actionExcelTeamResults, &QAction::triggered, excelReports,
            &ExcelReports::TeamResults);
    // addTeam is overloaded; qOverload<>() picks the version without arguments, since the plain
    // member address would be ambiguous.
    connect(ui->actionAddTeam, &QAction::triggered, tabWidget,
            qOverload<>(&MainTabWidget::addTeam));
    connect(ui->actionBuildTeamGrid, &QAction::triggered, this, &MainWindow::TeamsD);
}

// Stores the geometry under the key the constructor reads at the next start. It is taken while the
// window still has its final size and state, before the base class handles the close.
void MainWindow::closeEvent(QCloseEvent *event)
{
    AppContext::instance()->settings->setValue(QStringLiteral("mainwindow_geometry"),
                                               saveGeometry());
    QMainWindow::closeEvent(event);
}

// Opens the connection, takes a handle on it and then upgrades the schema. The upgrade runs only
// when opening succeeded; otherwise start-up goes on with a handle on a connection that is not
// open.
void MainWindow::initDB()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO;
    // Failures are shown to the user by openConfiguredDatabase once the event loop runs;
    // start-up goes on in any case.
    const bool opened =
        DatabaseCommands::openConfiguredDatabase(this, settings, &m_credentialStore, &isMysql);
    // The second argument keeps database() from trying to open a closed connection again, which
    // would repeat the failure already reported.
    db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (opened)
        Database::upgrade(db, isMysql);
}

void MainWindow::changeDatabase()
{
    DatabaseCommands::changeDatabase(this, settings, &m_credentialStore);
}

// Fills the template submenu for the stored country, or for "RU" when none is stored, and connects
// each returned entry to the same slot. The constructor calls it once, so a country chosen later
// shows in the submenu after a restart.
void MainWindow::parseCTemplates()
{
    const QString country = settingText(settings, QStringLiteral("country"), QStringLiteral("RU"));
    const QList<QAction *> entries = CompetitionCommands::fillTemplateMenu(
        ui->createCFromTemplate_2, country, ui->actionOtherComp);
    for (QAction *entry : entries)
        connect(entry, &QAction::triggered, this, &MainWindow::createCFromTemplate);
}

// Makes a competition just created the current one: the id goes to this window and through the
// hooks to the report writers, then the tab view is rebuilt for it, and the round tables are
// refreshed last, because the rebuild has to come before there is anything to fill.
void MainWindow::showNewCompetition(int id)
{
    // Set first, so slots that run during the rebuild already see the new id.
    currentCompetition = id;
    // The report preparer and the workbook writer learn it through the tab view's hooks.
    if (tabWidget->reportsCompIdHook)
        tabWidget->reportsCompIdHook(id);
    if (tabWidget->excelCompIdHook)
        tabWidget->excelCompIdHook(id);
    tabWidget->recreateCompetition(id);
    tabWidget->updateTablesData(true, false, false);
}

void MainWindow::createCompetition()
{
    const int id = CompetitionCommands::createCompetition(this);
    // Zero or a negative id means nothing was created; the current competition then stays as it
    // is.
    if (id > 0)
        showNewCompetition(id);
}

void MainWindow::createCFromTemplate()
{
    // One slot serves all template entries and learns from sender() which was picked. That works
    // only when a signal calls it: a direct call would pass a null action.
    const int id = CompetitionCommands::createFromTemplate(this, qobject_cast<QAction *>(sender()));
    if (id > 0)
        showNewCompetition(id);
}

// The flags choose what is refreshed, the round tables or the finals; the third flag of
// updateTablesData() stays off on this path.
void MainWindow::dataUpdatedSlot(bool update_rounds, bool update_finals)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << update_rounds << update_finals;
    tabWidget->updateTablesData(update_rounds, update_finals, false);
}

// Connected to QAction::changed, which also comes for changes of text or enabled state, so the
// check state is read anew and may equal the previous one.
void MainWindow::onlysumChanged()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << ui->onlysum->isChecked();
    tabWidget->setOnlySum(ui->onlysum->isChecked());
}

void MainWindow::changeCountry(QAction *action)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << action->data();
    // The template submenu keeps the entries it was built with; each entry keeps creating
    // from the file it came from.
    settings->setValue(QStringLiteral("country"), action->data().toString());
}

// Follows a switch made in the tab view. The report preparer is not updated here, because it
// learns the id through reportsCompIdHook.
void MainWindow::competition_changed(int current_competition)
{
    qDebug() << Q_FUNC_INFO << current_competition;
    currentCompetition = current_competition;
    if (excelReports)
        excelReports->compId = current_competition;
}

void MainWindow::showPeoples()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO;
    // The register deletes itself when it is closed, taking its connections with it.
    auto *peoples = new Peoples(nullptr);
    connect(peoples, &Peoples::addMan, tabWidget, &MainTabWidget::addMan);
    connect(peoples, &Peoples::updateMan, this, &MainWindow::updateMan);
    peoples->show();
}

// Carries an edit in the people register over to the current competition. Somebody not yet entered
// is passed to addMan(); an entered archer has the tables reloaded; otherwise nothing changes. The
// results table's handler is off for the whole switch, so each case must leave by break and reach
// the reconnect: an early return would leave later manual corrections unnoticed.
void MainWindow::updateMan(int man_id)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << man_id;
    // The results table must not take the rows rewritten here for manual level corrections.
    Results *results = tabWidget->results;
    disconnect(results, &QTableWidget::itemChanged, results, &Results::resultLevelChanged);
    switch (ArcherCommands::updateFromRegister(currentCompetition, man_id)) {
    case ArcherCommands::RegisterUpdate::NotInCompetition:
        tabWidget->addMan(man_id);
        break;
    case ArcherCommands::RegisterUpdate::Updated:
        // The round tables are rebuilt from the data service's cached archers: refilling the
        // archers table reloads them before the tables are refreshed.
        tabWidget->archers->updateData();
        // Both ends live in the same thread, so the slot runs inside this statement. The tables
        // are rewritten before the handler is connected again; a queued connection would undo that
        // order.
        emit dataUpdated(true, false);
        break;
    case ArcherCommands::RegisterUpdate::Ignored:
        break;
    }
    // The unique flag keeps the slot from being connected twice, which would handle each
    // correction twice.
    connect(results, &QTableWidget::itemChanged, results, &Results::resultLevelChanged,
            Qt::UniqueConnection);
}

void MainWindow::setTargets()
{
    qDebug() << Q_FUNC_INFO;
    // Allocation works with division ids only, so divisionIds() extracts them from the window's
    // lookup copy. The tables are refreshed afterwards without looking at how the call ended.
    runSetTargets(nullptr, currentCompetition, tabWidget->shifts,
                  TargetAllocation::divisionIds(divizions), api);
    tabWidget->updateTablesData(true, false, false);
    tabWidget->archers->updateData();
}

void MainWindow::aboutAction()
{
    CompetitionCommands::about();
}

void MainWindow::scheduleTemplates()
{
    CompetitionCommands::scheduleTemplates();
}

void MainWindow::showSchedule()
{
    qDebug() << Q_FUNC_INFO;
    if (printReports)
        printReports->printSchedule();
}

// The team cards are handed the first stage of the team matches (0 when there is none).
void MainWindow::printTeamCards()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << currentCompetition;
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT MIN(round) FROM team_rounds WHERE "
                                               "comp_id = ?"),
                                {currentCompetition});
    // MIN over no rows still returns one row holding NULL, and toInt() turns that into 0. A failed
    // query gives 0 as well.
    const int round = Sql::run(q) && q.next() ? q.value(0).toInt() : 0;
    if (printReports)
        printReports->printTeamCards(round);
}

void MainWindow::templatesOptions()
{
    qDebug() << Q_FUNC_INFO;
    TemplatesOptions dialog(nullptr);
    dialog.exec();
}

void MainWindow::showSearch()
{
    // A true result searches the text still in the field at once, without waiting for the user to
    // edit it.
    if (Search::showField(ui->search, searchIndex))
        searchChanged(ui->search->text());
}

void MainWindow::searchChanged(QString text)
{
    // searchText and searchIndex are members because the search has to remember its last text and
    // position between keystrokes; showSearch() works with the same index.
    Search::searchTabView(tabWidget, ui->search, text, searchText, searchIndex);
}

void MainWindow::editDivizions()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO;
    // A false result skips everything below, so the lookups and tables stay as they are.
    if (Divisions::runEditor(nullptr)) {
        // The editor reloaded the context's lookups; take the window's copies anew so that
        // target allocation and competition creation see the change at once.
        divizions = appContext->divizions();
        divizionNames = appContext->divizionNames();
        divizionShortNames = appContext->divizionShortNames();
        // The division names and headings of the open competition's tables.
        tabWidget->archers->updateData();
        tabWidget->updateTablesData(true, false, false);
    }
}

void MainWindow::editDisciplines()
{
    qDebug() << Q_FUNC_INFO << currentCompetition;
    runDisciplines(this, currentCompetition);
}

// Shows an outcome once the command has finished: a failure in a warning box, a success in the
// status label. A cancelled or failed command leaves `status` empty, so the label keeps its
// earlier text.
void MainWindow::reportOutcome(const QString &title, const ExchangeCommands::Outcome &outcome)
{
    QString status;
    ExchangeCommands::report(this, title, outcome, &status);
    if (!status.isEmpty())
        statusLabel->setText(status);
}

// The order matters: the round tables are built from the cached archers, which refilling the
// archers table reloads. The other way round they would show the old list.
void MainWindow::refreshArchers()
{
    tabWidget->archers->updateData();
    tabWidget->updateTablesData(true, false, false);
}

void MainWindow::setNormatives()
{
    qDebug() << Q_FUNC_INFO;
    const ExchangeCommands::Outcome outcome = NormativeCommands::assign(currentCompetition);
    // Only Done has changed any archers; a cancelled or failed assignment skips the refresh but is
    // still passed on to reportOutcome().
    if (outcome.state == ExchangeCommands::Outcome::Done)
        tabWidget->updateTablesData(true, false, false);
    reportOutcome(QStringLiteral("Нормативы"), outcome);
}

void MainWindow::editNormatives()
{
    NormativeCommands::showViewer(this);
}

void MainWindow::exportPeoples()
{
    qDebug() << Q_FUNC_INFO;
    reportOutcome(QStringLiteral("Экспорт спортсменов"),
                  ExchangeCommands::exportPeoples(this, currentCompetition));
}

void MainWindow::importPeoples()
{
    qDebug() << Q_FUNC_INFO;
    const ExchangeCommands::Outcome outcome =
        ExchangeCommands::importPeoples(this, currentCompetition);
    // Refreshed before reporting, so the imported archers are on screen by the time the status
    // text names their number.
    if (outcome.state == ExchangeCommands::Outcome::Done)
        refreshArchers();
    reportOutcome(QStringLiteral("Импорт спортсменов"), outcome);
}

void MainWindow::exportCompetition()
{
    qDebug() << Q_FUNC_INFO << currentCompetition;
    reportOutcome(QStringLiteral("Экспорт соревнования"),
                  ExchangeCommands::exportCompetition(this, currentCompetition));
}

void MainWindow::importCompetition()
{
    qDebug() << Q_FUNC_INFO;
    const ExchangeCommands::Outcome outcome = ExchangeCommands::importCompetition(this);
    // The new competition is listed; it does not become the current one.
    if (outcome.state == ExchangeCommands::Outcome::Done)
        tabWidget->competitionsList->updateData();
    reportOutcome(QStringLiteral("Импорт соревнования"), outcome);
}

void MainWindow::ImportIanseoCSV()
{
    qDebug() << Q_FUNC_INFO << currentCompetition;
    const ExchangeCommands::Outcome outcome =
        ExchangeCommands::importIanseoCsv(this, currentCompetition);
    // Same order as in importPeoples(): tables first, message second.
    if (outcome.state == ExchangeCommands::Outcome::Done)
        refreshArchers();
    reportOutcome(QStringLiteral("Импорт из CSV"), outcome);
}

// Works out the manifest URL from the stored server or, without one, from the built-in default,
// sets the updater up for that URL and starts the check. An empty URL ends in a message, and the
// updater is not touched.
void MainWindow::checkUpdate()
{
    const QString version = UpdateRules::moduleVersion();
    qDebug() << Q_FUNC_INFO << version;
    const QString url = UpdateRules::manifestUrl(
        settingText(settings, QStringLiteral("update_server"), UpdateRules::builtInUpdateServer()));
    if (url.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("Updater"),
                                 QStringLiteral("No update server is set for this copy of the "
                                                "program, so it cannot check for updates."));
        return;
    }
    // These options are given per URL, so they have to name the same one as checkForUpdates() and
    // be set before it starts.
    updater->setModuleVersion(url, version);
    updater->setNotifyOnFinish(url, true);
    updater->setNotifyOnUpdate(url, true);
    updater->setDownloaderEnabled(url, true);
    // The window closes once the new version has been started.
    connect(updater, &UpdateManager::Opened, this, &QWidget::close, Qt::UniqueConnection);
    // Called last, once the options and the Opened connection are in place. The unique flag above
    // keeps repeated checks from adding further connections.
    updater->checkForUpdates(url);
}

void MainWindow::fillFromTabs()
{
    qDebug() << Q_FUNC_INFO;
    TabletQr::run(this, currentCompetition, tabWidget->roundTables(), appContext->httpPort);
}

// Seeds the individual bracket and acts on the result. A stored bracket needs the whole
// competition view rebuilt, not just refreshed, because the stage tables are laid out while that
// view is built. A failure shows its reason, and a cancelled dialog changes nothing.
void MainWindow::FinalsD()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << currentCompetition;
    QString error;
    switch (FinalsCommands::seedIndividual(currentCompetition, divizions, &error)) {
    case FinalsCommands::Outcome::Stored:
        tabWidget->recreateCompetition(currentCompetition);
        break;
    case FinalsCommands::Outcome::Failed:
        QMessageBox::warning(this, QStringLiteral("Заполнение сетки"),
                             QStringLiteral("Сетка не заполнена, ничего не изменено.\n") + error);
        break;
    case FinalsCommands::Outcome::Cancelled:
        break;
    }
}

void MainWindow::printFinal()
{
    // The inner join counts only bracket rows whose archer still exists in this competition; rows
    // without one do not stop the seeding from being offered.
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT COUNT(*) FROM finals f JOIN archers a ON "
                                               "a.id = f.archer_id WHERE a.comp_id = ?"),
                                {currentCompetition});
    // A failed count reads as none: the seeding dialog offers itself.
    const int entries = Sql::run(q) && q.next() ? q.value(0).toInt() : 0;
    if (entries < 1)
        FinalsD();
    // Runs however the seeding ended, so after a cancelled dialog the report is still printed from
    // whatever is stored.
    printReports->printFinal();
}

// The team counterpart of printFinal(): with no stage rows for this competition's teams the
// seeding comes first, and printing follows in either case.
void MainWindow::printTeamsGrid()
{
    QSqlQuery q = Sql::prepared(QStringLiteral("SELECT COUNT(*) FROM team_rounds r JOIN teams t "
                                               "ON t.id = r.team_id WHERE t.comp_id = ?"),
                                {currentCompetition});
    // A failed count reads as none: the seeding dialog offers itself.
    const int entries = Sql::run(q) && q.next() ? q.value(0).toInt() : 0;
    if (entries < 1)
        TeamsD();
    printReports->printTeamsGrid();
}

// Lays the bracket pairs out on butts. `outcome` is read only after assignTargets() has returned
// true; on failure the warning shows `error`, and the label and tables stay as they were.
void MainWindow::FinalsTargets()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << currentCompetition;
    TargetLayout::Outcome outcome;
    QString error;
    if (!FinalsCommands::assignTargets(currentCompetition, divizions, &outcome, &error)) {
        QMessageBox::warning(this, QStringLiteral("Распределить по щитам"),
                             QStringLiteral("Мишени не распределены, ничего не изменено.\n")
                                 + error);
        return;
    }
    // Two pairs without a target turn the label red; zero clears the style again. setText() alone
    // would keep the red of an earlier run.
    statusLabel->setStyleSheet(outcome.pairsWithoutTarget > 0 ? QStringLiteral("color:red")
                                                              : QString());
    statusLabel->setText(FinalsCommands::targetsMessage(outcome));
    // Only the finals flag is set, since butts were given to bracket rows and the round tables do
    // not change.
    tabWidget->updateTablesData(false, true, false);
}

// Seeds the team grid with the same three endings as FinalsD(): rebuild the view when stored, warn
// when failed, do nothing when cancelled.
void MainWindow::TeamsD()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << currentCompetition;
    QString error;
    switch (TeamCommands::seedTeams(currentCompetition, divizions, &error)) {
    case TeamCommands::SeedOutcome::Stored:
        tabWidget->recreateCompetition(currentCompetition);
        break;
    case TeamCommands::SeedOutcome::Failed:
        QMessageBox::warning(this, QStringLiteral("Перестроить сетку"),
                             QStringLiteral("Сетка не построена, ничего не изменено.\n") + error);
        break;
    case TeamCommands::SeedOutcome::Cancelled:
        break;
    }
}
