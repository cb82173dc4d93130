#pragma once

#include <QString>

// The desktop's credential store, holding the database server's password.
//
// The rest of the program talks to this class only, never to the keychain library.
// Every call waits for the store in a local event loop, but never longer than
// timeout() milliseconds, so an unreachable store cannot freeze the window.
// There is deliberately no plain-text fallback: when the store cannot be reached,
// the caller learns so and must ask the user instead.
class CredentialStore
{
public:
    enum class Status {
        Ok,          // the call did what it was asked
        NotFound,    // the store works but holds no password
        Unavailable, // the store could not be reached or refused the call
    };

    explicit CredentialStore(const QString &service = QStringLiteral("Vantrel"));
    virtual ~CredentialStore();

    // Reads the password. On Unavailable, *error says why.
    virtual Status readPassword(QString *password, QString *error = nullptr);
    // Stores the password; an empty password removes the entry.
    virtual Status writePassword(const QString &password, QString *error = nullptr);
    // Removes the password; a missing entry counts as success (Ok).
    virtual Status removePassword(QString *error = nullptr);

    QString service() const { return m_service; }
    int timeout() const { return m_timeoutMs; }
    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // The name of the entry inside the service.
    static QString passwordKey();

private:
    QString m_service;
    int m_timeoutMs = 10000;
};
