#include "mainwindow/printing/printselect.h"

#include "ui_printselect.h"

PrintSelect::PrintSelect(QWidget *parent) : QDialog(parent), ui(new Ui_PrintSelect)
{
    ui->setupUi(this);
    all = ui->all;
    fullResults = ui->fullResults;
    results = ui->results;
    finalResults = ui->finalResults;
    finalGrids = ui->finalGrids;
    teams = ui->teams;
    teamsResults = ui->teamsResults;
    judgesList = ui->judgesList;
    regionsList = ui->regionsList;
    m_sections = {fullResults, results,      finalResults, finalGrids,
                  teams,       teamsResults, judgesList,   regionsList};
    connect(all, &QCheckBox::toggled, this, &PrintSelect::checkAll);
}

PrintSelect::~PrintSelect()
{
    delete ui;
}

void PrintSelect::checkAll(bool state)
{
    for (QCheckBox *box : std::as_const(m_sections))
        box->setChecked(state);
}
