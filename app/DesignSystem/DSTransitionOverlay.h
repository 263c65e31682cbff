#pragma once

#include "DesignSystem/DSAnimation.h"

#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <chrono>

class DSMotion;

// Pictures drawn over a widget (the stage) while the live widgets in it change, so a change
// shows as a fade or a slide without fading or moving those widgets: they already sit in
// their final places and take every click, the pictures take none. Used where a whole group
// of widgets comes, goes or changes, which cannot fade by painting itself. The overlay
// removes itself when its motion ends, and ends it at once when the stage is hidden; when the
// stage changes size the pictures stay where they are.
class DSTransitionOverlay : public QWidget {
    Q_OBJECT
public:
    // A widget inside the stage that comes or goes: it moves from (or to) `offset` away from
    // its place, grows from (or shrinks to) `scale` about its centre and fades in (or out),
    // starting `delay` after the others.
    struct Piece {
        QWidget *widget = nullptr;
        QPointF offset;
        std::chrono::milliseconds delay{0};
        qreal scale = 1.0;
    };

    // What `stage` and its children paint now, clear where they paint nothing. A stage that
    // paints its own background gives a cross-fade from old to new; over a clear one the old
    // look fades out over the new. Take it before a change; enter() needs an opaque one.
    static QPixmap snapshot(QWidget *stage);

    // The stage's present look fades out over whatever it shows next: call just before the
    // change. Only the part of the stage its window shows is pictured. Nothing happens (and
    // null is returned) while the stage is hidden.
    static DSTransitionOverlay *crossFade(QWidget *stage, const DS::Animation &animation);
    // The same from `stageBefore`, the stage's look taken through a parent that paints the
    // background (for a stage that paints none of its own): the old look covers the new one
    // and gives way to it.
    static DSTransitionOverlay *crossFade(QWidget *stage, const QPixmap &stageBefore, const DS::Animation &animation);
    // The pieces were just shown in their final places: each moves in from its offset and
    // fades in, over the stage as it looked before (`stageBefore`), which hides the live
    // piece until its picture has arrived. The pictures follow their live pieces (a layout
    // that settles a moment later, a list that scrolls, a field typed into): each is taken
    // anew at every frame, and painting only draws the pictures taken.
    static DSTransitionOverlay *enter(QWidget *stage, const QPixmap &stageBefore, const QList<Piece> &pieces,
                                      const DS::Animation &animation);
    // The same over a plain colour: what lies behind the pieces once they have arrived (the
    // background of a list the pieces are new rows of).
    static DSTransitionOverlay *enter(QWidget *stage, const QColor &behind, const QList<Piece> &pieces,
                                      const DS::Animation &animation);
    // The pieces are about to be hidden: each moves away to its offset and fades out over
    // what the stage shows without them. Call before hiding them.
    static DSTransitionOverlay *leave(QWidget *stage, const QList<Piece> &pieces, const DS::Animation &animation);

    // How far the whole transition is, 0 to 1.
    qreal progress() const;
    // How far one piece is along its own curve, 0 to 1 (for a cross-fade: the old look's
    // fade).
    qreal pieceProgress(int index) const;
    int pieceCount() const { return int(m_pieces.size()); }
    // The picture's opacity and where it is drawn, in stage coordinates.
    qreal pieceOpacity(int index) const;
    QPointF piecePosition(int index) const;
    qreal pieceScale(int index) const;
    // The picture drawn for a piece, as last drawn.
    QPixmap piecePicture(int index) const { return m_pieces.at(index).pixmap; }
    // Ends the transition at once and removes the overlay.
    void finish();
    // The stage's content moved by `delta` (a list scrolled): the pictures of pieces that
    // went move with it.
    void movePieces(QPointF delta);
    // Pictures are drawn only inside `area` of the stage (the row the pieces move in).
    void setClipArea(const QRect &area);
    // The pictures pass under the stage's other shown widgets instead of over them: rows that
    // come or go among rows that stay, which stand in their final places at once.
    void passUnderOtherWidgets();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Kind { crossFade, enter, leave };
    struct Picture {
        QPixmap pixmap;
        QPointF place; // stage coordinates of the live widget
        QPointF offset;
        int delay = 0;
        QPointer<QWidget> live; // an entering piece, followed where it goes
        qreal scale = 1.0;
    };

    DSTransitionOverlay(QWidget *stage, Kind kind, const DS::Animation &animation, int longestDelay);
    // What `widget` paints inside `part` (the whole widget for a null one).
    static QPixmap pictureOf(QWidget *widget, const QRect &part = QRect());
    static DSTransitionOverlay *make(QWidget *stage, Kind kind, const QList<Piece> &pieces,
                                     const DS::Animation &animation);
    // Where the pictures are drawn at this point of the motion.
    QRegion piecesRegion() const;
    QRect drawnRect(int index) const;
    void repaintPieces();
    // Where the stage's shown widgets other than the live pieces and the overlays lie.
    QRegion otherWidgetsRegion() const;
    // Each entering piece's place and picture as it is now; never called while painting.
    void followLivePieces();
    qreal pieceTime(int index) const;
    bool hasArrived(int index) const;
    void start();

    Kind m_kind;
    DS::Animation m_animation;
    int m_total;
    QPixmap m_stagePicture;
    // Where the stage's picture goes: a cross-fade pictures only the part of the stage shown.
    QPoint m_stageOrigin;
    QColor m_behind;
    QRect m_clip;
    bool m_underOtherWidgets = false;
    QList<Picture> m_pieces;
    // Where the pictures were drawn last, to be repainted when they move on.
    QRegion m_piecesDrawn;
    DSMotion *m_motion;
};
