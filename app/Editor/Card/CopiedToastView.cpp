/*
 * Draws the toast's capsule over a card and animates it in and out. A visibility change reaches
 * follow, which runs m_transition from the current m_progress to 1 or 0; each step stores the
 * progress, which place turns into a position and paintEvent into an opacity. The widget stays
 * shown during the fade-out and hides once that has ended. An event filter on the card keeps it
 * centred when the card is resized.
 */
#include "Editor/Card/CopiedToastView.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "Editor/Card/CopiedToast.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString toastText = QStringLiteral("已复制");
constexpr int iconSide = 13;
constexpr int spacing = 5;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 7;
// How far above its place the toast starts moving in.
constexpr int travel = 8;

} // namespace

CopiedToastView::CopiedToastView(CopiedToast *toast, QWidget *card) : QWidget(card), m_card(card)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(&m_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        place();
        update();
    });
    connect(&m_transition, &QVariantAnimation::finished, this, [this] {
        // The signal also comes at the end of the fade-in, where progress is 1 and the capsule has
        // to stay.
        if (m_progress <= 0)
            hide();
    });
    connect(toast, &CopiedToast::visibleChanged, this, &CopiedToastView::follow);
    card->installEventFilter(this);
    // A toast already up when the view is made sends no further signal, so its state is picked up
    // here.
    if (toast->isVisible())
        follow(true);
}

QFont CopiedToastView::textFont() const
{
    return DS::Fonts::ui(12, QFont::Medium);
}

QSize CopiedToastView::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    // The taller of icon and text line sets the height: a 15-point line gives 7 * 2 + 15 = 29.
    // With text 36 points wide the width is 12 * 2 + 13 + 5 + 36 = 78.
    const int contentHeight = std::max(iconSide, metrics.height());
    return {horizontalPadding * 2 + iconSide + spacing + metrics.horizontalAdvance(toastText),
            verticalPadding * 2 + contentHeight};
}

void CopiedToastView::follow(bool visible)
{
    const DS::Animation animation = visible ? DS::Animation::easeOut(std::chrono::milliseconds(150))
                                            : DS::Animation::easeInOut(std::chrono::milliseconds(250));
    // Stopping midway does not emit finished, so an interrupted fade-out does not hide the widget.
    // The new run starts from the progress reached: a toast shown again at 0.4 goes on from 0.4
    // instead of jumping to 0.
    m_transition.stop();
    m_transition.setStartValue(m_progress);
    m_transition.setEndValue(visible ? 1.0 : 0.0);
    m_transition.setDuration(int(animation.duration.count()));
    m_transition.setEasingCurve(animation.curve);
    if (visible) {
        // Placed before it is shown, because card resizes are ignored while it is hidden and the
        // old position may be stale.
        place();
        show();
        raise();
    }
    m_transition.start();
}

void CopiedToastView::place()
{
    const QSize size = sizeHint();
    // Progress 0 gives y = 10 - 8 = 2, 0.5 gives 6 and 1 gives the resting 10.
    const int y = topSpacing - int((1.0 - m_progress) * travel);
    setGeometry((m_card->width() - size.width()) / 2, y, size.width(), size.height());
}

bool CopiedToastView::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches: the event is passed on, so the card still handles its own resize.
    if (watched == m_card && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void CopiedToastView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Keeps the opacity within the 0 to 1 that QPainter takes, whatever the easing curve yields.
    painter.setOpacity(std::clamp(m_progress, 0.0, 1.0));
    const QRectF bounds = rect();
    QPainterPath capsule;
    // A corner radius of half the height makes both ends half circles.
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, DS::Colors::toastBackground());

    const QFont font = textFont();
    const QFontMetrics metrics(font);
    // Requested at the widget's device pixel ratio to stay sharp on dense screens, while its
    // layout size remains 13 points.
    const QPixmap icon = DS::Icons::tinted(QStringLiteral("checkmark.circle.fill"), QSize(iconSide, iconSide),
                                           Qt::white, devicePixelRatioF());
    const qreal iconTop = (bounds.height() - iconSide) / 2;
    painter.drawPixmap(QPointF(horizontalPadding, iconTop), icon);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // Starts where sizeHint reserves room for the text. The extra point leaves slack so that
    // rounding does not clip the last character.
    const QRectF textRect(horizontalPadding + iconSide + spacing, 0, metrics.horizontalAdvance(toastText) + 1,
                          bounds.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, toastText);
}
