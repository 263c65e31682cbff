/*
 * Declares a widget of fixed size that owns its colour and an angle animation, whose current value
 * decides where paintEvent draws the arc.
 */
#pragma once

#include <QVariantAnimation>
#include <QWidget>

// A small indeterminate progress ring, turning only while shown.
class ComposerSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ComposerSpinner(int diameter, QWidget *parent = nullptr);

    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QVariantAnimation m_turn;
};
