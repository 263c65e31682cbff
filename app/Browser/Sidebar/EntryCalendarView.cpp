/*
 * Paints the month calendar by hand and turns mouse releases on its cells into day selections. The
 * same vertical constants are added up for the size hint, the grid and the painting, so they have
 * to change together. Painting and hit testing both take their cells from cellRect, which keeps
 * the clickable area on what is drawn. A click goes to the model, whose daySelected signal is
 * passed on as the widget's own; a change in the model schedules a repaint.
 */
#include "Browser/Sidebar/EntryCalendarView.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSPlainButtonStyle.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr qreal horizontalInset = 6;
constexpr qreal verticalInset = 8;
constexpr qreal headerHeight = 22;
constexpr qreal stackSpacing = 8;
constexpr qreal weekdayHeight = 14;
constexpr qreal cellHeight = 30;
constexpr qreal cellGap = 2;
// Indexed by grid column, so the order must stay Monday first like the model's days.
const char16_t *const weekdayLabels[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};

// The button belongs to `parent`; its colour is handed over as a function rather than a fixed
// value.
DSButton *arrow(const QString &symbol, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(&DS::Colors::secondaryText), parent);
    button->setSymbol(symbol, 12);
    button->setFixedSize(22, int(headerHeight));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

EntryCalendarView::EntryCalendarView(EntryDateIndex &index, DayClock clock, QWidget *parent)
    : QWidget(parent), m_model(index, std::move(clock)), m_previous(arrow(QStringLiteral("chevron.left"), this)),
      m_next(arrow(QStringLiteral("chevron.right"), this))
{
    setObjectName(QStringLiteral("entryCalendar"));
    m_previous->setObjectName(QStringLiteral("previousMonth"));
    m_next->setObjectName(QStringLiteral("nextMonth"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The grid has six rows in every month, so the height can be fixed and paging does not move
    // what lies below.
    setFixedHeight(sizeHint().height());
    connect(m_previous, &QAbstractButton::clicked, &m_model, [this] { m_model.shiftMonth(-1); });
    connect(m_next, &QAbstractButton::clicked, &m_model, [this] { m_model.shiftMonth(1); });
    // QWidget::update is overloaded; qOverload<>() picks the one without arguments.
    connect(&m_model, &EntryCalendarModel::changed, this, qOverload<>(&QWidget::update));
    connect(&m_model, &EntryCalendarModel::daySelected, this, &EntryCalendarView::daySelected);
}

QSize EntryCalendarView::sizeHint() const
{
    // Adds up to 258: 60 above the grid, 190 for six rows with five gaps, and 8 below.
    const qreal height =
        2 * verticalInset + headerHeight + stackSpacing + weekdayHeight + stackSpacing + 6 * cellHeight + 5 * cellGap;
    return QSize(260, int(std::ceil(height)));
}

void EntryCalendarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Paging leaves the selection alone, so showing the widget again brings back the month of the
    // selected day.
    m_model.showSelectedMonth();
}

void EntryCalendarView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_previous->move(int(horizontalInset), int(verticalInset));
    // Tied to the right edge, so it has to be placed again whenever the width changes.
    m_next->move(int(width() - horizontalInset - m_next->width()), int(verticalInset));
}

QRectF EntryCalendarView::gridRect() const
{
    const qreal top = verticalInset + headerHeight + stackSpacing + weekdayHeight + stackSpacing;
    return QRectF(horizontalInset, top, width() - 2 * horizontalInset, 6 * cellHeight + 5 * cellGap);
}

// Finds the day's place among the 42 grid days. Leading and trailing days of the neighbouring
// months have a rectangle too; a day outside the grid gets an empty one.
QRect EntryCalendarView::cellRect(const QDate &day) const
{
    const QList<QDate> days = m_model.gridDays();
    const qsizetype index = days.indexOf(day);
    if (index < 0)
        return {};
    const QRectF grid = gridRect();
    const qreal cellWidth = (grid.width() - 6 * cellGap) / 7;
    // The remainder is the weekday column and the whole quotient the week row. At width 260 a cell
    // is about 33.7 wide, so index 8, in column 1 and row 1, starts near x 41.7 and y 92 before
    // rounding.
    return QRectF(grid.left() + (index % 7) * (cellWidth + cellGap), grid.top() + (index / 7) * (cellHeight + cellGap),
                  cellWidth, cellHeight)
        .toRect();
}

void EntryCalendarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal contentWidth = width() - 2 * horizontalInset;

    painter.setFont(DS::Fonts::ui(13, QFont::DemiBold));
    painter.setPen(DS::Colors::primaryText());
    // Leaves 26 free on each side: 22 for the arrow and 4 between it and the title.
    const QRectF titleRect(horizontalInset + 26, verticalInset, contentWidth - 52, headerHeight);
    painter.drawText(titleRect, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(m_model.title(), Qt::ElideRight, int(titleRect.width())));

    painter.setFont(DS::Fonts::ui(10));
    painter.setPen(DS::Colors::tertiaryText());
    const qreal weekdayTop = verticalInset + headerHeight + stackSpacing;
    for (int column = 0; column < 7; ++column) {
        // Columns are plain sevenths without the cell gaps; before rounding, label centres still
        // fall within a pixel of the cell centres.
        painter.drawText(
            QRectF(horizontalInset + column * contentWidth / 7, weekdayTop, contentWidth / 7, weekdayHeight),
            Qt::AlignCenter, QString::fromUtf16(weekdayLabels[column]));
    }

    for (const QDate &day : m_model.gridDays()) {
        const EntryCalendarModel::Cell cell = m_model.cell(day);
        const QRectF rect = cellRect(day);
        // Covers the fill, number and dot of this cell, and is set anew for each one so that a
        // faded day does not dim the next.
        painter.setOpacity(cell.isCurrentMonth ? 1.0 : 0.4);
        if (cell.isSelected || cell.isToday) {
            painter.setPen(Qt::NoPen);
            // Selection wins when the selected day is also today: solid accent instead of the
            // light tint. Today then still shows by its bold number.
            painter.setBrush(cell.isSelected ? DS::Colors::accent()
                                             : DS::Colors::withOpacity(DS::Colors::accent(), 0.15));
            painter.drawRoundedRect(rect, 8, 8);
        }
        const QColor text = cell.isSelected ? QColor(Qt::white)
            : cell.isCurrentMonth           ? DS::Colors::primaryText()
                                            : DS::Colors::tertiaryText();
        painter.setPen(text);
        painter.setFont(DS::Fonts::ui(11, cell.isToday ? QFont::Bold : QFont::Normal));
        // Number and a 4-point mark, 2 apart, centred together.
        const qreal numberHeight = painter.fontMetrics().height();
        // The mark's 6 points are counted even on days without one, so a number does not jump when
        // its day gains a memo. A number 14 high starts 10 above the centre.
        const qreal top = rect.center().y() - (numberHeight + 2 + 4) / 2;
        painter.drawText(QRectF(rect.left(), top, rect.width(), numberHeight), Qt::AlignCenter,
                         QString::number(day.day()));
        if (cell.hasEntries) {
            painter.setPen(Qt::NoPen);
            // An accent dot would vanish on the solid accent fill of the selected day.
            painter.setBrush(cell.isSelected ? QColor(Qt::white) : DS::Colors::accent());
            painter.drawEllipse(QRectF(rect.center().x() - 2, top + numberHeight + 2, 4, 4));
        }
    }
}

// The gaps between cells belong to no day, so a point there gives an invalid date.
QDate EntryCalendarView::dayAt(const QPoint &point) const
{
    for (const QDate &day : m_model.gridDays()) {
        if (cellRect(day).contains(point))
            return day;
    }
    return {};
}

bool EntryCalendarView::hasButtonAt(const QPoint &point) const
{
    return dayAt(point).isValid();
}

void EntryCalendarView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    // Only reports the day; the highlight stays where it is until setSelectedDate is called.
    if (const QDate day = dayAt(event->position().toPoint()); day.isValid())
        m_model.select(day);
}
