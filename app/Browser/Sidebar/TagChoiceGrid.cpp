/*
 * Lays out, paints and hit-tests a fixed grid of emoji or colour cells without a widget per cell.
 * Each cell's place follows from its index and the layout alone, and painting, clicks and tooltips
 * share that geometry, so what is drawn and what reacts stay aligned. A left release or a tooltip
 * request is turned into an index by the hit test, and a click leaves as the cell's value through
 * the signal. Cells and current value are const, so a click does not move the mark: showing
 * another choice takes a new grid.
 */
#include "Browser/Sidebar/TagChoiceGrid.h"

#include "Core/Extensions/ColorCode.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace {

constexpr qreal circleDiameter = 32;
constexpr qreal markRadius = 6;
constexpr qreal ringWidth = 2;

} // namespace

TagChoiceGrid::TagChoiceGrid(Style style, QList<Cell> cells, Layout layout, std::optional<QString> current,
                             QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_cells(std::move(cells))
    , m_layout(layout)
    , m_current(std::move(current))
{
    // Cell places are counted from the top left and do not adapt to the widget's size, so a layout
    // must neither stretch nor squeeze it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

QSize TagChoiceGrid::sizeHint() const
{
    const int columns = m_layout.columns;
    // Rounds up so that a part-filled last row counts: 32 cells in 8 columns give 39 / 8 = 4 rows.
    // The column count has to be set above the struct's default of 0, as it divides here and in
    // cellRect().
    const int rows = int((m_cells.size() + columns - 1) / columns);
    // Spacing lies only between cells: 8 columns of 36 with gaps of 6 are 288 + 42 = 330 wide. The
    // max() keeps an empty grid at height 0 instead of minus one gap.
    return {columns * m_layout.cellSize + (columns - 1) * m_layout.columnSpacing,
            rows * m_layout.cellSize + std::max(rows - 1, 0) * m_layout.rowSpacing};
}

QRect TagChoiceGrid::cellRect(qsizetype index) const
{
    // Row by row: with 8 columns, index 10 is column 2 in row 1.
    const int column = int(index % m_layout.columns);
    const int row = int(index / m_layout.columns);
    return {column * (m_layout.cellSize + m_layout.columnSpacing), row * (m_layout.cellSize + m_layout.rowSpacing),
            m_layout.cellSize, m_layout.cellSize};
}

QRectF TagChoiceGrid::circleRect(qsizetype index) const
{
    // Converted to QRectF before taking the centre, since QRect::center() rounds to whole pixels:
    // a 36 wide cell at 0 has its centre at 18, so the circle runs from 2 to 34.
    const QRectF cell = cellRect(index);
    QRectF circle(0, 0, circleDiameter, circleDiameter);
    circle.moveCenter(cell.center());
    return circle;
}

bool TagChoiceGrid::isMarked(qsizetype index) const
{
    // Exact text: "#ff9500" marks no swatch, an emoji without its variation selector no cell.
    return m_current && *m_current == m_cells.at(index).value;
}

std::optional<qsizetype> TagChoiceGrid::cellAt(const QPoint &point) const
{
    for (qsizetype index = 0; index < m_cells.size(); ++index) {
        if (m_style == Style::emoji) {
            if (cellRect(index).contains(point))
                return index;
            continue;
        }
        const QRectF circle = circleRect(index);
        // A mouse point names a pixel by its top left corner; the half steps measure from the
        // pixel's middle.
        const QPointF offset = QPointF(point) + QPointF(0.5, 0.5) - circle.center();
        // Compares squared lengths to spare the root: 32 * 32 / 4 is 256, the radius 16 squared.
        if (QPointF::dotProduct(offset, offset) <= circleDiameter * circleDiameter / 4)
            return index;
    }
    return std::nullopt;
}

void TagChoiceGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont emojiFont = DS::Fonts::ui(17);
    // The colour emoji font first: the interface fonts have plain glyphs for "✈" or "❤"
    // and would show them without colour despite their variation selector.
    emojiFont.setFamilies(QStringList{QStringLiteral("Noto Color Emoji")} + emojiFont.families());
    painter.setFont(emojiFont);
    for (qsizetype index = 0; index < m_cells.size(); ++index) {
        const Cell &cell = m_cells.at(index);
        if (m_style == Style::emoji) {
            const QRectF square = cellRect(index);
            if (isMarked(index)) {
                QPainterPath marked;
                marked.addRoundedRect(square, markRadius, markRadius);
                painter.fillPath(marked, DS::Colors::withOpacity(DS::Colors::accent(), 0.15));
            }
            painter.setPen(DS::Colors::primaryText());
            painter.drawText(square, Qt::AlignCenter, cell.value);
            continue;
        }
        const QRectF circle = circleRect(index);
        painter.setPen(Qt::NoPen);
        // A value that does not parse as a colour is painted in the accent colour, so its cell
        // stays visible and clickable.
        painter.setBrush(ColorCode::fromHexLenient(cell.value).value_or(DS::Colors::accent()));
        painter.drawEllipse(circle);
        if (isMarked(index)) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(DS::Colors::primaryText(), ringWidth));
            // A pen strokes half its width to each side of the path, so the inset of 1 keeps the
            // ring inside the circle.
            painter.drawEllipse(circle.adjusted(ringWidth / 2, ringWidth / 2, -ringWidth / 2, -ringWidth / 2));
        }
    }
}

void TagChoiceGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The place of the release decides; in a gap or a colour cell's corner nothing is reported.
    if (const std::optional<qsizetype> index = cellAt(event->position().toPoint()))
        Q_EMIT chosen(m_cells.at(*index).value);
}

bool TagChoiceGrid::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const std::optional<qsizetype> index = cellAt(help->pos());
    // The cell's rectangle goes along so that Qt hides the tip once the mouse leaves that cell.
    if (index && !m_cells.at(*index).toolTip.isEmpty())
        QToolTip::showText(help->globalPos(), m_cells.at(*index).toolTip, this, cellRect(*index));
    else
        QToolTip::hideText();
    return true;
}
