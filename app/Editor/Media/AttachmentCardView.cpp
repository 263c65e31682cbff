/*
 * Presents an attachment as a clickable, optionally draggable card. A file card is painted by the
 * widget itself, an image card by its thumbnail child, and a transparent layer above both draws
 * the caption and badge. Painting and hit tests share cardRect() and badgeRect(), so what is drawn
 * and what reacts stay in step. A left press records its target; a release on the same target
 * emits the signal, while a long enough move turns the press into a drag and cancels the click.
 * The content struct is the common state: after a change to it, the size and both painted widgets
 * have to follow.
 */
#include "Editor/Media/AttachmentCardView.h"

#include "Core/AttachmentNamingKit.h"
#include "Core/Extensions/PathKit.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"
#include "Editor/Media/AsyncThumbnail.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

const qreal cardRadius = 8;
const QString cellFormat = QStringLiteral("application/x-zavelo-attachment-card");

QColor typeColor(const QString &path)
{
    return QColor(AttachmentNamingKit::typeColorHex(PathKit::pathExtension(path)));
}

// Draws the card's caption and badge above the thumbnail, which is a child of its own.
class DecorationLayer : public QWidget {
public:
    DecorationLayer(QWidget *parent, std::function<void(QPainter &)> paint) : QWidget(parent), m_paint(std::move(paint))
    {
        // The layer covers the whole widget, so without this it would receive the presses meant
        // for the card beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

} // namespace

AttachmentCardView::AttachmentCardView(QWidget *parent, ImageCache *cache)
    : QWidget(parent), m_thumbnail(new AsyncThumbnail(this, cache)), m_hoverLook(new DSMotion(this))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // The same top-left corner as cardRect(), leaving the strip above for the badge's overhang.
    m_thumbnail->move(0, badgeOverhang);
    m_thumbnail->hide();
    // Created before applySize(), because resizeEvent() uses the layer without a null check.
    m_decoration = new DecorationLayer(this, [this](QPainter &painter) {
        paintCaption(painter);
        if (m_content.showRemoveButton)
            paintBadge(painter);
    });
    applySize();
}

void AttachmentCardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_decoration->setGeometry(rect());
    // Keeps the caption and badge above the thumbnail, which is a sibling of the layer.
    m_decoration->raise();
}

const QStringList &AttachmentCardView::imageExtensions()
{
    static const QStringList extensions{"jpg", "jpeg", "png", "gif", "heic", "webp", "tiff", "tif", "bmp"};
    return extensions;
}

bool AttachmentCardView::isPreviewableImage(const QString &path)
{
    // The list is lower case, so "JPG" has to be lowered before it can match.
    return imageExtensions().contains(PathKit::pathExtension(path).toLower());
}

// The kind of card follows the caller's isImage flag; the path is not tested here. A file card
// only hides the thumbnail, which keeps its former path and image.
void AttachmentCardView::setContent(const Content &content)
{
    m_content = content;
    const AttachmentCardMetrics metrics = AttachmentCardMetrics::of(content.style);
    m_thumbnail->setVisible(content.isImage);
    if (content.isImage) {
        m_thumbnail->setThumbnailSide(metrics.thumbnailSide);
        m_thumbnail->setFilePath(content.filePath);
        m_thumbnail->lower();
    }
    // A file card's name may be elided, so the tooltip gives it in full.
    setToolTip(content.isImage ? QString() : displayName());
    // Reads m_content, so it has to come after the assignment above.
    applySize();
    update();
    m_decoration->update();
}

void AttachmentCardView::setShowRemoveButton(bool show)
{
    if (show == m_content.showRemoveButton)
        return;
    // No new size is needed: the overhang is part of the widget whether the badge is shown or not.
    m_content.showRemoveButton = show;
    update();
    m_decoration->update();
}

