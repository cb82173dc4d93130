/*
 * Copies the form's nine check boxes into public members, keeps eight of them in a list that one
 * master box drives, and turns their state into a plain ProtocolPlan::Sections value. The static
 * entry point builds the dialog on the stack, runs it modally and reads the boxes before the
 * dialog is destroyed.
 */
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
    // Works one way only: unticking a single section leaves the master box as it was, so
    // sections() reads the eight boxes and not `all`.
    for (QCheckBox *box : std::as_const(m_sections))
        box->setChecked(state);
}

ProtocolPlan::Sections PrintSelect::sections() const
{
    ProtocolPlan::Sections s;
    s.fullResults = fullResults->isChecked();
    s.results = results->isChecked();
    s.finalResults = finalResults->isChecked();
    s.finalGrids = finalGrids->isChecked();
    s.teams = teams->isChecked();
    s.teamsResults = teamsResults->isChecked();
    s.judgesList = judgesList->isChecked();
    s.regionsList = regionsList->isChecked();
    return s;
}

std::optional<ProtocolPlan::Sections> PrintSelect::choose(QWidget *parent)
{
    PrintSelect dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.sections();
}
