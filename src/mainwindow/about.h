#pragma once

#include <QDialog>

class QLabel;

// The about box: the program's logo, a credit line and the build number.
class About : public QDialog
{
    Q_OBJECT
public:
    explicit About(QWidget *parent = nullptr);

    // Shows "Build: 2." followed by the first run of digits of the revision text.
    void setVersion(const QString &revision);

private:
    QLabel *m_version = nullptr;
};
