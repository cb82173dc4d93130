#pragma once

#include "format.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <map>

namespace Xlsx {

// A rectangle of cells, rows and columns counted from 1.
struct CellRange
{
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;

    bool intersects(const CellRange &other) const;
};

// A workbook of one worksheet, built in memory and written as an XLSX file by saveAs().
//
// Rows and columns are counted from 1 ("A1" is row 1, column 1). A call outside the
// sheet (row 0, column 0, past the last row or column, a range whose end comes before
// its start) changes nothing and returns false.
//
// Values: numbers (int, double and the other numeric types) are stored as numbers,
// everything else as its text; an empty text or an empty variant leaves a blank cell.
//
// Which format a cell is saved with:
// - a cell written with a format keeps that format;
// - a cell written without one keeps the format it already had (from mergeCells or an
//   earlier write); a new cell has none;
// - a cell that has no format of its own takes its row's format when the row has one,
//   else its column's format;
// - mergeCells with a format gives it to every cell of the range (those not written yet
//   become blank cells), so a value written into a merged heading afterwards keeps the
//   heading's look.
// Row and column formats also give empty cells of those rows and columns their look.
class Document
{
public:
    bool write(int row, int column, const QVariant &value, const Format &format = Format());
    // Merges the cells of range into one; returns false (and merges nothing) when the
    // range overlaps a range merged before, which would make the file unreadable.
    bool mergeCells(const CellRange &range, const Format &format = Format());
    // Width in characters of the default font.
    bool setColumnWidth(int column, double width);
    bool setColumnWidth(int firstColumn, int lastColumn, double width);
    bool setRowFormat(int firstRow, int lastRow, const Format &format);
    bool setColumnFormat(int firstColumn, int lastColumn, const Format &format);

    // Writes the workbook to fileName, replacing a file of that name only once the new
    // one is complete: it is written beside the target under a temporary name and then
    // renamed over it. On failure the old file (if any) is left as it was, nothing of the
    // new one remains, and errorString() says why.
    bool saveAs(const QString &fileName);
    QString errorString() const { return m_error; }

    // What was recorded, for the writer and for tests of the rules above.
    QVariant value(int row, int column) const;
    // The format the cell is saved with (empty when none applies).
    Format effectiveFormat(int row, int column) const;
    QList<CellRange> mergedRanges() const { return m_merges; }

    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

private:
    // Formats are kept once each and referred to by their index in m_formats; index 0 is
    // the empty format.
    struct Cell
    {
        QVariant value;
        int format = 0;
    };
    struct ColumnInfo
    {
        double width = -1; // < 0: the default width
        int format = 0;
    };
    static quint64 key(int row, int column) { return (quint64(row) << 32) | quint32(column); }
    static bool validRow(int row) { return row >= 1 && row <= MaxRows; }
    static bool validColumn(int column) { return column >= 1 && column <= MaxColumns; }
    int formatIndex(const Format &format);
    int rowOrColumnFormat(int row, int column) const;
    int cellFormat(quint64 key, const Cell &cell) const;
    bool writeFile(const QString &path);

    QList<Format> m_formats{Format()};
    QHash<Format, int> m_formatIndex{{Format(), 0}};
    std::map<quint64, Cell> m_cells; // ordered by row, then column
    QHash<int, int> m_rowFormats;
    std::map<int, ColumnInfo> m_columns;
    QList<CellRange> m_merges;
    QString m_error;
};

} // namespace Xlsx
