#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Editor/DayFeed/BatchToolbar.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerResizeDivider.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Window/ContentView.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/HomeOverride.h"

#include <QMetaEnum>
#include <QScrollBar>
#include <QSignalSpy>

namespace {

using Detail = MainWindowController::Detail;

// The day feed of the real window, left for another page of the window's column and shown
// again.
class FeedReturnEndToEndTest : public WindowEndToEndTest {
protected:
    DayFeedView &feed() { return *window().findChild<DayFeedView *>(); }
    DayViewModel &model() { return app->viewModel(); }
    QScrollBar &feedScroll() { return *feed().feed()->area()->verticalScrollBar(); }
    std::optional<DraftStore::QuickInputDraft> draftOnDisk()
    {
        DraftWriteQueue::shared().run(root.path(), [] {});
        return model().draftStore().loadQuickInputDraft();
    }
};

// Whatever state the feed was left in, on whichever page, it comes back as a new feed
// starts: composer above the rows, no browse mode, selection, focus writing or dragged
// height, all memos asked for again and seen from their top. What the composer held went
// into the draft as it left and is in the composer again; a text of six lines brings focus
// writing with it, as it does when a draft fills a new composer.
TEST_F(FeedReturnEndToEndTest, EveryPageLeftGivesBackAFeedThatStartsAfresh)
{
    // The bot's log page reads the default data root.
    const TempRoot home;
    const HomeOverride override(home.path());
    for (int seq = 1; seq <= 12; ++seq)
        StorageTestKit::put(root, today, StorageTestKit::memo(seq, QStringLiteral("第 %1 条").arg(seq)));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    feed().feed()->area()->setAnimated(false);
    waitUntil([&] { return feed().controller().rowCount() == 12; }, "the memos");

    const QString oneLine = QStringLiteral("还没写完的一句");
    const QString sixLines = QStringLiteral("一\n二\n三\n四\n五\n六");
    struct State {
        const char *name;
        std::function<void(DayFeedView &)> enter;
        QString text;
        bool focusWritingAfter;
    };
    const QList<State> states{
        {"browse mode", [](DayFeedView &f) { f.controller().toggleBrowseMode(); }, oneLine, false},
        {"a batch selection",
         [](DayFeedView &f) {
             f.controller().toggleBrowseMode();
             f.controller().toggleBatchSelecting();
             f.controller().toggleSelection(f.controller().rowKey(0));
         },
         oneLine, false},
        {"focus writing", [](DayFeedView &f) { f.composerModel().setFocusWritingMode(true); }, oneLine, false},
        {"a dragged composer height", [](DayFeedView &f) { Q_EMIT f.composer()->divider()->heightCommitted(300); },
         oneLine, false},
        {"six lines with focus writing turned off",
         [](DayFeedView &f) { f.composerModel().setFocusWritingMode(false); }, sixLines, true},
    };
    const QList<Detail> pages{Detail::trash, Detail::overview, Detail::feishuLog, Detail::dedaoLibrary};
    const AttachmentManager::ImportResult picture{QStringLiteral("a1b2c3d4.png"), QStringLiteral("窗外.png")};

    for (const Detail page : pages) {
        for (const State &state : states) {
            SCOPED_TRACE(testing::Message()
                         << state.name << " left for " << QMetaEnum::fromType<Detail>().valueToKey(int(page)));
            // Left on all memos, scrolled down, with something in the composer.
            model().loadAllMemos();
            waitUntil([&] { return feed().controller().rowCount() == 12 && !model().isLoadingTimeline(); },
                      "all memos");
            ComposerModel &composer = feed().composerModel();
            composer.setInputText(state.text);
            composer.adoptAttachment(picture);
            state.enter(feed());
            QApplication::processEvents();
            feedScroll().setValue(feedScroll().maximum());
            ASSERT_GT(feedScroll().value(), 0);

            window().content()->controller().openDetail(page);
            const std::optional<DraftStore::QuickInputDraft> draft = draftOnDisk();
            ASSERT_TRUE(draft.has_value());
            EXPECT_EQ(draft->text, state.text);
            EXPECT_EQ(draft->pendingAttachments, QStringList{picture.filename});

            const QSignalSpy loads(&model(), &DayViewModel::isLoadingTimelineChanged);
            window().content()->controller().openDetail(Detail::dayFeed);
            waitUntil(
                [&] { return !loads.isEmpty() && !model().isLoadingTimeline() && feed().controller().rowCount() == 12; },
                "all memos asked for again");
            QApplication::processEvents();
            EXPECT_FALSE(feed().controller().isBrowseMode());
            EXPECT_TRUE(feed().composer()->isVisible());
            EXPECT_FALSE(feed().controller().batch().isSelecting());
            EXPECT_EQ(feed().controller().selectedCount(), 0);
            EXPECT_FALSE(feed().batchToolbar()->isVisible());
            EXPECT_EQ(composer.isFocusWritingMode(), state.focusWritingAfter);
            EXPECT_EQ(feed().controller().isFocusWritingMode(), state.focusWritingAfter);
            EXPECT_EQ(feed().feed()->isVisible(), !state.focusWritingAfter);
            EXPECT_FALSE(feed().composer()->customInputHeight().has_value());
            EXPECT_EQ(feedScroll().value(), 0);
            EXPECT_EQ(composer.inputText(), state.text);
            EXPECT_EQ(composer.pendingAttachments(), QStringList{picture.filename});

            composer.removePendingAttachment(picture.filename);
            composer.setInputText(QString());
            composer.setFocusWritingMode(false);
        }
    }
}

} // namespace
