#pragma once

#include <QPixmap>
#include <QWidget>

class DSMotion;

// The large symbol of the empty feed. The empty journal's pencil breathes: its opacity goes
// slowly between a resting and a full value while it is on screen. A breath only repaints
// the symbol's own square from a tinted picture made once, and only when the drawn alpha
// changes; nothing is laid out again.
class EmptyFeedSymbol : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 48;
    static constexpr double restingOpacity = 0.25;
    static constexpr double fullOpacity = 0.55;
    // The symbol's colour is the accent at this opacity, before the breath's.
    static constexpr double symbolAlpha = 0.35;

    explicit EmptyFeedSymbol(QWidget *parent = nullptr);

    // A breathing symbol starts from the resting opacity; a still one is drawn fully.
    void setSymbol(const QString &name, bool breathes);
    QString symbol() const { return m_name; }
    bool isBreathing() const;
    double opacity() const;

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static int alphaStep(qreal opacity);

    QString m_name;
    QPixmap m_picture;
    bool m_breathes = false;
    int m_drawnStep = -1;
    DSMotion *m_breath;
};
