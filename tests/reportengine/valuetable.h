#pragma once

#include "reportengine/reportengine.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

// Answers the engine's value requests from a table of rows per report page and records every
// request with the printed page the engine stood on when it asked.
class ValueTable : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString name;
        int recNo;
        int reportPage;
        int printedPage;
    };

    using Row = QHash<QString, QString>;
    QList<QList<Row>> pages;       // rows per report page
    QHash<QString, QString> fixed; // names answered for every record
    QList<Request> requests;

    void attach(ReportEngine *e)
    {
        engine = e;
        connect(e, &ReportEngine::setValue, this, &ValueTable::answer);
    }

    // Appends one record count per report page to the engine.
    void supplyCounts() const
    {
        for (const auto &rows : pages)
            engine->pageRecordCounts.append(int(rows.size()));
    }

    // The printed page on which the engine asked for name of record recNo (last request wins).
    int printedPageOf(const QString &name, int recNo, int reportPage = 0) const
    {
        int page = -1;
        for (const Request &r : requests)
            if (r.name == name && r.recNo == recNo && r.reportPage == reportPage)
                page = r.printedPage;
        return page;
    }

    static QList<Row> rows(const QString &key, const QStringList &values)
    {
        QList<Row> list;
        for (const QString &v : values)
            list.append(Row{{key, v}});
        return list;
    }

public slots:
    void answer(int recNo, QString name, QVariant &value, int reportPage)
    {
        requests.append({name, recNo, reportPage, engine ? engine->curPage : 0});
        if (fixed.contains(name)) {
            value = fixed.value(name);
            return;
        }
        if (reportPage < 0 || reportPage >= pages.size())
            return;
        const QList<Row> &list = pages.at(reportPage);
        if (recNo < 0 || recNo >= list.size())
            return;
        if (list.at(recNo).contains(name))
            value = list.at(recNo).value(name);
    }

private:
    ReportEngine *engine = nullptr;
};
