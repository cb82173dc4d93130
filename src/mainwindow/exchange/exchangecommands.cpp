/*
 * Runs each exchange command as one chain: check the competition where one is needed, ask for a
 * file, read or write it, call the exporter or importer, and fold the result into an Outcome. A
 * closed dialog ends the chain with a default Outcome, which means Cancelled. Tables and the
 * status bar are left to the caller, which looks at the state, refreshes what it shows and passes
 * the Outcome to report(). Pickers and warnings go through DialogHooks, while choose() opens its
 * own dialog.
 */
#include "mainwindow/exchange/exchangecommands.h"

#include "core/exchange/competitionexchange.h"
#include "core/exchange/exchangefile.h"
#include "core/exchange/ianseocsv.h"
#include "core/exchange/peopleexchange.h"
#include "core/sql.h"
#include "mainwindow/dialoghooks.h"

#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <functional>

namespace ExchangeCommands {

namespace {

const QString kCaption = QStringLiteral("Find Files");
const QString kJsonFilter = QStringLiteral("Json (*.json)");
const QString kCsvFilter = QStringLiteral("CSV (*.csv)");

// The id stays -1 because a failure has no new competition to name.
Outcome failed(const QString &why)
{
    return Outcome{Outcome::Failed, why, -1};
}

// Leaves the id at -1; importCompetition() fills it in afterwards, being the command that creates
// a competition.
Outcome done(const QString &what)
{
    return Outcome{Outcome::Done, what, -1};
}

// Starts in the process's current directory; an empty result means the user cancelled.
QString openFile(QWidget *parent, const QString &filter)
{
    return DialogHooks::openFileName()(parent, kCaption, QDir::currentPath(), filter);
}

// Saves an exported document where the user picks (".json" added to a name typed without an
// extension). An empty document is the export's failure, told by `error`. Done carries
// `summary` of the file's path as shown to the user; a cancelled picker gives an empty outcome.
Outcome saveExport(QWidget *parent, const QJsonObject &document, QString error,
                   const std::function<QString(const QString &shownPath)> &summary)
{
    // Checked before the picker opens, so the user is not asked for a name when there is nothing
    // to write.
    if (document.isEmpty())
        return failed(error);
    QString path = DialogHooks::saveFileName()(parent, kCaption, QDir::currentPath(), kJsonFilter);
    if (path.isEmpty())
        return {};
    // Fills in a missing suffix only: "cup" becomes "cup.json", while "cup.txt" stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".json");
    // `error` was taken by value, so this call can reuse it for the reason of a failed write.
    if (!Exchange::writeFile(path, Exchange::documentText(document), &error))
        return failed(error);
    return done(summary(QDir::toNativeSeparators(path)));
}

// Reads the bytes first and parses them second; either step can fail and leaves its reason in
// *error. The log gets the size, not the content, since these files hold personal data.
bool readJson(const QString &path, qint64 limit, QJsonObject *object, QString *error)
{
    QByteArray bytes;
    if (!Exchange::readFile(path, limit, &bytes, error))
        return false;
    qDebug() << "exchange file read:" << bytes.size() << "bytes";
    return Exchange::parseObject(bytes, object, error);
}

QString noCompetition()
{
    return QStringLiteral("Нет текущего соревнования");
}

// Whether a competition has individual bracket rows. The competition file does not carry
// their butts (final_targets), which "Распределить по щитам" lays out again.
bool hasBrackets(int compId)
{
    QSqlQuery q =
        Sql::prepared(QStringLiteral("SELECT count(*) FROM finals WHERE comp_id = ?"), {compId});
    // A query that fails counts as no brackets, so the import still reports success and merely
    // lacks the hint about the butts.
    return Sql::run(q) && q.next() && q.value(0).toInt() > 0;
}

} // namespace

Outcome exportCompetition(QWidget *parent, int compId)
{
    // Also catches -1, the value the main window holds while no competition is current.
    if (compId < 1)
        return failed(noCompetition());
    QString error;
    const QJsonObject document = CompetitionExchange::exportCompetition(compId, &error);
    // The lambda borrows `document`; saveExport() calls it before returning, while the object is
    // still alive. The counts come from the exported document itself, so the message tells what
    // the file holds.
    return saveExport(parent, document, error, [&document](const QString &path) {
        const QJsonObject c = document.value(QStringLiteral("competition")).toObject();
        return QStringLiteral("Соревнование сохранено в %1: спортсменов %2, команд %3")
            .arg(path)
            .arg(c.value(QStringLiteral("archers")).toArray().size())
            .arg(c.value(QStringLiteral("teams")).toArray().size());
    });
}

Outcome importCompetition(QWidget *parent)
{
    const QString path = openFile(parent, kJsonFilter);
    if (path.isEmpty())
        return {};
    QJsonObject document;
    QString error;
    if (!readJson(path, Exchange::MaxJsonFileSize, &document, &error))
        return failed(error);
    const CompetitionExchange::ImportReport r = CompetitionExchange::importCompetition(document);
    // Nothing after this point can turn the import into a failure; the remaining counts only
    // lengthen the message.
    if (!r.ok())
        return failed(QStringLiteral("Соревнование не импортировано: %1").arg(r.error));
    QString text = QStringLiteral("Соревнование импортировано: спортсменов %1, команд %2")
                       .arg(r.archers)
                       .arg(r.teams);
    // Each optional part appears only for a count above zero. With 40 archers, 3 teams, 2 new
    // divisions and nothing dropped, the text ends in "спортсменов 40, команд 3, новых дивизионов
    // 2".
    if (r.divisionsCreated > 0)
        text += QStringLiteral(", новых дивизионов %1").arg(r.divisionsCreated);
    if (r.dropped > 0)
        text += QStringLiteral(", пропущено строк со ссылками вне файла: %1").arg(r.dropped);
    if (r.logosDropped > 0)
        text += QStringLiteral(", логотипов не найдено: %1").arg(r.logosDropped);
    if (hasBrackets(r.competitionId))
        text += QStringLiteral("; щиты сеток распределите заново («Распределить по щитам»)");
    Outcome outcome = done(text);
    // done() left -1 here; this hands the caller the id of the competition just created.
    outcome.competitionId = r.competitionId;
    return outcome;
}

Outcome exportPeoples(QWidget *parent, int compId)
{
    const int choice =
        choose(parent, QStringLiteral("Экспорт спортсменов"), QStringLiteral("Экспортировать"),
               QStringLiteral("Всех"), QStringLiteral("Только из текущих соревнований"));
    if (choice < 0)
        return {};
    // choose() gives 0 for the first button, the whole register, and 1 for the second, the
    // competition's archers. The -1 of a closed dialog has already returned above.
    const auto from =
        choice == 1 ? PeopleExchange::Place::Competition : PeopleExchange::Place::Register;
    QString error;
    const QJsonObject document = PeopleExchange::exportPeople(from, compId, &error);
    return saveExport(parent, document, error, [&document](const QString &path) {
        return QStringLiteral("Спортсмены сохранены в %1: %2")
            .arg(path)
            .arg(document.value(QStringLiteral("peoples")).toArray().size());
    });
}

Outcome importPeoples(QWidget *parent, int compId)
{
    const QString path = openFile(parent, kJsonFilter);
    if (path.isEmpty())
        return {};
    QByteArray bytes;
    QString error;
    // The file is read before the destination is asked, so an unreadable file ends the command
    // without a needless question. Parsing waits until the user has chosen, and nothing is stored
    // before it succeeds.
    if (!Exchange::readFile(path, Exchange::MaxJsonFileSize, &bytes, &error))
        return failed(error);
    qDebug() << "people file read:" << bytes.size() << "bytes";
    const int choice =
        choose(parent, QStringLiteral("Импорт спортсменов"), QStringLiteral("Импортировать"),
               QStringLiteral("В общий список"), QStringLiteral("В текущие соревнования"));
    if (choice < 0)
        return {};
    QJsonObject document;
    if (!Exchange::parseObject(bytes, &document, &error))
        return failed(error);
    const auto to =
        choice == 1 ? PeopleExchange::Place::Competition : PeopleExchange::Place::Register;
    const PeopleExchange::ImportReport r = PeopleExchange::importPeople(document, to, compId);
    if (!r.ok)
        return failed(QStringLiteral("Спортсмены не импортированы: %1").arg(r.error));
    // Archers already present are reported as skipped, not as an error: a file with nobody new
    // still ends as Done with 0 added.
    QString text =
        QStringLiteral("Импортировано спортсменов: %1, уже были: %2").arg(r.added).arg(r.skipped);
    if (r.divisionsCreated > 0)
        text += QStringLiteral(", новых дивизионов %1").arg(r.divisionsCreated);
    return done(text);
}

Outcome importIanseoCsv(QWidget *parent, int compId)
{
    // Checked before the picker, because the archers need a competition to go into.
    if (compId < 1)
        return failed(QStringLiteral("%1: спортсмены не импортированы").arg(noCompetition()));
    const QString path = openFile(parent, kCsvFilter);
    if (path.isEmpty())
        return {};
    QByteArray bytes;
    QString error;
    if (!Exchange::readFile(path, Exchange::MaxCsvFileSize, &bytes, &error)) {
        qWarning() << "OPEN FILE FAILED";
        return failed(error);
    }
    // Parsing yields no error of its own here: lines without an archer are counted in `skipped`,
    // and the archers found go on to the import.
    const IanseoCsv::Parsed parsed = IanseoCsv::parse(bytes);
    const IanseoCsv::ImportReport r = IanseoCsv::importArchers(parsed.archers, compId);
    if (!r.ok)
        return failed(QStringLiteral("Спортсмены не импортированы: %1").arg(r.error));
    QString text = QStringLiteral("Импортировано спортсменов: %1").arg(r.added);
    // Duplicates come from the importer and skipped lines from the parser, so the two counts
    // describe different rows.
    if (r.duplicates > 0)
        text += QStringLiteral(", уже были в соревновании: %1").arg(r.duplicates);
    if (parsed.skipped > 0)
        text += QStringLiteral(", строк без спортсмена: %1").arg(parsed.skipped);
    return done(text);
}

// Runs a modal dialog that lives on the stack and takes its child widgets with it. Neither button
// is checked beforehand, so OK without a choice returns 0, the same as the first button. Callers
// must test for a negative result before mapping 0 and 1.
int choose(QWidget *parent, const QString &title, const QString &label, const QString &first,
           const QString &second)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("exchangeChoice"));
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(label, &dialog));
    auto *firstButton = new QRadioButton(first, &dialog);
    auto *secondButton = new QRadioButton(second, &dialog);
    firstButton->setObjectName(QStringLiteral("first"));
    secondButton->setObjectName(QStringLiteral("second"));
    layout->addWidget(firstButton);
    layout->addWidget(secondButton);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("ok"));
    layout->addWidget(ok);
    // Connected to pressed, so the dialog closes as the button goes down, without waiting for the
    // release.
    QObject::connect(ok, &QPushButton::pressed, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return secondButton->isChecked() ? 1 : 0;
}

// Writes *statusText for Done only. After Cancelled or Failed it keeps what the caller put there,
// so a caller that starts with an empty string can tell that there is nothing to show.
void report(QWidget *parent, const QString &title, const Outcome &outcome, QString *statusText)
{
    switch (outcome.state) {
    case Outcome::Cancelled:
        break;
    case Outcome::Failed:
        qWarning() << title << "failed";
        DialogHooks::warning()(parent, title, outcome.message);
        break;
    case Outcome::Done:
        if (statusText)
            *statusText = outcome.message;
        break;
    }
}

} // namespace ExchangeCommands
