#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "DayFeedFixture.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/DayFeed/ComposerEditBanner.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/DayHeaderView.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/DayFeed/MemoRowView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "support/PrivateUserDefaults.h"

#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <QTextCursor>

using namespace std::chrono_literals;

namespace {

// The day feed with its composer on top, over the fixture's view model.
class DayFeedComposerTest : public DayFeedTest {
protected:
    DayFeedComposerTest()
    {
        usePrivateUserDefaults();
        DS::Theme::store(DS::Theme::morning);
    }

    ~DayFeedComposerTest() override { DS::Theme::store(DS::Theme::morning); }

    DayFeedView &shownFeed(MemoCardFactory cards = {})
    {
        DayFeedView::Setup feedSetup;
        feedSetup.controller = setup();
        feedSetup.cardFactory = std::move(cards);
        feedSetup.composer.seams = ComposerSeams{};
        feedSetup.composer.view.executor = background.get();
        view = std::make_unique<DayFeedView>(std::move(feedSetup));
        view->resize(720, 900);
        view->feed()->area()->setAnimated(false);
        view->show();
        settleFeed();
        return *view;
    }

    // What an input method hands the editor when a word is chosen.
    void commit(const QString &text) const
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(view->composer()->editor(), &event);
    }

    std::optional<DraftStore::QuickInputDraft> draftOnDisk() const
    {
        DraftWriteQueue::shared().run(paths.rootPath(), [] {});
        return model->draftStore().loadQuickInputDraft();
    }

    std::unique_ptr<DayFeedView> view;
};

TEST_F(DayFeedComposerTest, SendsFromTheComposerOnTopAndTakesTypingWhileTheRowsWait)
{
    put(today.addDays(-1), 1, QStringLiteral("昨天的"));
    DayFeedView &feed = shownFeed();
    ComposerView *composer = feed.composer();
    ASSERT_NE(composer, nullptr);
    EXPECT_TRUE(composer->isVisible());
    EXPECT_EQ(composer->parentWidget(), feed.composerRegion());
    // On top, as tall as it needs, the feed below it.
    EXPECT_EQ(feed.composerRegion()->geometry().top(), 0);
    EXPECT_GT(composer->height(), 60);
    EXPECT_EQ(feed.feed()->mapTo(&feed, QPoint(0, 0)).y(), feed.composerRegion()->geometry().bottom() + 1);
    EXPECT_TRUE(composer->toolbar()->isVisible());

    commit(QStringLiteral("新的一天 #晨间"));
    EXPECT_EQ(feed.composerModel().inputText(), QStringLiteral("新的一天 #晨间"));
    feed.composerModel().submitMemo();
    EXPECT_FALSE(feed.feed()->memoRow(0)->card()->isEnabled());
    // The sent text left the composer at once; the next words go into it meanwhile.
    EXPECT_TRUE(composer->editor()->isEnabled());
    EXPECT_TRUE(composer->editor()->markdownText().isEmpty());
    commit(QStringLiteral("接着写"));

    settleFeed();
    EXPECT_TRUE(feed.feed()->memoRow(0)->card()->isEnabled());
    ASSERT_EQ(feed.controller().rowCount(), 2);
    EXPECT_EQ(feed.controller().entry(0).memo->body, QStringLiteral("新的一天 #晨间"));
    EXPECT_EQ(feed.controller().scrollTargets().newlyInsertedKey(), key(today, 1));
    EXPECT_EQ(feed.composerModel().inputText(), QStringLiteral("接着写"));
    EXPECT_EQ(composer->editor()->markdownText(), QStringLiteral("接着写"));
    // The composer clears its own key; one the window set meanwhile stays.
    feed.controller().scrollTargets().setNewlyInsertedKey(key(today.addDays(-1), 1));
    timers.advance(ComposerModel::newMemoKeyHold);
    EXPECT_EQ(feed.controller().scrollTargets().newlyInsertedKey(), key(today.addDays(-1), 1));
}

// More pinned memos than a page: the memo sent lands below them all, past the first page,
// and the feed pages on to it and brings it on screen.
TEST_F(DayFeedComposerTest, AMemoSentBelowAPageOfPinnedMemosIsBroughtOnScreen)
{
    QList<int> pinned;
    for (int i = 0; i < 70; ++i)
        pinned.append(i);
    putMany(70, pinned);
    DayFeedView &feed = shownFeed();
    ASSERT_EQ(feed.controller().rowCount(), 50);

    commit(QStringLiteral("新的一条"));
    feed.composerModel().submitMemo();
    settleFeed();
    settleFeed();
    const int row = feed.controller().rowIndex().rowOfKey(key(today, 4));
    ASSERT_EQ(row, 70) << "below the pinned memos";
    EXPECT_EQ(feed.controller().entry(row).memo->body, QStringLiteral("新的一条"));
    MemoRowView *shown = feed.feed()->memoRow(row);
    ASSERT_NE(shown, nullptr);
    const QRect onScreen = feed.feed()->area()->viewport()->rect();
    const QRect card(shown->mapTo(feed.feed()->area()->viewport(), QPoint(0, 0)), shown->size());
    EXPECT_TRUE(onScreen.contains(card.topLeft())) << card.top() << " in " << onScreen.height();
}

