#include "Editor/DayFeed/MemoFeedView.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSShadowLayer.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/DayFeed/DayFeedRows.h"
#include "Editor/DayFeed/DayHeaderView.h"
#include "Editor/DayFeed/FeedFooterView.h"
#include "Editor/DayFeed/MemoRowView.h"
#include "Editor/DayFeed/SearchSummaryBar.h"

#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr qint64 summaryIdentity = -1;
// The loading row and the "more" row are different rows: the first timeline replacing the
// loading row is a new list, shown at once rather than row by row.
constexpr qint64 loadingFooterIdentity = -2;
constexpr qint64 moreFooterIdentity = -3;
constexpr int jumpButtonInset = 16;

// A small round button in the card colour with the dropdown shadow.
class JumpButtonStyle : public DSButtonStyle {
public:
    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override
    {
        DS::ButtonAppearance look;
        look.foreground = DS::Colors::secondaryText();
        look.padding = QMarginsF(8, 8, 8, 8);
        look.minimumSize = QSizeF(28, 28);
        look.cornerRadius = 14;
        look.background = state.pressed ? DS::Colors::elevatedBackground() : DS::Colors::cardBackground();
        return look;
    }
    bool hoverState(bool pointerInside, bool enabled) const override { return pointerInside && enabled; }
};

DSButton *jumpButton(const QString &symbol, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<JumpButtonStyle>(), parent);
    button->setSymbol(symbol, 11);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

const DS::Animation &scrollAnimation(FeedScrollTargets::Motion motion)
{
    static const DS::Animation jumpToBottom = DS::Animation::easeOut(std::chrono::milliseconds(300));
    switch (motion) {
    case FeedScrollTargets::Motion::glide: return VirtualRowArea::glide();
    case FeedScrollTargets::Motion::jumpToTop: return DS::Anims::standard();
    case FeedScrollTargets::Motion::jumpToBottom: return jumpToBottom;
    }
    return VirtualRowArea::glide();
}

VirtualRowArea::Alignment areaAlignment(FeedScrollTargets::Alignment alignment)
{
    switch (alignment) {
    case FeedScrollTargets::Alignment::top: return VirtualRowArea::Alignment::top;
    case FeedScrollTargets::Alignment::center: return VirtualRowArea::Alignment::center;
    case FeedScrollTargets::Alignment::bottom: return VirtualRowArea::Alignment::bottom;
    }
    return VirtualRowArea::Alignment::top;
}

} // namespace

MemoFeedView::MemoFeedView(DayFeedController &controller, MemoCardFactory cardFactory, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_cardFactory(std::move(cardFactory))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_area = new VirtualRowArea(*this, this);
    // A scroll area's viewport paints the Base role, and its children would then draw their
    // text in the Text role; the feed's labels colour the WindowText role.
    m_area->viewport()->setBackgroundRole(QPalette::Window);
    DSThemeChange::setColor(*m_area->viewport(), QPalette::Window, &DS::Colors::appBackground);
    m_area->viewport()->setAutoFillBackground(true);
    column->addWidget(m_area);

    m_jumpButtons = new QWidget(this);
    auto *buttons = new QVBoxLayout(m_jumpButtons);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->setSpacing(8);
    m_jumpUp = jumpButton(QStringLiteral("arrow.up"), m_jumpButtons);
    m_jumpDown = jumpButton(QStringLiteral("arrow.down"), m_jumpButtons);
    buttons->addWidget(m_jumpUp);
    buttons->addWidget(m_jumpDown);
    m_jumpShadows = new DSShadowLayer(DS::Shadow::dropdown(), 14, this);
    m_jumpShadows->follow({m_jumpUp, m_jumpDown});
    connect(m_jumpUp, &DSButton::clicked, &controller, &DayFeedController::jumpToTop);
    connect(m_jumpDown, &DSButton::clicked, &controller, &DayFeedController::jumpToBottom);

    connect(&controller, &DayFeedController::contentChanged, this, &MemoFeedView::reload);
    connect(&controller, &DayFeedController::batchChanged, this, &MemoFeedView::refreshRows);
    connect(&controller, &DayFeedController::modeChanged, this, &MemoFeedView::refreshRows);
    connect(&controller, &DayFeedController::scrollToRowRequested, this,
            [this](int row, FeedScrollTargets::Alignment alignment, FeedScrollTargets::Motion motion) {
                // The summary heads the results: bringing the first memo to the top shows it too.
                const bool first = row == 0 && alignment == FeedScrollTargets::Alignment::top;
                m_area->scrollToRow(first ? 0 : areaRow(row), areaAlignment(alignment), scrollAnimation(motion));
            });
    connect(m_area, &VirtualRowArea::visibleRowsChanged, this, &MemoFeedView::visibleRowsChanged);
    // Rows that slide under a still pointer get no leave event: when they come to rest the
    // cards look again at where the pointer is, as after a wheel scroll.
    connect(m_area, &VirtualRowArea::rowsMoved, &controller.scrollActivity(), &ScrollActivityTracker::markScrolling);
    reload();
}

int MemoFeedView::rowCount() const
{
    return (m_hasSummary ? 1 : 0) + m_controller.rowCount() + (m_footer != DayFeedController::Footer::none ? 1 : 0);
}

qint64 MemoFeedView::rowIdentity(int row) const
{
    switch (rowKind(row)) {
    case summaryKind: return summaryIdentity;
    case footerKind: return m_footer == DayFeedController::Footer::loading ? loadingFooterIdentity : moreFooterIdentity;
    default: {
        const MemoEntry &entry = m_controller.entry(row - (m_hasSummary ? 1 : 0));
        return DayFeedRows::rowIdentity(entry.date, entry.memo->seqNumber);
    }
    }
}

