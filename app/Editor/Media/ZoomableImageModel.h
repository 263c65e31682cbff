#pragma once

#include "Core/Extensions/TimerKit.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QStringList>
#include <functional>
#include <optional>

// The image viewer without its window: which image of the list shows, its zoom (1x to 8x,
// the point under the pointer kept in place) and pan (never past the image's edges), the
// images decoded so far and the copy feedback. Decoding runs in the background at the size
// the image is shown at (the container's, in device pixels), and again at a larger size when
// a zoom shows more pixels than were decoded, up to the file's own size or the decode bound;
// the image shown meanwhile stays. Nothing is prefetched. Main thread only.
class ZoomableImageModel : public QObject {
    Q_OBJECT
public:
    // Decodes a file scaled down to fit `maxSide` by `maxSide` pixels (never enlarged); a
    // null image when it cannot be read.
    using Decoder = std::function<QFuture<QImage>(const QString &path, int maxSide)>;
    // Puts one image on the clipboard.
    using Copier = std::function<void(const QImage &image)>;

    static constexpr qreal minScale = 1.0;
    static constexpr qreal maxScale = 8.0;
    // The largest side an image is decoded at for the viewer: a decode of 8192 x 6144
    // pixels stays well within what one image may take.
    static constexpr int maxDecodeSide = 8192;

    ZoomableImageModel(QStringList paths, int startIndex, QObject *parent = nullptr);

    // Replaceable for tests; the defaults decode through the shared image reader on the
    // worker pool, copy to the system clipboard and time with the main-thread timer.
    void setDecoder(Decoder decoder) { m_decoder = std::move(decoder); }
    void setCopier(Copier copier) { m_copier = std::move(copier); }
    void setScheduler(TimerKit::Scheduler scheduler) { m_scheduler = std::move(scheduler); }

    const QStringList &paths() const { return m_paths; }
    int startIndex() const { return m_startIndex; }
    int currentIndex() const { return m_currentIndex; }
    bool hasMultiple() const { return m_paths.size() >= 2; }
    std::optional<QString> currentPath() const;
    // "2 / 5".
    QString counterText() const;
    // The decoded image of the current index, null while there is none.
    QImage currentImage() const { return m_decoded.value(m_currentIndex).image; }
    QSizeF currentImageSize() const;
    bool didFinishLoading() const { return m_didFinishLoading; }

    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    // How the view shows the latest change of zoom and pan: at once (a pinch or a drag
    // following the pointer), along the hover animation (back to 1x, a reset on paging) or
    // a quick ease-out (a zoom to any other factor).
    enum class ZoomMotion { immediate, hover, quick };
    ZoomMotion zoomMotion() const { return m_zoomMotion; }
    QSizeF containerSize() const { return m_containerSize; }
    void setContainerSize(const QSizeF &size);
    // Device pixels per point of the container.
    void setPixelRatio(qreal ratio);
    // The side the current image is decoded at, or asked for: 0 before the first decode.
    int decodedSide() const { return m_decoded.value(m_currentIndex).side; }
    bool showsZoomLabel() const { return m_scale > 1.0001; }
    // "250%": the factor as a whole percentage, fraction dropped.
    QString zoomLabelText() const;
    bool copiedFeedback() const { return m_copiedFeedback; }

    // Loads the current image unless it is decoded already.
    void loadCurrent();
    // Wrapping around at both ends; the zoom starts again at 1x.
    void goPrevious();
    void goNext();
    // Left and right arrows page when there are several images; returns whether the key
    // was used.
    bool handleArrowKey(int key);

    // The offset to use for `proposed`: centred while not zoomed, else each axis kept so
    // that no gap opens between the zoomed image's edge and the container's.
    QPointF clampedOffset(const QPointF &proposed, const QSizeF &imageSize, const QSizeF &containerSize) const;
    // Zooms to `target` (kept within 1x..8x) about `anchor` (container coordinates, top
    // left origin) so that the image point under it stays there.
    void zoomTo(qreal target, const QPointF &anchor);
    // One wheel step: up zooms in by 1.2 (1.08 with precise pixel deltas), down or
    // sideways out by the same step.
    void wheel(qreal verticalDelta, bool precise, const QPointF &anchor);
    // A pinch in progress, `factor` relative to its start; then its end.
    void pinchChanged(qreal factor);
    void pinchEnded();
    // A drag in progress, `translation` from its start; then its end. Moves only a
    // zoomed image.
    void panChanged(const QPointF &translation);
    void panEnded();
    // 3x about the point at 1x, back to 1x when zoomed.
    void doubleClicked(const QPointF &at);
    // Closes the viewer when not zoomed.
    void singleClicked();
    // Decodes the current file again, bounded to ImageFileReader::copySide, and puts it on the clipboard; the
    // copy button shows a check mark for 1.2 s. A file that cannot be read changes nothing.
    void copyCurrentImage();

Q_SIGNALS:
    void changed();
    // The user asked to close (Esc, the close button, a click on the unzoomed image).
    void dismissRequested();

private:
    // One image as decoded: the side asked for, and whether the file holds no more pixels.
    struct Decoded {
        QImage image;
        int side = 0;
        bool complete = false;
    };

    void resetZoom();
    void notify() { Q_EMIT changed(); }
    // The side the current image shows at now, bucketed so that a zoom does not decode at
    // every step.
    int shownSide() const;
    // Decodes the current image again when it is shown larger than it was decoded.
    void sharpen();
    void decode(int index, int side);

    QStringList m_paths;
    int m_startIndex = 0;
    int m_currentIndex = 0;
    qreal m_scale = 1.0;
    qreal m_lastScale = 1.0;
    ZoomMotion m_zoomMotion = ZoomMotion::immediate;
    QPointF m_offset;
    QPointF m_lastOffset;
    QHash<int, Decoded> m_decoded;
    bool m_didFinishLoading = false;
    QSizeF m_containerSize;
    qreal m_pixelRatio = 1.0;
    bool m_copiedFeedback = false;
    TimerKit::CancelAction m_cancelFeedback;

    Decoder m_decoder;
    Copier m_copier;
    TimerKit::Scheduler m_scheduler = TimerKit::mainThreadScheduler();
};
