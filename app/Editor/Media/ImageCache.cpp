/*
 * Answers requests for scaled-down images from memory, or through one background read shared by
 * the callers waiting on the same key. A load looks in the cache, then among the reads under way,
 * and only then posts a job, which reads, stores and hands the image to the waiting completions.
 * Cache, insertion order and waiting lists sit behind one mutex, which is not held while a
 * completion runs.
 */
#include "Editor/Media/ImageCache.h"

#include "Core/Concurrency/MainThread.h"
#include "Core/Concurrency/SerialQueue.h"
#include "Editor/Media/ImageFileReader.h"

#include <algorithm>
#include <cmath>

struct ImageCache::State {
    mutable std::mutex lock;
    QCache<QString, QImage> cache{maxTotalCost};
    // Insertion order, for the entry limit QCache does not keep itself.
    std::deque<QString> order;
    QHash<QString, QList<Completion>> inFlight;

    // Under `lock`.
    void store(const QString &path, const QImage &thumbnail)
    {
        cache.insert(path, new QImage(thumbnail), costOf(thumbnail));
        order.push_back(path);
        // Keys go in order of insertion, however recently they were used; one the cache already
        // dropped by cost is simply popped.
        while (cache.size() > maxEntries && !order.empty()) {
            cache.remove(order.front());
            order.pop_front();
        }
        // Keys the cache dropped by cost are forgotten lazily.
        if (qsizetype(order.size()) > 2 * maxEntries)
            std::erase_if(order, [this](const QString &key) { return !cache.contains(key); });
    }
};

ImageCache &ImageCache::shared()
{
    static SerialQueue *queue = new SerialQueue(QStringLiteral("ImageCache.bg"));
    static ImageCache *instance =
        new ImageCache([](const QString &path, int side) { return ImageFileReader::read(path, side); }, *queue,
                       [](std::function<void()> job) { MainThread::post(std::move(job)); });
    return *instance;
}

ImageCache::ImageCache(Reader reader, WorkExecutor &executor, std::function<void(std::function<void()>)> deliver)
    : m_reader(std::move(reader)), m_executor(executor), m_deliver(std::move(deliver)),
      m_state(std::make_shared<State>())
{
}

ImageCache::~ImageCache() = default;

int ImageCache::pixelSide(qreal pixelRatio)
{
    // A ratio of 1.5 gives 225; a ratio below 1 counts as 1 and gives 150.
    return int(std::ceil(maxSide * std::max(1.0, pixelRatio)));
}

void ImageCache::load(const QString &path, Completion completion, qreal pixelRatio)
{
    const int side = pixelSide(pixelRatio);
    // One entry per file and size: a window on a denser screen does not take a blurred copy.
    const QString key = side == maxSide ? path : path + QStringLiteral("\n@") + QString::number(side);
    std::unique_lock guard(m_state->lock);
    if (const QImage *cached = m_state->cache.object(key)) {
        // Copied before unlocking, because the cache owns the object and another thread's
        // insertion may delete it. The lock is released first so that the completion can call load
        // again without deadlock.
        const QImage thumbnail = *cached;
        guard.unlock();
        completion(thumbnail);
        return;
    }
    auto waiting = m_state->inFlight.find(key);
    if (waiting != m_state->inFlight.end()) {
        waiting->append(std::move(completion));
        return;
    }
    m_state->inFlight.insert(key, {std::move(completion)});
    guard.unlock();
    m_executor.post([state = m_state, reader = m_reader, deliver = m_deliver, path, key, side] {
        QImage image = reader(path, side);
        QList<Completion> completions;
        {
            std::lock_guard lock(state->lock);
            if (!image.isNull()) {
                const QImage thumbnail = makeThumbnail(image, side);
                if (!thumbnail.isNull())
                    image = thumbnail;
                state->store(key, image);
            }
            // Taken under the same lock as the store, so a load arriving meanwhile either joins
            // this list or finds the image cached. A null image is not stored, and the next load
            // reads the file again.
            completions = state->inFlight.take(key);
        }
        deliver([completions = std::move(completions), image] {
            for (const Completion &answer : completions)
                answer(image);
        });
    });
}

QImage ImageCache::makeThumbnail(const QImage &image, int side)
{
    if (image.isNull() || side <= 0)
        return image;
    const qreal scale = std::min(qreal(side) / image.width(), qreal(side) / image.height());
    if (scale >= 1.0)
        return image;
    // A 3000 by 10 image with a side of 150 scales by 0.05; its height of 0.5 would truncate to 0,
    // so it is raised to 1.
    const QSize target(std::max(1, int(image.width() * scale)), std::max(1, int(image.height() * scale)));
    return ImageFileReader::scaled(image, target);
}

qsizetype ImageCache::costOf(const QImage &thumbnail)
{
    return qsizetype(thumbnail.width()) * thumbnail.height() * 4;
}

qsizetype ImageCache::count() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->cache.size();
}

qsizetype ImageCache::totalCost() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->cache.totalCost();
}