// Turns the style into size limits. A compact image card is fixed at 72 + 5 = 77 square; a compact
// file card is 52 + 5 = 57 high and between 32 + 40 = 72 and 280 + 5 = 285 wide.
void AttachmentCardView::applySize()
{
    const AttachmentCardMetrics metrics = AttachmentCardMetrics::of(m_content.style);
    if (m_content.isImage) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFixedSize(metrics.thumbnailSide + badgeOverhang, metrics.thumbnailSide + badgeOverhang);
    } else {
        // Releases the minimum that setFixedSize() left behind if this was an image card before.
        setMinimumSize(0, 0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setFixedHeight(metrics.fileCardHeight + badgeOverhang);
        setMaximumWidth(AttachmentCardMetrics::maxFileCardWidth + badgeOverhang);
        setMinimumWidth(metrics.iconTileSide + 40);
    }
    // The size hint depends on kind and style, so the parent's layout has to ask for it again.
    updateGeometry();
}

QSize AttachmentCardView::sizeHint() const
{
    const AttachmentCardMetrics metrics = AttachmentCardMetrics::of(m_content.style);
    if (m_content.isImage)
        return QSize(metrics.thumbnailSide + badgeOverhang, metrics.thumbnailSide + badgeOverhang);
    return QSize(AttachmentCardMetrics::maxFileCardWidth + badgeOverhang, metrics.fileCardHeight + badgeOverhang);
}

QSize AttachmentCardView::minimumSizeHint() const
{
    // A file card may shrink to the minimum width set by applySize(), its name being elided; an
    // image card has a single size.
    return m_content.isImage ? sizeHint() : QSize(minimumWidth(), sizeHint().height());
}

QRect AttachmentCardView::cardRect() const
{
    const AttachmentCardMetrics metrics = AttachmentCardMetrics::of(m_content.style);
    if (m_content.isImage)
        return QRect(0, badgeOverhang, metrics.thumbnailSide, metrics.thumbnailSide);
    // The margin on the right belongs to the badge. The lower limit of 0 below covers a widget
    // narrower than that margin.
    const int width = std::min(AttachmentCardMetrics::maxFileCardWidth, this->width() - badgeOverhang);
    return QRect(0, badgeOverhang, std::max(0, width), metrics.fileCardHeight);
}

QRect AttachmentCardView::badgeRect() const
{
    const QRect card = cardRect();
    // QRect::right() is the last column inside, hence the + 1. On a compact image card it is 71,
    // so the badge starts at 71 + 1 - 16 + 5 = 61 and ends at 77, the widget's edge.
    return QRect(card.right() + 1 - badgeSize + badgeOverhang, card.top() - badgeOverhang, badgeSize, badgeSize);
}

QString AttachmentCardView::displayName() const
{
    return AttachmentNamingKit::displayName(PathKit::lastPathComponent(m_content.filePath), m_content.originalName);
}

void AttachmentCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_content.isImage)
        paintFileCard(painter);
}

