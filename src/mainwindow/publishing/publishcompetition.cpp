/*
 * Takes one competition through address, confirmation, upload and storage of the reply, each step
 * returning early so that the next runs only after it succeeded. Refusals by the user return
 * Cancelled and leave the status label alone; failures after the confirmation go through fail(),
 * which logs them, turns the label red and opens a message box.
 */
#include "mainwindow/publishing/publishcompetition.h"

#include "core/api.h"
#include "core/appcontext.h"
#include "core/publishing/publishing.h"
#include "core/sql.h"

#include <QDebug>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QNetworkReply>
#include <QSettings>
#include <QUrl>

#include <memory>

namespace PublishCompetition {

namespace {

const QString kTitle = QStringLiteral("Публикация");

void showStatus(QLabel *status, const QString &text, bool failed)
{
    // The label is optional: without one the outcome still reaches the user through the message
    // boxes.
    if (!status)
        return;
    // The empty style sheet clears the red left by an earlier failure.
    status->setStyleSheet(failed ? QStringLiteral("color:red") : QString());
    status->setText(text);
}

// Returns Failed so that run() can report and leave in one statement. `why` comes without a final
// full stop, since the box adds one.
Outcome fail(QWidget *parent, QLabel *status, const QString &why)
{
    qDebug() << "publishing failed:" << why;
    showStatus(status, QStringLiteral("Соревнование не опубликовано: ") + why, true);
    QMessageBox box(QMessageBox::Warning, kTitle,
                    QStringLiteral("Соревнование не опубликовано: ") + why + QLatin1Char('.'),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("publishFailed"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return Outcome::Failed;
}

// The service's base address from the settings; asked for (and stored) when it is missing
// or unusable. Empty when the user cancels.
QString serviceAddress(QWidget *parent)
{
    QSettings *settings = AppContext::instance()->settings;
    const QString key = QLatin1String(Publishing::settingsKey);
    QString base = settingText(settings, key);
    // A stored address that does not pass is not thrown away: the input box opens with it, and a
    // refused entry likewise comes back for correction.
    if (Publishing::isAllowedServiceAddress(base))
        return base;
    for (;;) {
        bool ok = false;
        base = QInputDialog::getText(
                   parent, kTitle,
                   QStringLiteral("Адрес веб-сервиса для публикации соревнований (https://…):"),
                   QLineEdit::Normal, base, &ok)
                   .trimmed();
        // OK on a blank field counts as cancelling; the settings then keep their old value.
        if (!ok || base.isEmpty())
            return QString();
        if (Publishing::isAllowedServiceAddress(base))
            break;
        QMessageBox::warning(parent, kTitle,
                             QStringLiteral("Адрес должен начинаться с https:// и не содержать "
                                            "параметров."));
    }
    settings->setValue(key, base);
    return base;
}

QString competitionTitle(int compId)
{
    QSqlQuery q =
        Sql::prepared(QStringLiteral("SELECT title FROM competitions WHERE id = ?"), {compId});
    // A failed query and an unknown id both give an empty title, so the question is still asked,
    // with nothing between the quotes.
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

} // namespace

Outcome run(QWidget *parent, API *api, int compId, QLabel *status)
{
    qDebug() << Q_FUNC_INFO << compId;
    if (!api || compId <= 0)
        return Outcome::Cancelled;

    const QString base = serviceAddress(parent);
    if (base.isEmpty())
        return Outcome::Cancelled;

    QMessageBox ask(QMessageBox::Question, kTitle,
                    QStringLiteral("Опубликовать соревнование «%1» на веб-сервисе %2?\n\n"
                                   "Участники, результаты и судьи соревнования станут доступны "
                                   "всем по ссылке.")
                        .arg(competitionTitle(compId), base),
                    QMessageBox::Yes | QMessageBox::No, parent);
    ask.setObjectName(QStringLiteral("publishQuestion"));
    // The title is free text; in plain text mode any markup in it is shown literally.
    ask.setTextFormat(Qt::PlainText);
    // Pressing Enter alone must not make the data public.
    ask.setDefaultButton(QMessageBox::No);
    if (ask.exec() != QMessageBox::Yes)
        return Outcome::Cancelled;

    QString error;
    const QJsonObject document = Publishing::buildDocument(compId, &error);
    // An empty document is the failure signal; `error` only supplies the reason.
    if (document.isEmpty())
        return fail(parent, status,
                    QStringLiteral("не удалось прочитать соревнование (%1)").arg(error));
    // Taken from the document and not from the database, which can change while the request waits;
    // storeAnswer() thus gets the archers that were really sent.
    const QSet<int> sent = Publishing::archerIds(document);

    showStatus(status, QStringLiteral("Публикация…"), false);
    // The request waits in a nested event loop: tablets are served meanwhile.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        api->requestGzip(Publishing::publishUrl(base), document), [](QNetworkReply *r) {
            // The reply may still have events pending, so it is released through the event loop,
            // whichever return below ends the function.
            if (r)
                r->deleteLater();
        });
    if (!reply)
        return fail(parent, status,
                    QStringLiteral("не удалось сжать данные, ничего не отправлено"));

    // Read from the request, not the reply: this is the size of the uploaded body, or empty text
    // when the header is not set.
    const QString sentBytes =
        reply->request().header(QNetworkRequest::ContentLengthHeader).toString();
    showStatus(status, QStringLiteral("Информация отправлена:") + sentBytes, false);

    // Without an HTTP answer the attribute is an invalid variant and toInt() gives 0. That
    // separates a broken connection from an error status such as 500, which goes on to
    // readAnswer().
    const int httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (httpStatus == 0) {
        // A cancelled operation is reported as a timeout. The seconds are cut to whole ones but
        // never below 1: 2500 ms is shown as 2, 400 ms as 1.
        if (reply->error() == QNetworkReply::OperationCanceledError)
            return fail(parent, status,
                        QStringLiteral("веб-сервис не ответил за %1 с")
                            .arg(qMax(1, api->requestTimeoutMs / 1000)));
        return fail(parent, status,
                    QStringLiteral("нет связи с веб-сервисом (%1)").arg(reply->errorString()));
    }
    const QByteArray body = reply->readAll();
    // The answer holds the edit key: only its size is logged.
    qDebug() << "publish answer: status" << httpStatus << "bytes sent" << sentBytes
             << "bytes received" << body.size();

    const Publishing::Answer answer = Publishing::readAnswer(httpStatus, body);
    if (!answer.ok)
        return fail(parent, status, answer.error);
    if (!Publishing::storeAnswer(compId, answer, sent, &error))
        return fail(parent, status,
                    QStringLiteral("ответ веб-сервиса не сохранён (%1)").arg(error));

    const QString link = Publishing::publicPageUrl(base, answer.hpub);
    showStatus(status, QStringLiteral("Соревнование опубликовано, отправлено байт: ") + sentBytes,
               false);
    QMessageBox box(QMessageBox::Information, QStringLiteral("Ссылка"),
                    QStringLiteral("Ссылка на соревнование: ") + link, QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("publishLink"));
    box.setTextFormat(Qt::PlainText);
    // Plain text has no clickable link, so the address must be selectable for copying.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
    return Outcome::Published;
}

} // namespace PublishCompetition
