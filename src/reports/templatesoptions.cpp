/*
 * Builds a settings dialog from the report descriptions in ColumnOptions: a list of reports on the
 * left and a stack with one page of editors per report on the right. The constructor fills each
 * editor from the stored settings or the column's default and collects it in a list by kind.
 * save() later walks those lists and writes each value under the key held in the editor's
 * accessible name, so it needs no knowledge of reports or columns. Without a settings object the
 * dialog shows the defaults and stores nothing.
 */
#include "reports/templatesoptions.h"

#include "core/appcontext.h"
#include "reports/columnoptions.h"

#include <QCheckBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSettings>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

TemplatesOptions::TemplatesOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TemplatesOptions"));
    setWindowTitle(QStringLiteral("Шаблоны"));
    setMinimumWidth(600);
    setMinimumHeight(500);

    reports = ColumnOptions::reportArray();
    qDebug() << Q_FUNC_INFO << "reports" << reports.size();
    QSettings *settings = AppContext::instance()->settings;

    auto *outer = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);
    reportList = new QListWidget(this);
    pages = new QStackedWidget(this);
    row->addWidget(reportList);
    row->addWidget(pages);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    outer->addWidget(buttons);

    const QList<ColumnOptions::Report> list = ColumnOptions::reports();
    for (const ColumnOptions::Report &report : list) {
        // The list item and the page of a report are added in the same pass, so both have the same
        // index. itemChanged() relies on this when it uses the list row as the page index.
        reportList->addItem(report.title);
        auto *page = new QWidget(pages);
        auto *grid = new QGridLayout(page);
        int i = 0;
        for (const ColumnOptions::Column &column : report.columns) {
            auto *check = new QCheckBox(page);
            const QString enabledKey = ColumnOptions::enabledKey(report.name, column.name);
            check->setAccessibleName(enabledKey);
            check->setChecked(settings ? settings->value(enabledKey, column.defaultEnabled).toBool()
                                       : column.defaultEnabled);
            grid->addWidget(check, i, 0);
            checkBoxes.append(check);
            grid->addWidget(new QLabel(column.title, page), i, 1);
            // A checkbox-only column gets neither width nor heading editor, and its box stays
            // clickable whatever its fixed flag says. For other columns, fixed locks only the box:
            // width and heading can still be edited, and save() stores the state of the locked box
            // too.
            if (!column.checkboxOnly) {
                check->setEnabled(!column.fixed);
                auto *width = new QLineEdit(page);
                const QString widthKey = ColumnOptions::widthKey(report.name, column.name);
                width->setAccessibleName(widthKey);
                width->setMaximumWidth(60);
                // The templates read the width as a number of quarter millimetres.
                width->setValidator(new QIntValidator(0, 9999, width));
                const QString stored =
                    settings ? settings->value(widthKey, column.defaultWidth).toString()
                             : column.defaultWidth;
                // A validator restrains typing but not setText(), so a stored value is checked
                // here before it is shown.
                width->setText(ColumnOptions::isWidth(stored) ? stored : column.defaultWidth);
                m_defaultWidths.insert(widthKey, column.defaultWidth);
                grid->addWidget(width, i, 2);
                widthEdits.append(width);

                auto *title = new QLineEdit(page);
                const QString titleKey = ColumnOptions::titleKey(report.name, column.name);
                title->setAccessibleName(titleKey);
                title->setMinimumWidth(200);
                title->setMaximumWidth(300);
                title->setText(settings ? settings->value(titleKey, column.title).toString()
                                        : column.title);
                grid->addWidget(title, i, 3);
                titleEdits.append(title);
            }
            ++i;
        }
        // The expanding spacer below the last row takes up the spare height and keeps the editors
        // together at the top.
        grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), i + 1,
                      0);
        pages->addWidget(page);
    }

    connect(reportList, &QListWidget::currentRowChanged, this, &TemplatesOptions::itemChanged);
    connect(buttons, &QDialogButtonBox::accepted, this, &TemplatesOptions::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TemplatesOptions::itemChanged(int row)
{
    qDebug() << Q_FUNC_INFO << row;
    pages->setCurrentIndex(row);
}

void TemplatesOptions::save()
{
    qDebug() << Q_FUNC_INFO;
    // The OK button is connected to this slot and not to accept(), so the dialog has to be closed
    // from here. A caller waiting in exec() gets control back only after this slot has returned,
    // when the values are already in the settings.
    accept();
    QSettings *settings = AppContext::instance()->settings;
    if (!settings)
        return;
    for (QCheckBox *check : std::as_const(checkBoxes))
        settings->setValue(check->accessibleName(), check->isChecked());
    for (QLineEdit *width : std::as_const(widthEdits)) {
        const QString text = width->text().trimmed();
        // The validator does not keep an unfinished entry, such as an empty field, out of text(),
        // hence the second check. The constructor records a default for each width editor under
        // this same key, so the lookup finds one.
        settings->setValue(
            width->accessibleName(),
            ColumnOptions::isWidth(text) ? text : m_defaultWidths.value(width->accessibleName()));
    }
    for (QLineEdit *title : std::as_const(titleEdits))
        settings->setValue(title->accessibleName(), title->text());
}
