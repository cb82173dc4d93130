/*
 * Turns a competition's database rows into two Excel workbooks, one of archers' results and one of
 * team eliminations, and saves each into a folder the user picks. Both take the same path: a read
 * function gathers plain structs, then a write function lays them out through the shared
 * writeHeadings and writeGroups. exportWorkbook sets the order: folder, fill, save, open. The row
 * structs hold finished texts and optional figures, so the write functions decide only on cell
 * positions.
 */
#include "excelreports.h"

#include "core/appcontext.h"
#include "core/sql.h"
#include "reports/documentrows.h"
#include "reports/eliminationdata.h"
#include "reports/eliminationrows.h"
#include "reports/placing.h"
#include "reports/xlsx/document.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <algorithm>

namespace Workbooks {

namespace {

Xlsx::Format borderedFormat()
{
    Xlsx::Format f;
    f.setBorderStyle(Xlsx::Format::BorderThin);
    f.setBorderColor(QColor(QStringLiteral("#000000")));
    return f;
}

// A query with its values bound, run; a failure is logged and reads as no rows.
QSqlQuery select(const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = Sql::prepared(sql, binds);
    // Qt wants this set before the query is executed. The callers only step forward with next(),
    // so no earlier rows need to be kept.
    q.setForwardOnly(true);
    Sql::run(q);
    return q;
}

} // namespace

Xlsx::Format headerFormat()
{
    Xlsx::Format f = borderedFormat();
    f.setPatternBackgroundColor(QColor(QStringLiteral("#8FFFFF")));
    return f;
}

Xlsx::Format cellFormat()
{
    return borderedFormat();
}

Xlsx::Format groupFormat()
{
    Xlsx::Format f = borderedFormat();
    f.setPatternBackgroundColor(QColor(QStringLiteral("#AAAAAA")));
    f.setHorizontalAlignment(Xlsx::Format::AlignHCenter);
    return f;
}

namespace {

// Row 1: the header look across the row and one heading per column from column 1.
void writeHeadings(Xlsx::Document &doc, const QStringList &headings)
{
    doc.setRowFormat(1, 1, headerFormat());
    // Sheet columns count from 1, list entries from 0.
    for (int i = 0; i < headings.size(); ++i)
        doc.write(1, i + 1, headings[i]);
}

// A figure as a number cell; an empty cell without one.
QVariant numberCell(const std::optional<qint64> &value)
{
    // Only a missing value leaves the cell blank; a counted 0 is written as 0.
    return value ? QVariant(*value) : QVariant();
}

// The groups from row 2 on: each one's title in a heading merged across the first `columns`
// columns, then its rows, writeRow(line, row) writing one a line. Returns the line after the
// last one written.
template <typename Group, typename WriteRow>
int writeGroups(Xlsx::Document &doc, const QList<Group> &groups, int columns,
                const WriteRow &writeRow)
{
    int line = 2;
    for (const Group &group : groups) {
        doc.mergeCells({line, 1, line, columns}, groupFormat());
        doc.write(line, 1, group.title);
        ++line;
        for (const auto &row : group.rows)
            writeRow(line++, row);
    }
    return line;
}

} // namespace

// ---- Results workbook ------------------------------------------------------------------

ResultsSheet readResults(int compId)
{
    qDebug() << Q_FUNC_INFO << compId;
    ResultsSheet sheet;

    // Round columns: one per round number, in the order of the numbers.
    QHash<int, int> columnOfRound; // round number n -> index into roundColumns
    {
        // Ordering by id within a number settles which round opens the column and so comes first
        // in its heading.
        QSqlQuery q = select(QStringLiteral("SELECT n, distance, shots FROM rounds "
                                            "WHERE comp_id = ? ORDER BY n, id"),
                             {compId});
        while (q.next()) {
            const int n = q.value(0).toInt();
            const QString distance = q.value(1).toString();
            // A number seen before joins its column. Rounds (1, 70), (1, 60) and (2, 50) give the
            // headings "70/60" and "50", with number 1 at index 0 and number 2 at index 1. The
            // continue also keeps the shots of joined rounds out of maxShots.
            const auto it = columnOfRound.constFind(n);
            if (it != columnOfRound.cend()) {
                sheet.roundColumns[*it] += QLatin1Char('/') + distance;
                continue;
            }
            // Must precede the append: the size before it is the index the new column gets.
            columnOfRound.insert(n, int(sheet.roundColumns.size()));
            sheet.roundColumns.append(distance);
            sheet.maxShots = std::max(sheet.maxShots, q.value(2).toInt());
        }
    }
    qDebug() << "round columns" << sheet.roundColumns << "most shots" << sheet.maxShots;

    // The archers with the sums of their round rows, placed and ordered as the printed
    // results place them: one ranking and one set of counts for both documents.
    const ReportContext context = ReportContext::current(compId);
    QList<ReportArcher> archers = ReportData::archers(compId);
    // Has to run before the grouping below, which takes the list with the totals it holds at that
    // moment.
    ReportData::addResults(compId, archers);

    // Read only after the round loop, when maxShots is final. writeResults asks the same function
    // for its headings, so headings and counts agree: 36 shots give X and 10, 35 give 10 and 9.
    const bool innerTens = sheet.countsInnerTens();
    for (const DocumentRows::QualificationGroup &ranked :
         DocumentRows::qualificationGroups(context, archers)) {
        // Filled by position, so the values must follow the field order of ResultsGroup.
        ResultsGroup group{context.disciplineTitle(ranked.category, ranked.gender),
                           ranked.category,
                           ranked.gender,
                           {}};
        for (const Placing::Placed<ReportArcher> &p : ranked.archers) {
            const ReportArcher &a = p.entrant;
            ResultsRow row;
            row.place = p.position;
            row.name = a.lastname + QLatin1Char(' ') + a.firstname;
            row.birthDate = a.bdate;
            row.level = sportLevelName(a.level);
            row.region = a.region;
            // A negative resultLevel means no level to show and leaves normative empty; level 0 is
            // still looked up.
            if (a.resultLevel >= 0)
                row.normative = sportLevelName(a.resultLevel);
            // Sized before the totals are filled in, so each index from columnOfRound is in range.
            // A round without a total for this archer stays empty instead of showing 0.
            row.rounds = QList<std::optional<qint64>>(sheet.roundColumns.size());
            for (auto it = a.roundTotals.cbegin(); it != a.roundTotals.cend(); ++it) {
                // A result of a round number without a column (its round was removed)
                // counts in the total but has no column to show in.
                const auto column = columnOfRound.constFind(it.key());
                if (column != columnOfRound.cend())
                    row.rounds[*column] = it.value();
            }
            // Without results the three figures stay unset, so their cells are blank and cannot be
            // mistaken for a score of 0.
            if (a.hasResults) {
                row.total = a.sum;
                row.tie1 = innerTens ? a.extras : a.tens;
                row.tie2 = innerTens ? a.tens : a.nines;
            }
            group.rows.append(row);
        }
        sheet.groups.append(group);
    }
    return sheet;
}

void writeResults(Xlsx::Document &doc, const ResultsSheet &sheet)
{
    // Group headings span the first eleven columns, and only those carry the cell look.
    constexpr int GroupColumns = 11;
    // The columns after the rounds move with this count. With two rounds, columns 6 and 7 hold the
    // rounds, 8 the sum, 9 and 10 the tie counts and 11 the normative.
    const int rounds = int(sheet.roundColumns.size());

    doc.setColumnWidth(1, 3);
    doc.setColumnWidth(2, 40);
    doc.setColumnWidth(3, 14);
    // The order of these headings has to match the column numbers used in the row writer below:
    // five fixed ones, the rounds, then four more, rounds + 9 in all.
    QStringList head = {QStringLiteral("N"), QStringLiteral("ФИО"), QStringLiteral("Дата рождения"),
                        QStringLiteral("Разряд"), QStringLiteral("Регион")};
    for (const QString &distance : sheet.roundColumns)
        head.append(distance + QStringLiteral("м"));
    head << QStringLiteral("Σ")
         << (sheet.countsInnerTens() ? QStringLiteral("X") : QStringLiteral("10"))
         << (sheet.countsInnerTens() ? QStringLiteral("10") : QStringLiteral("9"))
         << QStringLiteral("Норматив");
    writeHeadings(doc, head);

    const int end = writeGroups(doc, sheet.groups, GroupColumns, [&](int row, const ResultsRow &r) {
        // Place 0 becomes an empty cell, so a withdrawn archer shows no number.
        doc.write(row, 1, r.place > 0 ? QVariant(r.place) : QVariant());
        doc.write(row, 2, r.name);
        doc.write(row, 3, r.birthDate);
        doc.write(row, 4, r.level);
        doc.write(row, 5, r.region);
        for (int i = 0; i < r.rounds.size(); ++i)
            doc.write(row, 6 + i, numberCell(r.rounds[i]));
        doc.write(row, rounds + 6, numberCell(r.total));
        doc.write(row, rounds + 7, numberCell(r.tie1));
        doc.write(row, rounds + 8, numberCell(r.tie2));
        doc.write(row, rounds + 9, r.normative);
    });
    // An end above 2 means at least one group was written; an empty sheet gets no cell look.
    if (end > 2)
        doc.setColumnFormat(1, GroupColumns, cellFormat());
}

// ---- Team results workbook -------------------------------------------------------------

int teamPlace(int position)
{
    // The limits are the same as in FinalRanking::placeText, which returns the place as text. A
    // change here belongs there too, or the workbook and the users of that function would show
    // different places.
    if (position <= 8)
        return position;
    if (position <= 16)
        return 9;
    if (position <= 32)
        return 17;
    return 33;
}

int teamFinalType(int finalType, int teamFinalType)
{
    // Inside the body the name means the parameter, which hides the function.
    if (teamFinalType > 0)
        return 1;
    // Types below 1 fall back to 2, set points. So (3, 0) gives 3, (0, 0) gives 2 and (2, 1) gives
    // 1 by the test above.
    return finalType >= 1 ? finalType : 2;
}

QString teamStageText(const QString &setResult, const QStringList &ends, bool duel,
                      std::optional<int> opponentLastShootOff, int finalType)
{
    // Comes before any use of the set result, so a match without ends leaves the cell empty even
    // when a set result is stored.
    if (ends.isEmpty())
        return QString();
    // A copy, because the star may be added to the last entry.
    QStringList entries = ends;
    QString shootOff;
    // The split goes by position: the first four entries are the match, everything from the fifth
    // on is the shoot-off.
    if (entries.size() > 4) {
        // The arrows are compared as text, so the stored entry must read exactly as the number
        // prints, "9" for 9.
        if (duel && opponentLastShootOff
            && QString::number(*opponentLastShootOff) == entries.last())
            entries.last() += QLatin1Char('*');
        shootOff = QLatin1Char('T') + entries.mid(4).join(QLatin1Char(','));
    }
    const QStringList match = entries.mid(0, 4);
    QString text;
    // Only the four match entries are summed; the shoot-off stays outside the sum. An entry that
    // is not a whole number counts as 0.
    if (finalType == 1) {
        qint64 sum = 0;
        for (const QString &e : match)
            sum += e.toLongLong();
        text = QString::number(sum);
    } else {
        text = match.join(QLatin1Char(','));
    }
    if (!shootOff.isEmpty())
        text += QLatin1Char(',') + shootOff;
    // Set result "5", ends 55, 54, 56, 53 and 28, and a ticked duel against 28 give "5
    // 55,54,56,53,T28*", or "5 218,T28*" when cumulative. An empty set result still leaves the
    // leading blank.
    return setResult + QLatin1Char(' ') + text;
}

namespace {

// One team_rounds row. The round is matched against the numbers in TeamStages, and competitor is
// the id under which the opponent's shots are looked up.
struct TeamMatch
{
    int round = 0;
    int competitor = 0;
    int duel = 0;
    QVariant setResult;
    bool inCompetition = false; // the row is filed under this competition
};

// One team_shots row. The final field is matched against the numbers in TeamStages; serie 5 marks
// the shoot-off.
struct TeamShot
{
    int team = 0;
    int final = 0;
    int serie = 0;
    QVariant result;
    bool inCompetition = false;
};

} // namespace

QList<TeamGroup> readTeamResults(int compId)
{
    qDebug() << Q_FUNC_INFO << compId;

    // The first setting row of every division.
    const QHash<int, EliminationData::FinalSettings> finalSettings =
        EliminationData::finalSettings(compId);

    // Matches and ends of the competition's teams; a team's own stage cells take only
    // the rows filed under this competition.
    QHash<int, QList<TeamMatch>> matches; // team -> matches by stage, earliest first
    {
        // Selects by team, not by the row's own comp_id, which is kept as a flag and tested when a
        // stage cell is filled. The order by id makes the first match found for a stage the
        // earliest one.
        QSqlQuery q =
            select(QStringLiteral("SELECT team_id, round, competitor, duel, set_result, comp_id "
                                  "FROM team_rounds "
                                  "WHERE team_id IN (SELECT id FROM teams WHERE comp_id = ?) "
                                  "ORDER BY team_id, round, id"),
                   {compId});
        while (q.next()) {
            TeamMatch m;
            m.round = q.value(1).toInt();
            m.competitor = q.value(2).toInt();
            m.duel = q.value(3).toInt();
            m.setResult = q.value(4);
            m.inCompetition = q.value(5).toInt() == compId;
            matches[q.value(0).toInt()].append(m);
        }
    }
    QHash<int, QList<TeamShot>> shots; // team -> ends by stage and series, then entry
    {
        // The first condition also brings in rows filed under this competition for teams that are
        // not in its list, so an opponent's shoot-off can be found for them as well.
        QSqlQuery q =
            select(QStringLiteral(
                       "SELECT team_id, final, serie, result, comp_id FROM team_shots "
                       "WHERE comp_id = ? OR team_id IN (SELECT id FROM teams WHERE comp_id = ?) "
                       "ORDER BY team_id, final, serie, id"),
                   {compId, compId});
        while (q.next()) {
            TeamShot s;
            s.team = q.value(0).toInt();
            s.final = q.value(1).toInt();
            s.serie = q.value(2).toInt();
            s.result = q.value(3);
            s.inCompetition = q.value(4).toInt() == compId;
            shots[s.team].append(s);
        }
    }

    // The teams with their points as stored; none for a team without points.
    QHash<int, std::optional<qint64>> points;
    {
        QSqlQuery q =
            select(QStringLiteral("SELECT id, points FROM teams WHERE comp_id = ?"), {compId});
        while (q.next())
            points.insert(q.value(0).toInt(), q.value(1).isNull()
                                                  ? std::nullopt
                                                  : std::optional<qint64>(q.value(1).toLongLong()));
    }
    // The teams and their brackets, by which each group is ordered as the printed team final
    // results order it.
    const QList<EliminationData::Team> teams = EliminationData::teamList(compId);
    const EliminationData::Brackets brackets = EliminationData::teams(compId);

    // The shoot-off arrow a team entered last at a stage.
    const auto lastShootOff = [&shots](int team, int stage) -> std::optional<int> {
        // The shots are sorted by series and then id, so the last assignment is the arrow entered
        // last. A team without a shoot-off row at this stage gives nullopt, which rules out the
        // star.
        std::optional<int> last;
        for (const TeamShot &s : shots.value(team)) {
            if (s.inCompetition && s.final == stage && s.serie == 5)
                last = s.result.toInt();
        }
        return last;
    };

    AppContext *context = AppContext::instance();
    QList<TeamGroup> groups;
    for (const DivizionRecord &division : context->divizions()) {
        const int category = division.value(QStringLiteral("id")).toInt();
        // A division without a setting row gets default-constructed settings.
        const EliminationData::FinalSettings setting = finalSettings.value(category);
        const int finalType = teamFinalType(setting.finalType, setting.teamFinalType);

        for (int gender = 0; gender <= 2; ++gender) {
            const QList<EliminationData::Team> group =
                DocumentRows::rankedTeams(teams, category, gender, brackets, setting);
            if (group.isEmpty())
                continue;

            qDebug() << "add header";
            TeamGroup out{context->groupTitle(category, gender), {}};
            for (const EliminationData::Team &t : group) {
                const QList<TeamMatch> teamMatches = matches.value(t.id);
                const QList<TeamShot> teamShots = shots.value(t.id);
                TeamRow row;
                // The team's position is the number of rows already in the group plus one, so this
                // has to be computed before the append. With eight rows present the ninth team
                // gets 9, and so does the tenth.
                row.place = teamPlace(int(out.rows.size()) + 1);
                row.title = t.title;
                row.region = t.city;
                row.points = points.value(t.id);
                // Each stage adds exactly one text, empty or not, so the list index keeps pointing
                // at the right column.
                for (const int stage : TeamStages) {
                    // Without a match row of this stage the cell shows no set result: never
                    // the one of another stage.
                    const TeamMatch *match = nullptr;
                    // Stops at the first hit. The pointer refers into teamMatches, which stays
                    // unchanged and alive until the team is done.
                    for (const TeamMatch &m : teamMatches) {
                        if (m.inCompetition && m.round == stage) {
                            match = &m;
                            break;
                        }
                    }
                    // Keeps the query's order by series and id, on which teamStageText relies to
                    // tell ends from shoot-off arrows.
                    QStringList ends;
                    for (const TeamShot &s : teamShots) {
                        if (s.inCompetition && s.final == stage)
                            ends.append(s.result.toString());
                    }
                    const bool duel = match && match->duel == 1;
                    // The opponent's arrow matters only for the star, so it is looked up only with
                    // a ticked duel and a fifth entry.
                    const std::optional<int> opponent = match && ends.size() > 4 && duel
                                                            ? lastShootOff(match->competitor, stage)
                                                            : std::nullopt;
                    row.stages.append(teamStageText(match ? match->setResult.toString() : QString(),
                                                    ends, duel, opponent, finalType));
                }
                qDebug() << "team" << t.id << row.stages;
                out.rows.append(row);
            }
            groups.append(out);
        }
    }
    return groups;
}

void writeTeamResults(Xlsx::Document &doc, const QList<TeamGroup> &groups)
{
    // Four fixed columns plus the four stages, so group headings span the whole table.
    constexpr int Columns = 8;
    writeHeadings(doc,
                  {QStringLiteral("Место"), QStringLiteral("Команда"), QStringLiteral("Регион"),
                   QStringLiteral("Квалификация"), QStringLiteral("1/8"), QStringLiteral("1/4"),
                   QStringLiteral("1/2"), QStringLiteral("Финал")});
    doc.setColumnWidth(1, 7);
    doc.setColumnWidth(2, 3, 30);
    doc.setColumnWidth(4, 15);
    doc.setColumnWidth(5, 8, 18);

    writeGroups(doc, groups, Columns, [&](int row, const TeamRow &t) {
        doc.write(row, 1, t.place);
        doc.write(row, 2, t.title);
        doc.write(row, 3, t.region);
        doc.write(row, 4, numberCell(t.points));
        // The order of TeamStages puts 1/8 in column 5 and the final in column 8.
        for (int i = 0; i < t.stages.size(); ++i)
            doc.write(row, 5 + i, t.stages[i]);
    });
}

} // namespace Workbooks

