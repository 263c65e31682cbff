/*
 * Paints a grid of day squares, seven to a column, and maps mouse positions back to days. Both
 * directions rest on the order of the model's day list: cellRect turns a day's index into a column
 * and row, and dayAt searches those rectangles, so painting, clicks and tooltips agree on the
 * geometry. A click goes to the model, whose signals come back as a repaint and as this widget's
 * own daySelected.
 */
#include "Browser/Sidebar/EntryHeatmapView.h"

#include "DesignSystem/DS.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int inset = 12;
constexpr int axisGap = 10;
constexpr int axisHeight = 12;

} // namespace

EntryHeatmapView::EntryHeatmapView(EntryDateIndex &index, DayClock clock, QWidget *parent)
    : QWidget(parent), m_model(index, std::move(clock))
{
    setObjectName(QStringLiteral("entryHeatmap"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The height does not depend on the number of week columns, so it can be fixed once: 24 + 84 +
    // 12 + 10 + 12 = 142.
    setFixedHeight(sizeHint().height());
    // Without tracking, Qt sends move events only while a mouse button is held.
    setMouseTracking(true);
    connect(&m_model, &EntryHeatmapModel::changed, this, qOverload<>(&QWidget::update));
    connect(&m_model, &EntryHeatmapModel::daySelected, this, &EntryHeatmapView::daySelected);
}

QSize EntryHeatmapView::sizeHint() const
{
    const int columns = m_model.weekColumns();
    return QSize(2 * inset + columns * cellSize + (columns - 1) * cellSpacing,
                 2 * inset + 7 * cellSize + 6 * cellSpacing + axisGap + axisHeight);
}

QRect EntryHeatmapView::cellRect(const QDate &day) const
{
    // Index 16 gives column 2 and row 2, so the square's left and top are both 12 + 2 * 14 = 40.
    const qsizetype index = m_model.days().indexOf(day);
    if (index < 0)
        return {};
    const int column = int(index / 7);
    const int row = int(index % 7);
    return QRect(inset + column * (cellSize + cellSpacing), inset + row * (cellSize + cellSpacing), cellSize, cellSize);
}

QDate EntryHeatmapView::dayAt(const QPoint &point) const
{
    // A point in the margin, on the axis or in the gap between two squares matches no day and
    // gives an invalid date.
    for (const QDate &day : m_model.days()) {
        if (cellRect(day).contains(point))
            return day;
    }
    return {};
}

bool EntryHeatmapView::hasButtonAt(const QPoint &point) const
{
    const QDate day = dayAt(point);
    // dayAt also finds days still to come, whose squares are not painted, so they are ruled out
    // here.
    return day.isValid() && !m_model.cell(day).isFuture;
}

void EntryHeatmapView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::WindowText);
    for (const QDate &day : m_model.days()) {
        const EntryHeatmapModel::Cell cell = m_model.cell(day);
        if (cell.isFuture)
            continue;
        const QRectF square = QRectF(cellRect(day));
        painter.setPen(Qt::NoPen);
        painter.setBrush(DS::Colors::withOpacity(cell.hasEntry ? highlight : text, cell.fillOpacity));
        painter.drawRoundedRect(square, 3, 3);
        if (cell.outline == EntryHeatmapModel::Outline::none)
            continue;
        const bool selected = cell.outline == EntryHeatmapModel::Outline::selected;
        const qreal width = selected ? 1.5 : 1.0;
        painter.setPen(QPen(selected ? text : DS::Colors::withOpacity(highlight, 0.7), width));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path. Moving the path in by half the pen width keeps the outline
        // inside the 12-point square: 0.75 on each side for the selected day.
        painter.drawRoundedRect(square.adjusted(width / 2, width / 2, -width / 2, -width / 2), 3, 3);
    }
    painter.setFont(DS::Fonts::ui(9));
    painter.setPen(DS::Colors::withOpacity(text, 0.55));
    const int axisTop = inset + 7 * cellSize + 6 * cellSpacing + axisGap;
    for (const EntryHeatmapModel::MonthMarker &marker : m_model.monthMarkers()) {
        // A label starts at its month's column (column 3 at 12 + 3 * 14 = 54) and may run on over
        // the columns after it.
        const int left = inset + marker.column * (cellSize + cellSpacing);
        painter.drawText(QRect(left, axisTop, width() - left, axisHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         marker.label);
    }
}

void EntryHeatmapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (const QDate day = dayAt(event->position().toPoint()); day.isValid())
        m_model.select(day);
}

bool EntryHeatmapView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        if (const QDate day = dayAt(help->pos()); day.isValid())
            QToolTip::showText(help->globalPos(), m_model.cell(day).tooltip, this, cellRect(day));
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