// Paints from back to front: background, colour bar, icon tile, name, outline. The horizontal
// places build on one another, so a change to the bar or tile moves the name as well.
void AttachmentCardView::paintFileCard(QPainter &painter) const
{
    const AttachmentCardMetrics metrics = AttachmentCardMetrics::of(m_content.style);
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor color = typeColor(m_content.filePath);
    QPainterPath shape;
    shape.addRoundedRect(card, cardRadius, cardRadius);
    painter.fillPath(shape, DS::Colors::elevatedBackground());

    painter.save();
    // Makes the square-cornered bar follow the card's rounded left corners.
    painter.setClipPath(shape);
    painter.fillRect(QRectF(card.left(), card.top(), 3, card.height()), color);
    painter.restore();

    const qreal tileSide = metrics.iconTileSide;
    // Past the bar, 3 wide, and a gap of 10. On a compact card the tile runs from 13.5 to 45.5 and
    // the name starts at 55.5.
    const QRectF tile(card.left() + 3 + 10, card.center().y() - tileSide / 2, tileSide, tileSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::withOpacity(color, 0.1));
    painter.drawRoundedRect(tile, 3, 3);
    const QString symbol = AttachmentNamingKit::fileIcon(PathKit::pathExtension(m_content.filePath).toLower());
    const QSize symbolSize(metrics.iconSymbolSize, metrics.iconSymbolSize);
    // A type without an icon of its own gets the general document symbol.
    const QPixmap icon = DS::Icons::tinted(DS::Icons::exists(symbol) ? symbol : QStringLiteral("doc"), symbolSize,
                                           color, devicePixelRatioF());
    painter.drawPixmap(
        QPointF(tile.center().x() - symbolSize.width() / 2.0, tile.center().y() - symbolSize.height() / 2.0), icon);

    const qreal textLeft = tile.right() + 10;
    // At the compact minimum width of 72 the card's right edge is at 66.5, so the room for the
    // name would be 66.5 - 12 - 55.5 = -1; the limit makes it 0.
    const QRectF textArea(textLeft, card.top(), std::max(0.0, card.right() - 12 - textLeft), card.height());
    const QFont font = DS::Fonts::ui(metrics.nameTextSize);
    painter.setFont(font);
    painter.setPen(DS::Colors::primaryText());
    const QString name = QFontMetrics(font).elidedText(displayName(), Qt::ElideRight, int(textArea.width()));
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, name);

    // The outline comes last, so that the bar does not cover it. Hover progress blends both its
    // colour and its width.
    painter.setBrush(Qt::NoBrush);
    const qreal hover = hoverProgress();
    painter.setPen(QPen(
        DSMotion::mix(DS::Colors::withOpacity(DS::Colors::border(), 0.68), DS::Colors::withOpacity(color, 0.45), hover),
        DSMotion::mix(0.8, 1.2, hover)));
    painter.drawPath(shape);
}

void AttachmentCardView::paintBadge(QPainter &painter) const
{
    const QRectF badge = QRectF(badgeRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::border(), 0.55), 0.6));
    painter.setBrush(DS::Colors::withOpacity(DS::Colors::elevatedBackground(), 0.96));
    painter.drawEllipse(badge);
    // The cross of the badge, in the secondary text colour.
    const QPointF c = badge.center();
    // Half the extent of the cross, which is therefore 6.4 wide and high about the badge's centre.
    const qreal arm = 3.2;
    painter.setPen(QPen(DS::Colors::secondaryText(), 1.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(c.x() - arm, c.y() - arm), QPointF(c.x() + arm, c.y() + arm));
    painter.drawLine(QPointF(c.x() - arm, c.y() + arm), QPointF(c.x() + arm, c.y() - arm));
}

void AttachmentCardView::paintCaption(QPainter &painter) const
{
    // An unset description and an empty one both leave the card without a caption.
    if (!m_content.description || m_content.description->isEmpty())
        return;
    const QRect card = cardRect();
    const QFont font = DS::Fonts::ui(8);
    const QFontMetrics metrics(font);
    // 4 keeps 2 free on either side of the caption, 8 is its inner padding: a card of 72 leaves 60
    // for the text.
    const int maxTextWidth = std::max(0, card.width() - 4 - 8);
    // Line breaks and runs of spaces become single spaces, as the caption has one line.
    const QString text = metrics.elidedText(m_content.description->simplified(), Qt::ElideRight, maxTextWidth);
    const int width = std::min(metrics.horizontalAdvance(text) + 8, card.width() - 4);
    const int height = metrics.height() + 2;
    // QRect::center() rounds down and bottom() is the last row inside, hence both + 1. On a
    // compact image card the middle is 35 + 1 = 36, so a caption of the full 68 starts at 36 - 34
    // = 2; its lower edge is 2 above the card's.
    const QRectF caption(card.center().x() + 1 - width / 2.0, card.bottom() + 1 - 2 - height, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::overlayDark());
    painter.drawRoundedRect(caption, 3, 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(caption, Qt::AlignCenter, text);
}

// Expects m_hovered to be up to date. The jump on an image card keeps hoverProgress() in agreement
// with it, without an animation.
void AttachmentCardView::followHover()
{
    using namespace std::chrono_literals;
    // Only the file card has a hover look; an image card keeps still.
    if (m_content.isImage)
        m_hoverLook->jumpTo(m_hovered ? 1.0 : 0.0);
    else
        m_hoverLook->animateTo(m_hovered ? 1.0 : 0.0, DS::Animation::easeInOut(150ms));
}

qreal AttachmentCardView::hoverProgress() const
{
    return m_hoverLook->value();
}

void AttachmentCardView::enterEvent(QEnterEvent *event)
{
    // Set before the signal, so that a slot asking isHovered() gets the new state.
    m_hovered = true;
    followHover();
    Q_EMIT hoverChanged(true);
    QWidget::enterEvent(event);
}

void AttachmentCardView::leaveEvent(QEvent *event)
{
    m_hovered = false;
    followHover();
    Q_EMIT hoverChanged(false);
    QWidget::leaveEvent(event);
}

bool AttachmentCardView::isOnBadge(const QPoint &point) const
{
    // While the badge is hidden its corner counts as part of the card, and its overhang as
    // nothing.
    return m_content.showRemoveButton && badgeRect().contains(point);
}

bool AttachmentCardView::hasButtonAt(const QPoint &point) const
{
    // The badge is tested as well because part of it lies outside the card.
    return isOnBadge(point) || cardRect().contains(point);
}

void AttachmentCardView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    // Badge and card overlap; remembering the badge here lets a press in the overlap remove rather
    // than open.
    m_pressedOnBadge = isOnBadge(at);
    m_pressed = hasButtonAt(at);
    m_pressPoint = at;
    // A press in the empty margin is left unaccepted and so goes on to the parent widget.
    event->setAccepted(m_pressed);
}

