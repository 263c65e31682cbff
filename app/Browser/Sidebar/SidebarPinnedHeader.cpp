/*
 * Draws the pinned group's title and places a separate pin button over the symbol column. The
 * header paints just the text; the pin is a child that draws itself and takes its colour from the
 * header's open state. Symbol and symbol size are set together on the button, so setOpen and
 * setFontSize each pass back the half they don't change.
 */
#include "Browser/Sidebar/SidebarPinnedHeader.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <memory>

namespace {

// The symbol's column and the title's place, as in the other groups' headers, so the
// headers' symbols and titles line up.
constexpr int leading = 8;
constexpr int symbolColumn = 18;
constexpr int titleGap = 6;
constexpr int labelHeight = 31;

QString titleText()
{
    return QStringLiteral("置顶标签");
}

} // namespace

SidebarPinnedHeader::SidebarPinnedHeader(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The colour is worked out when the style asks for it, so it follows m_open without a new
    // style being set. The pin has to exist before setOpen() and setFontSize() run, as both use
    // it.
    m_pin = new DSButton(std::make_unique<DSPlainButtonStyle>([this] {
                             return m_open ? DS::Colors::accent() : DS::Colors::secondaryText();
                         }),
                         this);
    m_pin->setCursor(Qt::PointingHandCursor);
    m_pin->setFocusPolicy(Qt::NoFocus);
    setOpen(false);
    setFontSize(m_fontSize);
}

void SidebarPinnedHeader::setOpen(bool open)
{
    m_open = open;
    m_pin->setSymbol(open ? QStringLiteral("pin.fill") : QStringLiteral("pin"), m_pin->symbolSize());
    m_pin->setToolTip(open ? QStringLiteral("点击收起置顶标签") : QStringLiteral("点击展开置顶标签"));
}

void SidebarPinnedHeader::setFontSize(qreal size)
{
    m_fontSize = size;
    m_pin->setSymbol(m_pin->symbol(), qRound(size));
    updateGeometry();
    update();
}

QFont SidebarPinnedHeader::titleFont() const
{
    return DS::Fonts::ui(m_fontSize, QFont::DemiBold);
}

QSize SidebarPinnedHeader::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // The title starts at 8 + 18 + 6 = 32, so a text 48.3 wide gives 80.3, rounded up to 81. There
    // is no inset on the right.
    return QSize(qCeil(leading + symbolColumn + titleGap + metrics.horizontalAdvance(titleText())),
                 labelHeight);
}

void SidebarPinnedHeader::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The pin covers its column over the full height, so a click there reaches the pin and not the
    // header.
    m_pin->setGeometry(leading, 0, symbolColumn, height());
}

void SidebarPinnedHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(titleFont());
    painter.setPen(DS::Colors::primaryText());
    // Starts where sizeHint() assumes the title to start; the space to the left belongs to the
    // pin.
    const int left = leading + symbolColumn + titleGap;
    painter.drawText(QRect(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter, titleText());
}
