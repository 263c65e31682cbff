/*
 * Checks the texts, visible tags, heights and body frame of ExportView in its card and poster
 * layouts. Each view is built from content(), which fixes the day, time and body so that style and
 * tags are what vary. Checks of the body first resize the view to layoutWidth and the height it
 * asks for at that width, so they see a finished layout.
 */
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/Sharing/ExportView.h"

#include <gtest/gtest.h>

namespace {

MemoImageContent content(MemoImageStyle style, const QStringList &tags = {})
{
    // This day is a Tuesday, which the 周二 expected in the poster's week text relies on.
    return {QStringLiteral("正文"), QDate(2026, 5, 26), QStringLiteral("09:30"), tags, style};
}

} // namespace

TEST(ExportViewTest, TextsShowTheDayInBothLayoutsAndTheTimeOnlyInTheCardHeader)
{
    const ExportView card(content(MemoImageStyle::card), 0);
    EXPECT_EQ(card.headerText(), QStringLiteral("2026.5.26  09:30"));

    const ExportView poster(content(MemoImageStyle::poster, {"工作", "_hidden", "生活/日常"}), 0);
    EXPECT_EQ(poster.dayText(), QStringLiteral("5.26"));
    EXPECT_EQ(poster.weekMonthText(), QStringLiteral("周二 · 2026年5月"));
    EXPECT_EQ(poster.wordCountText(), QStringLiteral("0 字"));
    // The tag starting with an underscore is dropped; the slash of a nested tag stays as written.
    EXPECT_EQ(poster.visibleTags(), QStringList({"工作", "生活/日常"}));
    EXPECT_EQ(ExportView(content(MemoImageStyle::poster), 128).wordCountText(), QStringLiteral("128 字"));
}

TEST(ExportViewTest, OnlyVisibleTagsOfThePosterTakeRoom)
{
    const int width = ExportView::layoutWidth;
    const int bare = ExportView(content(MemoImageStyle::poster), 0).heightForWidth(width);
    // Equality matters here: a row whose tags are all hidden must not leave its gap behind.
    EXPECT_EQ(ExportView(content(MemoImageStyle::poster, {"_hidden"}), 0).heightForWidth(width), bare);
    // The chip row and the 20-point gap above it.
    EXPECT_GT(ExportView(content(MemoImageStyle::poster, {"工作"}), 0).heightForWidth(width), bare + 20);

    const int card = ExportView(content(MemoImageStyle::card), 0).heightForWidth(width);
    EXPECT_EQ(ExportView(content(MemoImageStyle::card, {"工作"}), 0).heightForWidth(width), card);
}

TEST(ExportViewTest, BodyFillsTheWidthLessThePaddingOfItsLayout)
{
    // Only left and width of each rectangle are compared; its zeros are fillers. Both rows add up
    // to the same width: 20 + 600 + 20 and 32 + 576 + 32 make 640.
    const struct {
        MemoImageStyle style;
        QRectF body;
    } cases[] = {
        {MemoImageStyle::card, QRectF(20, 0, 600, 0)},
        {MemoImageStyle::poster, QRectF(32, 0, 576, 0)},
    };
    for (const auto &c : cases) {
        ExportView view(content(c.style), 0);
        view.resize(ExportView::layoutWidth, view.heightForWidth(ExportView::layoutWidth));
        EXPECT_EQ(view.bodyFrame().left(), c.body.left());
        EXPECT_EQ(view.bodyFrame().width(), c.body.width());
        EXPECT_GT(view.bodyFrame().height(), 0);
    }
}

// Both layouts draw the body as written, its inline tags included: only tag chips are left
// out of the card layout (the share card's poster is the poster layout).
TEST(ExportViewTest, TheBodyIsDrawnAsWrittenWithItsInlineTags)
{
    const QString line = QStringLiteral("读完了《百年孤独》第三章 #读书 #生活");
    for (const MemoImageStyle style : {MemoImageStyle::card, MemoImageStyle::poster}) {
        MemoImageContent tagged = content(style);
        tagged.bodyText = line;
        ExportView view(tagged, 0);
        view.resize(ExportView::layoutWidth, view.heightForWidth(ExportView::layoutWidth));
        auto *body = view.findChild<MarkdownTextView *>();
        ASSERT_TRUE(body);
        EXPECT_EQ(body->text(), line);
    }
}
