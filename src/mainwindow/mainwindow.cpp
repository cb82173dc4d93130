#include "mainwindow.h"

#include "ui_mainwindow.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/database.h"
#include "core/people/targetallocation.h"
#include "finals/finalscommands.h"
#include "finals/teamcommands.h"
#include "finals/teamround.h"
#include "mainwindow/competitions/competitioncommands.h"
#include "mainwindow/databasecommands.h"
#include "mainwindow/people/archercommands.h"
#include "mainwindow/people/disciplines.h"
#include "mainwindow/people/editdivizions.h"
#include "mainwindow/people/peoples.h"
#include "mainwindow/people/search.h"
#include "mainwindow/people/settargets.h"
#include "scoring/archers.h"
#include "scoring/maintabwidget.h"
#include "scoring/results.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QShortcut>
#include <QTime>

MainWindow::MainWindow(API *api, QWidget *parent) : QMainWindow(parent), api(api)
{
    // The form; its own connections exist in both modes (the menu bar that reaches them is
    // hidden in slave mode).
    ui = new Ui_MainWindow;
    ui->setupUi(this);
    connect(ui->actionOtherComp, &QAction::triggered, this, &MainWindow::createCompetition);
    connect(ui->actionSetTargets, &QAction::triggered, this, &MainWindow::setTargets);
    connect(ui->actionPeoples, &QAction::triggered, this, &MainWindow::showPeoples);
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    connect(ui->actionDivizions, &QAction::triggered, this, &MainWindow::editDivizions);
    connect(ui->onlysum, &QAction::changed, this, &MainWindow::onlysumChanged);
    connect(ui->actionScheduleTemplates, &QAction::triggered, this, &MainWindow::scheduleTemplates);
    connect(ui->aboutAction, &QAction::triggered, this, &MainWindow::aboutAction);
    disableUnavailableActions();

    showMaximized();

    m_slave = api && !api->slave.isEmpty();
    settings =
        new QSettings(QDir::homePath() + QStringLiteral("/.vantrel.conf"), QSettings::IniFormat);

    if (!m_slave)
        initDB();

    if (settings->value(QStringLiteral("header_color")).isNull())
        settings->setValue(QStringLiteral("header_color"), QStringLiteral("#8FFFFF"));

    // Bytes the toolkit cannot read are ignored by restoreGeometry.
    const QByteArray geometry =
        settings->value(QStringLiteral("mainwindow_geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);

    currentCompetition = -1;
    statusLabel = new QLabel(this);
    appContext = AppContext::instance();
    appContext->api = api;

    if (m_slave) {
        menuBar()->hide();
    } else {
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
    searchShortcut->setContext(Qt::WindowShortcut);
    searchText = QString();
    setStyleSheet(QStringLiteral("QTableWidget::item:selected{ background-color: blue }"));

    countryGroup = new QActionGroup(this);
    countryGroup->setExclusive(true);
    ui->russia->setData(QStringLiteral("RU"));
    ui->kazakhstan->setData(QStringLiteral("KZ"));
    countryGroup->addAction(ui->russia);
    countryGroup->addAction(ui->kazakhstan);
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

    if (!m_slave) {
        installTabViewHooks();
        tabWidget->excelReports = excelReports;
        connectActions();
    }
}

MainWindow::~MainWindow()
{
    delete ui;
    delete settings;
}

// Menu entries whose commands come with later parts of the program are shown disabled and
// connected to nothing until then: the tablet set-up code (actionFillTabs), normatives
// (setNormatives, actionNormatives), the people and competition exchange files and the
// Ianseo import (actionExportPeoples, actionImportPeoples, actionExportCompetition,
// actionImportCompetition, actionImportCSVIanseo), the update check (actionCheckUpdate),
// the report column options (actionTemplatesOptions), every entry of "Отчеты" (printed
// documents, the schedule and the workbooks), "Карточки", "Финалы" (bracket seeding,
// bracket sheets and cards) and the printed documents of "Команды" (grids, cards, results).
void MainWindow::disableUnavailableActions()
{
    const QList<QAction *> unavailable = {
        ui->actionFillTabs,          ui->setNormatives,         ui->actionNormatives,
        ui->actionExportPeoples,     ui->actionImportPeoples,   ui->actionExportCompetition,
        ui->actionImportCompetition, ui->actionImportCSVIanseo, ui->actionCheckUpdate,
        ui->actionTemplatesOptions,  ui->actionPrintArchers,    ui->actionPrintResults,
        ui->actionFinalsReport,      ui->actionProtocols,       ui->actionPrintTeams,
        ui->actionPrintJudges,       ui->actionPrintRegions,    ui->actionExcelResults,
        ui->actionExcelTeamResults,  ui->actionSchedule,        ui->actionPrintCards,
        ui->actionArcherCard,        ui->actionFinals_2,        ui->actionFinalCards,
        ui->actionTeamsGrid,         ui->actionTeamCards,       ui->actionTeamResults,
    };
    for (QAction *action : unavailable)
        action->setEnabled(false);
}

// The tab view's commands that need the dialogs of this library. The report preparer's and
// the workbook writer's hooks stay empty until those exist.
void MainWindow::installTabViewHooks()
{
    tabWidget->editArcherHook = [](QWidget *parent, int archerId) {
        return ArcherCommands::editArcher(parent, archerId);
    };
    tabWidget->showPeoplesHook = [this] { showPeoples(); };
    tabWidget->editCompetitionHook = [](QWidget *parent, int compId) {
        return CompetitionCommands::editCompetition(parent, compId);
    };
    tabWidget->deleteCompetitionHook = [](QWidget *parent, int compId) {
        const CompetitionCommands::DeleteOutcome r =
            CompetitionCommands::deleteCompetition(parent, compId);
        return MainTabWidget::CompetitionDeletion{r.deleted, r.nextCurrent};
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
    connect(ui->actionDisciplines, &QAction::triggered, this, &MainWindow::editDisciplines);
    connect(ui->actionDatabase, &QAction::triggered, this, &MainWindow::changeDatabase);
    connect(ui->actionFinals, &QAction::triggered, this, &MainWindow::FinalsD);
    connect(ui->actionFinalsTargets, &QAction::triggered, this, &MainWindow::FinalsTargets);
    connect(this, &MainWindow::dataUpdated, this, &MainWindow::dataUpdatedSlot);
    connect(ui->search, &QLineEdit::textChanged, this, &MainWindow::searchChanged);
    connect(searchShortcut, &QShortcut::activated, this, &MainWindow::showSearch);
    connect(countryGroup, &QActionGroup::triggered, this, &MainWindow::changeCountry);
    connect(tabWidget, &MainTabWidget::competition_changed, this, &MainWindow::competition_changed);
    connect(ui->actionAddTeam, &QAction::triggered, tabWidget,
            qOverload<>(&MainTabWidget::addTeam));
    connect(ui->actionBuildTeamGrid, &QAction::triggered, this, &MainWindow::TeamsD);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    AppContext::instance()->settings->setValue(QStringLiteral("mainwindow_geometry"),
                                               saveGeometry());
    QMainWindow::closeEvent(event);
}

void MainWindow::initDB()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO;
    // Failures are shown to the user by openConfiguredDatabase once the event loop runs;
    // start-up goes on in any case.
    const bool opened =
        DatabaseCommands::openConfiguredDatabase(this, settings, &m_credentialStore, &isMysql);
    db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (opened)
        Database::upgrade(db, isMysql);
}

void MainWindow::changeDatabase()
{
    DatabaseCommands::changeDatabase(this, settings, &m_credentialStore);
}

void MainWindow::parseCTemplates()
{
    const QString country = settingText(settings, QStringLiteral("country"), QStringLiteral("RU"));
    const QList<QAction *> entries = CompetitionCommands::fillTemplateMenu(
        ui->createCFromTemplate_2, country, ui->actionOtherComp);
    for (QAction *entry : entries)
        connect(entry, &QAction::triggered, this, &MainWindow::createCFromTemplate);
}

void MainWindow::showNewCompetition(int id)
{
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
    if (id > 0)
        showNewCompetition(id);
}

void MainWindow::createCFromTemplate()
{
    const int id = CompetitionCommands::createFromTemplate(this, qobject_cast<QAction *>(sender()));
    if (id > 0)
        showNewCompetition(id);
}

void MainWindow::dataUpdatedSlot(bool update_rounds, bool update_finals)
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO << update_rounds << update_finals;
    tabWidget->updateTablesData(update_rounds, update_finals, false);
}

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

void MainWindow::competition_changed(int current_competition)
{
    qDebug() << Q_FUNC_INFO << current_competition;
    currentCompetition = current_competition;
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
        emit dataUpdated(true, false);
        break;
    case ArcherCommands::RegisterUpdate::Ignored:
        break;
    }
    connect(results, &QTableWidget::itemChanged, results, &Results::resultLevelChanged,
            Qt::UniqueConnection);
}

void MainWindow::setTargets()
{
    qDebug() << Q_FUNC_INFO;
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

void MainWindow::showSearch()
{
    if (Search::showField(ui->search, searchIndex))
        searchChanged(ui->search->text());
}

void MainWindow::searchChanged(QString text)
{
    Search::searchTabView(tabWidget, ui->search, text, searchText, searchIndex);
}

void MainWindow::editDivizions()
{
    qDebug() << QTime::currentTime() << Q_FUNC_INFO;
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
    statusLabel->setStyleSheet(outcome.pairsWithoutTarget > 0 ? QStringLiteral("color:red")
                                                              : QString());
    statusLabel->setText(FinalsCommands::targetsMessage(outcome));
    tabWidget->updateTablesData(false, true, false);
}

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
