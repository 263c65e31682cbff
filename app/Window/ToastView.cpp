/*
 * Shows a brief message that slides and fades over its host. One number, m_progress, drives both
 * effects: the animation writes it, place() turns it into a position and paintEvent() into an
 * opacity. present() and dismiss() only set the direction in m_presented and start the animation
 * from the current progress. Text, action and padding are measured through the same helpers for
 * layout, painting and hit testing, so the three agree.
 */
#include "Window/ToastView.h"

#include "DesignSystem/DS.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int actionSpacing = 12;
}

ToastView::ToastView(Form form, QWidget *host) : QWidget(host), m_form(form), m_host(host)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setGraphicsEffect(DS::Shadow::toast().makeEffect(this));
    m_transition.setDuration(int(DS::Anims::hover().duration.count()));
    m_transition.setEasingCurve(DS::Anims::hover().curve);
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        place();
        update();
    });
    // The animation also finishes after an entrance, when the toast has to stay; only a finished
    // exit hides it.
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        if (!m_presented)
            hide();
    });
    host->installEventFilter(this);
    // An explicitly hidden child stays hidden when its host is shown, until present() calls
    // show().
    hide();
}

QFont ToastView::textFont() const
{
    return DS::Fonts::ui(m_form == Form::capsuleWithAction ? 13 : 12, QFont::Normal);
}

QFont ToastView::actionFont() const
{
    return DS::Fonts::ui(13, QFont::DemiBold);
}

QMargins ToastView::padding() const
{
    return m_form == Form::capsuleWithAction ? QMargins(16, 10, 16, 10) : QMargins(14, 9, 14, 9);
}

// A capsule with text 100 wide and an action 26 wide comes to 100 + 12 + 26, plus 16 on each side:
// 170.
QSize ToastView::sizeHint() const
{
    const QFontMetrics text(textFont());
    int width = text.horizontalAdvance(m_text);
    int height = text.height();
    if (!m_actionTitle.isEmpty()) {
        const QFontMetrics action(actionFont());
        width += actionSpacing + action.horizontalAdvance(m_actionTitle);
        height = std::max(height, action.height());
    }
    return QSize(width, height).grownBy(padding());
}

QRectF ToastView::actionRect() const
{
    if (m_actionTitle.isEmpty())
        return {};
    const QFontMetrics action(actionFont());
    const qreal width = action.horizontalAdvance(m_actionTitle);
    // The area spans the toast's full height, so the action is easier to hit than its text. In a
    // toast 170 wide with an action 26 wide it starts at 170 - 16 - 26 = 128.
    return QRectF(this->width() - padding().right() - width, 0, width, height());
}

void ToastView::present(const QString &text, const QString &actionTitle)
{
    m_text = text;
    m_actionTitle = actionTitle;
    resize(sizeHint());
    // A toast already presented keeps its animation and only takes the new text and size.
    if (!m_presented) {
        m_presented = true;
        show();
        raise();
        m_transition.stop();
        // Starting from the current progress lets a toast that is halfway out turn round without a
        // jump.
        m_transition.setStartValue(m_progress);
        m_transition.setEndValue(1.0);
        m_transition.start();
    }
    place();
    update();
}

void ToastView::dismiss()
{
    if (!m_presented)
        return;
    m_presented = false;
    m_transition.stop();
    m_transition.setStartValue(m_progress);
    m_transition.setEndValue(0.0);
    m_transition.start();
}

void ToastView::place()
{
    const QSize size = sizeHint();
    const int shownY = m_host->height() - bottomSpacing - size.height();
    // With a host 600 high and a toast 36 high, shownY is 540. Progress 0 gives 600, just below
    // the edge, 0.5 gives 570 and 1 gives 540.
    const int y = qRound(m_host->height() + (shownY - m_host->height()) * m_progress);
    setGeometry((m_host->width() - size.width()) / 2, y, size.width(), size.height());
}

void ToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_progress);
    const QRectF bounds = rect();
    const qreal radius = m_form == Form::capsuleWithAction ? bounds.height() / 2 : 8;
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.fillPath(shape, DS::Colors::toastBackground());

    painter.setPen(Qt::white);
    painter.setFont(textFont());
    const QRectF content = bounds.marginsRemoved(padding());
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, m_text);
    if (!m_actionTitle.isEmpty()) {
        painter.setFont(actionFont());
        painter.drawText(actionRect(), Qt::AlignRight | Qt::AlignVCenter, m_actionTitle);
    }
}

void ToastView::mouseReleaseEvent(QMouseEvent *event)
{
    // Without an action the rectangle is empty and contains no point. The click only emits the
    // signal; hiding the toast is left to a call of dismiss().
    if (event->button() == Qt::LeftButton && actionRect().contains(event->position()))
        Q_EMIT actionTriggered();
    QWidget::mouseReleaseEvent(event);
}

bool ToastView::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden toast needs no update here, as present() places it afresh.
    if (watched == m_host && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}
