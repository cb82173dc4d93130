#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QUrl;

namespace Xlsx {
class Document;
class Format;
} // namespace Xlsx

// The contents of the two result workbooks, read from the database with one statement per
// table and written into a workbook; nothing here shows a window or writes a file.
namespace Workbooks {

// The three looks both workbooks use.
Xlsx::Format headerFormat();
Xlsx::Format cellFormat();
Xlsx::Format groupFormat();

// ---- Results workbook ------------------------------------------------------------------

// One archer's line. Figures are numbers, so that a spreadsheet can sort and sum them; a
// missing one leaves its cell empty.
struct ResultsRow
{
    int place = 0; // 0: withdrawn, no place
    QString name;  // family name, a blank, given name
    QString birthDate;
    QString level;
    QString region;
    QList<std::optional<qint64>> rounds; // one per round column
    std::optional<qint64> total;         // none without any round result
    std::optional<qint64> tie1;          // X (or 10) count; none without any round result
    std::optional<qint64> tie2;          // 10 (or 9) count
    QString normative;
};

// One division and gender with its heading.
struct ResultsGroup
{
    QString title;
    int category = 0;
    int gender = 0;
    QList<ResultsRow> rows;
};

struct ResultsSheet
{
    // One column per round number: the distance of its first round, then "/" and the
    // distance of every further round with that number ("70/60").
    QStringList roundColumns;
    // The most shots among the rounds that open a column.
    int maxShots = 0;
    QList<ResultsGroup> groups;

    // From 36 shots on the tie columns count inner tens and tens, below that tens and nines.
    bool countsInnerTens() const { return maxShots >= 36; }
};

// The competition's archers grouped, ordered and placed as the printed qualification results
// do it (DocumentRows::qualificationGroups), with the totals and counts of their round rows;
// withdrawn archers follow the others of their group without a place.
ResultsSheet readResults(int compId);
void writeResults(Xlsx::Document &doc, const ResultsSheet &sheet);

// ---- Team results workbook -------------------------------------------------------------

// The elimination stages of the stage columns, in column order: 1/8, 1/4, 1/2, final.
constexpr int TeamStages[] = {8, 4, 2, 1};

struct TeamRow
{
    int place = 0;
    QString title;
    QString region;
    std::optional<qint64> points; // none when the team has no points stored
    QStringList stages;           // one text per entry of TeamStages
};

struct TeamGroup
{
    QString title;
    QList<TeamRow> rows;
};

// Every team and mixed team by division (display order) and team gender (men, women,
// mixed), in the final order of the printed team final results (DocumentRows::rankedTeams);
// groups without teams are left out.
QList<TeamGroup> readTeamResults(int compId);
void writeTeamResults(Xlsx::Document &doc, const QList<TeamGroup> &groups);

// The place shown for the team at 1-based position n of its group: n up to 8, then 9 for
// the 9th to 16th, 17 for the 17th to 32nd and 33 beyond.
int teamPlace(int position);

// How a division's team matches are scored: 1 cumulative score, anything else set points.
// A team event shot as one cumulative round is cumulative whatever the individual type.
int teamFinalType(int finalType, int teamFinalType);

// A team's cell of one stage: the match's set result, a blank and its ends (their sum when
// scored cumulatively), then "T" and the shoot-off arrows; "*" marks the last arrow when
// the team won the shoot-off on equal scores (duel ticked and the opponent's last
// shoot-off arrow equal to it). Empty without ends.
QString teamStageText(const QString &setResult, const QStringList &ends, bool duel,
                      std::optional<int> opponentLastShootOff, int finalType);

} // namespace Workbooks

// Writes the results of the current competition as XLSX workbooks, into a folder the user
// chooses, and opens the saved file with the desktop's handler.
class ExcelReports : public QObject
{
    Q_OBJECT
public:
    ExcelReports(QObject *parent, int compId);

    // The current competition; the main window and the tab view keep it up to date.
    int compId = 0;

    // The points where the slots meet the user; tests replace them.
    // Asked for the folder, with the documents folder as the suggestion; an empty answer
    // means the user cancelled and nothing is written. Default: a folder dialog.
    std::function<QString(const QString &suggested)> chooseFolder;
    // Opens the saved workbook. Default: the desktop's handler.
    std::function<bool(const QUrl &url)> openUrl;
    // Tells the user that a workbook could not be saved. Default: a message box.
    std::function<void(const QString &message)> reportError;

    static QString suggestedFolder();

public slots:
    void results();
    void TeamResults();

private:
    QWidget *parentWidget() const;
    // Asks for the folder, then lets write fill a fresh workbook and saves it there as
    // fileName; nothing is read or written when the user cancels.
    void exportWorkbook(const QString &fileName,
                        const std::function<void(Xlsx::Document &)> &write);
    void saveAndOpen(Xlsx::Document &doc, const QString &folder, const QString &fileName);
};
