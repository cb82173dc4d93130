/*
 * Collects cells, merges and formats in memory and turns them into an XLSX file with
 * libxlsxwriter. The setters only record, and a later call for the same cell, row or column
 * updates what an earlier one left. Each distinct format is stored once by formatIndex() and
 * referred to by number, with 0 meaning no format. saveAs() has writeFile() replay the records
 * into a scratch file, then copies the bytes to the target. Rows and columns count from 1 up to
 * that replay, where they are shifted to the library's count from 0.
 */
#include "document.h"

#include <QDebug>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace Xlsx {

bool CellRange::intersects(const CellRange &other) const
{
    // Both ends of a range belong to it, so touching at one cell counts: rows and columns 1 to 2
    // intersect rows and columns 2 to 3 in the cell at row 2, column 2.
    return firstRow <= other.lastRow && other.firstRow <= lastRow && firstColumn <= other.lastColumn
           && other.firstColumn <= lastColumn;
}

bool Document::write(int row, int column, const QVariant &value, const Format &format)
{
    if (!validRow(row) || !validColumn(column))
        return false;
    Cell &cell = m_cells[key(row, column)];
    cell.value = value;
    // An empty format leaves the index alone. This is how a value written into a merged heading
    // keeps the format mergeCells() gave it.
    if (!format.isEmpty())
        cell.format = formatIndex(format);
    return true;
}

bool Document::mergeCells(const CellRange &range, const Format &format)
{
    if (!validRow(range.firstRow) || !validRow(range.lastRow) || !validColumn(range.firstColumn)
        || !validColumn(range.lastColumn) || range.lastRow < range.firstRow
        || range.lastColumn < range.firstColumn)
        return false;
    // The overlap test runs before anything is recorded, so a refused merge leaves neither a range
    // nor cell formats behind.
    for (const CellRange &merged : std::as_const(m_merges)) {
        if (merged.intersects(range))
            return false;
    }
    m_merges.append(range);
    if (format.isEmpty())
        return true;
    const int index = formatIndex(format);
    for (int row = range.firstRow; row <= range.lastRow; ++row) {
        // Indexing the map creates cells that do not exist yet and keeps the value of those that
        // do; only the format is replaced.
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            m_cells[key(row, column)].format = index;
    }
    return true;
}

bool Document::setColumnWidth(int column, double width)
{
    return setColumnWidth(column, column, width);
}

bool Document::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    // A negative width is refused because ColumnInfo uses it to mark a column without a width of
    // its own.
    if (!validColumn(firstColumn) || !validColumn(lastColumn) || lastColumn < firstColumn
        || width < 0)
        return false;
    for (int column = firstColumn; column <= lastColumn; ++column)
        m_columns[column].width = width;
    return true;
}

bool Document::setRowFormat(int firstRow, int lastRow, const Format &format)
{
    if (!validRow(firstRow) || !validRow(lastRow) || lastRow < firstRow)
        return false;
    const int index = formatIndex(format);
    // A new format replaces the row's earlier one. An empty format records index 0, which lets the
    // column's format show through again.
    for (int row = firstRow; row <= lastRow; ++row)
        m_rowFormats.insert(row, index);
    return true;
}

bool Document::setColumnFormat(int firstColumn, int lastColumn, const Format &format)
{
    if (!validColumn(firstColumn) || !validColumn(lastColumn) || lastColumn < firstColumn)
        return false;
    const int index = formatIndex(format);
    // Width and format share one entry per column, and each setter touches only its own field, so
    // they can be called in either order.
    for (int column = firstColumn; column <= lastColumn; ++column)
        m_columns[column].format = index;
    return true;
}

QVariant Document::value(int row, int column) const
{
    // Uses find() so that reading does not create a cell. A cell that has only a format gives an
    // invalid variant, just like one never recorded.
    const auto it = m_cells.find(key(row, column));
    return it == m_cells.end() ? QVariant() : it->second.value;
}