int MemoFeedView::rowKind(int row) const
{
    if (m_hasSummary && row == 0)
        return summaryKind;
    if (m_footer != DayFeedController::Footer::none && row == rowCount() - 1)
        return footerKind;
    return memoKind;
}

QWidget *MemoFeedView::createRow(int kind, QWidget *parent)
{
    switch (kind) {
    case summaryKind: return new SearchSummaryBar(parent);
    case footerKind: return new FeedFooterView(m_controller, parent);
    default: return new MemoRowView(m_controller, m_cardFactory, parent);
    }
}

void MemoFeedView::bindRow(QWidget *widget, int row)
{
    switch (rowKind(row)) {
    case summaryKind:
        static_cast<SearchSummaryBar *>(widget)->bind(m_controller.searchSummaryTitle(),
                                                      m_controller.searchCountText());
        break;
    case footerKind: static_cast<FeedFooterView *>(widget)->bind(m_footer); break;
    default: static_cast<MemoRowView *>(widget)->bind(row - (m_hasSummary ? 1 : 0)); break;
    }
}

int MemoFeedView::estimatedHeight(int row) const
{
    switch (rowKind(row)) {
    case summaryKind: return 34;
    case footerKind: return 52;
    default: {
        const int memoRow = row - (m_hasSummary ? 1 : 0);
        return 110 + (m_controller.showsHeader(memoRow) ? 34 : 0);
    }
    }
}

void MemoFeedView::reload()
{
    const bool hadSummary = m_hasSummary;
    const DayFeedController::Footer hadFooter = m_footer;
    m_hasSummary = m_controller.searchQuery().has_value();
    m_footer = m_controller.footer();
    m_jumpButtons->setVisible(m_controller.showsJumpButtons());
    m_jumpShadows->setVisible(m_jumpButtons->isVisibleTo(this));
    m_jumpButtons->raise();
    m_jumpShadows->stackUnder(m_jumpButtons);
    // Another timeline may first show the rows before it while its own load: the memos it
    // loads are its first rows, a new list, even where some were shown or the search
    // summary above them stays.
    if (m_controller.startsNewTimeline())
        m_awaitsFirstRows = m_footer == DayFeedController::Footer::loading;
    const bool firstRows = m_awaitsFirstRows && m_footer != DayFeedController::Footer::loading;
    if (firstRows)
        m_awaitsFirstRows = false;
    const bool newList = m_controller.startsNewTimeline() || firstRows;
    const std::optional<ListSplices> &memoSplices = m_controller.rowSplices();
    if (newList || !memoSplices || hadSummary != m_hasSummary) {
        m_area->reload(newList ? VirtualRowArea::ReloadPosition::top : VirtualRowArea::ReloadPosition::keepTopRow);
        return;
    }
    // The memos changed in place: the area looks again only at the rows that changed, and at
    // the footer below them when it changed.
    const qsizetype first = areaRow(0);
    ListSplices splices;
    splices.reserve(memoSplices->size() + 1);
    for (const ListSplice &splice : *memoSplices)
        splices.append({first + splice.position, splice.removed, splice.inserted});
    if (hadFooter != m_footer) {
        const qsizetype footerRow = first + m_controller.rowCount();
        splices.append({footerRow, hadFooter != DayFeedController::Footer::none ? 1 : 0,
                        m_footer != DayFeedController::Footer::none ? 1 : 0});
    }
    // A page more continues the list: its rows show as they scroll in, not as arrivals.
    const bool pageMore = hadFooter == DayFeedController::Footer::more && memoSplices->size() == 1
        && memoSplices->front().removed == 0
        && memoSplices->front().position + memoSplices->front().inserted == m_controller.rowCount();
    m_area->spliceRows(splices, pageMore ? VirtualRowArea::Arrival::atOnce : VirtualRowArea::Arrival::fadeIn);
}

void MemoFeedView::refreshRows()
{
    for (const int row : m_area->builtRows()) {
        if (auto *memo = qobject_cast<MemoRowView *>(m_area->widgetForRow(row))) {
            memo->refreshSelection();
            memo->refreshHeaderControls();
        }
    }
}

MemoRowView *MemoFeedView::memoRow(int row) const
{
    return qobject_cast<MemoRowView *>(m_area->widgetForRow(areaRow(row)));
}

SearchSummaryBar *MemoFeedView::searchSummary() const
{
    return m_hasSummary ? qobject_cast<SearchSummaryBar *>(m_area->widgetForRow(0)) : nullptr;
}

void MemoFeedView::visibleRowsChanged(int first, int last)
{
    const int footerRow = m_footer == DayFeedController::Footer::more ? rowCount() - 1 : -1;
    const bool inView = footerRow >= 0 && first <= footerRow && footerRow <= last;
    // Each time the control comes into view, the next page loads.
    if (inView && !m_footerInView)
        m_controller.loadMore();
    m_footerInView = inView;
}

void MemoFeedView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeJumpButtons();
}

void MemoFeedView::setCoveredBottom(int height)
{
    if (height == m_coveredBottom)
        return;
    m_coveredBottom = height;
    m_area->setCoveredBottom(height);
    placeJumpButtons();
}

void MemoFeedView::placeJumpButtons()
{
    const QSize size = m_jumpButtons->sizeHint();
    const int scrollBar = m_area->verticalScrollBar()->isVisible() ? m_area->verticalScrollBar()->width() : 0;
    m_jumpButtons->setGeometry(width() - size.width() - jumpButtonInset + 4 - scrollBar,
                               height() - m_coveredBottom - size.height() - jumpButtonInset + 4, size.width(),
                               size.height());
    m_jumpButtons->raise();
    m_jumpShadows->place(m_jumpButtons);
}
