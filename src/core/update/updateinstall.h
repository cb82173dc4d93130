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
//     starts the verified download with "--update <path>", and puts the old file back when
//     that start fails;
//  2. finishUpdate() in the new program: copies itself next to <path>, renames the copy over
//     <path> in one step, and only then removes "<path>.old"; then starts <path>.
namespace UpdateInstall {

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
// On failure nothing is left changed: `running` is back in its place.
Result install(const QString &update, const QString &running);

// Step 2 (see above). `self` is the new program's own file, `target` the path it replaces.
// When the copy cannot be put in place, the previous executable goes back to `target`.
// Either way the program at `target` is started (without arguments) when there is one.
Result finishUpdate(const QString &self, const QString &target);

} // namespace UpdateInstall
