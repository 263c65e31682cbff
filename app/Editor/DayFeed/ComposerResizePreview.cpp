/*
 * Paints a thin line with a text badge near its right end, on a strip laid over the window.
 * place() decides where the strip lies, setBadge() what it says and whether it takes the limit
 * colours; paintEvent() works from that stored state and the widget's size.
 */
#include "Editor/DayFeed/ComposerResizePreview.h"

#include "DesignSystem/DSColors.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

ComposerResizePreview::ComposerResizePreview(QWidget *window) : QWidget(window)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void ComposerResizePreview::place(int left, int lineY, int width)
{
    // Centres the strip on lineY, since paintEvent() draws the line in the middle: for 100 the
    // strip spans 88 to 112.
    setGeometry(left, lineY - overlayHeight / 2, width, overlayHeight);
    // Siblings added to the window later would otherwise cover the strip.
    raise();
}

void ComposerResizePreview::setBadge(const QString &text, bool atBoundary)
{
    // The divider calls this on every move of a drag, so an unchanged badge asks for no repaint.
    if (text == m_badgeText && atBoundary == m_atBoundary)
        return;
    m_badgeText = text;
    m_atBoundary = atBoundary;
    update();
}

void ComposerResizePreview::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height() / 2.0;
    painter.fillRect(QRectF(0, middle - 0.5, width(), 1),
                     m_atBoundary ? withOpacity(tertiaryText(), 0.55) : withOpacity(accent(), 0.9));

    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(10);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const QSizeF badge(metrics.horizontalAdvance(m_badgeText) + 14, metrics.height() + 6);
    const QRectF box(width() - 16 - badge.width(), middle - badge.height() / 2, badge.width(), badge.height());
    QPainterPath capsule;
    // Half of the 0.6 wide outline falls outside its path; the inset of 0.3 keeps it within the
    // box.
    capsule.addRoundedRect(box.adjusted(0.3, 0.3, -0.3, -0.3), box.height() / 2, box.height() / 2);
    painter.fillPath(capsule, withOpacity(elevatedBackground(), 0.96));
    painter.setPen(QPen(withOpacity(border(), 0.7), 0.6));
    painter.drawPath(capsule);
    painter.setPen(m_atBoundary ? tertiaryText() : secondaryText());
    painter.drawText(box, Qt::AlignCenter, m_badgeText);
}
