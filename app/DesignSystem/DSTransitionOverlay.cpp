#include "DesignSystem/DSTransitionOverlay.h"

#include "DesignSystem/DSMotion.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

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
        if (m_kind == Kind::crossFade)
            update();
        else
            update(piecesRegion());
    });
    connect(m_motion, &DSMotion::finished, this, [this] {
        hide();
        deleteLater();
    });
    stage->installEventFilter(this);
}

QPixmap DSTransitionOverlay::snapshot(QWidget *stage)
{
    return stage->grab();
}

QPixmap DSTransitionOverlay::pictureOf(QWidget *widget)
{
    // Only what the widget and its children paint: the stage shows through around them.
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap(widget->size() * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    widget->render(&pixmap, QPoint(), QRegion(), QWidget::DrawChildren);
    return pixmap;
}

DSTransitionOverlay *DSTransitionOverlay::crossFade(QWidget *stage, const DS::Animation &animation)
{
    if (!stage || !stage->isVisible())
        return nullptr;
    auto *overlay = new DSTransitionOverlay(stage, Kind::crossFade, animation, 0);
    overlay->m_stagePicture = snapshot(stage);
    overlay->start();
    return overlay;
}

DSTransitionOverlay *DSTransitionOverlay::enter(QWidget *stage, const QPixmap &stageBefore, const QList<Piece> &pieces,
                                                const DS::Animation &animation)
{
    if (!stage || !stage->isVisible() || pieces.isEmpty())
        return nullptr;
    auto *overlay = new DSTransitionOverlay(stage, Kind::enter, animation, longestDelayOf(pieces));
    overlay->m_stagePicture = stageBefore;
    for (const Piece &piece : pieces)
        overlay->m_pieces.append(Picture{pictureOf(piece.widget), QPointF(piece.widget->mapTo(stage, QPoint(0, 0))),
                                         piece.offset, int(piece.delay.count())});
    overlay->start();
    return overlay;
}

DSTransitionOverlay *DSTransitionOverlay::leave(QWidget *stage, const QList<Piece> &pieces,
                                                const DS::Animation &animation)
{
    if (!stage || !stage->isVisible() || pieces.isEmpty())
        return nullptr;
    auto *overlay = new DSTransitionOverlay(stage, Kind::leave, animation, longestDelayOf(pieces));
    for (const Piece &piece : pieces)
        overlay->m_pieces.append(Picture{pictureOf(piece.widget), QPointF(piece.widget->mapTo(stage, QPoint(0, 0))),
                                         piece.offset, int(piece.delay.count())});
    overlay->start();
    return overlay;
}

void DSTransitionOverlay::start()
{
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

qreal DSTransitionOverlay::progress() const
{
    return m_motion->value();
}

qreal DSTransitionOverlay::pieceProgress(int index) const
{
    const int delay = m_kind == Kind::crossFade ? 0 : m_pieces.at(index).delay;
    const int duration = std::max(1, int(m_animation.duration.count()));
    const qreal local = std::clamp((progress() * m_total - delay) / duration, 0.0, 1.0);
    return m_animation.curve.valueForProgress(local);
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

QRegion DSTransitionOverlay::piecesRegion() const
{
    QRegion region;
    for (const Picture &picture : m_pieces) {
        const QRectF place(picture.place, picture.pixmap.deviceIndependentSize());
        region += place.toAlignedRect();
        region += place.translated(picture.offset).toAlignedRect();
    }
    return region;
}

void DSTransitionOverlay::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    if (m_kind == Kind::crossFade) {
        painter.setOpacity(1.0 - pieceProgress(0));
        painter.drawPixmap(0, 0, m_stagePicture);
        return;
    }
    if (m_kind == Kind::enter) {
        // The stage as it was covers each live piece until its picture has arrived; a
        // piece that has arrived shows live.
        QRegion cover;
        for (int i = 0; i < m_pieces.size(); ++i) {
            if (pieceProgress(i) >= 1.0)
                continue;
            const Picture &picture = m_pieces.at(i);
            cover += QRectF(picture.place, picture.pixmap.deviceIndependentSize()).toAlignedRect();
        }
        painter.save();
        painter.setClipRegion(cover & event->region());
        painter.drawPixmap(0, 0, m_stagePicture);
        painter.restore();
    }
    for (int i = 0; i < m_pieces.size(); ++i) {
        if (m_kind == Kind::enter && pieceProgress(i) >= 1.0)
            continue;
        painter.setOpacity(pieceOpacity(i));
        painter.drawPixmap(piecePosition(i), m_pieces.at(i).pixmap);
    }
}

bool DSTransitionOverlay::eventFilter(QObject *watched, QEvent *event)
{
    // A picture of a stage that changed size no longer matches it.
    if (watched == parent() && (event->type() == QEvent::Resize || event->type() == QEvent::Hide))
        finish();
    return QWidget::eventFilter(watched, event);
}