TEST_F(DayFeedComposerTest, EditsACardsMemoInTheComposerInFocusWriting)
{
    put(today, 1, QStringLiteral("要改的一条"));
    DayFeedView &feed = shownFeed();
    const MemoCardInputs inputs = feed.feed()->memoRow(0)->card()->inputs();
    ASSERT_TRUE(inputs.callbacks.onEditInInput);

    EXPECT_TRUE(inputs.callbacks.onEditInInput(inputs.memo));
    settleFeed();
    ComposerView *composer = feed.composer();
    EXPECT_TRUE(composer->editBanner()->isVisible());
    EXPECT_EQ(composer->editBanner()->text(),
              QStringLiteral("正在编辑 %1 第 001 条").arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
    EXPECT_EQ(composer->editor()->markdownText(), QStringLiteral("要改的一条"));
    // Focus writing: the composer takes the whole column.
    EXPECT_TRUE(feed.controller().isFocusWritingMode());
    EXPECT_FALSE(feed.feed()->isVisible());
    QApplication::processEvents();
    EXPECT_GT(composer->height(), 700);

    // Leaving focus writing from the feed's side ends it for the composer too.
    feed.controller().toggleBrowseMode();
    EXPECT_FALSE(feed.composerModel().isFocusWritingMode());
    feed.controller().toggleBrowseMode();
    QTest::mouseClick(composer->editBanner()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(composer->editBanner()->isVisible());
    EXPECT_TRUE(feed.feed()->isVisible());
}

// An edit whose save fails stays in focus writing, the feed hidden, banner and text in the
// whole column, until a save of it succeeds.
TEST_F(DayFeedComposerTest, AFailedEditStaysInFocusWritingUntilASaveSucceeds)
{
    const Memo memo = put(today, 1, QStringLiteral("要改的一条"));
    DayFeedView &feed = shownFeed();
    const MemoCardInputs inputs = feed.feed()->memoRow(0)->card()->inputs();
    ASSERT_TRUE(inputs.callbacks.onEditInInput(inputs.memo));
    settleFeed();
    ComposerView *composer = feed.composer();
    Memo outside = memo;
    outside.body = QStringLiteral("别处改过");
    put(today, outside);

    commit(QStringLiteral("，我的改动"));
    composer->model().submitMemo();
    settleFeed();
    ASSERT_TRUE(composer->model().aiError());
    EXPECT_TRUE(feed.controller().isFocusWritingMode());
    EXPECT_FALSE(feed.feed()->isVisible());
    EXPECT_TRUE(composer->editBanner()->isVisible());
    EXPECT_EQ(composer->editor()->markdownText(), QStringLiteral("要改的一条，我的改动"));
    EXPECT_GT(composer->height(), 700);

    // The disk holds what the edit started from again: the next send saves it.
    put(today, memo);
    composer->model().submitMemo();
    settleFeed();
    EXPECT_EQ(onDisk(today, 1)->body, QStringLiteral("要改的一条，我的改动"));
    EXPECT_FALSE(feed.controller().isFocusWritingMode());
    EXPECT_TRUE(feed.feed()->isVisible());
    EXPECT_FALSE(composer->editBanner()->isVisible());
}

TEST_F(DayFeedComposerTest, WritesTheDraftWhenHiddenAndRestoresItWhenShown)
{
    DayFeedView &feed = shownFeed();
    commit(QStringLiteral("还没写完"));
    feed.hide();
    // Written before the hide returns, not 0.7 s later.
    ASSERT_TRUE(draftOnDisk().has_value());
    EXPECT_EQ(draftOnDisk()->text, QStringLiteral("还没写完"));

    view.reset();
    DayFeedView &again = shownFeed();
    settleFeed();
    EXPECT_EQ(again.composer()->editor()->markdownText(), QStringLiteral("还没写完"));
}

// With ZAVELO_DAYFEED_SCREENSHOTS set to a folder, each theme's feed under the composer at
// rest is saved there as "dayfeed-<theme>-composer.png".
TEST_F(DayFeedComposerTest, DrawsTheComposerOverTheFeedInBothThemes)
{
    Memo tagged = StorageTestKit::memo(1, QStringLiteral("**东京**的早晨很安静，去筑地吃了玉子烧。"));
    tagged.tags = {QStringLiteral("旅行")};
    tagged.time = QStringLiteral("08:40");
    put(today, tagged);
    put(today.addDays(-1), 1, QStringLiteral("读完《东京漫步》，记下几条想去的小巷。"));
    const QString folder = qEnvironmentVariable("ZAVELO_DAYFEED_SCREENSHOTS");
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        DayFeedView &feed = shownFeed(MemoCardView::factory());
        QApplication::processEvents();
        const QImage image = feed.grab().toImage();
        const QRect composer = feed.composerRegion()->geometry();
        // The composer's raised background reaches both edges; the feed's shows below it.
        EXPECT_EQ(image.pixelColor(2, composer.top() + 4).name(), DS::Colors::elevatedBackground().name());
        EXPECT_EQ(image.pixelColor(image.width() - 3, composer.bottom() - 4).name(),
                  DS::Colors::elevatedBackground().name());
        EXPECT_EQ(image.pixelColor(2, image.height() - 2).name(), DS::Colors::appBackground().name());
        // The placeholder stands where typing begins, on the first line.
        QuickInputTextView *editor = feed.composer()->editor();
        const QPoint firstLine =
            editor->viewport()->pos() + editor->cursorRect(QTextCursor(editor->document())).topLeft();
        const QPoint placeholder = feed.composer()->placeholder()->pos();
        EXPECT_LE(std::abs(placeholder.x() - firstLine.x()), 2);
        EXPECT_LE(std::abs(placeholder.y() - firstLine.y()), 2);
        if (!folder.isEmpty()) {
            EXPECT_TRUE(
                image.save(QDir(folder).filePath(QStringLiteral("dayfeed-%1-composer.png").arg(theme.rawValue()))));
        }
        view.reset();
    }
}

} // namespace
