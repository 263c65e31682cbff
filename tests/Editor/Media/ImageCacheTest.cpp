/*
 * Checks that ImageCache shares reads, bounds thumbnails and limits what it keeps. A load that
 * misses the cache puts a read on the queue; the read scales and stores the image, then posts the
 * answers to the main thread. The fixture holds both stages back, so a test calls queue.runAll()
 * and then runMainThread(), and can look at the state in between. Tests that build their own cache
 * run the main-thread jobs in place, so runAll alone brings the answer.
 */
#include "Editor/Media/ImageCache.h"
#include "Editor/ViewModel/ManualExecutor.h"

#include <QHash>
#include <gtest/gtest.h>

namespace {

// A cache over a reader that counts its reads and makes images of the sizes the test
// names, a held serial queue and a main thread the test drains itself.
class ImageCacheTest : public ::testing::Test {
protected:
    ImageCache cache{[this](const QString &path, int) {
                         ++reads[path];
                         const QSize size = sizes.value(path);
                         // A path without a size in the table yields a null image, which is how a
                         // file that is no picture looks to the cache.
                         if (size.isEmpty())
                             return QImage();
                         QImage image(size, QImage::Format_ARGB32);
                         image.fill(Qt::red);
                         return image;
                     },
                     queue, [this](std::function<void()> job) { mainThread.append(std::move(job)); }};

    void runMainThread()
    {
        // Each job is taken off the list before it runs, so a job that appends another is handled
        // in the same drain.
        while (!mainThread.isEmpty())
            mainThread.takeFirst()();
    }

    ManualExecutor queue;
    QList<std::function<void()>> mainThread;
    QHash<QString, QSize> sizes;
    QHash<QString, int> reads;
};

TEST_F(ImageCacheTest, ThreeRequestsForOneFileShareOneReadAndAnswerInTheirOrder)
{
    sizes.insert(QStringLiteral("a.png"), QSize(40, 20));
    QStringList answers;
    QList<QImage> images;
    for (const char *who : {"first", "second", "third"}) {
        cache.load(QStringLiteral("a.png"), [&answers, &images, who](const QImage &image) {
            answers << QString::fromLatin1(who);
            images << image;
        });
    }
    // The second and third requests joined the read that was already waiting instead of queueing
    // their own.
    EXPECT_EQ(queue.pending(), 1);
    queue.runAll();
    // Stored, not yet answered: a new request is answered at once, before the waiting ones.
    cache.load(QStringLiteral("a.png"), [&answers](const QImage &) { answers << QStringLiteral("cached"); });
    EXPECT_EQ(answers, QStringList{QStringLiteral("cached")});
    runMainThread();

    EXPECT_EQ(reads.value(QStringLiteral("a.png")), 1);
    EXPECT_EQ(answers, (QStringList{"cached", "first", "second", "third"}));
    ASSERT_EQ(images.size(), 3);
    EXPECT_EQ(images.at(0).size(), QSize(40, 20));
    EXPECT_EQ(images.at(1), images.at(0));
    EXPECT_EQ(images.at(2), images.at(0));
}

TEST_F(ImageCacheTest, AFileThatIsNoImageAnswersNothingAndIsReadAgainLater)
{
    int nullAnswers = 0;
    // Both requests wait on one failed read, and each still gets its null answer.
    for (int i = 0; i < 2; ++i)
        cache.load(QStringLiteral("notes.txt"), [&nullAnswers](const QImage &image) { nullAnswers += image.isNull(); });
    queue.runAll();
    runMainThread();
    EXPECT_EQ(nullAnswers, 2);
    EXPECT_EQ(cache.count(), 0);

    cache.load(QStringLiteral("notes.txt"), [](const QImage &) {});
    queue.runAll();
    // One read served the first two requests and one this later request, because the failure was
    // not stored.
    EXPECT_EQ(reads.value(QStringLiteral("notes.txt")), 2);
}

TEST_F(ImageCacheTest, ThumbnailsFitTheBoundAndCostFourBytesAPixel)
{
    struct Case {
        QSize read;
        QSize thumbnail;
        qsizetype cost;
    };
    // The longer side is held to 150 and smaller images are not enlarged. 100 x 60 stays and costs
    // 100 * 60 * 4 = 24000; 300 x 600 shrinks to a quarter, 75 x 150, and costs 45000.
    const QList<Case> cases = {
        {QSize(100, 60), QSize(100, 60), 24000},
        {QSize(300, 600), QSize(75, 150), 45000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cost);
        // This reader ignores the side it is asked for and returns the full image, so the cache
        // has to scale it down itself.
        ImageCache fresh([&c](const QString &, int) { return QImage(c.read, QImage::Format_ARGB32); }, queue,
                         [](std::function<void()> job) { job(); });
        QImage answered;
        fresh.load(QStringLiteral("p.png"), [&answered](const QImage &image) { answered = image; });
        queue.runAll();
        EXPECT_EQ(answered.size(), c.thumbnail);
        EXPECT_EQ(fresh.totalCost(), c.cost);
        EXPECT_EQ(ImageCache::makeThumbnail(QImage(c.read, QImage::Format_ARGB32), ImageCache::maxSide).size(),
                  c.thumbnail);
    }
}

TEST_F(ImageCacheTest, KeepsAtMostTwoHundredEntries)
{
    // Every path is different, so no request shares an entry and the last five must push others
    // out.
    for (int i = 0; i < ImageCache::maxEntries + 5; ++i) {
        const QString path = QStringLiteral("%1.png").arg(i);
        sizes.insert(path, QSize(2, 2));
        cache.load(path, [](const QImage &) {});
    }
    queue.runAll();
    runMainThread();
    EXPECT_EQ(cache.count(), ImageCache::maxEntries);
}

} // namespace

namespace {

// A screen of two pixels a point gets thumbnails of its own pixels, kept apart from the
// one-pixel ones of the same file.
TEST_F(ImageCacheTest, ADenseScreenGetsThumbnailsInItsOwnPixels)
{
    QList<int> asked;
    ImageCache fresh(
        [&asked](const QString &, int side) {
            asked.append(side);
            return QImage(600, 1200, QImage::Format_ARGB32);
        },
        queue, [](std::function<void()> job) { job(); });
    QList<QSize> answered;
    // The ratio multiplies the bound of 150, so the reader is asked for 300 and then 150. The
    // third request matches the first and is served from the cache, which is why there are three
    // answers but two reads.
    for (const qreal ratio : {2.0, 1.0, 2.0}) {
        fresh.load(
            QStringLiteral("p.png"), [&answered](const QImage &image) { answered.append(image.size()); }, ratio);
        queue.runAll();
    }
    EXPECT_EQ(asked, (QList<int>{300, 150}));
    EXPECT_EQ(answered, (QList<QSize>{QSize(150, 300), QSize(75, 150), QSize(150, 300)}));
    // A fractional ratio scales the same way: 150 * 1.5 = 225.
    EXPECT_EQ(ImageCache::pixelSide(1.5), 225);
}

} // namespace
