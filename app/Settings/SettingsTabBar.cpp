/*
 * Draws the tab buttons itself and finds the one clicked by the same rectangles, without child
 * widgets. tabRect() is the one source of the geometry: painting and tabAt() both go through it,
 * so what is seen and what is hit stay in step. A click only emits tabClicked(); the highlight
 * moves when the owner calls setSelected().
 */
#include "Settings/SettingsTabBar.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int tabBarPadding = 4;
constexpr int tabBarSpacing = 4;
constexpr int tabBarButtonHeight = 38;
} // namespace

SettingsTabBar::SettingsTabBar(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void SettingsTabBar::setSelected(SettingsTab tab)
{
    // Emits nothing, so a handler of tabClicked() can call this without starting a loop.
    m_selected = tab;
    update();
}

QSize SettingsTabBar::sizeHint() const
{
    // The height comes to 38 + 2 * 4 = 46, and the fixed vertical policy holds the bar to it.
    return {560, tabBarButtonHeight + 2 * tabBarPadding};
}

QRect SettingsTabBar::tabRect(SettingsTab tab) const
{
    const QList<SettingsTab> tabs = SettingsTabKit::allCases();
    const int count = int(tabs.size());
    const int index = int(tabs.indexOf(tab));
    // At a width of 560 with five tabs: (560 - 8 - 16) / 5 = 107.2 for each button. The second
    // starts at 4 + 111.2 = 115.2 and the last ends at 556, 4 short of the edge. Rounding comes
    // only at the end, so errors don't add up along the bar.
    const qreal width = (this->width() - 2 * tabBarPadding - (count - 1) * tabBarSpacing) / qreal(count);
    const qreal x = tabBarPadding + index * (width + tabBarSpacing);
    return QRectF(x, tabBarPadding, width, height() - 2 * tabBarPadding).toRect();
}

std::optional<SettingsTab> SettingsTabBar::tabAt(const QPoint &point) const
{
    for (SettingsTab tab : SettingsTabKit::allCases()) {
        if (tabRect(tab).contains(point))
            return tab;
    }
    // The padding and the gaps between buttons belong to no tab.
    return std::nullopt;
}

bool SettingsTabBar::hasButtonAt(const QPoint &point) const
{
    return tabAt(point).has_value();
}

void SettingsTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(bar, DS::Colors::controlBackground());
    for (SettingsTab tab : SettingsTabKit::allCases()) {
        const bool selected = tab == m_selected;
        const QRect area = tabRect(tab);
        if (selected) {
            QPainterPath fill;
            fill.addRoundedRect(QRectF(area), 8, 8);
            painter.fillPath(fill, DS::Colors::cardBackground());
        }
        const QColor colour = selected ? DS::Colors::primaryText() : DS::Colors::secondaryText();
        const QFont font = DS::Fonts::ui(14, selected ? QFont::Bold : QFont::DemiBold);
        const QFontMetrics metrics(font);
        const QString title = SettingsTabKit::title(tab);
        const int symbolSize = 15;
        // Keeps room for the symbol, the gap of 6 and 4 spare; a title wider than the rest is
        // elided below. A button 107 wide leaves 82 for the text.
        const int textWidth = std::min(metrics.horizontalAdvance(title), area.width() - symbolSize - 6 - 4);
        const int contentWidth = symbolSize + 6 + textWidth;
        const int x = area.left() + (area.width() - contentWidth) / 2;
        painter.drawPixmap(x, area.center().y() - symbolSize / 2,
                           DS::Icons::tinted(SettingsTabKit::icon(tab), QSize(symbolSize, symbolSize), colour,
                                             devicePixelRatioF()));
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QRect(x + symbolSize + 6, area.top(), textWidth, area.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(title, Qt::ElideRight, textWidth));
    }
}

void SettingsTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The tab under the point of release is the one reported.
    if (const std::optional<SettingsTab> tab = tabAt(event->position().toPoint()))
        Q_EMIT tabClicked(*tab);
}