void AttachmentCardView::mouseMoveEvent(QMouseEvent *event)
{
    // Only a left press on the card itself, moved at least the platform's drag distance, starts a
    // drag; one on the badge does not.
    if (!m_reorderable || !m_pressed || m_pressedOnBadge || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The drag replaces the click: a release that still arrives must not open the attachment, nor
    // a further move start a second drag.
    m_pressed = false;
    auto *drag = new QDrag(this);
    drag->setMimeData(dragData(m_content.filename));
    drag->setPixmap(grab(cardRect()));
    // Returns when the drag is over, by which time the drop has been handled and the card's
    // surroundings may have changed. Nothing after it touches the card.
    drag->exec(Qt::MoveAction);
}

QMimeData *AttachmentCardView::dragData(const QString &storedName)
{
    // The caller owns the result; in a drag, QDrag::setMimeData() takes it over.
    auto *mime = new QMimeData;
    mime->setText(storedName);
    mime->setData(cellFormat, storedName.toUtf8());
    return mime;
}

void AttachmentCardView::setReorderable(bool reorderable)
{
    m_reorderable = reorderable;
    // One switch for both directions: a card that cannot be dragged takes no drops either.
    setAcceptDrops(reorderable);
}

void AttachmentCardView::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the format is checked here, so a card also accepts a drag of itself; dropEvent()
    // compares the names.
    if (event->mimeData()->hasFormat(cellFormat))
        event->acceptProposedAction();
    else
        event->ignore();
}

void AttachmentCardView::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(cellFormat)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Reverses the UTF-8 encoding done in dragData().
    const QString storedName = QString::fromUtf8(event->mimeData()->data(cellFormat));
    // A card dropped on itself changes nothing.
    if (!storedName.isEmpty() && storedName != m_content.filename)
        Q_EMIT cellDropped(storedName);
}

void AttachmentCardView::mouseReleaseEvent(QMouseEvent *event)
{
    // m_pressed is also false after a drag, which therefore ends without a click.
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Cleared before either signal, so that a slot finds the press already finished.
    m_pressed = false;
    const QPoint at = event->position().toPoint();
    if (m_pressedOnBadge) {
        // Both ends of the click must be on the badge: a press slid off it does nothing, even when
        // released over the card.
        if (isOnBadge(at))
            Q_EMIT removeRequested();
    } else if (cardRect().contains(at)) {
        // Only the release point is checked against the card, so a press on the card that ends in
        // the badge's overlapping corner still opens.
        Q_EMIT openRequested();
    }
}