int Document::formatIndex(const Format &format)
{
    const auto it = m_formatIndex.constFind(format);
    if (it != m_formatIndex.cend())
        return *it;
    // Entries are only ever appended, so an index handed out earlier stays valid. The list starts
    // with the empty format, so the first real one gets 2 - 1 = 1.
    m_formats.append(format);
    return m_formatIndex[format] = int(m_formats.size()) - 1;
}

int Document::rowOrColumnFormat(int row, int column) const
{
    // Index 0 stands both for a row without an entry and for one with an empty format; in either
    // case the column decides.
    if (const int rowFormat = m_rowFormats.value(row))
        return rowFormat;
    const auto it = m_columns.find(column);
    return it == m_columns.end() ? 0 : it->second.format;
}

int Document::cellFormat(quint64 k, const Cell &cell) const
{
    // Undoes key(): the row is in the upper 32 bits and the column in the lower 32.
    return cell.format ? cell.format : rowOrColumnFormat(int(k >> 32), int(k & 0xffffffffu));
}

Format Document::effectiveFormat(int row, int column) const
{
    const quint64 k = key(row, column);
    const auto it = m_cells.find(k);
    // Goes through the same cellFormat() as writeFile(), so the answer matches what is saved for a
    // recorded cell.
    return m_formats.at(it == m_cells.end() ? rowOrColumnFormat(row, column)
                                            : cellFormat(k, it->second));
}

bool Document::saveAs(const QString &fileName)
{
    m_error.clear();
    // The library writes to a file name of its own choosing, so it writes into a private
    // scratch folder; the finished file then reaches its place through QSaveFile, which
    // writes a temporary file in the target folder and renames it over the target.
    QTemporaryDir scratch;
    // The folder and the file in it are removed when scratch goes out of scope. It is declared
    // before the file that reads from it, so that file is closed first.
    if (!scratch.isValid()) {
        m_error = scratch.errorString();
        return false;
    }
    const QString built = scratch.filePath(QStringLiteral("workbook.xlsx"));
    if (!writeFile(built))
        return false;

    QFile in(built);
    if (!in.open(QIODevice::ReadOnly)) {
        m_error = in.errorString();
        return false;
    }
    const QByteArray bytes = in.readAll();
    QSaveFile out(fileName);
    // The conditions run in this order, so a short write never reaches commit(). Without a commit
    // QSaveFile discards its temporary file and the target stays untouched.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        m_error = out.errorString();
        return false;
    }
    return true;
}

