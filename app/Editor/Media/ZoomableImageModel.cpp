/*
 * Holds a viewer's current index, its zoom and pan, and a map from index to decoded image. Paging
 * resets the zoom and then loads; wheel zooms, ended pinches and resizes go through sharpen(),
 * which asks for a new decode once the side needed outgrows the side last requested. Results
 * return through the continuation in decode(), which updates the map and emits changed(). Gestures
 * start from the committed m_lastScale and m_lastOffset while m_scale and m_offset hold the live
 * values, so a pinch or drag needs its end call to commit.
 */
#include "Editor/Media/ZoomableImageModel.h"

#include "Core/Concurrency/Background.h"
#include "Editor/Media/ImageFileReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

ZoomableImageModel::ZoomableImageModel(QStringList paths, int startIndex, QObject *parent)
    : QObject(parent), m_paths(std::move(paths))
{
    const int last = std::max<int>(int(m_paths.size()) - 1, 0);
    // An empty list gives index 0, which currentPath() and loadCurrent() then reject by their
    // range checks.
    m_startIndex = std::max(std::min(last, startIndex), 0);
    m_currentIndex = m_startIndex;
    m_decoder = [](const QString &path, int maxSide) {
        return Background::run([path, maxSide] { return ImageFileReader::read(path, maxSide); });
    };
    m_copier = [](const QImage &image) { QGuiApplication::clipboard()->setImage(image); };
}

std::optional<QString> ZoomableImageModel::currentPath() const
{
    if (m_currentIndex < 0 || m_currentIndex >= m_paths.size())
        return std::nullopt;
    return m_paths.at(m_currentIndex);
}

QString ZoomableImageModel::counterText() const
{
    return QString::number(m_currentIndex + 1) + QStringLiteral(" / ") + QString::number(m_paths.size());
}

QSizeF ZoomableImageModel::currentImageSize() const
{
    const QImage image = currentImage();
    return image.isNull() ? QSizeF(0, 0) : QSizeF(image.size());
}

void ZoomableImageModel::setContainerSize(const QSizeF &size)
{
    // The zoom is not redone here: the next zoom or pan step clamps against the new size.
    m_containerSize = size;
    sharpen();
}

void ZoomableImageModel::setPixelRatio(qreal ratio)
{
    m_pixelRatio = ratio > 0 ? ratio : 1.0;
    sharpen();
}

int ZoomableImageModel::shownSide() const
{
    // Before the container has a size: a screen's worth.
    constexpr qreal fallbackSide = 2048;
    const qreal container = std::max(m_containerSize.width(), m_containerSize.height());
    const qreal fit = container > 0 ? container * m_pixelRatio : fallbackSide;
    // Zoomed, in steps of twice the fitted size.
    const qreal zoom = std::exp2(std::ceil(std::log2(std::max(m_scale, 1.0) - 0.001)));
    return int(std::min<qreal>(std::ceil(fit * std::max(zoom, 1.0)), maxDecodeSide));
}

void ZoomableImageModel::decode(int index, int side)
{
    // Recorded before the decode starts: an entry with a null image marks a first decode in
    // progress, and sharpen() compares against this side so that it does not request the same one
    // twice.
    m_decoded[index].side = side;
    m_decoder(m_paths.at(index), side).then(this, [this, index, side](const QImage &image) {
        Decoded &decoded = m_decoded[index];
        // A decode overtaken by a larger one is dropped.
        if (side < decoded.side)
            return;
        if (!image.isNull()) {
            decoded.image = image;
            // The decoder never enlarges, so a result smaller than asked means the file has no
            // more pixels: 1500 x 1000 for a side of 2000 is complete.
            decoded.complete = std::max(image.width(), image.height()) < side;
        } else if (decoded.image.isNull()) {
            // Dropping the entry lets a later visit try the file again. When a sharper decode
            // fails instead, the earlier image stays.
            m_decoded.remove(index);
        }
        // A load of an index no longer shown fills the map without touching the flag.
        if (index == m_currentIndex)
            m_didFinishLoading = true;
        notify();
    });
}

void ZoomableImageModel::sharpen()
{
    const auto decoded = m_decoded.constFind(m_currentIndex);
    if (decoded == m_decoded.constEnd() || decoded->complete || decoded->image.isNull())
        return;
    const int side = shownSide();
    if (side > decoded->side)
        decode(m_currentIndex, side);
}

QString ZoomableImageModel::zoomLabelText() const
{
    return QString::number(int(m_scale * 100)) + QLatin1Char('%');
}

void ZoomableImageModel::loadCurrent()
{
    const int index = m_currentIndex;
    const auto decoded = m_decoded.constFind(index);
    if (decoded != m_decoded.constEnd()) {
        // Without an image yet the first decode is still running.
        m_didFinishLoading = !decoded->image.isNull();
        notify();
        sharpen();
        return;
    }
    if (index < 0 || index >= m_paths.size())
        return;
    m_didFinishLoading = false;
    notify();
    decode(index, shownSide());
}

void ZoomableImageModel::goPrevious()
{
    if (m_paths.isEmpty())
        return;
    m_currentIndex = m_currentIndex == 0 ? int(m_paths.size()) - 1 : m_currentIndex - 1;
    // Must come before loadCurrent(), because shownSide() reads m_scale and would otherwise size
    // the new image's decode for the old zoom.
    resetZoom();
    loadCurrent();
}

void ZoomableImageModel::goNext()
{
    if (m_paths.isEmpty())
        return;
    m_currentIndex = m_currentIndex == m_paths.size() - 1 ? 0 : m_currentIndex + 1;
    resetZoom();
    loadCurrent();
}

