/*
 * Renders a sample body and the cheatsheet in each theme, checks sizes and a few background
 * pixels, and can keep the pictures for a person to look at. Each round stores a theme first and
 * only then creates the widgets, so that they are built with its colours. Apart from the few
 * pixels sampled, nothing compares the pictures with a reference.
 */
#include "DesignSystem/DS.h"
#include "Editor/MarkdownViews/MarkdownCheatsheet.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "support/ManualScheduler.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Every block kind in both themes, and the cheatsheet. With ZAVELO_MARKDOWN_SCREENSHOTS set
// to a folder, the pictures are saved there as "markdown-<theme>.png" and
// "markdown-cheatsheet-<theme>.png".
const char *const sampleBody = R"(# 周末计划
## 2024-05-18 周六
早上去公园跑步，回来读 **《东京漫步》**，见 @[[memo_1|读书清单]]。
这一行写得比较长，超过了三十六个字符，所以两行不会被拆成两个段落而是合在一起，还有 [链接](https://example.com)。

### 待办
- 买菜
- 洗衣服
1. 早起
2. 跑步
- [x] 订机票
- [ ] 订酒店

> 生活不是等待风暴过去，
> 而是学会在雨中跳舞。

> [!NOTE]
> 记得带伞。

> [!TIP] 小贴士
> 多喝水。

> [!IMPORTANT]
> 护照放在 `抽屉` 里。

> [!WARNING] 注意
> 周日有雨。

> [!CAUTION]
> 别忘了关灯。

```swift
let greeting = "你好"
print(greeting + ", world, this line is long enough to scroll sideways in a narrow memo")
```

| 城市 | 日期 | 住处 | 交通 | 预算 | 备注 |
|---|---|---|---|---|---|
| 东京 | 5 月 18 日 | 上野附近的小旅馆 | 新干线 | 3000 | **提前订票** |
| 京都 | 5 月 20 日 | 民宿 | 巴士 | 2000 |

---
结束。)";

// The clock outlives the widgets, which are locals of the test body.
class MarkdownViewScreenshotTest : public ::testing::Test {
protected:
    // Puts the theme back even when a fatal assertion leaves the loop early, since the fixture is
    // destroyed either way.
    ~MarkdownViewScreenshotTest() override { DS::Theme::store(DS::Theme::morning); }

    // Does nothing unless the variable names a folder. A failed write marks the test as failed,
    // but the assertion returns only from here, so the loop goes on.
    static void save(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("ZAVELO_MARKDOWN_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }

    ManualScheduler clock;
};

} // namespace

TEST_F(MarkdownViewScreenshotTest, BothThemesDrawEveryBlockKindAndTheCheatsheet)
{
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        QWidget card;
        card.setAutoFillBackground(true);
        QPalette palette = card.palette();
        palette.setColor(QPalette::Window, DS::Colors::cardBackground());
        card.setPalette(palette);
        auto *layout = new QVBoxLayout(&card);
        layout->setContentsMargins(20, 20, 20, 20);
        auto *view = new MarkdownTextView(QString::fromUtf8(sampleBody));
        view->setScheduler(clock.scheduler());
        layout->addWidget(view);
        card.resize(560, 100);
        // The height depends on the wrapping at 560, so it is asked of the layout at that width,
        // margins included.
        card.resize(560, layout->totalHeightForWidth(560));
        card.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
        const QImage body = card.grab().toImage();
        // 560 less the margins of 20 on either side.
        EXPECT_EQ(view->width(), 520);
        EXPECT_GE(view->height(), view->heightForWidth(520));
        // The quote's rounded background is drawn in the elevated colour.
        const auto &boxes = view->bodyLayout().boxes();
        auto quote = std::find_if(boxes.begin(), boxes.end(), [](const MarkdownBlockBox &box) {
            return box.block.kind == MarkdownBlock::Kind::Blockquote;
        });
        ASSERT_NE(quote, boxes.end());
        // Six pixels in from the corner of the frame, to get past the rounding and stay clear of
        // the text. mapTo() turns the view's coordinates into those of the card, which is what was
        // grabbed.
        const QPoint inQuote = view->mapTo(&card, quote->frame.topLeft().toPoint() + QPoint(6, 6));
        EXPECT_EQ(body.pixelColor(inQuote).name(), DS::Colors::elevatedBackground().name());
        save(body, QStringLiteral("markdown-%1.png").arg(theme.rawValue()));

        MarkdownCheatsheet sheet([](const QString &) {});
        // Shown without a parent and sized by itself; the callback is empty because nothing is
        // chosen here.
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        const QImage cheatsheet = sheet.grab().toImage();
        EXPECT_EQ(cheatsheet.pixelColor(4, 4).name(), DS::Colors::cardBackground().name());
        save(cheatsheet, QStringLiteral("markdown-cheatsheet-%1.png").arg(theme.rawValue()));
    }
}
