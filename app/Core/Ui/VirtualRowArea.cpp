#include "Core/Ui/VirtualRowArea.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSFocusChain.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSTransitionOverlay.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Rows are built this far beyond the visible area, so a short scroll shows them drawn.
constexpr int minimumOverscan = 200;

} // namespace

VirtualRowArea::VirtualRowArea(Source &source, QWidget *parent, Spacing spacing)
    : QAbstractScrollArea(parent), m_source(source), m_spacing(spacing)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(40);

    m_scrollAnimation.setStartValue(0.0);
    m_scrollAnimation.setEndValue(1.0);
    // Each step aims at where the target is now: rows measured on the way move it.
    connect(&m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (!m_scrollTarget)
            return;
        const qint64 end = alignedOffset(m_scrollTarget->row, m_scrollTarget->alignment);
        setScrollValue(m_scrollStart + qint64(qreal(end - m_scrollStart) * value.toReal()));
    });
    connect(&m_scrollAnimation, &QVariantAnimation::finished, this, [this] { settleOnTarget(); });
    m_offScreenRows.setSingleShot(true);
    m_offScreenRows.setInterval(0);
    connect(&m_offScreenRows, &QTimer::timeout, this, [this] { layoutRows(); });
}

qint64 VirtualRowArea::rowTop(int row) const
{
    return m_spacing.vertical + m_heights.offsetOf(row);
}

int VirtualRowArea::contentWidth() const
{
    return qMax(1, viewport()->width() - 2 * m_spacing.side);
}

int VirtualRowArea::measure(QWidget *widget) const
{
    const int width = contentWidth();
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return qMax(0, height);
}

qint64 VirtualRowArea::maximumOffset() const
{
    const qint64 content = m_heights.count() == 0 ? 0 : 2 * m_spacing.vertical + m_heights.total() - m_spacing.row;
    return qMax<qint64>(0, content - viewport()->height());
}

void VirtualRowArea::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, int(qMin<qint64>(maximumOffset(), std::numeric_limits<int>::max())));
}

void VirtualRowArea::setScrollValue(qint64 value)
{
    QScrollBar *bar = verticalScrollBar();
    bar->setValue(int(std::clamp<qint64>(value, bar->minimum(), bar->maximum())));
}

void VirtualRowArea::reload(ReloadPosition position)
{
    const int scrollY = verticalScrollBar()->value();
    // A list seen from its very top stays seen from there: a row arriving above the first
    // shows, and rows replacing a lone loading footer are not scrolled to where it went.
    const bool fromTop = position == ReloadPosition::top || scrollY <= 0;
    qint64 anchorIdentity = 0;
    qint64 anchorDelta = 0;
    const bool hadRows = m_heights.count() > 0;
    if (hadRows && !fromTop) {
        const int anchor = m_heights.rowAt(scrollY - m_spacing.vertical);
        anchorIdentity = m_identities.at(anchor);
        anchorDelta = scrollY - rowTop(anchor);
    }

    const int count = m_source.rowCount();
    QList<qint64> identities(count);
    QList<int> heights(count);
    int anchorRow = -1;
    int targetRow = -1;
    for (int row = 0; row < count; ++row) {
        const qint64 identity = m_source.rowIdentity(row);
        identities[row] = identity;
        heights[row] = m_measured.value(identity, m_source.estimatedHeight(row)) + m_spacing.row;
        if (hadRows && !fromTop && anchorRow < 0 && identity == anchorIdentity)
            anchorRow = row;
        if (m_scrollTarget && targetRow < 0 && identity == m_scrollTarget->identity)
            targetRow = row;
    }
    // Which rows were there before. Only the shorter list is hashed: a long list replaced by
    // a short one (a timeline loaded anew from its first page) is looked through, not hashed.
    m_entered.clear();
    QSet<qint64> remaining;
    // Another timeline is a new list, whatever rows it shares with the one before.
    const bool comparesRows = hadRows && position != ReloadPosition::top;
    if (comparesRows && count <= m_identities.size()) {
        const QSet<qint64> now(identities.cbegin(), identities.cend());
        for (const qint64 identity : std::as_const(m_identities))
            if (now.contains(identity))
                remaining.insert(identity);
        for (const qint64 identity : std::as_const(identities))
            if (!remaining.contains(identity))
                m_entered.insert(identity);
    } else if (comparesRows) {
        const QSet<qint64> previous(m_identities.cbegin(), m_identities.cend());
        for (const qint64 identity : std::as_const(identities))
            (previous.contains(identity) ? remaining : m_entered).insert(identity);
    }
    // A list that keeps none of its rows is a new list, not rows coming and going.
    QSet<qint64> going;
    if (remaining.isEmpty()) {
        m_entered.clear();
    } else {
        for (auto it = m_built.keyBegin(); it != m_built.keyEnd(); ++it)
            if (!remaining.contains(*it))
                going.insert(*it);
    }
    m_identities = std::move(identities);
    m_heights.assign(heights);
    finishReload(fromTop, anchorRow, anchorDelta, targetRow, position != ReloadPosition::top, going);
}

