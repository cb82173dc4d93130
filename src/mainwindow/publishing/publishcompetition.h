#pragma once

class API;
class QLabel;
class QWidget;

// The tab view's command "Опубликовать" (F12): sends the current competition to the web
// service whose address the settings hold (Publishing::settingsKey; asked for when none
// is set), after the organiser has confirmed it, stores the service's answer and shows the
// competition's public page. Every failure is shown; nothing is stored then.
namespace PublishCompetition {

// The outcome, for callers and tests.
enum class Outcome { Cancelled, Published, Failed };

Outcome run(QWidget *parent, API *api, int compId, QLabel *status);

} // namespace PublishCompetition
