#include "Window/SpotlightLayer.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSShadowPicture.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Window/SpotlightSearchView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

DS::Animation spring()
{
    return DS::Animation::spring(0.28, 0.82);
}

} // namespace

SpotlightLayer::SpotlightLayer(SpotlightSearchModel::Searcher searcher, TimerKit::Scheduler scheduler, QWidget *host)
    : QWidget(host), m_searcher(std::move(searcher)), m_scheduler(std::move(scheduler)), m_host(host),
      m_backdrop(new DSMotion(this))
{
    setObjectName(QStringLiteral("spotlightLayer"));
    host->installEventFilter(this);
    setGeometry(host->rect());
    hide();
    connect(qApp, &QApplication::focusChanged, this, &SpotlightLayer::keepKeysOffTheFeed);
}

void SpotlightLayer::setShown(bool shown, bool animated)
{
    m_wanted = shown;
    m_wantedAnimated = animated;
    // A signal sent while the palette opens or closes (a focus change, a closing request)
    // may ask for it again: the call under way carries out the newest wish when it is done,
    // so the panel, its picture and whether the layer shows never part.
    if (m_changing)
        return;
    m_changing = true;
    while (isShown() != m_wanted) {
        if (m_wanted)
            open(m_wantedAnimated);
        else
            close(m_wantedAnimated);
    }
    m_changing = false;
}

void SpotlightLayer::open(bool animated)
{
    settle();
    m_focusBefore = window()->focusWidget();
    // The panel grows in over the feed as the user saw it; a feed that comes on screen with
    // the palette was not seen without it.
    const bool grows = animated && m_host->isVisible();
    const QPixmap before = grows ? DSTransitionOverlay::snapshot(m_host) : QPixmap();
    auto *model = new SpotlightSearchModel(m_searcher, m_scheduler);
    m_panel = new SpotlightSearchView(model, this);
    m_panel->installEventFilter(this);
    model->setParent(m_panel);
    connect(model, &SpotlightSearchModel::picked, this, &SpotlightLayer::picked);
    connect(model, &SpotlightSearchModel::tagChosen, this, &SpotlightLayer::tagChosen);
    connect(model, &SpotlightSearchModel::closeRequested, this, &SpotlightLayer::closeRequested);
    setGeometry(m_host->rect());
    m_backdrop->jumpTo(grows ? 0.0 : 1.0);
    // Placed before it shows: shown first, it would stand a moment in the layer's corner.
    placePanel();
    m_panel->show();
    show();
    raise();
    if (!grows)
        return;
    m_backdrop->animateTo(1.0, spring());
    m_transition = DSTransitionOverlay::enter(m_host, before, {{m_panel, QPointF(), {}, 0.96}}, spring());
}

void SpotlightLayer::close(bool animated)
{
    settle();
    giveFocusBack();
    if (animated && isVisible())
        m_transition = DSTransitionOverlay::leave(m_host, {{this, QPointF(), {}, 0.96}}, spring());
    hide();
    dropPanel();
}

void SpotlightLayer::settle()
{
    if (m_transition)
        m_transition->finish();
    m_backdrop->finish();
}

void SpotlightLayer::dropPanel()
{
    // Unwatched and unheard first: a panel on its way out is no longer a panel to the layer.
    if (SpotlightSearchView *panel = m_panel) {
        m_panel = nullptr;
        panel->removeEventFilter(this);
        panel->model()->disconnect(this);
        panel->hide();
        // Deleted once the event under way has returned: a Return in its query field or a
        // click on one of its rows closes the palette from inside that widget's own handler.
        panel->deleteLater();
    }
}

bool SpotlightLayer::canTakeKeys(const QWidget *widget) const
{
    return widget && widget != this && !isAncestorOf(widget) && widget->window() == window() && widget->isVisible()
        && widget->isEnabled();
}