void VirtualRowArea::spliceRows(const ListSplices &splices, Arrival arrival)
{
    qsizetype count = m_identities.size();
    qsizetype insertedRows = 0;
    bool fits = m_heights.count() > 0;
    for (const ListSplice &splice : splices) {
        fits = fits && splice.position >= 0 && splice.removed >= 0 && splice.inserted >= 0
            && splice.position + splice.removed <= count;
        count += splice.inserted - splice.removed;
        insertedRows += splice.inserted;
    }
    // Splices that do not add up to the source's rows describe some other change; rows
    // inserted by the thousand are read faster in one pass over the list.
    if (!fits || count != m_source.rowCount() || count == 0 || insertedRows > qMax<qsizetype>(1000, count / 8)) {
        reload();
        return;
    }

    const int scrollY = verticalScrollBar()->value();
    const bool fromTop = scrollY <= 0;
    int anchorRow = fromTop ? -1 : m_heights.rowAt(scrollY - m_spacing.vertical);
    const qint64 anchorIdentity = anchorRow >= 0 ? m_identities.at(anchorRow) : 0;
    const qint64 anchorDelta = anchorRow >= 0 ? scrollY - rowTop(anchorRow) : 0;
    int targetRow = m_scrollTarget ? m_scrollTarget->row : -1;

    // Inserted rows hold this mark until the source names them; the ranges holding marks are
    // kept as the later splices move them.
    constexpr qint64 unknown = std::numeric_limits<qint64>::min();
    QList<std::pair<qsizetype, qsizetype>> fresh;
    QSet<qint64> removed;
    qsizetype oldRowsLeft = m_identities.size();
    const auto follow = [](int &row, const ListSplice &splice) {
        if (row < splice.position)
            return;
        row = row >= splice.position + splice.removed ? int(row + splice.inserted - splice.removed) : -1;
    };
    for (const ListSplice &splice : splices) {
        const qsizetype end = splice.position + splice.removed;
        for (qsizetype row = splice.position; row < end; ++row) {
            if (m_identities.at(row) != unknown) {
                removed.insert(m_identities.at(row));
                --oldRowsLeft;
            }
        }
        m_identities.remove(splice.position, splice.removed);
        m_identities.insert(splice.position, splice.inserted, unknown);
        m_heights.splice(int(splice.position), int(splice.removed), QList<int>(splice.inserted, 0));
        follow(anchorRow, splice);
        follow(targetRow, splice);
        const qsizetype shift = splice.inserted - splice.removed;
        std::pair<qsizetype, qsizetype> added{splice.position, splice.position + splice.inserted};
        QList<std::pair<qsizetype, qsizetype>> moved;
        for (const auto &[first, last] : std::as_const(fresh)) {
            if (last <= splice.position)
                moved.append({first, last});
            else if (first >= end)
                moved.append({first + shift, last + shift});
            else
                added = {qMin(first, added.first), qMax(last + shift, added.second)};
        }
        moved.append(added);
        fresh = std::move(moved);
    }

    m_entered.clear();
    QSet<qint64> inserted;
    qsizetype insertedCount = 0;
    for (const auto &[first, last] : std::as_const(fresh)) {
        for (qsizetype row = first; row < last; ++row) {
            if (m_identities.at(row) != unknown)
                continue;
            const qint64 identity = m_source.rowIdentity(int(row));
            m_identities[row] = identity;
            m_heights.setHeight(int(row),
                                m_measured.value(identity, m_source.estimatedHeight(int(row))) + m_spacing.row);
            ++insertedCount;
            if (!removed.isEmpty())
                inserted.insert(identity);
            if (!removed.contains(identity))
                m_entered.insert(identity);
            if (!fromTop && anchorRow < 0 && identity == anchorIdentity)
                anchorRow = int(row);
            if (m_scrollTarget && targetRow < 0 && identity == m_scrollTarget->identity)
                targetRow = int(row);
        }
    }
    // A list that keeps none of its rows is a new list, not rows coming and going.
    QSet<qint64> going;
    if (arrival == Arrival::atOnce || (oldRowsLeft == 0 && m_entered.size() == insertedCount)) {
        m_entered.clear();
    } else {
        for (const qint64 identity : std::as_const(removed))
            if (!inserted.contains(identity) && m_built.contains(identity))
                going.insert(identity);
    }
    finishReload(fromTop, anchorRow, anchorDelta, targetRow, true, going);
}

