/*
 * Shows tied archers in grids and collects a final order and a comment for each. The constructor
 * builds the fields and files them under the archer's id, accept() checks the typed orders before
 * letting the dialog close, and orderOf() and commentOf() read the same fields afterwards. Nothing
 * is stored here: the results exist only in the line edits, so they have to be fetched before the
 * dialog is destroyed.
 */
#include "finals/finalsort.h"

#include "core/exchange/columnrules.h"
#include "core/scoring/scorerules.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

FinalSort::FinalSort(const QList<QList<Seeding::Entrant>> &groups, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FinalSort"));
    resize(631, 300);
    setWindowTitle(QStringLiteral("Одинаковые результаты спортсменов"));
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *boxes = new QVBoxLayout;
    boxes->setObjectName(QStringLiteral("verticalLayout"));
    outer->addLayout(boxes);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    // accept() is virtual, so OK reaches the checking override below although the base class is
    // named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (const QList<Seeding::Entrant> &group : groups) {
        auto *box = new QGroupBox(QStringLiteral("Одинаковые результаты"), this);
        outer->addWidget(box);
        auto *grid = new QGridLayout(box);
        // A reminder of how the tie is broken; the choice is not stored.
        auto *how = new QComboBox(box);
        how->addItems({QStringLiteral("Бросаем монетку"), QStringLiteral("Стреляем перестрелку")});
        grid->addWidget(how, 0, 0);
        const QStringList headers{QStringLiteral("Cпортсмен"),
                                  QStringLiteral("Результат"),
                                  QStringLiteral("10"),
                                  QStringLiteral("9"),
                                  QStringLiteral("Итоговый порядок"),
                                  QStringLiteral("Комментарий")};
        for (int c = 0; c < headers.size(); ++c)
            grid->addWidget(new QLabel(headers.at(c), box), 1, c);
        // Grid row 0 holds the combo box and row 1 the headings, so three archers take rows 2 to
        // 4.
        int row = 2;
        for (const Seeding::Entrant &e : group) {
            const QString name = e.lastname + QLatin1Char(' ') + e.firstname;
            // The field hashes have no order of their own; this list lets accept() check the
            // archers from top to bottom.
            m_shown.append({e.id, name});
            grid->addWidget(new QLabel(name, box), row, 0);
            // An archer without a result gets a blank cell, which keeps him apart from one who
            // scored 0.
            grid->addWidget(new QLabel(e.hasResult ? QString::number(e.total) : QString(), box),
                            row, 1);
            grid->addWidget(new QLabel(QString::number(e.tens), box), row, 2);
            grid->addWidget(new QLabel(QString::number(e.nines), box), row, 3);
            // A stored order of 0 is shown as "0", while an archer with no stored order starts
            // with an empty field.
            auto *order = new QLineEdit(e.hasOrder ? QString::number(e.order) : QString(), box);
            auto *comment = new QLineEdit(e.comment, box);
            comment->setMaxLength(128);
            grid->addWidget(order, row, 4);
            grid->addWidget(comment, row, 5);
            // The id as decimal text is the key; the lookups in accept(), orderOf() and
            // commentOf() must form it the same way.
            orderEdits.insert(QString::number(e.id), order);
            commentEdits.insert(QString::number(e.id), comment);
            ++row;
        }
    }
    // Below the group boxes, which keep their own height.
    outer->addStretch(1);
    outer->addWidget(buttons);
}

void FinalSort::accept()
{
    // The typed text is held to the rule of the database column it is meant for, so a value the
    // column would not take is caught while the operator can still correct it.
    const Exchange::ColumnRule &rule =
        Exchange::columnRule(QStringLiteral("final_add_order"), QStringLiteral("forder"));
    for (const Shown &archer : std::as_const(m_shown)) {
        QLineEdit *order = orderEdits.value(QString::number(archer.id));
        // An empty field is no order typed; it counts as 0.
        if (!order || order->text().trimmed().isEmpty())
            continue;
        QVariant value;
        QString why;
        // The converted value is used for the check alone; orderOf() reads the text again later.
        if (!Exchange::typedValue(rule, order->text(), &value, &why)) {
            QMessageBox box(
                QMessageBox::Warning, windowTitle(),
                QStringLiteral("Итоговый порядок спортсмена %1: %2").arg(archer.name, why),
                QMessageBox::Ok, this);
            box.setObjectName(QStringLiteral("orderRefused"));
            box.exec();
            order->setFocus();
            order->selectAll();
            // Returning without calling QDialog::accept() is what keeps the dialog open, with the
            // refused text selected for retyping.
            return;
        }
    }
    QDialog::accept();
}

int FinalSort::orderOf(int archerId) const
{
    // An id that was not shown has no field; the lookup then yields a null pointer and the order
    // is 0.
    const QLineEdit *e = orderEdits.value(QString::number(archerId));
    return e ? ScoreRules::textValue(e->text().trimmed()) : 0;
}

QString FinalSort::commentOf(int archerId) const
{
    // The comment is returned exactly as typed, surrounding spaces included.
    const QLineEdit *e = commentEdits.value(QString::number(archerId));
    return e ? e->text() : QString();
}
