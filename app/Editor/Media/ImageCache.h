#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class WorkExecutor;

// The small versions of image attachments that cards show: each file read once, scaled
// down to fit 150 by 150 points on a serial background queue (in the pixels of the screen
// asking: 300 by 300 on a screen of two pixels a point), and kept in memory under its path
// and that size (at most 200 entries and 80 MiB, cost = width x height x 4). Requests for a
// file being read at that size wait for that read. Entries are never refreshed: a changed
// file keeps its old thumbnail until the cache drops it.
class ImageCache {
public:
    // A null image when the file cannot be read as an image.
    using Completion = std::function<void(const QImage &thumbnail)>;
    // Reads the file scaled to fit `maxSide` by `maxSide`; a null image on failure.
    using Reader = std::function<QImage(const QString &path, int maxSide)>;

    static constexpr int maxSide = 150;
    static constexpr int maxEntries = 200;
    static constexpr qsizetype maxTotalCost = 83886080;

    // Over the image reader the viewer shares, on a serial queue of its own; completions
    // come through the main thread's event queue.
    static ImageCache &shared();

    // `executor` must run its jobs one at a time; `deliver` brings completions to the
    // main thread (MainThread::post in the application).
    ImageCache(Reader reader, WorkExecutor &executor, std::function<void(std::function<void()>)> deliver);
    ~ImageCache();
    ImageCache(const ImageCache &) = delete;
    ImageCache &operator=(const ImageCache &) = delete;

    // Main thread. A cached thumbnail answers at once, inside the call; otherwise the
    // completion runs later on the main thread, after those registered before it.
    // `pixelRatio` is the asking screen's pixels per point; the thumbnail fits maxSide points.
    void load(const QString &path, Completion completion, qreal pixelRatio = 1.0);
    // The thumbnail's bound in pixels for a screen of `pixelRatio`.
    static int pixelSide(qreal pixelRatio);

    // The image itself when it fits `maxSide`, else a copy scaled to fit it.
    static QImage makeThumbnail(const QImage &image, int maxSide);
    // Four bytes per pixel of the thumbnail.
    static qsizetype costOf(const QImage &thumbnail);

    // What the cache holds now.
    qsizetype count() const;
    qsizetype totalCost() const;

private:
    struct State;

    Reader m_reader;
    WorkExecutor &m_executor;
    std::function<void(std::function<void()>)> m_deliver;
    // Shared with jobs still queued, so a cache that goes first leaves them nothing to touch.
    std::shared_ptr<State> m_state;
};
