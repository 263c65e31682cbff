#include "Diagrams/MermaidPictureStore.h"
#include "Diagrams/MermaidRenderCache.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Renders nothing by itself: the test answers each request it was handed.
struct MermaidStoreTestRenderer
{
    struct Handed
    {
        MermaidRenderRequest request;
        MermaidRendererClient::Wanted wanted;
        MermaidRendererClient::Done done;
    };
    std::vector<Handed> handed;

    MermaidPictureStore::Render render()
    {
        return [this](const MermaidRenderRequest &request, MermaidRendererClient::Wanted wanted,
                      MermaidRendererClient::Done done) { handed.push_back({request, std::move(wanted), std::move(done)}); };
    }
};

MermaidRenderResult mermaidStoreTestResult(QSize size, double height, const QString &svg = QString())
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    MermaidRenderResult result;
    result.png = png.data();
    result.scale = 1;
    result.reportedHeight = height;
    result.svg = svg;
    return result;
}

} // namespace

// Blocks asking for the same picture meanwhile share one render; it is kept for the next one,
// and its SVG is kept for the next width of the same diagram.
TEST(MermaidPictureStoreTest, OneRenderServesEveryBlockAskingMeanwhileAndIsKept)
{
    MermaidRenderCache::shared().clear();
    MermaidStoreTestRenderer renderer;
    MermaidPictureStore store(renderer.render());
    const QString source = QStringLiteral("graph TD; 甲-->乙");
    QObject first;
    QObject second;
    std::vector<MermaidPicture> delivered;
    for (QObject *block : {&first, &second})
        store.request(source, 300, 1, block, [&](const MermaidPicture &picture) { delivered.push_back(picture); });
    ASSERT_EQ(renderer.handed.size(), 1u);
    EXPECT_EQ(renderer.handed.front().request.width, 300);
    EXPECT_EQ(renderer.handed.front().request.kind, MermaidRenderRequest::Kind::picture);
    EXPECT_TRUE(renderer.handed.front().wanted());

    renderer.handed.front().done(mermaidStoreTestResult(QSize(300, 120), 120, QStringLiteral("<svg/>")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered.size() == 2; }, 10000));
    for (const MermaidPicture &picture : delivered) {
        EXPECT_EQ(picture.image.size(), QSize(300, 120));
        EXPECT_EQ(picture.reportedHeight, std::optional<double>(120));
        EXPECT_FALSE(picture.failed);
    }
    EXPECT_TRUE(store.picture(source, 300, 1).has_value());
    EXPECT_FALSE(store.picture(source, 301, 1).has_value());
    EXPECT_EQ(MermaidRenderCache::shared().svg(source), QStringLiteral("<svg/>"));

    // Another width renders anew, from the SVG the first render left.
    store.request(source, 480, 1, &first, [](const MermaidPicture &) {});
    ASSERT_EQ(renderer.handed.size(), 2u);
    EXPECT_EQ(renderer.handed.back().request.cachedSvg, QStringLiteral("<svg/>"));
    MermaidRenderCache::shared().clear();
}

// A block gone before its picture comes hears nothing; a render whose blocks are all gone is
// no longer wanted. A failed render reaches the blocks waiting but is not kept.
TEST(MermaidPictureStoreTest, GoneBlocksAreNotAnsweredAndFailuresAreNotKept)
{
    MermaidStoreTestRenderer renderer;
    MermaidPictureStore store(renderer.render());
    int answered = 0;
    {
        QObject gone;
        store.request(QStringLiteral("graph gone"), 300, 1, &gone, [&](const MermaidPicture &) { ++answered; });
    }
    ASSERT_EQ(renderer.handed.size(), 1u);
    EXPECT_FALSE(renderer.handed.front().wanted());
    renderer.handed.front().done(std::nullopt);
    EXPECT_EQ(answered, 0);

    QObject waiting;
    std::optional<MermaidPicture> failed;
    store.request(QStringLiteral("graph failing"), 300, 1, &waiting, [&](const MermaidPicture &picture) { failed = picture; });
    renderer.handed.back().done(std::nullopt);
    ASSERT_TRUE(failed.has_value());
    EXPECT_TRUE(failed->failed);
    EXPECT_FALSE(store.picture(QStringLiteral("graph failing"), 300, 1).has_value());
    store.request(QStringLiteral("graph failing"), 300, 1, &waiting, [](const MermaidPicture &) {});
    EXPECT_EQ(renderer.handed.size(), 3u) << "tried again";
}
