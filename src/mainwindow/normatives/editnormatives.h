#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QPushButton;
class QTableWidget;

// The normatives viewer: the normative sets of a country's normatives file as one table,
// a pair of rows (men, women) per set and one column per sport level. It writes nothing.
class EditNormatives : public QDialog
{
    Q_OBJECT
public:
    EditNormatives(QWidget *parent, QString country);

    QTableWidget *tableWidget = nullptr;
    QPushButton *pushButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    // Appends an empty row; nothing typed into it is kept.
    void addNormative();

private:
    void fill(const QString &country);
};
