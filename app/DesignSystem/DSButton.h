#pragma once

#include "DesignSystem/DSButtonStyle.h"

#include <QAbstractButton>
#include <functional>
#include <memory>

class DSMotion;

// A button drawn by one of the design system's styles: an optional bundled symbol and an
// optional text, centred, over the style's rounded background. Hover changes fade with
// the design's hover animation; everything else shows at once.
class DSButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit DSButton(std::unique_ptr<DSButtonStyle> style, QWidget *parent = nullptr);

    DSButtonStyle &buttonStyle() { return *m_style; }
    // Call after changing the style's own settings (an active flag).
    void styleChanged();

    // A bundled symbol (DS::Icons) drawn `size` points large in the label's colour.
    void setSymbol(const QString &name, qreal size = 13);
    QString symbol() const { return m_symbol; }
    qreal symbolSize() const { return m_symbolSize; }
    // The colour of the symbol and text when the style leaves the label's colour alone, read
    // from the theme at each paint: the primary text colour unless set.
    void setLabelColor(std::function<QColor()> color);
    // How opaque the whole button paints, for buttons that fade in or out as a group.
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }

    bool isHovered() const { return m_hovered; }
    // The appearance the style gives the button in its current state.
    DS::ButtonAppearance currentAppearance() const;
    // The background drawn now: during a hover fade, between the old and the new one.
    QColor drawnBackground() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setPointerInside(bool inside);
    QSizeF contentSize(const DS::ButtonAppearance &look) const;

    std::unique_ptr<DSButtonStyle> m_style;
    QString m_symbol;
    qreal m_symbolSize = 13;
    std::function<QColor()> m_labelColor;
    bool m_pointerInside = false;
    bool m_hovered = false;
    DSMotion *m_hoverFade;
    QColor m_fadeFrom;
    QColor m_fadeTo;
    qreal m_opacity = 1.0;
};
