#pragma once

#include <QList>
#include <QString>

// The bracket grid templates: one fragment of three bands per largest stage (1, 2, 4, 8, 16,
// 32), laid out from the slot rules of BracketSheet and the measures below. The generated
// files are kept in resources/reports/grids; a test checks they equal this output.
namespace GridTemplate {

// One stage column of a grid.
struct Column
{
    int headingX = 0;
    int targetX = -1; // -1: no target boxes
    int nameX = 0;
    int nameWidth = 0;
    int nameHeight = 0;
};

struct Spec
{
    int size = 0;           // the largest stage
    int bandHeight = 0;     // of the grid band
    QString headingFont;    // the column headings
    QString nameFont;       // names; scores are printed a size smaller
    QString boxFont;        // numbers and targets
    int headingHeight = 30; // headings at the top of the band, slots below
    int firstTop = 40;      // top of the first slot of the first column
    int pitch = 60;         // distance of the first column's slots
    int numberX = 10;
    int numberWidth = 30;
    int targetWidth = 30;  // first column; later columns fill up to their name box
    QList<Column> columns; // largest stage first, the medal matches last
    int bronzeCentre = 0;  // centre of the bronze match's first slot (0: not shown)
    int bronzeGap = 60;    // from its first to its second slot
    int placesX = 0;       // the place lines, reaching near the right edge of the page
    int placesWidth = 400;
    int secondPlaceGap = 35; // from the first place line down to the second
    bool scores = true;      // score boxes at the right end of the name boxes
    // Taken from the right of the name box: a set score of five ends and a shoot-off,
    // "6 (28,27,29,26,28,T10*)", at the score font or at least at the smallest font the
    // engine reduces a text to.
    int scoreWidth = 0;
    enum Shading { None, AlternateMatches, SecondColumn } shading = None;
};

// The measures of every grid, in size order.
const QList<Spec> &specs();
// The measures of one grid; an empty spec (size 0) for a size without a grid.
Spec spec(int size);

// The fragment text of a grid, as stored in resources/reports/grids/final<size>.xml.
QString xml(int size);

} // namespace GridTemplate
