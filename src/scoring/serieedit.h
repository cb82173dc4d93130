#pragma once

#include "core/scoring/scorerules.h"

#include <QLineEdit>
#include <QList>
#include <QWidget>

class SerieEdit;

// One shot field of the series editor.
class ShotEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ShotEdit(SerieEdit *parent);

    int index = 0;
    int count = 0;
    int lowest = 0;
    int face = 0;
    // The most the field shows green (SerieEdit::setShotFields).
    int highest = ScoreRules::MaxSumFieldValue;

protected:
    // Tab and Backtab belong to the fields: the view would otherwise take them first
    // and commit a half-typed series.
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void leave();
    void recolour();
    SerieEdit *m_editor;
};

// In-cell editor of one series: one field per shot (or one field for a series sum).
class SerieEdit : public QWidget
{
    Q_OBJECT
public:
    SerieEdit(QWidget *parent, int kind, int count, int face, int lowest);

    // Value of field i: -1 when empty, "." is a ten, below the lowest value a miss.
    int getEdit(int i) const;
    // Shows a value (>= 0) in field i; a negative value leaves the field unchanged.
    void setEdit(int i, int value);

    // Every field holds one shot, not a series sum: a value above the most a shot scores
    // (11) shows red while it is typed, as the values stored as misses do.
    void setShotFields();

    int lowest() const { return m_lowest; }
    int face() const { return m_face; }
    int count() const { return m_fields.size(); }
    ShotEdit *field(int i) const { return m_fields.value(i); }
    // True once the operator changed the text of any field. An editor that opened
    // pre-filled and is left untouched has nothing to store.
    bool isModified() const { return m_modified; }

    int archerId = 0;
    int serie = 0;
    int round = 0;

    bool moveDown = false;
    bool moveRight = false;
    bool moveUp = false;
    bool moveLeft = false;

signals:
    // The operator left the editor (last field done or an arrow key); the delegate
    // commits and closes it.
    void finished();

private:
    friend class ShotEdit;
    void focusField(int i);

    int m_face;
    int m_lowest;
    bool m_modified = false;
    QList<ShotEdit *> m_fields;
};