namespace {

lxw_color_t lxwColor(const QColor &color)
{
    // QColor::rgb() carries the alpha in its top byte, and the mask removes it. Opaque black,
    // 0xff000000, becomes 0 and takes the special value below.
    const lxw_color_t rgb = color.rgb() & LXW_COLOR_MASK;
    // The library reads 0 as "no colour": black has a value of its own.
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

} // namespace

bool Document::writeFile(const QString &path)
{
    const QByteArray pathBytes = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new(pathBytes.constData());
    if (!workbook) {
        m_error = QStringLiteral("cannot create the workbook");
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    if (!sheet) {
        // workbook_close() also frees the workbook, so it has to be called on this early exit too.
        workbook_close(workbook);
        m_error = QStringLiteral("cannot create the worksheet");
        return false;
    }

    // The library's formats, by the index of ours.
    QList<lxw_format *> formats(m_formats.size(), nullptr);
    // Starts at 1 so that entry 0 stays null, which the library takes as no format. Index 0 can
    // therefore be looked up below like any other.
    for (int i = 1; i < m_formats.size(); ++i) {
        const Format &f = m_formats.at(i);
        lxw_format *made = workbook_add_format(workbook);
        if (f.borderStyle() == Format::BorderThin)
            format_set_border(made, LXW_BORDER_THIN);
        if (f.borderColor().isValid())
            format_set_border_color(made, lxwColor(f.borderColor()));
        if (f.patternBackgroundColor().isValid()) {
            format_set_pattern(made, LXW_PATTERN_SOLID);
            format_set_bg_color(made, lxwColor(f.patternBackgroundColor()));
        }
        switch (f.horizontalAlignment()) {
        case Format::AlignGeneral:
            break;
        case Format::AlignLeft:
            format_set_align(made, LXW_ALIGN_LEFT);
            break;
        case Format::AlignHCenter:
            format_set_align(made, LXW_ALIGN_CENTER);
            break;
        case Format::AlignRight:
            format_set_align(made, LXW_ALIGN_RIGHT);
            break;
        }
        formats[i] = made;
    }

    lxw_error error = LXW_NO_ERROR;
    // Keeps the first error and lets the remaining calls run, so that control always reaches
    // workbook_close() and the message names the earliest failure.
    const auto check = [&error](lxw_error e) {
        if (error == LXW_NO_ERROR)
            error = e;
    };

    // Columns: one entry per run of neighbouring columns with the same width and format
    // (the file format does not allow two entries for one column).
    for (auto it = m_columns.begin(); it != m_columns.end();) {
        const int first = it->first;
        int last = first;
        const ColumnInfo info = it->second;
        // With columns 1, 2, 3 and 5 alike, the first run ends at 3 because 5 is not its
        // neighbour. The library then gets 0 to 2 and 4 to 4. The loop moves the outer iterator
        // itself, which is why the outer loop has no step.
        for (++it; it != m_columns.end() && it->first == last + 1 && it->second.width == info.width
                   && it->second.format == info.format;
             ++it)
            last = it->first;
        check(worksheet_set_column(sheet, lxw_col_t(first - 1), lxw_col_t(last - 1),
                                   info.width < 0 ? LXW_DEF_COL_WIDTH : info.width,
                                   formats.at(info.format)));
    }
    for (auto it = m_rowFormats.cbegin(); it != m_rowFormats.cend(); ++it) {
        // Rows with an empty format need no entry of their own.
        if (it.value())
            check(worksheet_set_row(sheet, lxw_row_t(it.key() - 1), LXW_DEF_ROW_HEIGHT,
                                    formats.at(it.value())));
    }
    // The merged cells' own formats were given to the cells by mergeCells; the cells are
    // written below and replace what the merge writes into them.
    for (const CellRange &r : std::as_const(m_merges))
        check(worksheet_merge_range(sheet, lxw_row_t(r.firstRow - 1), lxw_col_t(r.firstColumn - 1),
                                    lxw_row_t(r.lastRow - 1), lxw_col_t(r.lastColumn - 1), "",
                                    nullptr));
    for (const auto &[k, cell] : m_cells) {
        const lxw_row_t r = lxw_row_t((k >> 32) - 1);
        const lxw_col_t c = lxw_col_t((k & 0xffffffffu) - 1);
        lxw_format *format = formats.at(cellFormat(k, cell));
        const QVariant &v = cell.value;
        // Only the types listed here become numbers. A bool is not among them and is stored as the
        // text "true" or "false".
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            check(worksheet_write_number(sheet, r, c, v.toDouble(), format));
            break;
        default: {
            const QString text = v.isNull() ? QString() : v.toString();
            if (text.isEmpty())
                check(worksheet_write_blank(sheet, r, c, format));
            else
                check(worksheet_write_string(sheet, r, c, text.toUtf8().constData(), format));
        }
        }
    }

    // The library assembles the file only now, so its result counts as much as those of the calls
    // before. The sheet and format pointers are dead after this line.
    const lxw_error closed = workbook_close(workbook);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        m_error = QString::fromUtf8(lxw_strerror(error));
        qWarning() << Q_FUNC_INFO << m_error;
        return false;
    }
    return true;
}

} // namespace Xlsx
