#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

// A 28-point round button of the recording card: a white symbol on a filled disc, or, with
// no fill, a secondary symbol inside a faint outline.
class FocusRoundButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 28;

    // `fill` is asked at every redraw (the theme may change); an invalid colour draws the
    // outlined form.
    FocusRoundButton(std::function<QColor()> fill, QWidget *parent = nullptr);

    void setSymbol(const QString &name, qreal size);
    QString symbol() const { return m_symbol; }
    void setFill(std::function<QColor()> fill);

    QSize sizeHint() const override { return {side, side}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QColor()> m_fill;
    QString m_symbol;
    qreal m_symbolSize = 12;
};
