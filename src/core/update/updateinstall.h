#pragma once

#include <QByteArray>
#include <QString>

// Checking and installing a downloaded update.
//
// The publisher signs every executable it offers with an Ed25519 key; the program is built
// with the public half (CMake option VANTREL_UPDATE_PUBLIC_KEY, 64 hexadecimal digits) and
// installs nothing that does not verify against it.
//
// Installation is two steps in two processes:
//  1. install() in the running program: moves the running executable aside to "<path>.old",
//     starts the verified download with "--update <path>" and waits until the new program
//     reports from its update step; when the start fails or no report comes in time, it
//     withdraws the download and puts the old file back;
//  2. in the new program: reportStarted(), then finishUpdate(), which copies the program
//     next to <path>, renames the copy over <path> in one step, and only then removes
//     "<path>.old"; then starts <path>.
//
// The report is a rename of the new program's own file to startedPath(); withdrawing is a
// rename of the same file by the waiting program. Only one of the two can succeed, so a
// new program that reports too late finds its file gone and changes nothing. The waiting
// program takes only the renamed file, or the new program already at <path>, for the
// report: a download that vanishes otherwise has not reported, and the old file goes back.
namespace UpdateInstall {

// How long install() waits for the new program's report by default.
inline constexpr int defaultStartTimeoutMs = 30000;

// The public key the program was built with (32 bytes), empty when the build has none.
QByteArray builtInPublicKey();
// A key from its 64 hexadecimal digits; empty when the text is no such key.
QByteArray publicKeyFromHex(const QString &hex);

struct Result
{
    bool ok = false;
    QString error;
};

// Checks the Ed25519 detached signature (64 bytes in the file signaturePath) of the file
// at filePath against publicKey.
Result verifySignature(const QString &filePath, const QString &signaturePath,
                       const QByteArray &publicKey);

// Step 1 (see above). `update` is the verified file, `running` the running executable.
// Waits (in a nested event loop) up to startTimeoutMs for the new program's report.
// On failure nothing is left changed: `running` is back in its place. When `running` is
// not there, nothing is touched (its ".old" file may be the only copy of the program).
Result install(const QString &update, const QString &running,
               int startTimeoutMs = defaultStartTimeoutMs);

// Where the new program's file goes when it reports that it runs.
QString startedPath(const QString &update);

// Step 2, first: the new program, started as `startedAs` (the path it was started by),
// reports that it runs. Returns its file's new path (startedPath), or "" when the file is
// no longer there: the waiting program gave up, put itself back and told the user, so
// the update step must change nothing.
QString reportStarted(const QString &startedAs);

// Step 2 (see above). `self` is the new program's own file, `target` the path it replaces.
// When the copy cannot be put in place, the previous executable goes back to `target`.
// Either way the program at `target` is started (without arguments) when there is one.
Result finishUpdate(const QString &self, const QString &target);

// The update step of the command line, "--update <target>" (`target` is "" when the
// command line gives no usable path), in the new program started as `startedAs`:
// reportStarted(), then finishUpdate(). Returns the process's exit code.
int runUpdateStep(const QString &target, const QString &startedAs);

} // namespace UpdateInstall
