#include "Window/SpotlightLayer.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSShadowPicture.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Window/SpotlightSearchView.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

SpotlightLayer::SpotlightLayer(SpotlightSearchModel::Searcher searcher, TimerKit::Scheduler scheduler, QWidget *host)
    : QWidget(host), m_searcher(std::move(searcher)), m_scheduler(std::move(scheduler)), m_host(host)
{
    setObjectName(QStringLiteral("spotlightLayer"));
    host->installEventFilter(this);
    setGeometry(host->rect());
    hide();
}

void SpotlightLayer::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (m_transition)
        m_transition->finish();
    const DS::Animation spring = DS::Animation::spring(0.28, 0.82);
    const QList<DSTransitionOverlay::Piece> layer{{this, QPointF(), {}, 0.96}};
    if (shown) {
        m_focusBefore = window()->focusWidget();
        const QPixmap before = m_host->isVisible() ? DSTransitionOverlay::snapshot(m_host) : QPixmap();
        dropPanel();
        auto *model = new SpotlightSearchModel(m_searcher, m_scheduler);
        m_panel = new SpotlightSearchView(model, this);
        m_panel->installEventFilter(this);
        model->setParent(m_panel);
        connect(model, &SpotlightSearchModel::picked, this, &SpotlightLayer::picked);
        connect(model, &SpotlightSearchModel::tagChosen, this, &SpotlightLayer::tagChosen);
        connect(model, &SpotlightSearchModel::closeRequested, this, &SpotlightLayer::closeRequested);
        setGeometry(m_host->rect());
        show();
        raise();
        m_panel->show();
        placePanel();
        if (!before.isNull())
            m_transition = DSTransitionOverlay::enter(m_host, before, layer, spring);
        return;
    }
    giveFocusBack();
    if (isVisible())
        m_transition = DSTransitionOverlay::leave(m_host, layer, spring);
    hide();
    dropPanel();
}

void SpotlightLayer::dropPanel()
{
    // Unwatched first: a panel being destroyed is no longer a panel to the filter.
    if (SpotlightSearchView *panel = m_panel) {
        m_panel = nullptr;
        panel->removeEventFilter(this);
        delete panel;
    }
}

void SpotlightLayer::giveFocusBack()
{
    const QPointer<QWidget> taker = std::exchange(m_clickTaker, nullptr);
    const QPointer<QWidget> before = std::exchange(m_focusBefore, nullptr);
    // Only the focus the palette holds: a field clicked outside it meanwhile keeps it.
    QWidget *focus = window()->focusWidget();
    if (focus && focus != this && !isAncestorOf(focus))
        return;
    for (QWidget *back : {taker.data(), before.data()}) {
        if (back && back != this && !isAncestorOf(back) && back->window() == window() && back->isVisible()
            && back->isEnabled()) {
            back->setFocus(back == taker ? Qt::MouseFocusReason : Qt::OtherFocusReason);
            return;
        }
    }
    // Else the palette's hiding leaves it on a holder in its place.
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
