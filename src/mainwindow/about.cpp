/*
 * Builds the about box in code and later rewrites its build line. The constructor stacks logo,
 * credit, version label and button row, and keeps a pointer to the version label, the one widget
 * changed afterwards. Until setVersion() is called, the label shows the text given at
 * construction.
 */
#include "mainwindow/about.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

About::About(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("О программе"));
    resize(376, 271);

    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    auto *inner = new QVBoxLayout;
    inner->setObjectName(QStringLiteral("verticalLayout"));
    outer->addLayout(inner);

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("label"));
    logo->setPixmap(QPixmap(QStringLiteral(":/images/images/logo.png")));
    logo->setAlignment(Qt::AlignCenter);
    inner->addWidget(logo);

    auto *credit = new QLabel(this);
    credit->setObjectName(QStringLiteral("label_2"));
    credit->setTextFormat(Qt::RichText);
    credit->setText(QStringLiteral("<p align=\"center\"><b>Vantrel</b> — программа секретариата "
                                   "соревнований по стрельбе из лука</p>"));
    credit->setAlignment(Qt::AlignCenter);
    inner->addWidget(credit);

    m_version = new QLabel(QStringLiteral("Build:$Rev: 148 $"), this);
    m_version->setObjectName(QStringLiteral("version_label"));
    m_version->setAlignment(Qt::AlignCenter);
    inner->addWidget(m_version);

    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("pushButton"));
    buttons->addWidget(close);
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    inner->addLayout(buttons);
    // The dialog closes on the press itself, without waiting for the mouse button to be released.
    connect(close, &QPushButton::pressed, this, &QDialog::close);
}

void About::setVersion(const QString &revision)
{
    // Static, so the pattern is compiled once and shared by later calls.
    static const QRegularExpression number(QStringLiteral("(\\d+)"));
    const QRegularExpressionMatch match = number.match(revision);
    // "$Revision: 372 $" gives "Build: 2.372"; a text without digits has an empty capture and
    // leaves just "Build: 2.".
    m_version->setText(QStringLiteral("Build: 2.") + match.captured(1));
}
