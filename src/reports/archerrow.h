#pragma once

#include "reports/reportcontext.h"
#include "reports/reportdocument.h"

// The keys an archer puts on the rows of the printed documents.
namespace DocumentRows {

// The name keys: the family name under "firstname" and the given name under "lastname", so
// that "[archer]" prints the family name first.
void putName(ReportRecord &row, const ReportArcher &a);

// What the results documents print of every archer: its id, name, target, sport level,
// region (under "city") and birth date.
void putArcher(ReportRecord &row, const ReportArcher &a);

} // namespace DocumentRows
