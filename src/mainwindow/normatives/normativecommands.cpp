/*
 * Runs the normatives commands on top of the Normatives functions. Both the viewer and the
 * assignment take their country from country(), so the thresholds shown come from the same file as
 * the ones applied. The assignment checks the competition, the file and then the result, and gives
 * each failing step its own message.
 */
#include "mainwindow/normatives/normativecommands.h"

#include "core/appcontext.h"
#include "core/normatives/normatives.h"
#include "core/sql.h"
#include "mainwindow/normatives/editnormatives.h"

#include <QDebug>
#include <QSqlQuery>

namespace NormativeCommands {

QString country()
{
    // RU stands in only when the settings hold no country.
    return Normatives::countryWithNormatives(settingText(
        AppContext::instance()->settings, QStringLiteral("country"), QStringLiteral("RU")));
}

ExchangeCommands::Outcome assign(int compId)
{
    using Outcome = ExchangeCommands::Outcome;
    qDebug() << Q_FUNC_INFO << compId;
    // COUNT returns a row even for an unknown id, so the value is tested for 0 as well.
    QSqlQuery exists =
        Sql::prepared(QStringLiteral("SELECT COUNT(*) FROM competitions WHERE id = ?"), {compId});
    if (!Sql::run(exists) || !exists.next() || exists.value(0).toInt() == 0)
        return Outcome{Outcome::Failed, QStringLiteral("Нет текущего соревнования"), -1};
    bool ok = false;
    const QList<Normatives::Set> sets = Normatives::read(Normatives::resourcePath(country()), &ok);
    if (!ok)
        return Outcome{Outcome::Failed, QStringLiteral("Файл нормативов не найден или повреждён"),
                       -1};
    const Normatives::AssignReport r = Normatives::assign(compId, sets);
    if (!r.ok)
        return Outcome{Outcome::Failed, QStringLiteral("Нормативы не проставлены: %1").arg(r.error),
                       -1};
    // The run had no error here, but no thresholds applied, so it is reported as a failure instead
    // of as zero changes.
    if (!r.anySet)
        return Outcome{Outcome::Failed,
                       QStringLiteral("Ни для одного дивизиона соревнования не выбран набор "
                                      "нормативов с порогами: уровни не изменены"),
                       -1};
    return Outcome{Outcome::Done,
                   QStringLiteral("Нормативы проставлены: спортсменов %1, уровень изменён у %2")
                       .arg(r.archers)
                       .arg(r.changed),
                   -1};
}

void showViewer(QWidget *parent)
{
    qDebug() << Q_FUNC_INFO;
    EditNormatives viewer(parent, country());
    viewer.exec();
}

} // namespace NormativeCommands
