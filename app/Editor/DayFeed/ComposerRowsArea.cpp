#include "Editor/DayFeed/ComposerRowsArea.h"

#include <QEvent>
#include <QLayout>

ComposerRowsArea::ComposerRowsArea(QWidget *rows, int leastHeight, QWidget *parent)
    : QScrollArea(parent), m_leastHeight(leastHeight)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidget(rows);
    // The composer's own background shows through (setWidget() makes the rows fill theirs).
    viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    rows->installEventFilter(this);
}

QSize ComposerRowsArea::sizeHint() const
{
    // The rows' own height, with no cap of the scroll area's.
    return widget()->sizeHint();
}

QSize ComposerRowsArea::minimumSizeHint() const
{
    return QSize(widget()->minimumSizeHint().width(), m_leastHeight);
}

void ComposerRowsArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fitRows();
}

bool ComposerRowsArea::eventFilter(QObject *watched, QEvent *event)
{
    // A row shown, hidden or resized changes what the composer asks for and what fits.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        fitRows();
    }
    return QScrollArea::eventFilter(watched, event);
}

void ComposerRowsArea::fitRows()
{
    // The rows take the area's whole height, so the editor gives up its own before anything
    // scrolls; only what they cannot give up (their least height) scrolls. A scroll area left
    // to size them itself would give wrapping lines their preferred height and scroll sooner.
    QWidget *rows = widget();
    const int width = viewport()->width();
    const QLayout *column = rows->layout();
    const int least =
        column->hasHeightForWidth() ? column->totalMinimumHeightForWidth(width) : column->totalMinimumSize().height();
    rows->resize(width, std::max(viewport()->height(), least));
}
