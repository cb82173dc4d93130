#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class Ui_PrintSelect;

// "Что печатать": the sections of the combined competition protocol. Every section starts
// checked except the regions list; "Все" sets all eight at once. The caller reads the
// section boxes after exec() returned Accepted.
class PrintSelect : public QDialog
{
    Q_OBJECT
public:
    explicit PrintSelect(QWidget *parent = nullptr);
    ~PrintSelect() override;

    QCheckBox *all = nullptr;
    QCheckBox *fullResults = nullptr;
    QCheckBox *results = nullptr;
    QCheckBox *finalResults = nullptr;
    QCheckBox *finalGrids = nullptr;
    QCheckBox *teams = nullptr;
    QCheckBox *teamsResults = nullptr;
    QCheckBox *judgesList = nullptr;
    QCheckBox *regionsList = nullptr;

public slots:
    void checkAll(bool state);

private:
    Ui_PrintSelect *ui;
    QList<QCheckBox *> m_sections;
};
