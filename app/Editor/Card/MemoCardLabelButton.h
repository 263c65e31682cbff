#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <functional>

class DSMotion;

// A borderless text button of the card body: an optional symbol before and after the text,
// on an optional capsule whose colour may follow the pointer over it, easing along the hover
// animation (the expand control and the original-text toggle). Colours are asked for at
// every redraw, so they follow the theme.
class MemoCardLabelButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Look {
        QString leadingSymbol;
        QString trailingSymbol;
        qreal symbolSize = 10;
        QFont font;
        std::function<QColor()> textColor;
        std::function<QColor()> symbolColor;         // none: the text colour
        // From 0 (pointer away) to 1 (pointer over it); none: no background.
        std::function<QColor(qreal hover)> capsule;
        qreal spacing = 4;
        QMargins padding;
    };

    explicit MemoCardLabelButton(Look look, QWidget *parent = nullptr);

    void setTrailingSymbol(const QString &name);
    // The capsule's colour as drawn now; invalid without a capsule.
    QColor capsuleColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Look m_look;
    DSMotion *m_hover;
};