bool ZoomableImageModel::handleArrowKey(int key)
{
    if (!hasMultiple() || (key != Qt::Key_Left && key != Qt::Key_Right))
        return false;
    key == Qt::Key_Left ? goPrevious() : goNext();
    return true;
}

QPointF ZoomableImageModel::clampedOffset(const QPointF &proposed, const QSizeF &imageSize,
                                          const QSizeF &containerSize) const
{
    if (m_scale <= 1 || containerSize.width() <= 0 || containerSize.height() <= 0 || imageSize.width() <= 0
        || imageSize.height() <= 0)
        return {};
    // Image 2000 x 1000 in a container of 1000 x 800 fits at 0.5; at scale 2 it is drawn 2000 x
    // 1000, so x may move 500 either way and y 100. The result depends on m_scale, so callers set
    // the new scale first. The floor of 0 centres an axis that does not fill the container and
    // keeps the clamp bounds in order.
    const qreal fit = std::min(containerSize.width() / imageSize.width(), containerSize.height() / imageSize.height());
    const qreal limitX = std::max(0.0, (imageSize.width() * fit * m_scale - containerSize.width()) / 2);
    const qreal limitY = std::max(0.0, (imageSize.height() * fit * m_scale - containerSize.height()) / 2);
    return {std::clamp(proposed.x(), -limitX, limitX), std::clamp(proposed.y(), -limitY, limitY)};
}

void ZoomableImageModel::zoomTo(qreal target, const QPointF &anchor)
{
    const qreal t = std::clamp(target, minScale, maxScale);
    const QSizeF c = m_containerSize;
    if (std::abs(t - m_scale) <= 0.001 || c.width() <= 0 || c.height() <= 0)
        return;
    const QPointF d(anchor.x() - c.width() / 2, anchor.y() - c.height() / 2);
    // The image point under the anchor, measured from the centre at 1x. Zooming from 1x to 3x with
    // the anchor 200 right of centre gives p = 200 and an offset of 200 - 600 = -400, which puts
    // that point back at 200. Clamping afterwards may still shift it near an edge.
    const QPointF p((d.x() - m_offset.x()) / m_scale, (d.y() - m_offset.y()) / m_scale);
    const QPointF proposed(d.x() - t * p.x(), d.y() - t * p.y());
    m_zoomMotion = t == 1.0 ? ZoomMotion::hover : ZoomMotion::quick;
    m_scale = t;
    m_lastScale = t;
    m_offset = clampedOffset(proposed, currentImageSize(), c);
    m_lastOffset = m_offset;
    notify();
    sharpen();
}

void ZoomableImageModel::wheel(qreal verticalDelta, bool precise, const QPointF &anchor)
{
    const qreal step = precise ? 1.08 : 1.2;
    zoomTo(m_scale * (verticalDelta > 0 ? step : 1 / step), anchor);
}

void ZoomableImageModel::pinchChanged(qreal factor)
{
    m_zoomMotion = ZoomMotion::immediate;
    // The factor counts from the pinch's start, so it multiplies the committed scale: from 2x,
    // factors 1.1 and 1.2 give 2.2 and 2.4 rather than compounding. The offset is clamped only in
    // pinchEnded().
    m_scale = std::min(std::max(m_lastScale * factor, minScale), maxScale);
    notify();
}

void ZoomableImageModel::pinchEnded()
{
    m_lastScale = m_scale;
    if (m_scale <= 1.001) {
        resetZoom();
    } else {
        m_zoomMotion = ZoomMotion::immediate;
        m_offset = clampedOffset(m_offset, currentImageSize(), m_containerSize);
        m_lastOffset = m_offset;
    }
    notify();
    sharpen();
}

void ZoomableImageModel::panChanged(const QPointF &translation)
{
    if (m_scale <= 1)
        return;
    m_zoomMotion = ZoomMotion::immediate;
    // The translation is the whole drag so far, hence added to the committed offset; adding it to
    // m_offset would count earlier movement again.
    m_offset = clampedOffset(m_lastOffset + translation, currentImageSize(), m_containerSize);
    notify();
}

void ZoomableImageModel::panEnded()
{
    m_lastOffset = m_offset;
}

void ZoomableImageModel::doubleClicked(const QPointF &at)
{
    zoomTo(m_scale > 1.0001 ? 1.0 : 3.0, at);
}

void ZoomableImageModel::singleClicked()
{
    if (m_scale <= 1)
        Q_EMIT dismissRequested();
}

void ZoomableImageModel::copyCurrentImage()
{
    const std::optional<QString> path = currentPath();
    if (!path)
        return;
    m_decoder(*path, ImageFileReader::copySide).then(this, [this](const QImage &image) {
        if (image.isNull())
            return;
        m_copier(image);
        // A second copy cancels the first timer, which would otherwise end the new feedback early:
        // copies at 0 s and 1 s keep it until 2.2 s, not 1.2 s.
        if (m_cancelFeedback)
            m_cancelFeedback();
        m_copiedFeedback = true;
        notify();
        m_cancelFeedback = m_scheduler(this, 1200ms, [this] {
            m_cancelFeedback = nullptr;
            m_copiedFeedback = false;
            notify();
        });
    });
}

void ZoomableImageModel::resetZoom()
{
    m_zoomMotion = ZoomMotion::hover;
    m_scale = 1;
    m_lastScale = 1;
    m_offset = {};
    m_lastOffset = {};
    notify();
}
