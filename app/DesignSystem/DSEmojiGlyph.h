#pragma once

#include <QFont>
#include <QString>

class QPainter;
class QRectF;

// A colour emoji measured and drawn from a picture made once per font and pixel ratio.
// Colour glyphs are decoded from their embedded images on every measure and every draw, a
// cost a card with several tags would pay on each layout pass and each frame. Main thread.
class DSEmojiGlyph {
public:
    DSEmojiGlyph(const QString &emoji, const QFont &font);

    qreal advance() const;
    // Where drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, emoji) would draw it, in the
    // painter's pen colour.
    void draw(QPainter &painter, const QRectF &rect) const;

    // How many pictures the cache holds (one per emoji, font, pixel ratio and colour drawn).
    static int cachedPictureCount();

private:
    QString m_emoji;
    QFont m_font;
};