void VirtualRowArea::finishReload(bool fromTop, int anchorRow, qint64 anchorDelta, int targetRow, bool keepsTarget,
                                  const QSet<qint64> &going)
{
    fadeOutRowsGoing(going);
    // Holding the anchor row in place scrolls nothing on screen: the pictures of the rows
    // that go stay where they were.
    QPointer<DSTransitionOverlay> leaving = std::exchange(m_leaving, nullptr);
    for (Built &built : m_built)
        built.bound = false;
    // A scroll under way follows its row to where the reload put it, or ends with it.
    if (m_scrollTarget && targetRow >= 0 && keepsTarget) {
        m_scrollTarget->row = targetRow;
    } else {
        m_scrollAnimation.stop();
        m_scrollTarget.reset();
    }

    updateScrollRange();
    if (fromTop)
        setScrollValue(0);
    else if (anchorRow >= 0)
        setScrollValue(rowTop(anchorRow) + anchorDelta);
    layoutRows();
    m_leaving = leaving;
    if (m_leaving)
        m_leaving->raise();
    fadeInRowsEntered();
}

void VirtualRowArea::fadeOutRowsGoing(const QSet<qint64> &going)
{
    if (m_leaving)
        m_leaving->finish();
    if (!m_animated || going.isEmpty())
        return;
    QList<DSTransitionOverlay::Piece> leaving;
    const QRect visible = viewport()->rect();
    for (auto it = m_built.cbegin(); it != m_built.cend(); ++it) {
        if (going.contains(it.key()) && it->widget->isVisible() && it->widget->geometry().intersects(visible))
            leaving.append({it->widget, QPointF(), {}});
    }
    m_leaving = DSTransitionOverlay::leave(viewport(), leaving, DS::Anims::contentFade());
}

void VirtualRowArea::fadeInRowsEntered()
{
    if (m_entering)
        m_entering->finish();
    if (!m_animated || m_entered.isEmpty())
        return;
    QList<DSTransitionOverlay::Piece> entering;
    const QRect visible = viewport()->rect();
    for (auto it = m_built.cbegin(); it != m_built.cend(); ++it) {
        // A new row comes down from its own height above its place.
        if (m_entered.contains(it.key()) && it->widget->geometry().intersects(visible))
            entering.append({it->widget, QPointF(0, -it->widget->height()), {}});
    }
    m_entering = DSTransitionOverlay::enter(viewport(), viewport()->palette().color(QPalette::Window), entering,
                                            DS::Anims::contentFade());
}

void VirtualRowArea::retire(qint64 identity, const Built &built)
{
    // A row scrolled away may hold the keyboard focus (a button clicked in it): the focus
    // stays in the list's place instead of walking on through the rows to a field beyond, and
    // the keys typed meanwhile reach no control. Tab goes on from the row it was in. Only a
    // row holding the focus costs more than the hide.
    QWidget *focus = window()->focusWidget();
    if (focus && (focus == built.widget || built.widget->isAncestorOf(focus)))
        m_retiredFocus = RetiredFocus{identity, built.row};
    DSFocusKeeper::setVisible(*built.widget, false);
}

void VirtualRowArea::rebind()
{
    for (Built &built : m_built)
        built.bound = false;
    layoutRows();
}

void VirtualRowArea::rebindRow(int row)
{
    if (row < 0 || row >= m_identities.size())
        return;
    const auto built = m_built.find(m_identities.at(row));
    if (built == m_built.end() || built->row != row)
        return;
    built->bound = false;
    layoutRows();
}

