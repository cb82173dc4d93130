#pragma once

// The values of an archer of a competition or a person of the register, named after the
// columns of `archers` / `peoples`, and the rule by which they may be stored: the archer
// form, the register and the copy of a register person into a competition check them alike.

#include <QString>
#include <QVariant>

struct ArcherData
{
    QString firstname, lastname, middlename;
    QString bdate; // "dd.MM.yyyy"
    int level = 0;
    int category = 0;
    int gender = 0;
    QString city, region, dept, traner, phone, school, misc;
    QString target; // archers only
    QString shift = QStringLiteral("1");
    bool final = false;
};

// Whether the values may be stored: a last name that is more than blanks and, with
// `withShift`, a shift from 1 to 99, so that the competition file takes the archer back.
// Otherwise false, and *why names the field and says what it takes («Фамилия: нужен
// непустой текст, а поле пустое»). *shift (optional) receives the shift as it is stored.
bool storableArcher(const ArcherData &d, bool withShift, QString *why, QVariant *shift = nullptr);
