#pragma once

// The archer form: the modal dialog in which a person of the register or an archer of the
// current competition is typed. It stores nothing; callers hide the rows they do not need,
// fill it (setData), run it and read it (data()) when it was accepted.

#include "core/people/archerdata.h"

#include <QDialog>
#include <QString>
#include <QVariant>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;

class AddArcher : public QDialog
{
    Q_OBJECT
public:
    // The widgets that no caller reaches directly.
    struct Form
    {
        QCheckBox *junior = nullptr;
        QLabel *lastnameLabel = nullptr, *firstnameLabel = nullptr, *middlenameLabel = nullptr,
               *cityLabel = nullptr, *regionLabel = nullptr, *vedomstvoLabel = nullptr,
               *tranerLabel = nullptr, *phoneLabel = nullptr, *schoolLabel = nullptr,
               *bdateLabel = nullptr, *levelLabel = nullptr, *categoryLabel = nullptr,
               *genderLabel = nullptr, *juniorLabel = nullptr, *miscLabel = nullptr;
    };

    explicit AddArcher(QWidget *parent = nullptr);
    ~AddArcher() override;

    // Fill the widgets from / read them into the column values. The division is chosen by
    // its id; the level and gender by their codes.
    void setData(const ArcherData &d);
    ArcherData data() const;

    // Hide a row: the label and its widget.
    static void hideRow(QLabel *label, QWidget *field);

    // OK: a value that cannot be stored (storableArcher; the shift only while its row is
    // shown) is named in a warning and the form stays open.
    void accept() override;

    QLineEdit *firstname, *lastname, *middlename, *target, *city, *region, *vedomstvo, *traner,
        *phone, *school, *misc;
    QComboBox *level, *category, *gender;
    QDateEdit *bdate;
    QLabel *target_label;
    QCheckBox *addComp;
    QLabel *addComplabel;
    QCheckBox *finals;
    QLabel *finalsLabel;
    QCheckBox *updatePeople;
    QLabel *updatePeopleLabel, *shiftLabel;
    QLineEdit *shift;
    Form *ui;

private:
    // Codes given to setData, kept when the combo box has no item for them (a level code
    // outside 0..10 from an import stays as it was unless the organiser picks one).
    int m_level = 0;
    int m_gender = 0;
    int m_category = 0;
};
