#pragma once

// Small fixtures shared by the database-server tests.

#include "core/credentialstore.h"

#include <QFile>
#include <QMutex>
#include <QProcessEnvironment>
#include <QStringList>

// A credential store in memory that can be switched to "unreachable".
class FakeCredentialStore : public CredentialStore
{
public:
    bool reachable = true;
    bool hasPassword = false;
    QString password;
    int writes = 0;

    Status readPassword(QString *out, QString *error) override
    {
        if (!reachable)
            return fail(error);
        if (out)
            *out = hasPassword ? password : QString();
        return hasPassword ? Status::Ok : Status::NotFound;
    }
    Status writePassword(const QString &value, QString *error) override
    {
        ++writes;
        if (!reachable)
            return fail(error);
        hasPassword = !value.isEmpty();
        password = value;
        return Status::Ok;
    }
    Status removePassword(QString *error) override
    {
        if (!reachable)
            return fail(error);
        hasPassword = false;
        password.clear();
        return Status::Ok;
    }

private:
    static Status fail(QString *error)
    {
        if (error)
            *error = QStringLiteral("no secret service");
        return Status::Unavailable;
    }
};

// Collects every log message of the process while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        s_self = this;
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (s_self)
            s_self->m_lines.append(message);
        if (s_self && s_self->m_previous)
            s_self->m_previous(type, context, message);
    }
    inline static LogCapture *s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Connection facts of the test server started by tools/mariadb-test-server.sh.
struct MysqlEnv
{
    QString host, user, password, database;
    int port = 0;
    bool present() const { return port > 0 && !host.isEmpty(); }
    static MysqlEnv fromEnvironment()
    {
        const auto env = QProcessEnvironment::systemEnvironment();
        MysqlEnv e;
        e.host = env.value(QStringLiteral("VANTREL_MYSQL_HOST"));
        e.port = env.value(QStringLiteral("VANTREL_MYSQL_PORT")).toInt();
        e.user = env.value(QStringLiteral("VANTREL_MYSQL_USER"));
        e.password = env.value(QStringLiteral("VANTREL_MYSQL_PASSWORD"));
        e.database = env.value(QStringLiteral("VANTREL_MYSQL_DATABASE"));
        return e;
    }
};

#define SKIP_WITHOUT_MYSQL(env)                                                                    \
    if (!(env).present())                                                                          \
    QSKIP("no test MariaDB server (VANTREL_MYSQL_* unset; tools/test.sh starts one)")

// Whether the tests can use the desktop's credential store. Inside tools/test.sh (which
// sets VANTREL_KEYRING_DIR) the store must work, so a broken one fails the tests; elsewhere
// the tests skip when there is no session bus or the store does not answer.
inline bool credentialStoreForTests()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    if (!qEnvironmentVariableIsEmpty("VANTREL_KEYRING_DIR"))
        return true;
    static const bool reachable = [] {
        CredentialStore probe(QStringLiteral("vantrel-test-probe"));
        probe.setTimeout(3000);
        // Reading may report "not found" without a store; writing tells.
        const bool works =
            probe.writePassword(QStringLiteral("probe")) == CredentialStore::Status::Ok;
        if (works)
            probe.removePassword();
        return works;
    }();
    return reachable;
}

#define SKIP_WITHOUT_SESSION_BUS()                                                                 \
    if (!credentialStoreForTests())                                                                \
    QSKIP("no D-Bus session with a credential store (tools/test.sh provides one)")
