#pragma once

class QDialog;
class QDialogButtonBox;

// The OK and Cancel buttons of a dialog, wired to its accept() and reject() and named
// "buttonBox", the name tests press them by. The caller puts them into its layout.
QDialogButtonBox *okCancelButtons(QDialog *dialog);
