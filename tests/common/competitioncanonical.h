#pragma once

#include <QJsonObject>
#include <QString>

// The exported competition (CompetitionExchange::exportCompetition) with every id replaced by
// what it stands for: divisions by name, archers by name, teams by title, logos by path. Two
// exports that describe the same competition compare equal, whatever ids their rows have.
QJsonObject canonicalCompetition(const QJsonObject &document);

// The indented JSON text of an object, for comparisons whose failure shows the difference.
QString prettyJson(const QJsonObject &object);
