/*
 * Renders small memos to images and checks the pixels and PNG bytes that come out. The tests build
 * a content value and pass it with the layout width to the static render call, which answers with
 * a failure code and an image. The expected height comes from an ExportView laid out separately,
 * so the renderer is measured against the layout and not against itself. The stored theme is
 * shared by the whole process, so the test that changes it relies on the fixture to put it back.
 */
#include "Editor/Sharing/MemoImageRenderer.h"
#include "DesignSystem/DS.h"
#include "Editor/Sharing/ExportView.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace {

MemoImageContent content(MemoImageStyle style, const QString &body = QStringLiteral("# 周报\n今天读完了一本书。"))
{
    return {body, QDate(2026, 5, 26), QStringLiteral("09:30"), {"工作"}, style};
}

// The empty line after each entry makes it a Markdown paragraph of its own, so the count sets the
// height of the layout.
QString lines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("第 %1 段\n\n").arg(i);
    return text;
}

// PNG keeps its numbers with the high byte first, whatever the machine does. The offset must leave
// four bytes to read.
quint32 bigEndianAt(const QByteArray &data, qsizetype offset)
{
    return qFromBigEndian<quint32>(data.constData() + offset);
}

class MemoImageRendererTest : public ::testing::Test {
protected:
    // Runs even when an assertion ends the test early, so a theme stored inside a loop does not
    // reach the next test.
    ~MemoImageRendererTest() override { DS::Theme::store(DS::Theme::morning); }
};

} // namespace

TEST_F(MemoImageRendererTest, ImageHasTwoPixelsPerPointOfTheFittedLayoutAsRgbaPngAt144Dpi)
{
    for (const MemoImageStyle style : {MemoImageStyle::card, MemoImageStyle::poster}) {
        const MemoImageContent memo = content(style);
        const int height = ExportView(memo, 6).heightForWidth(ExportView::layoutWidth);
        const MemoImageRenderer::Result result = MemoImageRenderer::render(memo, ExportView::layoutWidth);
        ASSERT_EQ(result.failure, MemoImageRenderer::Failure::none);
        EXPECT_EQ(result.image.size(), QSize(1280, 2 * height));
        EXPECT_EQ(result.image.devicePixelRatio(), 2);

        const QByteArray png = MemoImageRenderer::pngData(result.image);
        ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        // The signature takes 8 bytes and the chunk length 4, so the chunk's name is at 12, its
        // width at 16 and its height at 20.
        ASSERT_EQ(png.mid(12, 4), "IHDR");
        EXPECT_EQ(bigEndianAt(png, 16), 1280u);
        EXPECT_EQ(bigEndianAt(png, 20), quint32(2 * height));
        EXPECT_EQ(png.at(24), 8) << "bits per sample";
        EXPECT_EQ(png.at(25), 6) << "RGB with alpha";
        const qsizetype phys = png.indexOf("pHYs");
        ASSERT_GT(phys, 0);
        // 144 dots per inch divided by 0.0254 metres is 5669.3, stored as 5669. The name takes
        // four bytes and the two densities four each, which puts the unit at 12.
        EXPECT_EQ(bigEndianAt(png, phys + 4), 5669u) << "144 dpi";
        EXPECT_EQ(png.at(phys + 12), 1) << "unit: metre";
    }
}

TEST_F(MemoImageRendererTest, CardIsWhiteInEveryThemeAndThePosterTakesTheThemeBackground)
{
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        const QImage card = MemoImageRenderer::render(content(MemoImageStyle::card), ExportView::layoutWidth).image;
        const QImage poster = MemoImageRenderer::render(content(MemoImageStyle::poster), ExportView::layoutWidth).image;
        // Pixels, not points: in a row of 1280 the last is 1279, so 1275 is as far from the right
        // edge as 4 is from the left.
        for (const QPoint corner : {QPoint(4, 4), QPoint(1275, 4)}) {
            EXPECT_EQ(card.pixelColor(corner), QColor(Qt::white)) << theme.rawValue().toStdString();
            EXPECT_EQ(poster.pixelColor(corner), theme.palette().appBackground) << theme.rawValue().toStdString();
        }
    }
}

TEST_F(MemoImageRendererTest, ContentTallerThanTheStartingWindowGrowsTheImage)
{
    const MemoImageRenderer::Result result =
        MemoImageRenderer::render(content(MemoImageStyle::card, lines(60)), ExportView::layoutWidth);
    ASSERT_EQ(result.failure, MemoImageRenderer::Failure::none);
    EXPECT_GT(result.image.height(), 2 * 800);
    // The body is drawn to its end: the last line's text darkens the bottom part.
    const QImage bottom = result.image.copy(0, result.image.height() - 160, 1280, 120);
    // The strip starts 160 pixels above the lower edge and is 120 tall, so the last 40 are left
    // out. One dark pixel is enough and ends both loops.
    bool drawn = false;
    for (int y = 0; y < bottom.height() && !drawn; ++y)
        for (int x = 0; x < bottom.width() && !drawn; ++x)
            drawn = bottom.pixelColor(x, y).lightness() < 128;
    EXPECT_TRUE(drawn);
}

TEST_F(MemoImageRendererTest, ContentPastTheHeightCapGivesNoImage)
{
    const MemoImageRenderer::Result result =
        MemoImageRenderer::render(content(MemoImageStyle::poster, lines(1500)), ExportView::layoutWidth);
    EXPECT_EQ(result.failure, MemoImageRenderer::Failure::tooTall);
    EXPECT_TRUE(result.image.isNull());
}
