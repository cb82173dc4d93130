#include "excelreports.h"

#include "core/appcontext.h"
#include "core/sql.h"
#include "reports/placing.h"
#include "reports/xlsx/document.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QMessageBox>
#include <QSqlError>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <tuple>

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
    for (int i = 0; i < headings.size(); ++i)
        doc.write(1, i + 1, headings[i]);
}

// A figure as a number cell; an empty cell without one.
QVariant numberCell(const std::optional<qint64> &value)
{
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
        QSqlQuery q = select(QStringLiteral("SELECT n, distance, shots FROM rounds "
                                            "WHERE comp_id = ? ORDER BY n, id"),
                             {compId});
        while (q.next()) {
            const int n = q.value(0).toInt();
            const QString distance = q.value(1).toString();
            const auto it = columnOfRound.constFind(n);
            if (it != columnOfRound.cend()) {
                sheet.roundColumns[*it] += QLatin1Char('/') + distance;
                continue;
            }
            columnOfRound.insert(n, int(sheet.roundColumns.size()));
            sheet.roundColumns.append(distance);
            sheet.maxShots = std::max(sheet.maxShots, q.value(2).toInt());
        }
    }
    qDebug() << "round columns" << sheet.roundColumns << "most shots" << sheet.maxShots;

    // The archers, their shot counts and their round results, each read once for the
    // whole competition.
    struct Archer
    {
        int id = 0;
        QString firstname;
        QString lastname;
        QString birthDate;
        int level = 0;
        int category = 0;
        int gender = 0;
        int resultLevel = 0;
        QString region;
        bool dropped = false;
        qint64 tens = 0;
        qint64 nines = 0;
        qint64 extras = 0;
        std::optional<qint64> total; // none without any round result
        // (round number, result); no result for a NULL one
        QList<QPair<int, std::optional<qint64>>> rounds;
    };
    QList<Archer> archers;
    QHash<int, qsizetype> byId;
    {
        QSqlQuery q = select(QStringLiteral("SELECT id, firstname, lastname, bdate, level, "
                                            "category, gender, result_level, region, dropped "
                                            "FROM archers WHERE comp_id = ? ORDER BY id"),
                             {compId});
        qDebug() << "archers query" << q.lastError().text();
        while (q.next()) {
            Archer a;
            a.id = q.value(0).toInt();
            a.firstname = q.value(1).toString();
            a.lastname = q.value(2).toString();
            a.birthDate = q.value(3).toString();
            a.level = q.value(4).toInt();
            a.category = q.value(5).toInt();
            a.gender = q.value(6).toInt();
            a.resultLevel = q.value(7).toInt();
            a.region = q.value(8).toString();
            a.dropped = q.value(9).toInt() == 1;
            byId.insert(a.id, archers.size());
            archers.append(a);
        }
    }
    // The archer a line of the queries below belongs to; none for one not read above.
    const auto archerOf = [&](const QVariant &id) -> Archer * {
        const auto at = byId.constFind(id.toInt());
        return at == byId.cend() ? nullptr : &archers[*at];
    };
    {
        // Grouped by the archer's own key, which the engine can read in order.
        QSqlQuery q = select(QStringLiteral("SELECT a.id, "
                                            "SUM(CASE WHEN sh.result >= 10 THEN 1 ELSE 0 END), "
                                            "SUM(CASE WHEN sh.result = 9 THEN 1 ELSE 0 END), "
                                            "SUM(CASE WHEN sh.extra_ten = 1 THEN 1 ELSE 0 END) "
                                            "FROM archers a INNER JOIN shots sh "
                                            "ON sh.archer_id = a.id "
                                            "WHERE a.comp_id = ? GROUP BY a.id"),
                             {compId});
        while (q.next()) {
            Archer *a = archerOf(q.value(0));
            if (!a)
                continue;
            a->tens = q.value(1).toLongLong();
            a->nines = q.value(2).toLongLong();
            a->extras = q.value(3).toLongLong();
        }
    }
    {
        QSqlQuery q = select(QStringLiteral("SELECT rr.archer_id, rr.round, rr.result "
                                            "FROM archers a INNER JOIN round_results rr "
                                            "ON rr.archer_id = a.id "
                                            "WHERE a.comp_id = ? ORDER BY rr.archer_id, rr.round"),
                             {compId});
        while (q.next()) {
            Archer *a = archerOf(q.value(0));
            if (!a)
                continue;
            // A NULL result adds nothing, as in an SQL sum.
            std::optional<qint64> result;
            if (!q.value(2).isNull()) {
                result = q.value(2).toLongLong();
                a->total = a->total.value_or(0) + *result;
            }
            a->rounds.append({q.value(1).toInt(), result});
        }
    }

    // Groups in the order of the printed results: division display order (divisions the
    // list does not know last, by id), then gender; within a group the total, highest first
    // (archers without any result last). Equal totals keep the order of entry, so two
    // workbooks of the same data agree.
    AppContext *context = AppContext::instance();
    QHash<int, int> displayOrder; // division id -> index in the display order
    for (const DivizionRecord &division : context->divizions())
        displayOrder.insert(division.value(QStringLiteral("id")).toInt(), int(displayOrder.size()));
    const auto groupKey = [&displayOrder](const Archer &a) {
        return std::make_tuple(displayOrder.value(a.category, std::numeric_limits<int>::max()),
                               a.category, a.gender);
    };
    std::stable_sort(archers.begin(), archers.end(), [&](const Archer &a, const Archer &b) {
        const auto groupA = groupKey(a);
        const auto groupB = groupKey(b);
        if (groupA != groupB)
            return groupA < groupB;
        return a.total.value_or(std::numeric_limits<qint64>::min())
               > b.total.value_or(std::numeric_limits<qint64>::min());
    });

    const bool innerTens = sheet.countsInnerTens();
    for (qsizetype first = 0; first < archers.size();) {
        qsizetype end = first + 1;
        while (end < archers.size() && groupKey(archers.at(end)) == groupKey(archers.at(first)))
            ++end;
        const Archer &head = archers.at(first);
        ResultsGroup group{
            context->disciplineTitle(compId, head.category, head.gender, false, false),
            head.category,
            head.gender,
            {}};
        const QList<Placing::Placed<Archer>> placed = Placing::withdrawnLast(
            archers.mid(first, end - first), [](const Archer &a) { return a.dropped; });
        for (const Placing::Placed<Archer> &p : placed) {
            const Archer &a = p.entrant;
            ResultsRow row;
            row.place = p.position;
            row.name = a.lastname + QLatin1Char(' ') + a.firstname;
            row.birthDate = a.birthDate;
            row.level = sportLevelName(a.level);
            row.region = a.region;
            if (a.resultLevel >= 0)
                row.normative = sportLevelName(a.resultLevel);
            row.rounds = QList<std::optional<qint64>>(sheet.roundColumns.size());
            for (const auto &[round, result] : a.rounds) {
                // A result of a round number without a column (its round was removed)
                // counts in the total but has no column to show in.
                const auto column = columnOfRound.constFind(round);
                if (column != columnOfRound.cend())
                    row.rounds[*column] = result;
            }
            row.total = a.total;
            if (a.total) {
                row.tie1 = innerTens ? a.extras : a.tens;
                row.tie2 = innerTens ? a.tens : a.nines;
            }
            group.rows.append(row);
        }
        sheet.groups.append(group);
        first = end;
    }
    return sheet;
}

