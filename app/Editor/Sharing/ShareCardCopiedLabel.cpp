/*
 * Draws a check mark with a short text that fades in and out. setShown() animates from the present
 * opacity to 1 or 0; each step stores the value and asks for a repaint, and paintEvent() draws
 * with it. The size hint is the same at any opacity, so fading does not move the row around it.
 */
#include "Editor/Sharing/ShareCardCopiedLabel.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

constexpr qreal symbolSize = 12;
constexpr qreal gap = 4;

QString text()
{
    return QStringLiteral("已复制");
}

QFont textFont()
{
    return DS::Fonts::ui(12, QFont::Medium);
}

} // namespace

ShareCardCopiedLabel::ShareCardCopiedLabel(QWidget *parent) : QWidget(parent)
{
    m_fade.setDuration(int(DS::Anims::expand().duration.count()));
    m_fade.setEasingCurve(DS::Anims::expand().curve);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
    });
}

void ShareCardCopiedLabel::setShown(bool shown)
{
    // Callers may repeat the same state; without this check each repeat would restart the fade.
    if (shown == m_shown)
        return;
    m_shown = shown;
    m_fade.stop();
    // A fade turned round at 0.4 goes on from 0.4 instead of jumping.
    m_fade.setStartValue(m_opacity);
    m_fade.setEndValue(shown ? 1.0 : 0.0);
    m_fade.start();
}

QSize ShareCardCopiedLabel::sizeHint() const
{
    const QFontMetricsF metrics(textFont(), this);
    // Rounded up so the text is not cut: an advance of 36.2 gives 52.2, so 53.
    return QSize(int(std::ceil(symbolSize + gap + metrics.horizontalAdvance(text()))),
                 int(std::ceil(std::max(symbolSize, metrics.height()))));
}

void ShareCardCopiedLabel::paintEvent(QPaintEvent *)
{
    if (m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    const QColor color = DS::Colors::success();
    const QPixmap symbol = DS::Icons::tinted(QStringLiteral("checkmark.circle.fill"), QSize(symbolSize, symbolSize),
                                             color, devicePixelRatioF());
    painter.drawPixmap(QPointF(0, (height() - symbolSize) / 2), symbol);
    const QFontMetricsF metrics(textFont(), this);
    painter.setFont(textFont());
    painter.setPen(color);
    // The point is the baseline, so the ascent is added to the top of the centred line.
    painter.drawText(QPointF(symbolSize + gap, (height() - metrics.height()) / 2 + metrics.ascent()), text());
}
