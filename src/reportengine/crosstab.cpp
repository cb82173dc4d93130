/*
 * Builds a grid of values with row and column captions and running totals, and lays it out as text
 * fields. The order of calls matters: ordinary captions first, then the total column and row, then
 * initMatrix(), then setMatrixValue() for the values, and makeFeelMatrix() at the end. Values are
 * set by caption but stored by index, with the row first in valueMatrix.
 */
#include "reportengine/crosstab.h"

#include "reportengine/templateobjects.h"

#include <QCoreApplication>
#include <QDebug>

CrossTabObject::CrossTabObject()
    : totalCaption(QCoreApplication::translate("CrossTabObject", "Total"))
{}

// Deleting the cells needs the full definition of FieldObject, which the header only declares.
CrossTabObject::~CrossTabObject()
{
    qDeleteAll(cellFields);
}

void CrossTabObject::addCol(const QString &caption)
{
    colCaptions.append(caption);
}
void CrossTabObject::addRow(const QString &caption)
{
    rowCaptions.append(caption);
}
int CrossTabObject::colCount() const
{
    return int(colCaptions.size());
}
int CrossTabObject::rowCount() const
{
    return int(rowCaptions.size());
}

// The total is an ordinary caption at the end of the list, and setMatrixValue() takes the last
// index for it, so no column may be added afterwards. The flag keeps a second call from adding
// another; passing false removes nothing.
void CrossTabObject::setTotalColumn(bool on)
{
    if (on && !totalColumnAdded) {
        addCol(totalCaption);
        totalColumnAdded = true;
    }
}

void CrossTabObject::setTotalRow(bool on)
{
    if (on && !totalRowAdded) {
        addRow(totalCaption);
        totalRowAdded = true;
    }
}

// Sizes the matrix from the captions present now and discards earlier values. Captions added later
// have no cells until this runs again.
void CrossTabObject::initMatrix()
{
    valueMatrix = QVector<QVector<CrossTabCell>>(rowCount(), QVector<CrossTabCell>(colCount()));
    for (auto &row : valueMatrix)
        for (auto &cell : row)
            cell.value = 0.0;
}

// An unknown caption yields 0, the first column, and of equal captions the first one is found.
int CrossTabObject::colIndex(const QString &caption) const
{
    return qMax(0, int(colCaptions.indexOf(caption)));
}

int CrossTabObject::rowIndex(const QString &caption) const
{
    return qMax(0, int(rowCaptions.indexOf(caption)));
}

void CrossTabObject::addToCell(int col, int row, double amount)
{
    if (row < 0 || row >= valueMatrix.size() || col < 0 || col >= valueMatrix.at(row).size())
        return;
    CrossTabCell &cell = valueMatrix[row][col];
    cell.value = cell.value.toDouble() + amount;
}

// The cell is replaced but the totals are added to, so they match the cells only if each cell is
// set once after initMatrix().
void CrossTabObject::setMatrixValue(const QString &col, const QString &row, const QVariant &value)
{
    const int c = colIndex(col);
    const int r = rowIndex(row);
    if (r < valueMatrix.size() && c < valueMatrix.at(r).size())
        valueMatrix[r][c].value = value;
    const double amount = value.toDouble();
    const int totalCol = colCount() - 1;
    const int totalRow = rowCount() - 1;
    if (totalRowAdded)
        addToCell(c, totalRow, amount);
    if (totalColumnAdded)
        addToCell(totalCol, r, amount);
    if (totalRowAdded && totalColumnAdded)
        addToCell(totalCol, totalRow, amount);
}

QVariant CrossTabObject::matrixValue(int col, int row) const
{
    if (row < 0 || row >= valueMatrix.size() || col < 0 || col >= valueMatrix.at(row).size())
        return QVariant();
    return valueMatrix.at(row).at(col).value;
}

void CrossTabObject::fillPlaceholder()
{
    for (const char *c : {"C1", "C2", "C3"})
        addCol(QString::fromLatin1(c));
    for (const char *r : {"R1", "R2", "R3"})
        addRow(QString::fromLatin1(r));
    showColumnHeaders = true;
    showRowHeaders = true;
    setTotalColumn(true);
    setTotalRow(true);
    initMatrix();
    // The counts include the total captions, so 1 to 3 covers the ordinary ones. C2 with R3 gets
    // 23, the total of row R1 is 11 + 21 + 31 = 63, and the grand total is 198.
    for (int i = 1; i < rowCount(); ++i)
        for (int j = 1; j < colCount(); ++j)
            setMatrixValue(QStringLiteral("C%1").arg(j), QStringLiteral("R%1").arg(i),
                           QString::number(j * 10 + i).toDouble());
}

void CrossTabObject::makeFeelMatrix()
{
    qDebug() << "makeFeelMatrix";
    if (colCaptions.isEmpty() || rowCaptions.isEmpty())
        return;
    // A header takes one more slot: the demonstration grid, 500 wide with four columns and row
    // headers, has five slots of 100.
    const int colSlots = showRowHeaders ? colCount() + 1 : colCount();
    const int rowSlots = showColumnHeaders ? rowCount() + 1 : rowCount();
    const double cw = rect.width() / colSlots;
    const double ch = rect.height() / rowSlots;
    qDebug() << "AllCol:" << colSlots << "Col:" << colCount();
    qDebug() << "AllRow:" << rowSlots << "Row:" << rowCount();

    // Each cell is a plain text field of type 0, in template units, owned by cellFields.
    auto makeCell = [&](const QString &name, int left, int top, const QString &text) {
        auto *cell = new FieldObject;
        cell->name = name;
        cell->fieldType = 0;
        cell->rect = QRect(left, top, int(cw), int(ch));
        cell->value = text;
        cell->font.setWeight(QFont::Bold);
        cell->setBackgroundColor(Qt::white);
        cell->alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        cellFields.append(cell);
    };

    for (int r = 0; r < rowCount(); ++r) {
        const int top = int(rect.top() + ch + r * ch);
        if (showRowHeaders)
            makeCell(QStringLiteral("rh%1").arg(r), rect.left(), top, rowCaptions.at(r));
        for (int c = 0; c < colCount(); ++c) {
            const int left = int(rect.left() + cw + c * cw - 1);
            // Column headers are made during the first row only, so that there is one for each
            // column.
            if (r == 0 && showColumnHeaders)
                makeCell(QStringLiteral("ch%1").arg(c), left, rect.top(), colCaptions.at(c));
            // Values are shown without decimals, and an empty value appears as 0.
            makeCell(QStringLiteral("f%1%2").arg(c).arg(r), left, top,
                     QString::number(matrixValue(c, r).toDouble(), 'f', 0));
        }
    }
}
