/*
 * Paints one style as a tile with title and wrapped subtitle, and passes clicks and pointer moves
 * to the model. The hover lives in the model, not in the row: entering sets it, the changed signal
 * reaches each row, and each fades towards 1 or 0 depending on whether it is the one named.
 * sizeHint and paintEvent share the same text measurements, so the height asked for fits what is
 * drawn.
 */
#include "Browser/Sidebar/ReviewStyleRow.h"

#include "Browser/Sidebar/ReviewLauncherModel.h"
#include "Browser/Sidebar/ReviewLauncherPopup.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {
QColor tintOf(ReviewStyle style)
{
    // Diary and warm get the warning colour, the three pro styles the accent.
    return ReviewStyleKit::isPro(style) ? DS::Colors::accent() : DS::Colors::warning();
}
} // namespace

ReviewStyleRow::ReviewStyleRow(ReviewLauncherModel &model, ReviewStyle style, QWidget *parent)
    : QAbstractButton(parent), m_model(model), m_style(style), m_hover(new DSMotion(this))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, &model, [this] { m_model.pickStyle(m_style); });
    // The row is the connection's context, so the connection ends when the popup deletes its rows
    // on a mode change.
    connect(&model, &ReviewLauncherModel::changed, this, [this] {
        m_hover->animateTo(m_model.hoveredStyle() == m_style ? 1 : 0, DS::Anims::hover());
        update();
    });
}

qreal ReviewStyleRow::hoverLevel() const
{
    return m_hover->value();
}

// The subtitle wraps rather than being cut short in the popup's fixed width.
static qreal subtitleHeight(const QString &text, qreal width)
{
    // The 1000 is only room to wrap into; the height returned is that of the wrapped lines.
    return QFontMetricsF(DS::Fonts::ui(11)).boundingRect(QRectF(0, 0, width, 1000), Qt::TextWordWrap, text).height();
}

static qreal textWidthIn(int rowWidth)
{
    // Left margin, tile, gap and right margin come off: 260 leaves 190 for the text.
    return rowWidth - 14 - 32 - 10 - 14;
}

QSize ReviewStyleRow::sizeHint() const
{
    // The wrapped height depends on the width, so the hint assumes the width the popup fixes for
    // its body.
    const int rowWidth = ReviewLauncherPopup::popupWidth;
    const qreal text = QFontMetricsF(DS::Fonts::ui(13, QFont::DemiBold)).height() + 2 +
                       subtitleHeight(ReviewStyleKit::description(m_style), textWidthIn(rowWidth));
    // The tile's 32 is the least content height. A title of 16 with a subtitle of 28 makes 46, and
    // 24 of padding gives 70.
    return QSize(rowWidth, qCeil(std::max(qreal(32), text) + 24));
}

void ReviewStyleRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = tintOf(m_style);
    if (m_hover->value() > 0) {
        QPainterPath background;
        background.addRoundedRect(QRectF(rect()).adjusted(4, 0, -4, 0), 10, 10);
        // The tint deepens with the fade: halfway in, its opacity is 0.05.
        painter.fillPath(background, DS::Colors::withOpacity(tint, 0.1 * m_hover->value()));
    }
    const QRectF tile(14, (height() - 32) / 2.0, 32, 32);
    QPainterPath tilePath;
    tilePath.addRoundedRect(tile, 8, 8);
    painter.fillPath(tilePath, DS::Colors::withOpacity(tint, 0.1));
    const QPixmap symbol =
        DS::Icons::tinted(ReviewStyleKit::icon(m_style), QSize(15, 15), tint, devicePixelRatioF());
    painter.drawPixmap(QRectF(tile.center() - QPointF(7.5, 7.5), QSizeF(15, 15)), symbol, symbol.rect());

    const QFont titleFont = DS::Fonts::ui(13, QFont::DemiBold);
    const QFont subtitleFont = DS::Fonts::ui(11);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal textWidth = textWidthIn(width());
    const QString subtitle = ReviewStyleKit::description(m_style);
    const qreal subtitleBlock = subtitleHeight(subtitle, textWidth);
    // Centres title, gap and subtitle as one block: a block of 46 in a row of 70 starts at 12.
    const qreal top = (height() - titleHeight - 2 - subtitleBlock) / 2.0;
    // The tile ends at 46, so the text starts at 56 and, 190 wide, ends 14 short of the popup's
    // edge.
    const qreal left = tile.right() + 10;
    painter.setFont(titleFont);
    painter.setPen(DS::Colors::primaryText());
    painter.drawText(QRectF(left, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     ReviewStyleKit::displayName(m_style));
    painter.setFont(subtitleFont);
    painter.setPen(DS::Colors::tertiaryText());
    // Wraps at the width subtitleHeight measured with; another width could break the lines
    // differently and overrun the block.
    painter.drawText(QRectF(left, top + titleHeight + 2, textWidth, subtitleBlock),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, subtitle);
}

void ReviewStyleRow::enterEvent(QEnterEvent *)
{
    m_model.hoverStyle(m_style);
}

void ReviewStyleRow::leaveEvent(QEvent *)
{
    // Passes its own style along, so a late leave does not clear a hover that another row has
    // already taken.
    m_model.leaveStyle(m_style);
}