void writeResults(Xlsx::Document &doc, const ResultsSheet &sheet)
{
    // Group headings span the first eleven columns, and only those carry the cell look.
    constexpr int GroupColumns = 11;
    const int rounds = int(sheet.roundColumns.size());

    doc.setColumnWidth(1, 3);
    doc.setColumnWidth(2, 40);
    doc.setColumnWidth(3, 14);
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
    if (end > 2)
        doc.setColumnFormat(1, GroupColumns, cellFormat());
}

// ---- Team results workbook -------------------------------------------------------------

int teamPlace(int position)
{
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
    if (teamFinalType > 0)
        return 1;
    return finalType >= 1 ? finalType : 2;
}

QString teamStageText(const QString &setResult, const QStringList &ends, bool duel,
                      std::optional<int> opponentLastShootOff, int finalType)
{
    if (ends.isEmpty())
        return QString();
    QStringList entries = ends;
    QString shootOff;
    if (entries.size() > 4) {
        if (duel && opponentLastShootOff
            && QString::number(*opponentLastShootOff) == entries.last())
            entries.last() += QLatin1Char('*');
        shootOff = QLatin1Char('T') + entries.mid(4).join(QLatin1Char(','));
    }
    const QStringList match = entries.mid(0, 4);
    QString text;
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
    return setResult + QLatin1Char(' ') + text;
}

