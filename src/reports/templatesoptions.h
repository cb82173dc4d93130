#pragma once

#include <QDialog>
#include <QHash>
#include <QJsonArray>
#include <QList>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QStackedWidget;

// Edits the column options of the printed lists: per report, which columns print, their
// widths and headings. Every editor carries its settings key as its accessible name; OK
// stores every editor's value, Cancel nothing.
class TemplatesOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TemplatesOptions(QWidget *parent = nullptr);

    QListWidget *reportList = nullptr;
    QStackedWidget *pages = nullptr;
    QJsonArray reports;
    QList<QCheckBox *> checkBoxes;
    QList<QLineEdit *> widthEdits;
    QList<QLineEdit *> titleEdits;

public slots:
    void itemChanged(int row);
    void save();

private:
    // Default widths by settings key: a width left empty or unreadable stores the default.
    QHash<QString, QString> m_defaultWidths;
};
