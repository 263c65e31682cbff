/*
 * Draws one sample memo as a card, a poster and a share card window, and can write the pictures to
 * a folder to be looked at. The card is rendered once before the loop, while the poster and the
 * share card are made anew after each theme is stored. Without a folder the test still checks that
 * the images exist and that the copy button becomes enabled.
 */
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Sharing/ExportView.h"
#include "Editor/Sharing/MemoImageRenderer.h"
#include "Editor/Sharing/MemoShareCard.h"
#include "support/ManualScheduler.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The card image, the poster in both themes and the share card in both themes. With
// ZAVELO_SHARING_SCREENSHOTS set to a folder, they are saved there as "export-card.png",
// "export-poster-<theme>.png" and "sharecard-<theme>.png".
const char *const sampleBody = R"(# 周末读书笔记
读完了 **《东京漫步》**，记下几处喜欢的段落。最打动我的是作者写清晨的街道：店铺还没开门，只有送报的自行车和早起的猫。

> 生活不是等待风暴过去，而是学会在雨中跳舞。

- 早起散步半小时
- 每天读二十页
- [x] 整理书架

```
let pages = 20
```

| 书名 | 进度 |
|---|---|
| 东京漫步 | 读完 |
| 雪国 | 一半 |)";

MemoImageContent sample(MemoImageStyle style)
{
    return {QString::fromUtf8(sampleBody),
            QDate(2026, 5, 26),
            QStringLiteral("09:30"),
            {QStringLiteral("读书"), QStringLiteral("生活/日常"), QStringLiteral("_hidden")},
            style};
}

class MemoImageScreenshotTest : public ::testing::Test {
protected:
    ~MemoImageScreenshotTest() override { DS::Theme::store(DS::Theme::morning); }

    // A failed assertion returns from this function only: the test is marked as failed, but its
    // caller goes on. The folder has to exist already, as QImage does not create it.
    static void save(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("ZAVELO_SHARING_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }

    // A fixture member, so it outlives the share cards that schedule their work on it.
    ManualScheduler clock;
};

} // namespace

TEST_F(MemoImageScreenshotTest, CardPosterAndShareCardInBothThemes)
{
    const QImage card = MemoImageRenderer::render(sample(MemoImageStyle::card), ExportView::layoutWidth).image;
    ASSERT_FALSE(card.isNull());
    save(card, QStringLiteral("export-card.png"));

    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        const QImage poster = MemoImageRenderer::render(sample(MemoImageStyle::poster), ExportView::layoutWidth).image;
        ASSERT_FALSE(poster.isNull());
        save(poster, QStringLiteral("export-poster-%1.png").arg(theme.rawValue()));

        MemoShareCard shareCard(sample(MemoImageStyle::poster), clock.scheduler());
        shareCard.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shareCard));
        // The card waits on the manual clock, so its poster comes only when the time is moved on
        // by hand.
        clock.advance(50ms);
        ASSERT_TRUE(shareCard.copyButton()->isEnabled());
        // Lets posted layout and paint events run before the window is grabbed.
        QApplication::processEvents();
        save(shareCard.grab().toImage(), QStringLiteral("sharecard-%1.png").arg(theme.rawValue()));
    }
}
