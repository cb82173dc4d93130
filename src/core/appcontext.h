#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

class API;
class QSettings;

// A sport level: the code stored in archers.level, archers.result_level and peoples.level,
// and the name shown for it.
struct SportLevel
{
    int code;
    QString name;
};

// The eleven sport levels; an entry's code equals its index.
extern const std::array<SportLevel, 11> sportLevels;

// The name of a stored level code, "" for a code outside the table.
QString sportLevelName(int code);

// A text value of the settings file: defaultValue when the key is absent or holds
// something unreadable (a damaged entry, a list), so that a damaged file reads as if the
// key were not there.
QString settingText(QSettings *settings, const QString &key,
                    const QString &defaultValue = QString());

// A division as the lookups return it: column name to value, all as text.
using DivizionRecord = QHash<QString, QString>;

// The one application-wide context: the settings file, the data service pointer and the
// cached division lookups, plus the shared display texts built from them.
class AppContext
{
public:
    static AppContext *instance();

    // The four division lookups. Each keeps what it built until reload is asked for; an
    // empty result is built again at the next call. In slave mode they come from the
    // master's division list instead of the database.
    QList<DivizionRecord> divizions(bool reload = false);       // in display order
    QStringList divizionShortNames(bool reload = false);        // indexed by division id
    QHash<QString, QString> divizionNames(bool reload = false); // id as text -> name
    QMap<int, DivizionRecord> divizionsById(bool reload = false);

    // "<division name> - <gender word>", or the name alone for a one-gender division.
    QString groupTitle(int category, int gender);
    // The stored discipline title of the group, or one composed from the rounds.
    QString disciplineTitle(int compId, int category, int gender, bool composedOnly = false,
                            bool final = false);
    // The normative sets of the compiled-in normatives file of a country: "id" and "title".
    QList<QHash<QString, QString>> normatives(const QString &country);

    API *api = nullptr;
    QSettings *settings = nullptr;
    // The port the built-in HTTP server listens on; 0 when it does not listen (slave mode,
    // or the port could not be bound).
    int httpPort = 0;

    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

private:
    AppContext();
    ~AppContext();

    bool slaveMode() const;

    QList<DivizionRecord> m_divizions;
    QMap<int, DivizionRecord> m_divizionsById;
    QHash<QString, QString> m_divizionNames;
    QStringList m_shortNames;
};
