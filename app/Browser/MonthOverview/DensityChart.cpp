/*
 * Paints a month's daily memo counts as bars and answers tooltip requests over them. setCounts()
 * stores the counts and asks for a repaint. paintEvent() and event() each rebuild the bars through
 * bars() from the same stored counts and the same barArea(), so the tooltips match what is drawn
 * and a resize needs no cached geometry refreshed.
 */
#include "Browser/MonthOverview/DensityChart.h"

#include "DesignSystem/DS.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

namespace {

constexpr qreal axisGap = 4;
constexpr qreal axisHeight = 14;

QString tooltipOf(int day, int count)
{
    return count ? QStringLiteral("第 %1 天 · %2 条").arg(day).arg(count)
                 : QStringLiteral("第 %1 天 · 无记录").arg(day);
}

} // namespace

QList<DensityChart::Bar> DensityChart::bars(int dayCount, const QMap<int, int> &dailyCounts, const QRectF &area)
{
    // At least 1, so in a month without memos a count of 0 never equals the maximum and no empty
    // day becomes a peak.
    int maxValue = 1;
    if (!dailyCounts.isEmpty())
        maxValue = std::max(1, *std::max_element(dailyCounts.cbegin(), dailyCounts.cend()));
    // There is one gap fewer than bars: 30 days in a width of 400 give (400 - 87) / 30, about 10.4
    // each.
    const qreal width = (area.width() - barSpacing * (dayCount - 1)) / dayCount;
    const qreal radius = std::max(std::max(width, 2.0) * 0.25, 1.0);

    QList<Bar> result;
    result.reserve(dayCount);
    for (int day = 1; day <= dayCount; ++day) {
        Bar bar;
        bar.day = day;
        bar.count = dailyCounts.value(day);
        // One memo against a peak of 100 would be 1.2 high in an area of 120, so it is lifted to
        // 2.
        const qreal height = bar.count ? std::max(area.height() * bar.count / maxValue, minBarHeight) : minBarHeight;
        bar.rect = QRectF(area.left() + (day - 1) * (width + barSpacing), area.bottom() - height, width, height);
        bar.isPeak = bar.count == maxValue;
        // Half the peak gives 0.5 * 0.5 + 0.35 = 0.6; days below the peak stay under 0.85.
        if (bar.count == 0)
            bar.opacity = 0.18;
        else if (bar.isPeak)
            bar.opacity = 1.0;
        else
            bar.opacity = qreal(bar.count) / maxValue * 0.5 + 0.35;
        bar.cornerRadius = radius;
        bar.tooltip = tooltipOf(day, bar.count);
        result.append(bar);
    }
    return result;
}

DensityChart::DensityChart(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Set before the height is fixed, because sizeHint() adds the margins: 120 + 4 + 14 + 16 =
    // 154.
    setContentsMargins(0, 8, 0, 8);
    setFixedHeight(sizeHint().height());
}

void DensityChart::setCounts(int dayCount, const QMap<int, int> &dailyCounts)
{
    // bars() and the label slots divide by the day count, so it must not reach 0.
    m_dayCount = std::max(1, dayCount);
    m_dailyCounts = dailyCounts;
    update();
}

QSize DensityChart::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(400, int(barAreaHeight + axisGap + axisHeight) + margins.top() + margins.bottom());
}

QRectF DensityChart::barArea() const
{
    const QRect content = contentsRect();
    return QRectF(content.left(), content.top(), content.width(), barAreaHeight);
}

void DensityChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QList<Bar> all = bars(m_dayCount, m_dailyCounts, barArea());
    for (const Bar &bar : all) {
        const QColor base = bar.count ? DS::Colors::accent() : DS::Colors::tertiaryText();
        painter.setBrush(DS::Colors::withOpacity(base, bar.opacity));
        painter.drawRoundedRect(bar.rect, bar.cornerRadius, bar.cornerRadius);
    }
    painter.setFont(DS::Fonts::mono(10));
    painter.setPen(DS::Colors::tertiaryText());
    const QRectF area = barArea();
    const qreal slot = area.width() / m_dayCount;
    for (int day = 1; day <= m_dayCount; ++day) {
        // The label box spans three slots centred on the day's own, giving two digits room where
        // one slot is narrow.
        if (labelsDay(day))
            painter.drawText(QRectF(area.left() + (day - 2) * slot, area.bottom() + axisGap, slot * 3, axisHeight),
                             Qt::AlignCenter, QString::number(day));
    }
}

bool DensityChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        for (const Bar &bar : bars(m_dayCount, m_dailyCounts, barArea())) {
            // Only x is compared, so pointing above a short bar works too; the gap after a bar
            // belongs to that bar.
            if (help->pos().x() >= bar.rect.left() && help->pos().x() <= bar.rect.right() + barSpacing) {
                QToolTip::showText(help->globalPos(), bar.tooltip, this);
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