QWidget *VirtualRowArea::takeWidget(int row, int kind, qint64 identity, bool &bound)
{
    auto placed = m_built.find(identity);
    if (placed != m_built.end() && placed->kind == kind) {
        bound = placed->bound && placed->row == row;
        return placed->widget;
    }
    bound = false;
    for (qsizetype i = 0; i < m_spare.size(); ++i) {
        if (m_spare.at(i).kind == kind)
            return m_spare.takeAt(i).widget;
    }
    QWidget *widget = m_source.createRow(kind, viewport());
    widget->installEventFilter(this);
    return widget;
}

void VirtualRowArea::layoutRows()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    const int width = contentWidth();
    if (width != m_measuredWidth) {
        m_measured.clear();
        m_measuredWidth = width;
    }
    const int viewportHeight = viewport()->height();
    const int overscan = qMax(minimumOverscan, viewportHeight / 2);
    const int count = m_heights.count();
    if (count == 0) {
        for (auto it = m_built.cbegin(); it != m_built.cend(); ++it) {
            retire(it.key(), *it);
            m_spare.append(*it);
        }
        m_built.clear();
    }

    bool madeOffScreen = false;
    bool deferred = false;
    // Measuring may change heights above the visible rows; a few passes settle them.
    for (int pass = 0; pass < 4 && count > 0; ++pass) {
        const qint64 scrollY = verticalScrollBar()->value();
        const int anchor = m_heights.rowAt(scrollY - m_spacing.vertical);
        const qint64 anchorDelta = scrollY - rowTop(anchor);

        QList<int> needed;
        for (int row = m_heights.rowAt(scrollY - overscan - m_spacing.vertical);
             row < count && rowTop(row) < scrollY + viewportHeight + overscan; ++row)
            needed.append(row);
        QSet<qint64> neededIdentities;
        for (const int row : needed)
            neededIdentities.insert(m_identities.at(row));
        for (auto it = m_built.begin(); it != m_built.end();) {
            if (neededIdentities.contains(it.key())) {
                ++it;
                continue;
            }
            retire(it.key(), *it);
            m_spare.append(*it);
            it = m_built.erase(it);
        }

        bool changed = false;
        for (const int row : needed) {
            const qint64 identity = m_identities.at(row);
            // Rows beyond the visible area are made one per turn of the event loop: a reload
            // or a long scroll makes only what shows now and the rest follows between frames.
            if (!m_built.contains(identity) && !isOnScreen(row, scrollY, viewportHeight)) {
                if (madeOffScreen) {
                    deferred = true;
                    continue;
                }
                madeOffScreen = true;
            }
            const int kind = m_source.rowKind(row);
            bool bound = false;
            QWidget *widget = takeWidget(row, kind, identity, bound);
            if (!bound)
                m_source.bindRow(widget, row);
            m_built.insert(identity, Built{widget, row, kind, true});
            // Scrolling alone measures nothing: only rows just bound, grown stale or not yet
            // measured at this width.
            if (bound && !m_stale.contains(widget) && m_measured.contains(identity))
                continue;
            m_stale.remove(widget);
            const int height = measure(widget);
            m_measured.insert(identity, height);
            if (height + m_spacing.row != m_heights.height(row)) {
                m_heights.setHeight(row, height + m_spacing.row);
                changed = true;
            }
        }
        if (!changed)
            break;
        updateScrollRange();
        setScrollValue(rowTop(anchor) + anchorDelta);
    }

    const qint64 scrollY = verticalScrollBar()->value();
    bool moved = false;
    for (const Built &built : std::as_const(m_built)) {
        const QRect place(m_spacing.side, int(rowTop(built.row) - scrollY), width,
                          m_heights.height(built.row) - m_spacing.row);
        moved = moved || (built.widget->isVisible() && built.widget->geometry() != place);
        built.widget->setGeometry(place);
        built.widget->show();
    }
    // Rows built while others move come out above the pictures; keep those on top.
    for (DSTransitionOverlay *overlay : {m_leaving.data(), m_entering.data()})
        if (overlay)
            overlay->raise();
    m_inLayout = false;
    if (deferred)
        scheduleOffScreenRows();
    if (moved)
        Q_EMIT rowsMoved();
    Q_EMIT visibleRowsChanged(firstVisibleRow(), lastVisibleRow());
}

