#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <functional>

// A borderless text button of the card body: an optional symbol before and after the text,
// on an optional capsule whose colour may depend on the pointer being over it (the expand
// control and the original-text toggle). Colours are asked for at every redraw, so they
// follow the theme.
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
        std::function<QColor(bool hovered)> capsule; // none: no background
        qreal spacing = 4;
        QMargins padding;
    };

    explicit MemoCardLabelButton(Look look, QWidget *parent = nullptr);

    void setTrailingSymbol(const QString &name);
    bool isHovered() const { return m_hovered; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Look m_look;
    bool m_hovered = false;
};
