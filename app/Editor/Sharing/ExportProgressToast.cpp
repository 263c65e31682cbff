/*
 * Paints a capsule with a spinner and a fixed label over the top centre of a host widget. The
 * constructor places and shows it at once, and an event filter on the host calls place() again at
 * each resize. sizeHint() and paintEvent() share the same font and spacing constants, so a change
 * to one layout must be matched in the other. The host must not be null.
 */
#include "Editor/Sharing/ExportProgressToast.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString progressText = QStringLiteral("正在导出…");
constexpr int spinnerSide = 12;
constexpr int spacing = 6;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 7;

} // namespace

ExportProgressToast::ExportProgressToast(QWidget *host)
    : QWidget(host), m_host(host), m_spinner(new DSSpinner(spinnerSide, this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_spinner->setColor(Qt::white);
    // A child gets no event when its parent resizes, so the host's own events are watched.
    host->installEventFilter(this);
    place();
    show();
    raise();
}

QString ExportProgressToast::text() const
{
    return progressText;
}

QFont ExportProgressToast::textFont() const
{
    return DS::Fonts::ui(12, QFont::Medium);
}

QSize ExportProgressToast::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    // A label 60 wide and 15 high gives 24 + 12 + 6 + 60 = 102 by 14 + 15 = 29.
    return {horizontalPadding * 2 + spinnerSide + spacing + metrics.horizontalAdvance(progressText),
            verticalPadding * 2 + std::max(spinnerSide, metrics.height())};
}

void ExportProgressToast::place()
{
    const QSize size = sizeHint();
    // A host 800 wide puts a toast 102 wide at x = 349; a host narrower than the toast gives a
    // negative x.
    setGeometry((m_host->width() - size.width()) / 2, topSpacing, size.width(), size.height());
    m_spinner->move(horizontalPadding, (size.height() - spinnerSide) / 2);
}

bool ExportProgressToast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        place();
    // The base filter returns false, so the host still handles its resize.
    return QWidget::eventFilter(watched, event);
}

void ExportProgressToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, DS::Colors::toastBackground());
    painter.setFont(textFont());
    painter.setPen(Qt::white);
    painter.drawText(QRectF(horizontalPadding + spinnerSide + spacing, 0, bounds.width(), bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, progressText);
}
