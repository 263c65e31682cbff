/*
 * Shows one feed row as a day header over a card, with a clickable layer that covers the card
 * during batch selection. Binding takes a row number, reads the controller's data for it and
 * reuses the widgets, so one row widget can serve different memos in turn. The key and identity
 * stored then drive later clicks and selection refreshes, which need no row number.
 */
#include "Editor/DayFeed/MemoRowView.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "Editor/DayFeed/DayFeedRows.h"
#include "Editor/DayFeed/DayHeaderView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

// A transparent layer over the card: a click anywhere picks or drops the memo, and the
// circle in the top-trailing corner shows whether it is picked. It takes no keyboard focus.
class SelectionMark : public QAbstractButton {
public:
    explicit SelectionMark(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    bool selected = false;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        constexpr int size = 18;
        const QString symbol = selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle");
        const QColor color = selected ? DS::Colors::accent() : DS::Colors::tertiaryText();
        const QPixmap mark = DS::Icons::tinted(symbol, QSize(size, size), color, devicePixelRatioF());
        // The circle sits 10 in from the top and right edges: in a layer 300 wide it starts at x =
        // 272.
        painter.drawPixmap(QPoint(width() - size - 10, 10), mark);
    }
};

MemoRowView::MemoRowView(DayFeedController &controller, MemoCardFactory cardFactory, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_cardFactory(std::move(cardFactory))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_header = new DayHeaderView(controller, this);
    column->addWidget(m_header);
    m_mark = new SelectionMark(this);
    connect(m_mark, &QAbstractButton::clicked, this, [this] {
        // The key is empty until the first bind, and a click then selects nothing.
        if (!m_rowKey.isEmpty())
            m_controller.toggleSelection(m_rowKey);
    });
}

void MemoRowView::bind(int row)
{
    const MemoEntry &entry = m_controller.entry(row);
    m_rowKey = m_controller.rowKey(row);
    // Two handles on the same memo: the key goes out when a click toggles it, the identity is what
    // the batch is asked about.
    m_rowIdentity = DayFeedRows::rowIdentity(entry.date, entry.memo->seqNumber);
    const bool startsDay = m_controller.showsHeader(row);
    // Bound anew, the row may no longer start its day: the header goes with the focus of
    // its buttons kept in place.
    DSFocusKeeper::setVisible(*m_header, startsDay);
    if (startsDay)
        m_header->bind(entry.date, row == 0);
    const MemoCardInputs inputs = m_controller.cardInputs(row);
    // The first bind creates the card from its inputs; later ones hand new inputs to the same
    // card, so the filter and layout are set up once.
    if (!m_card) {
        m_card = m_cardFactory(inputs, this);
        m_card->installEventFilter(this);
        static_cast<QVBoxLayout *>(layout())->addWidget(m_card);
        // The card is a younger sibling than the layer and would otherwise lie above it and take
        // its clicks.
        m_mark->raise();
    } else {
        m_card->setInputs(inputs);
    }
    refreshSelection();
}

void MemoRowView::refreshSelection()
{
    const bool selecting = m_controller.batch().isSelecting();
    // Outside batch selection the flag is cleared, whatever the batch still holds.
    m_mark->selected = selecting && m_controller.batch().isSelected(m_rowIdentity);
    m_mark->setVisible(selecting);
    if (selecting) {
        if (m_card)
            m_mark->setGeometry(m_card->geometry());
        m_mark->raise();
        m_mark->update();
    }
}

void MemoRowView::refreshHeaderControls()
{
    m_header->refreshControls();
}

QWidget *MemoRowView::selectionLayer() const
{
    return m_mark;
}

bool MemoRowView::showsSelectedMark() const
{
    // Asks whether the layer itself was hidden, not whether it is on screen, so the answer holds
    // even while the row's window is not shown.
    return !m_mark->isHidden() && m_mark->selected;
}

bool MemoRowView::eventFilter(QObject *watched, QEvent *event)
{
    // The layer is outside the layout, so it copies the card's geometry whenever the layout moves
    // or resizes the card, including after a bind that set it too early.
    if (watched == m_card && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        m_mark->setGeometry(m_card->geometry());
    return QWidget::eventFilter(watched, event);
}
