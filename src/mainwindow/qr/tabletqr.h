#pragma once

#include <QList>
#include <QString>

class QImage;
class QWidget;
class RoundTable;

// The tablet set-up command: asks for a target butt and shows the QR code with which a
// tablet at that butt joins the desk (TabletSetup has the code's text).
namespace TabletQr {

// The picture size of the code on screen.
inline constexpr int imageSize = 512;

// Asks for the butt number until a positive number is given; 0 when the user cancels.
int askButt();

// The code of `payload` as shown: black modules on white, scaled to imageSize with sharp
// module edges. A null image when the text cannot be encoded.
QImage codeImage(const QString &payload);

// Shows the code in a window of its own until the user closes it.
void showCode(const QString &payload);

// The whole command for the competition compId, with the tab view's round tables and the
// port the HTTP server listens on (0: none; the command then explains why no code is shown).
void run(QWidget *parent, int compId, const QList<RoundTable *> &roundTables, int port);

} // namespace TabletQr
