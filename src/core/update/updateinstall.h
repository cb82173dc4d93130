#pragma once

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTimer>

// Checking and installing a downloaded update.
//
// The publisher signs every executable it offers with an Ed25519 key; the program is built
// with the public half (CMake option VANTREL_UPDATE_PUBLIC_KEY, 64 hexadecimal digits) and
// installs nothing that does not verify against it.
//
// An install (UpdateInstaller, in the running program):
//  1. reads the download once and checks the signature over those bytes in memory; nothing
//     in the download folder is used after that;
//  2. writes exactly those bytes to a file of this attempt's own, under a new unique name
//     beside the running executable (so on its file system);
//  3. starts that file as a child process with "--update <running executable>". Its update
//     step (runUpdateStep) keeps the previous file as "<path>.old", puts its own file in the
//     place with one rename, starts it from there without arguments, removes the ".old"
//     file and ends with 0; when it cannot, it puts the previous file back and ends with 1;
//  4. counts the install as done only when the update step ended with 0 and the place holds
//     exactly the checked bytes. Otherwise the previous file is back in its place: when the
//     update step has moved it, its "<path>.old" is put back, but only when that holds the
//     bytes of the program that started the install (a file someone else put there during
//     the wait is not ours to put in the program's place).
//
// The wait is the child's signals and a timer, no event loop of its own. When the time is
// up, the attempt's file is deleted first: an update step that has not taken the place yet
// cannot take it any more (it moves its own file only, by the path it was started by), and
// the child is ended. When the file is gone already, the update step has taken the place and
// is let finish, for one more period; after that it is ended too.
namespace UpdateInstall {

// How long an install waits for the new version's update step by default.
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
// at filePath against publicKey. The file is read once; when the signature matches, `data`
// (when given) receives exactly the bytes that were checked.
Result verifySignature(const QString &filePath, const QString &signaturePath,
                       const QByteArray &publicKey, QByteArray *data = nullptr);

// One install per run: once an install of the program file `running` has started, the
// program refuses every further download and install of it until it ends, whatever the
// outcome. Held for the whole process, so every download window sees it.
bool installStarted(const QString &running);
// Marks the start of an install of `running`; false when one has started already.
bool beginInstall(const QString &running);

// The update step of the command line, "--update <target>", in the new version started by
// the path `startedAs` (`target` is "" when the command line gives no usable path: nothing
// is done). Puts this program's own file at `target` (see above; a program file of older
// versions, which move it aside to "<target>.old" and download to another folder, is
// handled as well) and starts it from there. Returns the process's exit code: 0 when the
// new version is in place and started, 1 when not (the previous file is then in its place).
int runUpdateStep(const QString &target, const QString &startedAs);

} // namespace UpdateInstall

// Installs checked update bytes in place of the running executable (steps 2 to 4 above).
class UpdateInstaller : public QObject
{
    Q_OBJECT
public:
    explicit UpdateInstaller(QObject *parent = nullptr);
    // An install still under way is withdrawn, as at its time-out: the previous program
    // stays in its place.
    ~UpdateInstaller() override;

    // Starts installing `update` in place of the executable `running`. Not ok: nothing was
    // changed and nothing follows. Ok: the new version runs its update step, and finished()
    // tells how that ended.
    UpdateInstall::Result start(const QByteArray &update, const QString &running,
                                int timeoutMs = UpdateInstall::defaultStartTimeoutMs);
    bool isRunning() const { return m_process != nullptr; }

signals:
    // ok: the new version is at the program's place and was started from there. Otherwise
    // the previous program is in its place, and `error` says why.
    void finished(const UpdateInstall::Result &result);

private:
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onTimeout();
    void end(const QString &failure);
    bool succeeded() const;

    QProcess *m_process = nullptr;
    QTimer m_timer;
    QByteArray m_update;
    QString m_running;
    QString m_staging;
    QByteArray m_previousDigest; // of the program that started the install
    int m_timeoutMs = 0;
    bool m_committed = false; // the update step has taken the place
    bool m_withdrawn = false; // given up: the child was ended before it took the place
    bool m_stalled = false;   // ended: it took the place, then did not finish in time
};