// Installs the defaults for the three hooks; whoever replaces one does so after construction. In
// the initializer the outer compId is the member and the inner one the parameter.
ExcelReports::ExcelReports(QObject *parent, int compId) : QObject(parent), compId(compId)
{
    // The parent widget is looked up when the dialog opens, not when the hook is set.
    chooseFolder = [this](const QString &suggested) {
        return QFileDialog::getExistingDirectory(
            parentWidget(), QStringLiteral("Папка для книги Excel"), suggested);
    };
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    reportError = [this](const QString &message) {
        QMessageBox::warning(parentWidget(), QStringLiteral("Excel"), message);
    };
}

QString ExcelReports::suggestedFolder()
{
    // Qt returns an empty string when it cannot determine the location; the home folder then
    // stands in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QWidget *ExcelReports::parentWidget() const
{
    // Null when there is no parent or it is not a widget; the dialogs then open without a parent.
    return qobject_cast<QWidget *>(parent());
}

void ExcelReports::results()
{
    qDebug() << Q_FUNC_INFO << compId;
    // The callback reads compId only when it runs, after the folder was chosen, so it exports the
    // competition current at that time. It runs before exportWorkbook returns, so capturing this
    // is enough.
    exportWorkbook(QStringLiteral("Results.xlsx"), [this](Xlsx::Document &doc) {
        Workbooks::writeResults(doc, Workbooks::readResults(compId));
    });
}

void ExcelReports::TeamResults()
{
    qDebug() << Q_FUNC_INFO << compId;
    exportWorkbook(QStringLiteral("TeamResults.xlsx"), [this](Xlsx::Document &doc) {
        Workbooks::writeTeamResults(doc, Workbooks::readTeamResults(compId));
    });
}

void ExcelReports::exportWorkbook(const QString &fileName,
                                  const std::function<void(Xlsx::Document &)> &write)
{
    // A hook that is not set counts as a cancelled dialog.
    const QString folder = chooseFolder ? chooseFolder(suggestedFolder()) : QString();
    if (folder.isEmpty())
        return;
    Xlsx::Document doc;
    write(doc);
    saveAndOpen(doc, folder, fileName);
}

void ExcelReports::saveAndOpen(Xlsx::Document &doc, const QString &folder, const QString &fileName)
{
    const QString path = QDir(folder).absoluteFilePath(fileName);
    // A failed save is logged and reported, and the return keeps the program from opening a file
    // that was not written.
    if (!doc.saveAs(path)) {
        qWarning() << Q_FUNC_INFO << path << doc.errorString();
        if (reportError)
            reportError(QStringLiteral("Не удалось сохранить книгу %1:\n%2")
                            .arg(QDir::toNativeSeparators(path), doc.errorString()));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // The first test matters because calling an empty std::function throws. A failure to open is
    // only logged, since the workbook is already on disk.
    if (!openUrl || !openUrl(url))
        qWarning() << Q_FUNC_INFO << "the workbook was saved but could not be opened" << url;
}
