#pragma once

// The built-in competition templates: one XML resource per country,
// ":/competitions_" + country + ".xml", read without any widget.

#include <QHash>
#include <QList>
#include <QString>

class QIODevice;

namespace CompetitionTemplates {

struct Round
{
    int distance = 0; // metres, 330 for the 3D course
    int series = 0;
    int shots = 0;
    int target = 0; // target face counted from 1, as the file holds it
    int category = 0;
    int gender = 0;
    int n = 0; // the `n` attribute, or one more than the largest number before it
};

struct Template
{
    int id = 0;
    QString title;
    QList<Round> rounds;
    QHash<int, int> finals; // division id -> proposed final type
};

// Resource path of a country's template file.
QString resourcePath(const QString &country);

// Parses a template document. Returns false when it cannot be parsed.
bool parse(QIODevice *device, QList<Template> *templates, QString *error = nullptr);

// Every template of the country, in file order; empty when the country has no file.
QList<Template> load(const QString &country);

// The first template of the country with this id. Returns false when there is none.
bool find(const QString &country, int id, Template *result);

} // namespace CompetitionTemplates