bool VirtualRowArea::isOnScreen(int row, qint64 scrollY, int viewportHeight) const
{
    const qint64 top = rowTop(row);
    return top < scrollY + viewportHeight && top + m_heights.height(row) > scrollY;
}

void VirtualRowArea::scheduleOffScreenRows()
{
    // A timer rather than a posted call: the frame and input between two rows come first.
    if (!m_offScreenRows.isActive())
        m_offScreenRows.start();
}

QList<int> VirtualRowArea::builtRows() const
{
    QList<int> rows;
    for (const Built &built : m_built)
        rows.append(built.row);
    std::sort(rows.begin(), rows.end());
    return rows;
}

QWidget *VirtualRowArea::widgetForRow(int row) const
{
    if (row < 0 || row >= m_identities.size())
        return nullptr;
    const auto built = m_built.constFind(m_identities.at(row));
    return built != m_built.cend() && built->row == row ? built->widget : nullptr;
}

int VirtualRowArea::firstVisibleRow() const
{
    if (m_heights.count() == 0)
        return -1;
    const qint64 scrollY = verticalScrollBar()->value();
    int row = m_heights.rowAt(scrollY - m_spacing.vertical);
    // A row whose bottom lies above the visible area (in the spacing) is not visible.
    if (rowTop(row) + m_heights.height(row) - m_spacing.row <= scrollY && row + 1 < m_heights.count())
        ++row;
    return row;
}

int VirtualRowArea::lastVisibleRow() const
{
    if (m_heights.count() == 0)
        return -1;
    const qint64 bottom = verticalScrollBar()->value() + viewport()->height();
    const int row = m_heights.rowAt(bottom - 1 - m_spacing.vertical);
    return rowTop(row) < bottom ? row : -1;
}

qint64 VirtualRowArea::alignedOffset(int row, Alignment alignment) const
{
    const qint64 top = rowTop(row);
    const int height = m_heights.height(row) - m_spacing.row;
    switch (alignment) {
    case Alignment::top: return row == 0 ? 0 : top;
    case Alignment::center: return top + height / 2 - viewport()->height() / 2;
    case Alignment::bottom: return row == m_heights.count() - 1 ? maximumOffset() : top + height - viewport()->height();
    }
    return top;
}

const DS::Animation &VirtualRowArea::glide()
{
    static const DS::Animation animation = DS::Animation::easeOut(std::chrono::milliseconds(240));
    return animation;
}

void VirtualRowArea::scrollToRow(int row, Alignment alignment, const DS::Animation &motion)
{
    if (row < 0 || row >= m_heights.count())
        return;
    m_scrollAnimation.stop();
    m_scrollAnimation.setDuration(int(motion.duration.count()));
    m_scrollAnimation.setEasingCurve(motion.curve);
    m_scrollTarget = ScrollTarget{m_identities.at(row), row, alignment};
    if (!m_animated || !isVisible()) {
        settleOnTarget();
        return;
    }
    m_scrollStart = verticalScrollBar()->value();
    m_scrollAnimation.start();
}

void VirtualRowArea::settleOnTarget()
{
    if (!m_scrollTarget)
        return;
    // The rows around the target are measured only once built there; each pass lands on the
    // edges the last one measured, and the rows hold still after a few.
    for (int pass = 0; pass < 6 && m_scrollTarget; ++pass) {
        const qint64 offset = alignedOffset(m_scrollTarget->row, m_scrollTarget->alignment);
        setScrollValue(offset);
        layoutRows();
        if (m_scrollTarget && alignedOffset(m_scrollTarget->row, m_scrollTarget->alignment) == offset)
            break;
    }
    m_scrollTarget.reset();
}

void VirtualRowArea::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
    layoutRows();
}

void VirtualRowArea::scrollContentsBy(int, int dy)
{
    // The pictures of rows coming and going scroll with the rows.
    for (DSTransitionOverlay *overlay : {m_leaving.data(), m_entering.data()})
        if (overlay)
            overlay->movePieces(QPointF(0, dy));
    layoutRows();
}

void VirtualRowArea::scheduleLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutPending = false;
            layoutRows();
        },
        Qt::QueuedConnection);
}