namespace {

// The number at the start of a set result ("10" is more than "9"); none for a missing one.
std::optional<qint64> setResultNumber(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    const QString text = v.toString().trimmed();
    qsizetype digits = 0;
    while (digits < text.size() && text.at(digits).isDigit())
        ++digits;
    return text.left(digits).toLongLong();
}

struct TeamMatch
{
    int round = 0;
    int pair = 0;
    int winer = 0;
    int competitor = 0;
    int duel = 0;
    QVariant setResult;
    bool inCompetition = false; // the row is filed under this competition
};

struct TeamShot
{
    int team = 0;
    int final = 0;
    int serie = 0;
    QVariant result;
    bool inCompetition = false;
};

struct Team
{
    int id = 0;
    QString title;
    QString region;
    std::optional<qint64> points;
    int category = 0;
    int gender = 0;
    // Order keys; a missing value ranks below every present one.
    std::optional<qint64> wins;      // sum of winer x stage over the team's matches
    std::optional<qint64> quarter;   // set result at the quarter-finals, as a number
    std::optional<qint64> total;     // the team's score at the deciding stage
    std::optional<qint64> firstPair; // pair of its earliest stage
};

// Descending with a missing value last.
int compareDescending(const std::optional<qint64> &a, const std::optional<qint64> &b)
{
    if (a == b)
        return 0;
    if (!a)
        return 1;
    if (!b)
        return -1;
    return *a > *b ? -1 : 1;
}

} // namespace

