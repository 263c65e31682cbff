/*
 * Drives the share card's model and its window with a clock moved by hand and a clipboard that
 * records, so that the delays can be checked to the millisecond. The model tests render, move the
 * clock on and copy; the window tests take the same path through showing the card and clicking its
 * buttons. The clock and the clipboard belong to the fixture and outlive the cards made in the
 * test bodies. Showing a window still takes real events, which is why several tests wait for it to
 * be exposed.
 */
#include "Editor/Sharing/MemoShareCard.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/MarkdownViews/PlainLabel.h"
#include "Editor/Sharing/MemoShareCardModel.h"
#include "Editor/Sharing/ShareCardCopiedLabel.h"
#include "Editor/Sharing/ShareCardPreview.h"
#include "support/ManualScheduler.h"
#include "support/RecordingClipboardWriter.h"

#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

MemoImageContent content(const QString &body = QStringLiteral("# 周报\n今天读完了一本书。"))
{
    return {body, QDate(2026, 5, 26), QStringLiteral("09:30"), {"工作"}, MemoImageStyle::card};
}

// The count picks the case: 8 paragraphs fit a small window, 60 overflow the preview, and 1500 are
// too long for an image.
QString paragraphs(int count)
{
    return QStringLiteral("一段文字\n\n").repeated(count);
}

class MemoShareCardTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    // Copies land in its entries; with accepts set to false they are refused.
    ScopedClipboardWriter clipboard;
};

} // namespace

TEST_F(MemoShareCardTest, CopyWaitsForTheRenderedPoster)
{
    MemoShareCardModel model(content(), clock.scheduler());
    model.render();
    // A copy asked for before the poster is there is dropped, not queued: the clipboard stays
    // empty.
    model.copy();
    EXPECT_FALSE(model.canCopy());
    EXPECT_TRUE(clipboard.entries.empty());
    EXPECT_FALSE(model.isCopied());

    // The rendering step is due at exactly 50 ms, so it is still pending at 49.
    clock.advance(49ms);
    EXPECT_TRUE(model.isRendering());
    clock.advance(1ms);
    EXPECT_FALSE(model.isRendering());
    EXPECT_TRUE(model.canCopy());
}

TEST_F(MemoShareCardTest, CopiedEndsOneAndAHalfSecondsAfterTheFirstOfTwoCopies)
{
    MemoShareCardModel model(content(paragraphs(40)), clock.scheduler());
    model.render();
    clock.advance(50ms);

    // With the first copy at 0 and the second at 1000 ms, the mark is still on at 1499 and gone at
    // 1500. A second timer would have ended at 2500, so the last advance shows that nothing comes
    // back on. Both copies reach the clipboard all the same.
    model.copy();
    EXPECT_TRUE(model.isCopied());
    clock.advance(1000ms);
    model.copy();
    clock.advance(499ms);
    EXPECT_TRUE(model.isCopied());
    clock.advance(1ms);
    EXPECT_FALSE(model.isCopied());
    clock.advance(1000ms);
    EXPECT_FALSE(model.isCopied());

    // The whole poster, not the scaled preview.
    ASSERT_EQ(clipboard.entries.size(), 2u);
    EXPECT_EQ(clipboard.entries.back().image.width(), 1280);
    EXPECT_EQ(clipboard.entries.back().image, model.image());
}