bool VirtualRowArea::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        scheduleLayout();
    // The user's own scrolling takes over from a scroll to a row.
    if (event->type() == QEvent::Wheel && m_scrollTarget) {
        m_scrollAnimation.stop();
        m_scrollTarget.reset();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

bool VirtualRowArea::eventFilter(QObject *watched, QEvent *event)
{
    // A row whose content changed its height asks for a new layout.
    if (event->type() == QEvent::LayoutRequest) {
        m_stale.insert(watched);
        if (!m_inLayout)
            scheduleLayout();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool VirtualRowArea::focusNextPrevChild(bool next)
{
    // The focus chain holds the row widgets in the order they were made, and a widget taken
    // for reuse shows another row than the one it was made for: Tab goes by the rows instead.
    QWidget *focus = window()->focusWidget();
    if (!focus || !(focus == this || isAncestorOf(focus)))
        return QAbstractScrollArea::focusNextPrevChild(next);
    const auto focusOn = [next](QWidget *stop) {
        stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    };
    buildDeferredRows();
    int from = -1;
    if (focus == this) {
        // From the page itself: into the rows it shows, or back out of the list.
        if (!next) {
            QWidget *before = DSFocusChain::stepPast(*this, false);
            return before ? focusOn(before) : false;
        }
        from = firstVisibleRow() - 1;
    } else if (const std::optional<int> row = rowHolding(*focus)) {
        from = *row;
        // A holder goes on from the control it stands for, which the row may have built anew.
        const QWidget *control = DSFocusKeeper::standsFor(*focus);
        QWidget *widget = widgetForRow(from);
        if (widget && (widget == control || widget->isAncestorOf(control))) {
            if (QWidget *stop = DSFocusChain::stepWithin(*widget, control, next))
                return focusOn(stop);
        }
    } else {
        return QAbstractScrollArea::focusNextPrevChild(next);
    }
    const int step = next ? 1 : -1;
    for (int row = from + step; row >= 0 && row < m_heights.count(); row += step) {
        // The neighbour of a row scrolled away comes back into view; beyond the rows built
        // around the visible ones the list ends for Tab.
        if (!widgetForRow(row) && row == from + step)
            bringIntoView(row);
        QWidget *widget = widgetForRow(row);
        if (!widget)
            break;
        if (QWidget *stop = DSFocusChain::stepWithin(*widget, nullptr, next))
            return focusOn(stop);
    }
    // Past the rows: on to what follows the list, or back to the list's page.
    QWidget *beyond =
        next ? DSFocusChain::stepPast(*this, true) : DSFocusChain::isTabStop(*this) ? this : DSFocusChain::stepPast(*this, false);
    return beyond ? focusOn(beyond) : false;
}

std::optional<int> VirtualRowArea::rowHolding(const QWidget &focus) const
{
    const QWidget *child = &focus;
    while (child->parentWidget() && child->parentWidget() != viewport())
        child = child->parentWidget();
    if (child->parentWidget() != viewport())
        return std::nullopt;
    for (const Built &built : m_built) {
        if (built.widget == child)
            return built.row;
    }
    // Not a row: the holder standing in the place of a row scrolled away with the focus.
    if (!m_retiredFocus)
        return std::nullopt;
    const int hint = m_retiredFocus->row;
    const bool stayed = hint >= 0 && hint < m_identities.size() && m_identities.at(hint) == m_retiredFocus->identity;
    const int row = stayed ? hint : int(m_identities.indexOf(m_retiredFocus->identity));
    return row >= 0 ? std::optional<int>(row) : std::nullopt;
}

void VirtualRowArea::buildDeferredRows()
{
    while (m_offScreenRows.isActive()) {
        m_offScreenRows.stop();
        layoutRows();
    }
}

void VirtualRowArea::bringIntoView(int row)
{
    m_scrollAnimation.stop();
    const bool above = rowTop(row) < verticalScrollBar()->value();
    m_scrollTarget = ScrollTarget{m_identities.at(row), row, above ? Alignment::top : Alignment::bottom};
    settleOnTarget();
    buildDeferredRows();
}

DSTransitionOverlay *VirtualRowArea::enteringRows() const
{
    return m_entering;
}

DSTransitionOverlay *VirtualRowArea::leavingRows() const
{
    return m_leaving;
}
