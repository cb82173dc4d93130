#pragma once

#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class FieldObject;

struct CrossTabCell
{
    QVariant value;
};

// A grid with column and row captions, a value per cell and a total row and column, laid out
// as plain text fields when its field is painted. It owns the cell fields it builds, so it
// cannot be copied.
class CrossTabObject
{
public:
    CrossTabObject();
    ~CrossTabObject();
    CrossTabObject(const CrossTabObject &) = delete;
    CrossTabObject &operator=(const CrossTabObject &) = delete;

    void addCol(const QString &caption);
    void addRow(const QString &caption);
    int colCount() const;
    int rowCount() const;
    void setTotalColumn(bool on);
    void setTotalRow(bool on);
    void initMatrix();
    int colIndex(const QString &caption) const;
    int rowIndex(const QString &caption) const;
    void setMatrixValue(const QString &col, const QString &row, const QVariant &value);
    QVariant matrixValue(int col, int row) const;
    void makeFeelMatrix();

    // Fills the object with its demonstration content (three columns and rows with totals).
    void fillPlaceholder();

    QString name = QStringLiteral("CrossTabObject_DEMO");
    QRect rect = QRect(0, 0, 500, 500);
    QVector<QVector<CrossTabCell>> valueMatrix;
    QList<FieldObject *> cellFields;
    FieldObject *parentField = nullptr;
    bool showColumnHeaders = false;
    bool showRowHeaders = false;
    bool totalColumnAdded = false;
    bool totalRowAdded = false;
    QStringList colCaptions;
    QStringList rowCaptions;
    QString totalCaption;

private:
    void addToCell(int col, int row, double amount);
};

// Known to the meta-type system by pointer: the object owns its cells and is not copied.
Q_DECLARE_METATYPE(CrossTabObject *)
