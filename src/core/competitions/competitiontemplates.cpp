/*
 * Turns the XML template documents built into the program into lists of Template values. A lookup
 * runs from find through load, which opens the country's resource, to parse, which walks the
 * elements. Nothing is cached, so each lookup reads and parses the resource again.
 */
#include "core/competitions/competitiontemplates.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>

namespace CompetitionTemplates {

namespace {

// Yields the fallback both for a missing attribute and for one that is not a whole number, because
// toInt fails on an empty string too; "18m" gives the fallback, not 18.
int intAttribute(const QDomElement &e, const char *name, int fallback = 0)
{
    bool ok = false;
    const int value = e.attribute(QLatin1String(name)).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

QString resourcePath(const QString &country)
{
    return QStringLiteral(":/competitions_") + country + QStringLiteral(".xml");
}

bool parse(QIODevice *device, QList<Template> *templates, QString *error)
{
    QDomDocument doc;
    QString message;
    int line = 0;
    // Nothing has been appended at this point, so a document that cannot be parsed leaves the
    // caller's list as it was.
    if (!doc.setContent(device, &message, &line)) {
        if (error)
            *error = QStringLiteral("%1 (line %2)").arg(message).arg(line);
        return false;
    }
    const QDomNodeList competitions = doc.elementsByTagName(QStringLiteral("competition"));
    for (int i = 0; i < competitions.count(); ++i) {
        const QDomElement c = competitions.at(i).toElement();
        Template t;
        t.id = intAttribute(c, "id");
        t.title = c.attribute(QStringLiteral("title"));
        int highest = 0;
        for (QDomElement e = c.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            if (e.tagName() == QLatin1String("round")) {
                Round r;
                r.distance = intAttribute(e, "distance");
                r.series = intAttribute(e, "series");
                r.shots = intAttribute(e, "shots");
                r.target = intAttribute(e, "target");
                r.category = intAttribute(e, "category");
                r.gender = intAttribute(e, "gender");
                // Rounds are numbered in the order they are shot: one without a number is
                // the next after those before it (rows of one round per gender share one).
                r.n = e.hasAttribute(QStringLiteral("n")) ? intAttribute(e, "n") : highest + 1;
                // Keeping the largest number means a lower explicit one does not pull the count
                // back: rows with n 3, n 1 and no n become rounds 3, 1 and 4.
                highest = qMax(highest, r.n);
                t.rounds.append(r);
            } else if (e.tagName() == QLatin1String("final")) {
                // A second final for the same division replaces the first.
                t.finals.insert(intAttribute(e, "category"), intAttribute(e, "type"));
            }
        }
        templates->append(t);
    }
    return true;
}

QList<Template> load(const QString &country)
{
    QList<Template> templates;
    QFile file(resourcePath(country));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return templates;
    QString error;
    if (!parse(&file, &templates, &error))
        qWarning() << "template file" << file.fileName() << "not parsed:" << error;
    return templates;
}

bool find(const QString &country, int id, Template *result)
{
    const QList<Template> templates = load(country);
    for (const Template &t : templates) {
        if (t.id == id) {
            *result = t;
            return true;
        }
    }
    return false;
}

} // namespace CompetitionTemplates