QList<TeamGroup> readTeamResults(int compId)
{
    qDebug() << Q_FUNC_INFO << compId;

    // The first setting row of every division.
    QHash<int, QPair<int, int>> finalSettings; // division -> (final_type, team_final_type)
    {
        QSqlQuery q = select(QStringLiteral("SELECT category, final_type, team_final_type "
                                            "FROM comp_final_set WHERE comp_id = ? ORDER BY id"),
                             {compId});
        while (q.next()) {
            const int category = q.value(0).toInt();
            if (!finalSettings.contains(category))
                finalSettings.insert(category, {q.value(1).toInt(), q.value(2).toInt()});
        }
    }

    // Matches and ends of the competition's teams; a team's own stage cells take only
    // the rows filed under this competition.
    QHash<int, QList<TeamMatch>> matches; // team -> matches by stage, earliest first
    {
        QSqlQuery q = select(
            QStringLiteral("SELECT team_id, round, pair, winer, competitor, duel, set_result, "
                           "comp_id FROM team_rounds "
                           "WHERE team_id IN (SELECT id FROM teams WHERE comp_id = ?) "
                           "ORDER BY team_id, round, id"),
            {compId});
        while (q.next()) {
            TeamMatch m;
            m.round = q.value(1).toInt();
            m.pair = q.value(2).toInt();
            m.winer = q.value(3).toInt();
            m.competitor = q.value(4).toInt();
            m.duel = q.value(5).toInt();
            m.setResult = q.value(6);
            m.inCompetition = q.value(7).toInt() == compId;
            matches[q.value(0).toInt()].append(m);
        }
    }
    QHash<int, QList<TeamShot>> shots; // team -> ends by stage and series, then entry
    {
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

    QList<Team> teams;
    {
        QSqlQuery q = select(QStringLiteral("SELECT id, title, city, points, category, gender "
                                            "FROM teams WHERE comp_id = ? ORDER BY id"),
                             {compId});
        while (q.next()) {
            Team t;
            t.id = q.value(0).toInt();
            t.title = q.value(1).toString();
            t.region = q.value(2).toString();
            if (!q.value(3).isNull())
                t.points = q.value(3).toLongLong();
            t.category = q.value(4).toInt();
            t.gender = q.value(5).toInt();
            teams.append(t);
        }
    }

    // The shoot-off arrow a team entered last at a stage.
    const auto lastShootOff = [&shots](int team, int stage) -> std::optional<int> {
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
        const QPair<int, int> setting = finalSettings.value(category, {0, 0});
        const int finalType = teamFinalType(setting.first, setting.second);
        // A team event shot as one cumulative round is decided by its total in that round.
        const int decidingStage = setting.second == 1 ? 1 : 4;

        for (int gender = 0; gender <= 2; ++gender) {
            QList<Team> group;
            for (Team t : std::as_const(teams)) {
                if (t.category != category || t.gender != gender)
                    continue;
                const QList<TeamMatch> ms = matches.value(t.id);
                for (const TeamMatch &m : ms) {
                    t.wins = t.wins.value_or(0) + qint64(m.winer) * m.round;
                    if (m.round == 4 && !t.quarter)
                        t.quarter = setResultNumber(m.setResult);
                }
                if (!ms.isEmpty())
                    t.firstPair = ms.first().pair;
                for (const TeamShot &s : shots.value(t.id)) {
                    if (s.final == decidingStage && !s.result.isNull())
                        t.total = t.total.value_or(0) + s.result.toLongLong();
                }
                group.append(t);
            }
            if (group.isEmpty())
                continue;
            std::stable_sort(group.begin(), group.end(), [](const Team &a, const Team &b) {
                if (const int c = compareDescending(a.wins, b.wins))
                    return c < 0;
                if (const int c = compareDescending(a.quarter, b.quarter))
                    return c < 0;
                if (const int c = compareDescending(a.total, b.total))
                    return c < 0;
                // Pair ascending, a team without matches first, as the database orders it.
                return a.firstPair < b.firstPair;
            });

            qDebug() << "add header";
            TeamGroup out{context->groupTitle(category, gender), {}};
            for (const Team &t : std::as_const(group)) {
                const QList<TeamMatch> teamMatches = matches.value(t.id);
                const QList<TeamShot> teamShots = shots.value(t.id);
                TeamRow row;
                row.place = teamPlace(int(out.rows.size()) + 1);
                row.title = t.title;
                row.region = t.region;
                row.points = t.points;
                for (const int stage : TeamStages) {
                    // Without a match row of this stage the cell shows no set result: never
                    // the one of another stage.
                    const TeamMatch *match = nullptr;
                    for (const TeamMatch &m : teamMatches) {
                        if (m.inCompetition && m.round == stage) {
                            match = &m;
                            break;
                        }
                    }
                    QStringList ends;
                    for (const TeamShot &s : teamShots) {
                        if (s.inCompetition && s.final == stage)
                            ends.append(s.result.toString());
                    }
                    const bool duel = match && match->duel == 1;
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
        for (int i = 0; i < t.stages.size(); ++i)
            doc.write(row, 5 + i, t.stages[i]);
    });
}

} // namespace Workbooks

ExcelReports::ExcelReports(QObject *parent, int compId) : QObject(parent), compId(compId)
{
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
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QWidget *ExcelReports::parentWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

void ExcelReports::results()
{
    qDebug() << Q_FUNC_INFO << compId;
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
    if (!doc.saveAs(path)) {
        qWarning() << Q_FUNC_INFO << path << doc.errorString();
        if (reportError)
            reportError(QStringLiteral("Не удалось сохранить книгу %1:\n%2")
                            .arg(QDir::toNativeSeparators(path), doc.errorString()));
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    if (!openUrl || !openUrl(url))
        qWarning() << Q_FUNC_INFO << "the workbook was saved but could not be opened" << url;
}
