#include "DesignSystem/DSTransitionOverlay.h"

#include "DesignSystem/DSMotion.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

// The part of `widget` its window shows, in its own coordinates: its rectangle cut by every
// ancestor's.
QRect shownPart(const QWidget *widget)
{
    QRect shown = widget->rect();
    QPoint offset;
    for (const QWidget *child = widget; !child->isWindow() && child->parentWidget(); child = child->parentWidget()) {
        offset += child->pos();
        shown &= child->parentWidget()->rect().translated(-offset);
    }
    return shown;
}

int longestDelayOf(const QList<DSTransitionOverlay::Piece> &pieces)
{
    qint64 longest = 0;
    for (const auto &piece : pieces)
        longest = std::max<qint64>(longest, piece.delay.count());
    return int(longest);
}

} // namespace

DSTransitionOverlay::DSTransitionOverlay(QWidget *stage, Kind kind, const DS::Animation &animation, int longestDelay)
    : QWidget(stage), m_kind(kind), m_animation(animation),
      m_total(std::max(1, int(animation.duration.count()) + longestDelay)), m_motion(new DSMotion(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(stage->rect());
    // The pieces' rectangles are all that changes from frame to frame.
    m_motion->setRepaintsOwner(false);
    connect(m_motion, &DSMotion::valueChanged, this, [this] {
        if (m_kind == Kind::crossFade) {
            update();
            return;
        }
        followLivePieces();
        repaintPieces();
    });
    connect(m_motion, &DSMotion::finished, this, [this] {
        hide();
        deleteLater();
    });
    stage->installEventFilter(this);
}

QPixmap DSTransitionOverlay::snapshot(QWidget *stage)
{
    return pictureOf(stage);
}

QPixmap DSTransitionOverlay::pictureOf(QWidget *widget, const QRect &part)
{
    // Only what the widget and its children paint: the stage shows through around them.
    const QRect source = part.isNull() ? widget->rect() : part;
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap(source.size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    if (!source.isEmpty())
        widget->render(&pixmap, QPoint(), QRegion(source), QWidget::DrawChildren);
    return pixmap;
}

DSTransitionOverlay *DSTransitionOverlay::crossFade(QWidget *stage, const DS::Animation &animation)
{
    if (!stage || !stage->isVisible())
        return nullptr;
    // Only the part on screen is pictured: a stage far taller than its window (a card unfolded
    // over a long body) would otherwise be laid out and drawn whole, the hidden rest too.
    const QRect shown = shownPart(stage);
    DSTransitionOverlay *overlay = crossFade(stage, pictureOf(stage, shown), animation);
    overlay->m_stageOrigin = shown.topLeft();
    return overlay;
}

DSTransitionOverlay *DSTransitionOverlay::crossFade(QWidget *stage, const QPixmap &stageBefore,
                                                    const DS::Animation &animation)
{
    if (!stage || !stage->isVisible())
        return nullptr;
    auto *overlay = new DSTransitionOverlay(stage, Kind::crossFade, animation, 0);
    overlay->m_stagePicture = stageBefore;
    overlay->start();
    return overlay;
}

DSTransitionOverlay *DSTransitionOverlay::make(QWidget *stage, Kind kind, const QList<Piece> &pieces,
                                               const DS::Animation &animation)
{
    if (!stage || !stage->isVisible() || pieces.isEmpty())
        return nullptr;
    auto *overlay = new DSTransitionOverlay(stage, kind, animation, longestDelayOf(pieces));
    for (const Piece &piece : pieces)
        overlay->m_pieces.append(Picture{pictureOf(piece.widget), QPointF(piece.widget->mapTo(stage, QPoint(0, 0))),
                                         piece.offset, int(piece.delay.count()),
                                         kind == Kind::enter ? piece.widget : nullptr, piece.scale});
    return overlay;
}

DSTransitionOverlay *DSTransitionOverlay::enter(QWidget *stage, const QPixmap &stageBefore, const QList<Piece> &pieces,
                                                const DS::Animation &animation)
{
    DSTransitionOverlay *overlay = make(stage, Kind::enter, pieces, animation);
    if (overlay) {
        overlay->m_stagePicture = stageBefore;
        overlay->start();
    }
    return overlay;
}

DSTransitionOverlay *DSTransitionOverlay::enter(QWidget *stage, const QColor &behind, const QList<Piece> &pieces,
                                                const DS::Animation &animation)
{
    DSTransitionOverlay *overlay = make(stage, Kind::enter, pieces, animation);
    if (overlay) {
        overlay->m_behind = behind;
        overlay->start();
    }
    return overlay;
}

DSTransitionOverlay *DSTransitionOverlay::leave(QWidget *stage, const QList<Piece> &pieces,
                                                const DS::Animation &animation)
{
    DSTransitionOverlay *overlay = make(stage, Kind::leave, pieces, animation);
    if (overlay)
        overlay->start();
    return overlay;
}

void DSTransitionOverlay::start()
{
    m_piecesDrawn = piecesRegion();
    raise();
    show();
    // The overlay's own clock runs evenly; each piece follows the animation's curve from
    // its delay on.
    m_motion->animateTo(1.0, DS::Animation{std::chrono::milliseconds(m_total), QEasingCurve(QEasingCurve::Linear)});
}

void DSTransitionOverlay::finish()
{
    m_motion->finish();
}

void DSTransitionOverlay::setClipArea(const QRect &area)
{
    m_clip = area;
    update();
}

void DSTransitionOverlay::passUnderOtherWidgets()
{
    m_underOtherWidgets = true;
    update();
}

void DSTransitionOverlay::movePieces(QPointF delta)
{
    for (Picture &picture : m_pieces)
        if (!picture.live)
            picture.place += delta;
    repaintPieces();
}

void DSTransitionOverlay::repaintPieces()
{
    // The pictures leave where they were drawn and show where they are now.
    update(m_piecesDrawn);
    m_piecesDrawn = piecesRegion();
    update(m_piecesDrawn);
}

void DSTransitionOverlay::followLivePieces()
{
    QWidget *stage = parentWidget();
    for (int i = 0; i < m_pieces.size(); ++i) {
        Picture &picture = m_pieces[i];
        if (!picture.live)
            continue;
        if (!picture.live->isVisible()) {
            // A piece hidden again (its row scrolled away) has nothing left to arrive at.
            picture.live = nullptr;
            picture.pixmap = QPixmap();
            continue;
        }
        picture.place = QPointF(picture.live->mapTo(stage, QPoint(0, 0)));
        // What the live piece shows may change while it comes in (a field typed into, a list
        // that fills): its picture is taken anew each frame, so it never shows an older look.
        // Never while painting: rendering delivers the window's pending moves and resizes, whose
        // handlers would move widgets in the middle of the window's paint.
        if (!hasArrived(i))
            picture.pixmap = pictureOf(picture.live);
    }
}

qreal DSTransitionOverlay::progress() const
{
    return m_motion->value();
}

qreal DSTransitionOverlay::pieceTime(int index) const
{
    const int delay = m_kind == Kind::crossFade ? 0 : m_pieces.at(index).delay;
    const int duration = std::max(1, int(m_animation.duration.count()));
    return std::clamp((progress() * m_total - delay) / duration, 0.0, 1.0);
}

bool DSTransitionOverlay::hasArrived(int index) const
{
    // A spring may pass its end on the way; a piece has arrived only when its time is up.
    return pieceTime(index) >= 1.0;
}

qreal DSTransitionOverlay::pieceProgress(int index) const
{
    const qreal time = pieceTime(index);
    return time >= 1.0 ? 1.0 : m_animation.curve.valueForProgress(time);
}

qreal DSTransitionOverlay::pieceOpacity(int index) const
{
    const qreal t = pieceProgress(index);
    return m_kind == Kind::enter ? t : 1.0 - t;
}

QPointF DSTransitionOverlay::piecePosition(int index) const
{
    const Picture &picture = m_pieces.at(index);
    const qreal t = pieceProgress(index);
    return picture.place + picture.offset * (m_kind == Kind::enter ? 1.0 - t : t);
}

qreal DSTransitionOverlay::pieceScale(int index) const
{
    const qreal t = pieceProgress(index);
    return DSMotion::mix(m_pieces.at(index).scale, 1.0, m_kind == Kind::enter ? t : 1.0 - t);
}

QRect DSTransitionOverlay::drawnRect(int index) const
{
    // The picture scaled about its centre where it stands now, which a spring carries past
    // the ends of its way, with a pixel for the smoothed edge.
    const QRectF place(piecePosition(index), m_pieces.at(index).pixmap.deviceIndependentSize());
    QRectF drawn(QPointF(), place.size() * pieceScale(index));
    drawn.moveCenter(place.center());
    return drawn.toAlignedRect().adjusted(-1, -1, 1, 1);
}

QRegion DSTransitionOverlay::piecesRegion() const
{
    QRegion region;
    for (int i = 0; i < m_pieces.size(); ++i) {
        region += drawnRect(i);
        // The stage's old look covers an entering piece's live place until it has arrived.
        if (m_kind == Kind::enter)
            region += QRectF(m_pieces.at(i).place, m_pieces.at(i).pixmap.deviceIndependentSize()).toAlignedRect();
    }
    return region;
}

QRegion DSTransitionOverlay::otherWidgetsRegion() const
{
    QRegion others;
    for (QObject *child : parentWidget()->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || !widget->isVisible() || qobject_cast<DSTransitionOverlay *>(widget))
            continue;
        const bool live = std::any_of(m_pieces.cbegin(), m_pieces.cend(),
                                      [widget](const Picture &picture) { return picture.live == widget; });
        if (!live)
            others += widget->geometry();
    }
    return others;
}

void DSTransitionOverlay::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QRegion clip = m_clip.isNull() ? event->region() : event->region() & m_clip;
    if (m_underOtherWidgets)
        clip -= otherWidgetsRegion();
    painter.setClipRegion(clip);
    if (m_kind == Kind::crossFade) {
        painter.setOpacity(1.0 - pieceProgress(0));
        painter.drawPixmap(m_stageOrigin, m_stagePicture);
        return;
    }
    if (m_kind == Kind::enter) {
        // The stage as it was covers each live piece until its picture has arrived; a
        // piece that has arrived shows live.
        QRegion cover;
        for (int i = 0; i < m_pieces.size(); ++i) {
            if (hasArrived(i))
                continue;
            const Picture &picture = m_pieces.at(i);
            cover += QRectF(picture.place, picture.pixmap.deviceIndependentSize()).toAlignedRect();
        }
        painter.save();
        painter.setClipRegion(cover, Qt::IntersectClip);
        if (m_stagePicture.isNull())
            painter.fillRect(rect(), m_behind);
        else
            painter.drawPixmap(0, 0, m_stagePicture);
        painter.restore();
    }
    for (int i = 0; i < m_pieces.size(); ++i) {
        if (m_kind == Kind::enter && hasArrived(i))
            continue;
        const QPixmap &pixmap = m_pieces.at(i).pixmap;
        const QRectF place(piecePosition(i), pixmap.deviceIndependentSize());
        painter.save();
        painter.setOpacity(std::clamp(pieceOpacity(i), 0.0, 1.0));
        painter.translate(place.center());
        painter.scale(pieceScale(i), pieceScale(i));
        painter.drawPixmap(QPointF(-place.width() / 2, -place.height() / 2), pixmap);
        painter.restore();
    }
}

bool DSTransitionOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Hide)
        finish();
    // The pictures stay where they were while the stage grows or shrinks around them (a
    // card making room for what it unfolds).
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(static_cast<QWidget *>(parent())->rect());
    return QWidget::eventFilter(watched, event);
}
