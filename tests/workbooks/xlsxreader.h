#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Reads back what a saved workbook holds, from the XML of its first sheet, its styles and
// its shared strings (taken out of the file with `unzip`), so that tests check the file
// itself and not what the program meant to write.
//
// A look is the summary of a cell style: "fill=FF8FFFFF", "border=thin:FF000000" (the
// same on all four sides) and "align=center", joined by blanks in that order; "" for a
// style without any of them.
class XlsxReader
{
public:
    explicit XlsxReader(const QString &path);

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    struct Cell
    {
        QString value;     // the number as written in the file, or the text
        bool text = false; // a text (shared or inline string) rather than a number
        int style = 0;
    };
    bool hasCell(int row, int column) const { return m_cells.contains({row, column}); }
    Cell cell(int row, int column) const { return m_cells.value({row, column}); }
    // The texts and numbers of a row from column 1 to its last written cell, "" for gaps.
    QStringList rowValues(int row) const;
    int lastRow() const;

    QString cellLook(int row, int column) const;
    // The style the row element carries (its default format), "" when none.
    QString rowLook(int row) const;
    QString columnLook(int column) const;
    // Width in characters as it was set, -1 when the column has no width of its own.
    double columnWidth(int column) const;
    // How many <col> entries cover the column (a valid file has at most one).
    int columnEntries(int column) const;

    QStringList merges() const { return m_merges; }
    QString look(int style) const { return m_looks.value(style); }

    static QString cellName(int row, int column);

private:
    bool read(const QString &path);
    QByteArray member(const QString &path, const QString &name);

    struct Column
    {
        int min = 0;
        int max = 0;
        double width = -1;
        int style = -1;
    };

    QString m_error;
    QMap<QPair<int, int>, Cell> m_cells;
    QHash<int, int> m_rowStyles;
    QList<Column> m_columns;
    QStringList m_merges;
    QList<QString> m_looks; // by cellXfs index
};