TEST_F(MemoShareCardTest, RefusedClipboardShowsNoCopied)
{
    MemoShareCardModel model(content(), clock.scheduler());
    model.render();
    clock.advance(50ms);
    clipboard.accepts = false;
    model.copy();
    EXPECT_FALSE(model.isCopied());
    // A refused copy starts no timer for the mark, so nothing is left on the clock.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(MemoShareCardTest, PendingStepsOfAClosedCardDoNothing)
{
    auto model = std::make_unique<MemoShareCardModel>(content(), clock.scheduler());
    model->render();
    // The rendering step is still scheduled when the model goes. Two seconds cover both the 50 ms
    // wait and the 1.5 s mark, so a callback reaching into the deleted model would run here.
    model.reset();
    clock.advance(2s);
    EXPECT_TRUE(clipboard.entries.empty());
}

TEST_F(MemoShareCardTest, ViewWaitsThenShowsTheScrollingPreviewAndCopies)
{
    MemoShareCard card(content(paragraphs(60)), clock.scheduler());
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(card.width(), MemoShareCard::cardWidth);
    EXPECT_EQ(card.statusLabel()->text(), QStringLiteral("正在生成卡片…"));
    // A child counts as visible only while its window is shown, so these checks need the card on
    // screen first.
    EXPECT_TRUE(card.statusLabel()->isVisible());
    EXPECT_TRUE(card.progress()->isTurning());
    EXPECT_FALSE(card.copyButton()->isEnabled());
    EXPECT_FALSE(card.previewArea()->isVisible());

    clock.advance(50ms);
    EXPECT_TRUE(card.isVisible());
    EXPECT_FALSE(card.model().hasFailed());
    EXPECT_FALSE(card.statusLabel()->isVisible());
    ASSERT_TRUE(card.previewArea()->isVisible());
    // The area stops at its maximum height while the preview inside it is taller, and that
    // difference is what scrolls.
    EXPECT_EQ(card.previewArea()->height(), MemoShareCard::previewMaximumHeight);
    EXPECT_GT(card.preview()->height(), MemoShareCard::previewMaximumHeight) << "a long poster scrolls";
    EXPECT_LE(card.preview()->imageFrame().width(), MemoShareCard::previewWidth);
    ASSERT_TRUE(card.copyButton()->isEnabled());

    EXPECT_FALSE(card.copiedIndicator()->isShown());
    card.copyButton()->click();
    EXPECT_TRUE(card.copiedIndicator()->isShown());
    clock.advance(1500ms);
    EXPECT_FALSE(card.copiedIndicator()->isShown());
}

TEST_F(MemoShareCardTest, PosterTooLongForAnImageShowsTheFailedState)
{
    MemoShareCard card(content(paragraphs(1500)), clock.scheduler());
    card.show();
    // Failure is found by the same delayed step as success, so it too shows only after 50 ms.
    clock.advance(50ms);
    EXPECT_TRUE(card.model().hasFailed());
    EXPECT_EQ(card.statusLabel()->text(), QStringLiteral("内容过长，无法生成卡片"));
    EXPECT_FALSE(card.progress()->isVisible());
    EXPECT_FALSE(card.copyButton()->isEnabled());
}

TEST_F(MemoShareCardTest, CloseButtonCallsBackAndCloses)
{
    MemoShareCard card(content(), clock.scheduler());
    int closed = 0;
    card.setOnClose([&closed] { ++closed; });
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    auto buttons = card.findChildren<DSButton *>();
    // The tooltip tells the close button from the copy button.
    auto close = std::find_if(buttons.begin(), buttons.end(),
                              [](DSButton *button) { return button->toolTip() == QStringLiteral("关闭"); });
    ASSERT_NE(close, buttons.end());
    (*close)->click();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(card.isVisible());
}

// The card opens at its button, whichever edge of the window the button is near, and stays
// inside the window, also once the poster is in and the card is taller.
TEST_F(MemoShareCardTest, OpensAtItsAnchorInsideTheWindowNearEveryEdge)
{
    QWidget window;
    window.setGeometry(20, 20, 760, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The anchors are 32 by 24 and stand 8 from the edges, so the right ones start at 760 - 8 - 32
    // = 720 and the lower ones at 560 - 8 - 24 = 528.
    const struct {
        const char *edge;
        QPoint place;
    } cases[] = {
        {"top left", QPoint(8, 8)},
        {"top right", QPoint(760 - 8 - 32, 8)},
        {"bottom left", QPoint(8, 560 - 8 - 24)},
        {"bottom right", QPoint(760 - 8 - 32, 560 - 8 - 24)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.edge);
        auto *anchor = new QWidget(&window);
        anchor->setGeometry(QRect(c.place, QSize(32, 24)));
        anchor->show();
        auto *card = new MemoShareCard(content(paragraphs(8)), clock.scheduler(), anchor);
        // Reads both places afresh on each call, as the card may have moved. QRect::bottom() is
        // the last row inside, hence the + 1 before the gap of 6: an anchor with its top at 28 has
        // its bottom at 51, and a card below it starts at 58. Sideways the card must span the
        // whole anchor.
        const auto expectAtAnchorInside = [&] {
            const QRect at(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
            const QRect shown = card->frameGeometry();
            EXPECT_TRUE(window.geometry().contains(shown)) << shown.x() << "," << shown.y();
            EXPECT_TRUE(shown.top() == at.bottom() + 1 + 6 || shown.bottom() + 1 + 6 == at.top())
                << shown.top() << " for an anchor at " << at.top();
            EXPECT_TRUE(shown.left() <= at.left() && at.right() <= shown.right());
        };
        card->showAnchored(anchor);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(card));
        expectAtAnchorInside();
        const int waitingHeight = card->height();
        clock.advance(50ms);
        ASSERT_TRUE(card->previewArea()->isVisible());
        EXPECT_GT(card->height(), waitingHeight);
        // A card above its button has to move its top up as it grows, or it would cover the
        // button.
        expectAtAnchorInside();
        delete anchor; // and the card with it
    }
}

TEST_F(MemoShareCardTest, EverySymbolItDrawsIsBundled)
{
    MemoShareCard card(content(), clock.scheduler());
    const auto buttons = card.findChildren<DSButton *>();
    ASSERT_EQ(buttons.size(), 2);
    // The loop reaches only the symbols on buttons, so the check mark is asked for by name after
    // it.
    for (const DSButton *button : buttons)
        EXPECT_TRUE(DS::Icons::exists(button->symbol())) << button->symbol().toStdString();
    EXPECT_TRUE(DS::Icons::exists(QStringLiteral("checkmark.circle.fill")));
}