void SpotlightLayer::giveFocusBack()
{
    const QPointer<QWidget> taker = std::exchange(m_clickTaker, nullptr);
    const QPointer<QWidget> before = std::exchange(m_focusBefore, nullptr);
    // The click on the backdrop lands where it was aimed, wherever the keyboard was.
    if (canTakeKeys(taker)) {
        taker->setFocus(Qt::MouseFocusReason);
        return;
    }
    // Otherwise only the focus the palette holds: a field clicked outside it meanwhile keeps it.
    QWidget *focus = window()->focusWidget();
    if (focus && focus != this && !isAncestorOf(focus))
        return;
    if (canTakeKeys(before))
        before->setFocus(Qt::OtherFocusReason);
    // Else the palette's hiding leaves it on a holder in its place.
}

void SpotlightLayer::keepKeysOffTheFeed(QWidget *from, QWidget *to)
{
    // Under the palette the feed takes no click (the backdrop does) and no Tab (the palette
    // keeps it), so a widget there taking the keyboard was handed it by the feed itself, which
    // does not see the palette: the keys go back where they were.
    if (!m_panel || m_changing || !to || !isVisible() || to == this || isAncestorOf(to) || !m_host->isAncestorOf(to))
        return;
    const bool wasOutsideTheFeed = from && canTakeKeys(from) && !m_host->isAncestorOf(from);
    const bool wasInThePalette = from && m_panel->isAncestorOf(from) && from->isVisible() && from->isEnabled();
    QWidget *back = wasOutsideTheFeed || wasInThePalette ? from : m_panel->queryField();
    back->setFocus(Qt::OtherFocusReason);
}

QWidget *SpotlightLayer::clickTakerAt(const QPoint &position)
{
    // The widget under the layer there, as Qt would find it without the layer.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    QWidget *under = m_host->childAt(mapTo(m_host, position));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Qt gives a click's focus to the first widget from there up that takes it by a click; a
    // click on a button gives it to none.
    for (QWidget *widget = under; widget && widget != m_host; widget = widget->parentWidget()) {
        if (qobject_cast<QAbstractButton *>(widget))
            return nullptr;
        if (widget->isEnabled() && (widget->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
            return widget->focusProxy() ? widget->focusProxy() : widget;
    }
    return nullptr;
}

void SpotlightLayer::placePanel()
{
    if (!m_panel)
        return;
    // A narrow host gets a narrower panel, never one cut off at its edges.
    const int panelWidth = std::clamp(width() - 2 * sideMargin, 0, SpotlightSearchView::panelWidth);
    m_panel->setFixedWidth(panelWidth);
    m_panel->setGeometry((width() - panelWidth) / 2, topSpacing, panelWidth, m_panel->sizeHint().height());
}

void SpotlightLayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A spring passes its end on the way; the backdrop stops at full strength.
    painter.setOpacity(std::clamp(m_backdrop->value(), 0.0, 1.0));
    painter.fillRect(rect(), DS::Colors::withOpacity(Qt::black, 0.06));
    if (m_panel && m_panel->isVisible())
        DS::ShadowPicture::paint(painter, DS::Shadow::elevated(), m_panel->geometry(),
                                 SpotlightSearchView::cornerRadius, devicePixelRatioF());
}

void SpotlightLayer::mousePressEvent(QMouseEvent *event)
{
    if (!m_panel || !m_panel->geometry().contains(event->position().toPoint())) {
        m_clickTaker = clickTakerAt(event->position().toPoint());
        Q_EMIT closeRequested();
        // Closed by its host, or not: the next closing goes back to where the focus was.
        m_clickTaker = nullptr;
    }
    QWidget::mousePressEvent(event);
}

bool SpotlightLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
        placePanel();
    } else if (watched == m_panel && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        update(); // the panel's shadow follows it
    }
    return QWidget::eventFilter(watched, event);
}

DSTransitionOverlay *SpotlightLayer::transition() const
{
    return m_transition;
}
