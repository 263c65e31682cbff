/*
 * Shows a table grid as a fixed-size widget and opens the links in its cells. Painting, hit
 * testing and the size hint all read the same grid, so what is clicked matches what is drawn. The
 * grid is never altered in place: a new container width or theme replaces it, built from the table
 * and options kept for that purpose.
 */
#include "Editor/MarkdownViews/MarkdownTableView.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/MarkdownViews/MarkdownBlockPainter.h"
#include "Editor/MarkdownViews/MarkdownLinkOpener.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr qreal lineWidth = 0.8;
}

// The grid starts with a container width of 0, which outside the image export means the fallback
// width, until setContainerWidth() brings the real one.
MarkdownTableView::MarkdownTableView(const MarkdownTable &table, const MarkdownRenderOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_options(options)
    , m_grid(std::make_unique<MarkdownTableGrid>(table, options, 0))
{
    // Without tracking, move events come only while a button is held, and the cursor would not
    // change over a link.
    setMouseTracking(true);
    setFixedSize(sizeHint());
    // The cells' text is laid out in the theme's colours.
    DSThemeChange::onChange(*this, [this] {
        // A repaint alone would draw the laid-out texts in the old colours.
        m_grid = std::make_unique<MarkdownTableGrid>(m_table, m_options, m_containerWidth);
        update();
    });
}

void MarkdownTableView::setContainerWidth(double width)
{
    if (width == m_containerWidth)
        return;
    m_containerWidth = width;
    // In the image export the columns come from the options' content width, so a new container
    // width changes nothing.
    if (m_options.isStaticImage)
        return;
    m_grid = std::make_unique<MarkdownTableGrid>(m_table, m_options, width);
    // Has to follow the new grid, since sizeHint() reads it.
    setFixedSize(sizeHint());
    update();
}

QSize MarkdownTableView::sizeHint() const
{
    // Rounded up so that a fractional last pixel of the grid is not cut off.
    return QSize(int(std::ceil(m_grid->size().width())), int(std::ceil(m_grid->size().height())));
}

void MarkdownTableView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(QPointF(0, 0), m_grid->size());
    QPainterPath clip;
    clip.addRoundedRect(frame, 6, 6);
    painter.fillPath(clip, DS::Colors::withOpacity(DS::Colors::cardBackground(), 0.55));
    // The clip keeps fills and cell lines inside the rounded corners; restore() lifts it before
    // the outer border is drawn.
    painter.save();
    painter.setClipPath(clip);
    const QColor cellLine = DS::Colors::withOpacity(DS::Colors::border(), 0.55);
    const QColor headerFill = DS::Colors::withOpacity(DS::Colors::elevatedBackground(), 0.72);
    for (const MarkdownTableGrid::Row &row : m_grid->rows()) {
        for (const MarkdownTableGrid::Cell &cell : row.cells) {
            if (row.isHeader)
                painter.fillRect(cell.frame, headerFill);
            // linkAt() takes off this same offset, so a change here has to be made there too.
            cell.text->draw(&painter, cell.frame.topLeft() + QPointF(MarkdownTableGrid::horizontalPadding,
                                                                     MarkdownTableGrid::verticalPadding));
            // Each cell draws only its right and bottom line, inside its own frame, so neighbours
            // do not double the line between them.
            painter.fillRect(QRectF(cell.frame.right() - lineWidth, cell.frame.top(), lineWidth, cell.frame.height()), cellLine);
            painter.fillRect(QRectF(cell.frame.left(), cell.frame.bottom() - lineWidth, cell.frame.width(), lineWidth), cellLine);
        }
    }
    painter.restore();
    // Moving in by half a line keeps a border of that width, centred on the edge, within the
    // widget.
    MarkdownBlockPainter::paintRoundedBox(painter, frame.adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2), 6,
                                          Qt::transparent, DS::Colors::withOpacity(DS::Colors::border(), 0.8));
}

// Turns a widget position into one within the cell's text: for a cell at (200, 44), the point
// (220, 60) becomes (8, 6). The result is empty outside the cells. A point on a shared edge goes
// to the earlier cell, as QRectF::contains() counts edges as inside.
QString MarkdownTableView::linkAt(QPointF point) const
{
    for (const MarkdownTableGrid::Row &row : m_grid->rows())
        for (const MarkdownTableGrid::Cell &cell : row.cells)
            if (cell.frame.contains(point))
                return cell.text->linkAt(point - cell.frame.topLeft()
                                         - QPointF(MarkdownTableGrid::horizontalPadding, MarkdownTableGrid::verticalPadding));
    return {};
}

void MarkdownTableView::mouseMoveEvent(QMouseEvent *event)
{
    setCursor(linkAt(event->position()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QWidget::mouseMoveEvent(event);
}

void MarkdownTableView::mouseReleaseEvent(QMouseEvent *event)
{
    const QString link = linkAt(event->position());
    // A left click on a link ends here even when the opener refuses it; other releases go on to
    // QWidget, which ignores them so that the parent gets its turn.
    if (event->button() == Qt::LeftButton && !link.isEmpty()) {
        MarkdownLinkOpener::open(link);
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
