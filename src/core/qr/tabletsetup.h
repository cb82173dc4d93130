#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a tablet at one target butt needs to join the desk: the text of its set-up QR code.
//
// Seven fields separated by ";": the host's IPv4 addresses joined by ",", the port the
// HTTP server listens on, the competition id, the ids of the archers on the butt joined
// by ",", the number of rounds, and the number of series and the shots per series of the
// first round. Example: 192.168.1.5;8080;12;101,102,103;2;10;6
namespace TabletSetup {

struct Payload
{
    QStringList addresses;
    int port = 0;
    int compId = 0;
    QList<int> archerIds;
    int rounds = 0;
    int series = 0;
    int shotsPerSeries = 0;
};

QString payloadText(const Payload &payload);

// The IPv4 addresses of the host's interfaces that are up, loopback left out, in the
// toolkit's order.
QStringList hostAddresses();

// The butt number typed by the organiser: a positive decimal number, or 0 when the text
// is no such number (the command then refuses it).
int buttNumber(const QString &text);

// Shots per series of a round: shots / series in whole shots, 0 for a round without series.
int shotsPerSeries(int series, int shots);

// The ids of the competition's archers whose target is on the butt (its leading number:
// "7a", "07c" but not "17a"), ordered by the position letter (the target's last
// character: "a" before "b", "а" before "б"). Reads the default connection; a failed
// read gives an empty list and the reason in *error.
QList<int> archersOnButt(int compId, int butt, QString *error = nullptr);

} // namespace TabletSetup
