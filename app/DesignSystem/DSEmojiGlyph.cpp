/*
 * Keeps two caches for the process, one of text measures by font and emoji, one of pictures by
 * those plus pixel ratio and pen colour. draw() measures first, paints the emoji into a pixmap on
 * a miss, and then draws that pixmap. Neither cache is locked.
 */
#include "DesignSystem/DSEmojiGlyph.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QRectF>

#include <cmath>

namespace {

struct Metrics {
    qreal advance = 0;
    qreal lineHeight = 0;
};

QString keyOf(const QString &emoji, const QFont &font)
{
    return font.key() + QLatin1Char('\n') + emoji;
}

const Metrics &metricsOf(const QString &emoji, const QFont &font)
{
    static QHash<QString, Metrics> measured;
    const QString key = keyOf(emoji, font);
    auto found = measured.find(key);
    if (found == measured.end()) {
        const QFontMetricsF metrics(font);
        found = measured.insert(key, Metrics{metrics.horizontalAdvance(emoji), metrics.height()});
    }
    // The reference points into the hash and holds only until another emoji or font is inserted.
    return *found;
}

QHash<QString, QPixmap> &pictures()
{
    static QHash<QString, QPixmap> made;
    return made;
}

} // namespace

DSEmojiGlyph::DSEmojiGlyph(const QString &emoji, const QFont &font) : m_emoji(emoji), m_font(font) {}

qreal DSEmojiGlyph::advance() const
{
    return metricsOf(m_emoji, m_font).advance;
}

void DSEmojiGlyph::draw(QPainter &painter, const QRectF &rect) const
{
    const Metrics &metrics = metricsOf(m_emoji, m_font);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The pen colour is part of the key for fonts that draw the emoji as a plain glyph.
    const QColor colour = painter.pen().color();
    const QString key = keyOf(m_emoji, m_font) + QLatin1Char('@') + QString::number(ratio) + QLatin1Char(' ')
        + QString::number(colour.rgba(), 16);
    auto picture = pictures().find(key);
    if (picture == pictures().end()) {
        // Rounded up, with one spare unit of width: an advance of 16.4 gives 18, or 36 device
        // pixels at ratio 2.
        const QSizeF size(std::ceil(metrics.advance) + 1, std::ceil(metrics.lineHeight));
        QPixmap made((size * ratio).toSize());
        made.setDevicePixelRatio(ratio);
        made.fill(Qt::transparent);
        QPainter onPicture(&made);
        onPicture.setFont(m_font);
        onPicture.setPen(colour);
        onPicture.drawText(QRectF(QPointF(), size), Qt::AlignLeft | Qt::AlignVCenter, m_emoji);
        // Painting ends before the pixmap is shared with the cache and drawn from.
        onPicture.end();
        picture = pictures().insert(key, made);
    }
    // drawText centres the line box in the rectangle; the picture is that line box.
    const QSizeF size = picture->deviceIndependentSize();
    // A picture 16 high in a rectangle 20 high starts 2 below its top; one taller than the
    // rectangle sticks out equally above and below.
    painter.drawPixmap(QPointF(rect.left(), rect.top() + (rect.height() - size.height()) / 2), *picture);
}

int DSEmojiGlyph::cachedPictureCount()
{
    return int(pictures().size());
}
