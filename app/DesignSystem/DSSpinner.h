#pragma once

#include <QColor>
#include <QWidget>

class DSMotion;

// A small indeterminate progress indicator: twelve spokes whose brightest one goes round
// once a second. It turns only while shown, and repaints only when the lead spoke moves on.
class DSSpinner : public QWidget {
    Q_OBJECT
public:
    // The theme colour the spokes follow until setColor() fixes one.
    using Tint = QColor (*)();

    static constexpr int spokeCount = 12;

    explicit DSSpinner(int diameter, QWidget *parent = nullptr, Tint tint = nullptr);

    void setColor(const QColor &color);
    // The spoke drawn brightest now, 0 at the top, counting clockwise.
    int leadSpoke() const { return m_leadSpoke; }
    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor currentColor() const;

    Tint m_tint;
    QColor m_color;
    DSMotion *m_turn;
    int m_leadSpoke = 0;
};
