#pragma once

#include "reports/protocolplan.h"

#include <QDialog>
#include <QList>

#include <optional>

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

    // The sections as they are ticked.
    ProtocolPlan::Sections sections() const;

    // Runs the dialog; the ticked sections when it is accepted, nullopt when it is
    // cancelled.
    static std::optional<ProtocolPlan::Sections> choose(QWidget *parent = nullptr);

public slots:
    void checkAll(bool state);

private:
    Ui_PrintSelect *ui;
    QList<QCheckBox *> m_sections;
};
