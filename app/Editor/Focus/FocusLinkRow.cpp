/*
 * Draws one link as a clickable tile and turns presses into opening, copying or a request to
 * correct it. The link is fixed when the row is made, so a changed link needs a new row. Size hint
 * and painting use the same constants and fonts and have to be changed together. The pencil is a
 * real child button laid over the painted tile.
 */
#include "Editor/Focus/FocusLinkRow.h"

#include "Core/AttachmentNamingKit.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "Editor/MarkdownViews/MarkdownLinkOpener.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr qreal padding = 8;
constexpr qreal spacing = 8;
constexpr qreal symbolSide = 13;
constexpr qreal arrowSide = 10;

QFont titleFont()
{
    return DS::Fonts::ui(11, QFont::Medium);
}

QFont hostFont()
{
    return DS::Fonts::ui(10);
}

} // namespace

FocusLinkRow::FocusLinkRow(const DetectedLink &link, QWidget *parent)
    : QAbstractButton(parent), m_link(link),
      m_edit(new DSButton(std::make_unique<DSPlainButtonStyle>([] { return DS::Colors::tertiaryText(); }), this))
{
    setToolTip(link.id());
    setCursor(Qt::PointingHandCursor);
    // Without a focus policy, clicking a row does not take the keyboard focus away from a text
    // field.
    setFocusPolicy(Qt::NoFocus);
    m_edit->setSymbol(QStringLiteral("pencil"), 10);
    m_edit->setToolTip(QStringLiteral("修改链接"));
    m_edit->setCursor(Qt::PointingHandCursor);
    // The pencil is a button of its own and handles its own clicks, so pressing it asks for a
    // correction without also opening the link.
    connect(m_edit, &QAbstractButton::clicked, this, [this] { Q_EMIT editRequested(m_link); });
    connect(this, &QAbstractButton::clicked, this, &FocusLinkRow::open);
}

QSize FocusLinkRow::sizeHint() const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF host(hostFont());
    // The wider of the two text lines decides the width. The fixed parts add 8 + 13 + 8 + 8 + 10 +
    // 8 = 55, so text 100 wide asks for 155; fractions round up so that nothing is cut.
    const qreal textWidth = std::max(title.horizontalAdvance(m_link.title), host.horizontalAdvance(m_link.hostText()));
    const qreal width = padding + symbolSide + spacing + textWidth + spacing + arrowSide + padding;
    const qreal height = padding + title.height() + 2 + host.height() + padding;
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize FocusLinkRow::minimumSizeHint() const
{
    // The row may shrink to 16 + 13 + 10 + 16 + 40 = 95, which leaves 40 for text. A long title
    // therefore cannot force the column wider; painting shortens it instead.
    return QSize(int(padding * 2 + symbolSide + arrowSide + spacing * 2 + 40), sizeHint().height());
}

void FocusLinkRow::resizeEvent(QResizeEvent *)
{
    // No layout manages the pencil, so each resize puts its 20 by 20 square back in the top right
    // corner.
    const QSize edit(int(10 + 2 * 5), int(10 + 2 * 5));
    m_edit->setGeometry(width() - edit.width(), 0, edit.width(), edit.height());
}

void FocusLinkRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(tile, DS::Colors::withOpacity(DS::Colors::controlBackground(), 0.55));

    const qreal dpr = devicePixelRatioF();
    const QString symbol = AttachmentNamingKit::linkIcon(m_link.url);
    // A symbol missing from the icon set falls back to the plain link symbol, so the tile does not
    // lose its icon.
    const QString drawn = DS::Icons::exists(symbol) ? symbol : QStringLiteral("link");
    painter.drawPixmap(QPointF(padding, (height() - symbolSide) / 2),
                       DS::Icons::tinted(drawn, QSize(int(symbolSide), int(symbolSide)), DS::Colors::accent(), dpr));
    painter.drawPixmap(QPointF(width() - padding - arrowSide, (height() - arrowSide) / 2),
                       DS::Icons::tinted(QStringLiteral("arrow.up.forward"), QSize(int(arrowSide), int(arrowSide)),
                                         DS::Colors::tertiaryText(), dpr));

    const qreal textLeft = padding + symbolSide + spacing;
    // The text gets what the symbol, arrow and gaps leave over: in a row 200 wide it starts at 29
    // and has 200 - 29 - 8 - 10 - 8 = 145.
    const qreal textWidth = width() - textLeft - spacing - arrowSide - padding;
    const QFontMetricsF title(titleFont());
    const QFontMetricsF host(hostFont());
    // Both lines and the 2 between them are centred as one block, so a row taller than its hint
    // stays balanced.
    const qreal top = (height() - title.height() - 2 - host.height()) / 2;
    painter.setFont(titleFont());
    painter.setPen(DS::Colors::primaryText());
    painter.drawText(QRectF(textLeft, top, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title.elidedText(m_link.title, Qt::ElideRight, textWidth));
    painter.setFont(hostFont());
    painter.setPen(DS::Colors::tertiaryText());
    painter.drawText(QRectF(textLeft, top + title.height() + 2, textWidth, host.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, host.elidedText(m_link.hostText(), Qt::ElideRight, textWidth));
}

QMenu *FocusLinkRow::contextMenu()
{
    // The menu is kept after its first use and belongs to the row. Its actions can go on using the
    // row's link because that link does not change.
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->addAction(QStringLiteral("修改链接"), this, [this] { Q_EMIT editRequested(m_link); });
        m_menu->addAction(QStringLiteral("复制链接"), this, [this] {
            QClipboard *clipboard = QGuiApplication::clipboard();
            clipboard->clear();
            clipboard->setText(m_link.id());
        });
        m_menu->addAction(QStringLiteral("在浏览器打开"), this, &FocusLinkRow::open);
    }
    return m_menu;
}

void FocusLinkRow::contextMenuEvent(QContextMenuEvent *event)
{
    // popup returns at once instead of waiting for a choice, so the event handler does not block.
    contextMenu()->popup(event->globalPos());
}

void FocusLinkRow::open() const
{
    MarkdownLinkOpener::open(m_link.id());
}
