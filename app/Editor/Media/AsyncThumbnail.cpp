/*
 * Shows one image file as a rounded thumbnail, or a placeholder until the cache has answered.
 * Setting a path only stores it; the load starts at once if the widget is visible, otherwise when
 * it is shown. The cache's callback sets the image, missing and loading flags together, after
 * which followImage() creates or removes the spinner and a repaint picks picture, symbol or plain
 * placeholder. Code that changes the image or the missing flag must call followImage() afterwards,
 * or the spinner no longer matches them.
 */
#include "Editor/Media/AsyncThumbnail.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/Media/ImageCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>

namespace {
const qreal cornerRadius = 8;
}

AsyncThumbnail::AsyncThumbnail(QWidget *parent, ImageCache *cache) : QWidget(parent), m_cache(cache)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Sized before followImage(), which centres the spinner by the widget's current width and
    // height.
    setFixedSize(m_side, m_side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followImage();
}

void AsyncThumbnail::followImage()
{
    // The spinner turns only while an image may still come: a file found missing would
    // otherwise keep it turning, and the window repainting, for as long as it is in view.
    const bool waiting = m_image.isNull() && !m_missing;
    if (waiting && !m_spinner) {
        m_spinner = new DSSpinner(12, this, &DS::Colors::secondaryText);
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
        // A child created after its parent is shown stays hidden until it is shown itself.
        m_spinner->show();
    } else if (!waiting && m_spinner) {
        delete m_spinner;
        m_spinner = nullptr;
    }
}

void AsyncThumbnail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the spinner, so it is centred again by hand.
    if (m_spinner)
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
}

ImageCache &AsyncThumbnail::cache() const
{
    return m_cache ? *m_cache : ImageCache::shared();
}

void AsyncThumbnail::setFilePath(const QString &path)
{
    if (path == m_path)
        return;
    m_path = path;
    // The new file has not been tried yet, so the symbol gives way to the spinner. During a load
    // the flag is left alone, as the callback sets it anyway.
    if (!m_loading && m_missing) {
        m_missing = false;
        followImage();
        update();
    }
    if (isVisible())
        load();
}

void AsyncThumbnail::setThumbnailSide(int side)
{
    m_side = side;
    if (!m_fullSize)
        setFixedSize(side, side);
    update();
}

void AsyncThumbnail::setFullSize(bool fullSize)
{
    m_fullSize = fullSize;
    if (fullSize) {
        // setFixedSize() pinned both minimum and maximum; the expanding policy has no effect until
        // they are released.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFixedSize(m_side, m_side);
    }
    update();
}

QSize AsyncThumbnail::sizeHint() const
{
    return QSize(m_side, m_side);
}

void AsyncThumbnail::load()
{
    if (m_loading || m_path.isEmpty())
        return;
    // Set before asking the cache, so that an answer given at once would still leave it false.
    // m_missing stays as it was: a retry keeps showing the symbol, not the spinner.
    m_loading = true;
    QPointer<AsyncThumbnail> self(this);
    // In the screen's pixels, so that a dense screen draws the picture sharp.
    cache().load(
        m_path,
        [self](const QImage &thumbnail) {
            // The answer may come after the widget is gone.
            if (!self)
                return;
            // A null result replaces the old picture too, so a failed load ends in the
            // placeholder.
            self->m_image = thumbnail;
            self->m_missing = thumbnail.isNull();
            self->m_loading = false;
            self->followImage();
            self->update();
        },
        devicePixelRatioF());
}

void AsyncThumbnail::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    load();
}

void AsyncThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by half a pixel so that the outline, 1 wide and centred on the path, stays inside the
    // widget: at side 72 the path runs from 0.5 to 71.5.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, cornerRadius, cornerRadius);

    if (m_image.isNull()) {
        painter.fillPath(shape, DS::Colors::controlBackground());
        if (m_missing) {
            // In place of the picture: its symbol, in the cell's outline.
            const int side = qRound(std::clamp(std::min(area.width(), area.height()) * 0.28, 12.0, 28.0));
            // The side is 28% of the shorter edge: a cell of 72 gives 71 * 0.28 = 19.88, so 20.
            // Below about 43 the lower limit of 12 holds, above 100 the upper one of 28.
            const QRectF symbol(area.center() - QPointF(side / 2.0, side / 2.0), QSizeF(side, side));
            painter.drawPixmap(symbol.topLeft(),
                               DS::Icons::tinted(QStringLiteral("photo"), QSize(side, side), DS::Colors::tertiaryText(),
                                                 devicePixelRatioF()));
            paintOutline(painter, shape);
        }
        return;
    }

    // Scaled to fill, centred, clipped to the rounded shape.
    painter.save();
    painter.setClipPath(shape);
    // The image covers the area and the excess is clipped: 200x100 in 71x71 becomes 142x71, losing
    // 35.5 on the left and right.
    const QSizeF filled = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.center().x() - filled.width() / 2, area.center().y() - filled.height() / 2, filled.width(),
                        filled.height());
    painter.drawImage(target, m_image);
    // The clip ends here, or it would cut off the outer half of the outline.
    painter.restore();
    paintOutline(painter, shape);
}

void AsyncThumbnail::paintOutline(QPainter &painter, const QPainterPath &shape) const
{
    if (m_fullSize)
        return;
    painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::border(), 0.6), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}
