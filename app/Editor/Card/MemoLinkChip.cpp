/*
 * Shows one link as a pill-shaped button sized to its text. The constructor copies the link and
 * takes the text and tooltip from it. sizeHint() and paintEvent() use the same constants and the
 * same left-to-right layout, so a change in one has to be made in the other. A click and the
 * menu's browser entry both end in open().
 */
#include "Editor/Card/MemoLinkChip.h"

#include "Core/AttachmentNamingKit.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <cmath>

namespace {

constexpr qreal tileSide = 18;
constexpr QMarginsF padding(5, 3, 9, 3);
constexpr qreal gap = 5;

} // namespace

MemoLinkChip::MemoLinkChip(const DetectedLink &link, QWidget *parent) : QAbstractButton(parent), m_link(link)
{
    setText(link.hostText());
    setToolTip(link.id());
    setFont(DS::Fonts::ui(11));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &MemoLinkChip::open);
}

QSize MemoLinkChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const qreal width = padding.left() + tileSide + gap + metrics.horizontalAdvance(text()) + padding.right();
    const qreal height = padding.top() + std::max(tileSide, metrics.height()) + padding.bottom();
    // Rounded up so the text keeps its full advance: the fixed parts take 5 + 18 + 5 + 9 = 37, so
    // a text of 60.2 gives 97.2 and a width of 98.
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void MemoLinkChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half the 0.6 pen, so the outline's outer edge stays inside the widget and is not
    // clipped.
    const QRectF bounds = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
    painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::border(), 0.5), 0.6));
    painter.setBrush(DS::Colors::withOpacity(DS::Colors::elevatedBackground(), 0.7));
    painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);

    const QRectF tile(padding.left(), (height() - tileSide) / 2, tileSide, tileSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::withOpacity(DS::Colors::accent(), 0.11));
    painter.drawRoundedRect(tile, 6, 6);
    const QString symbol = AttachmentNamingKit::linkIcon(m_link.url);
    const QString drawn = DS::Icons::exists(symbol) ? symbol : QStringLiteral("link");
    // The 10 by 10 symbol is centred on the tile: the tile's centre lies at x = 5 + 9 = 14, so the
    // symbol starts at 9.
    painter.drawPixmap(tile.center() - QPointF(5, 5),
                       DS::Icons::tinted(drawn, QSize(10, 10), DS::Colors::accent(), devicePixelRatioF()));

    painter.setPen(DS::Colors::secondaryText());
    painter.setFont(font());
    const qreal textLeft = tile.right() + gap;
    painter.drawText(QRectF(textLeft, 0, width() - textLeft - padding.right() + 1, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
}

QMenu *MemoLinkChip::contextMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->addAction(QStringLiteral("复制链接"), this,
                          [this] { QGuiApplication::clipboard()->setText(m_link.id()); });
        m_menu->addAction(QStringLiteral("在浏览器打开"), this, &MemoLinkChip::open);
    }
    return m_menu;
}

void MemoLinkChip::contextMenuEvent(QContextMenuEvent *event)
{
    // popup() returns at once, so the menu has to outlive this handler; it does, as a child of the
    // chip kept in m_menu.
    contextMenu()->popup(event->globalPos());
}

void MemoLinkChip::open() const
{
    QDesktopServices::openUrl(m_link.url);
}
