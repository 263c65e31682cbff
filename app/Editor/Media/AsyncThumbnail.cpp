#include "Editor/Media/AsyncThumbnail.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/Media/ImageCache.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
const qreal cornerRadius = 8;
}

AsyncThumbnail::AsyncThumbnail(QWidget *parent, ImageCache *cache) : QWidget(parent), m_cache(cache)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFixedSize(m_side, m_side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    followImage();
}

void AsyncThumbnail::followImage()
{
    // The placeholder turns its spinner for as long as there is no image, also after a load
    // that found none.
    if (m_image.isNull() && !m_spinner) {
        m_spinner = new DSSpinner(12, this, &DS::Colors::secondaryText);
        m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    } else if (!m_image.isNull() && m_spinner) {
        delete m_spinner;
        m_spinner = nullptr;
    }
}

void AsyncThumbnail::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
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
    m_loading = true;
    QPointer<AsyncThumbnail> self(this);
    cache().load(m_path, [self](const QImage &thumbnail) {
        if (!self)
            return;
        self->m_image = thumbnail;
        self->m_loading = false;
        self->followImage();
        self->update();
    });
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
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, cornerRadius, cornerRadius);

    if (m_image.isNull()) {
        painter.fillPath(shape, DS::Colors::controlBackground());
        return;
    }

    // Scaled to fill, centred, clipped to the rounded shape.
    painter.save();
    painter.setClipPath(shape);
    const QSizeF filled = QSizeF(m_image.size()).scaled(area.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(area.center().x() - filled.width() / 2, area.center().y() - filled.height() / 2, filled.width(),
                        filled.height());
    painter.drawImage(target, m_image);
    painter.restore();
    if (!m_fullSize) {
        painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::border(), 0.6), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}
