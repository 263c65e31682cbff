/*
 * Checks how the application runs monthly and annual reviews when the test itself plays the chat.
 * The fixture gives the runner a fake chat factory that records configurations, messages and
 * pending requests, so a test chooses when a request is answered or fails. Starting a run returns
 * its number at once, while the request and the completion come later and have to be waited for.
 * An observer collects the completed numbers, which are compared with the returned ones.
 */
#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/ZaveloError.h"
#include "FakeReviewChat.h"
#include "Shell/ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A test root with one memo in March 2025, and the runner's chats answered by hand.
class SummaryRunnerTest : public ::testing::Test {
protected:
    TempRoot temporary;
    std::unique_ptr<ZaveloApp> app;
    // Shared with the fake factory, so requests made inside the runner show up here.
    std::shared_ptr<FakeReviewChatLog> chats = std::make_shared<FakeReviewChatLog>();
    QObject observer;
    QList<ReviewRun> completed;
    int tagRefreshes = 0;

    void SetUp() override
    {
        usePrivateUserDefaults();
        const QString root = temporary.filePath(QStringLiteral("Zavelo-UIFixture-reviews"));
        app = std::make_unique<ZaveloApp>(DiskPaths(root), true);
        // Set before a test can start a run, so no review asks a real provider.
        app->summaryRunner().setChatFactory(FakeReviewChat::factory(chats));
        Memo memo = StorageTestKit::memo(1, QStringLiteral("三月的一天"));
        memo.tags = {QStringLiteral("生活")};
        app->dayStore().createMemo(QDate(2025, 3, 1), {memo.body, memo.tags});
        NotificationCenter &center = NotificationCenter::shared();
        center.observe(NotificationNames::monthlySummaryCompleted, &observer, [this](const Notification &n) {
            completed.append(n.userInfo.value(ReviewActions::runKey).toULongLong());
        });
        center.observe(NotificationNames::refreshSidebarTags, &observer, [this](const Notification &) { ++tagRefreshes; });
    }

    void TearDown() override
    {
        // Background work has to end while the application is still there; only then is it
        // destroyed, ahead of the change of defaults.
        Background::waitForDone();
        app.reset();
        usePrivateUserDefaults();
    }

    // Counts are totals, not what is still open: an aborted request keeps its place in the list,
    // so later indexes do not shift.
    bool waitForChats(qsizetype count) { return QTest::qWaitFor([&] { return chats->pending.size() >= count; }); }
    bool waitForCompletions(qsizetype count) { return QTest::qWaitFor([&] { return completed.size() >= count; }); }
    QList<Memo> reviewsOfToday() const { return app->dayStore().listMemos(QDate::currentDate()); }
    QString lastError() { return app->viewModel().lastError().value_or(QString()); }
};

} // namespace

TEST_F(SummaryRunnerTest, SuccessSavesIndexesRefreshesAndReportsTheRunOnce)
{
    // Loaded before the run, because the check further down needs an index that already exists
    // when the review is saved.
    app->searchIndex().warmUp().waitForFinished();
    app->viewModel().loadDay(QDate(2025, 3, 1));
    AppConfiguration configuration = app->configuration();
    configuration.aiConfig.apiKey = QStringLiteral("sk-review");
    app->setConfiguration(configuration);

    const ReviewRun run = app->generateSummary(ReviewStyle::diary, 2025, 3);
    ASSERT_TRUE(waitForChats(1));
    EXPECT_EQ(chats->configs.first().apiKey, QStringLiteral("sk-review")) << "the settings of the moment it started";
    EXPECT_TRUE(chats->sent.first().userMessage.contains(QStringLiteral("三月的一天")));
    chats->reply(0, QStringLiteral("这个月很好。"));
    ASSERT_TRUE(waitForCompletions(1));

    const QList<Memo> saved = reviewsOfToday();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().body, QStringLiteral("# 2025年3月总结·日记版\n\n这个月很好。"));
    const QList<MemoEntry> indexed = app->searchIndex().allMemoEntries();
    EXPECT_TRUE(std::any_of(indexed.begin(), indexed.end(), [&](const MemoEntry &entry) {
        return entry.memo->memoId == saved.first().memoId;
    })) << "the loaded index is patched, not dropped";
    EXPECT_EQ(app->viewModel().timelineMode(), DayViewModel::TimelineMode::all);
    // Comparing the whole list also catches a second report of the same run.
    EXPECT_EQ(completed, QList<ReviewRun>{run});
    EXPECT_EQ(tagRefreshes, 1);
    EXPECT_EQ(lastError(), QString());
}

TEST_F(SummaryRunnerTest, FailuresShowThePrefixAndTheErrorText)
{
    struct Case {
        bool annual;
        ReviewStyle style;
        // Annual cases do not pass it on, hence the 0 there.
        int month;
        std::optional<QString> chatError; // none: the run fails before asking
        QString shown;
    };
    // The first two fail with the chat's error, the last two before anything is asked: April has
    // no memo, and proValue has no annual form. The annual run has a prefix of its own. The HTTP
    // 429 text ends in a colon and a space, which must survive untrimmed.
    const QList<Case> cases{
        {false, ReviewStyle::diary, 3, QStringLiteral("请求超时。"), QStringLiteral("总结生成失败：请求超时。")},
        {false, ReviewStyle::warm, 3, QStringLiteral("API 错误: HTTP 429: "),
         QStringLiteral("总结生成失败：API 错误: HTTP 429: ")},
        {false, ReviewStyle::diary, 4, std::nullopt, QStringLiteral("总结生成失败：该时间段没有任何笔记，无法生成总结。")},
        {true, ReviewStyle::proValue, 0, std::nullopt, QStringLiteral("年度总结生成失败：该视角不支持此总结类型。")},
    };
    for (const Case &c : cases) {
        app->viewModel().setLastError(std::nullopt);
        // The index at which this run's request will land: 0 for the first case, 1 for the second.
        // Cases that fail before asking add nothing.
        const qsizetype asked = chats->pending.size();
        const ReviewRun run =
            c.annual ? app->generateAnnualSummary(c.style, 2025) : app->generateSummary(c.style, 2025, c.month);
        if (c.chatError) {
            ASSERT_TRUE(waitForChats(asked + 1));
            chats->failWith(asked, std::make_exception_ptr(ZaveloError(*c.chatError)));
        }
        ASSERT_TRUE(waitForCompletions(1)) << c.shown.toStdString();
        EXPECT_EQ(lastError(), c.shown);
        EXPECT_EQ(completed, QList<ReviewRun>{run});
        // Emptied so that the wait for one completion in the next round cannot be met by this run.
        completed.clear();
    }
    EXPECT_TRUE(reviewsOfToday().isEmpty());
    EXPECT_EQ(tagRefreshes, 0);
}

TEST_F(SummaryRunnerTest, CancelAbortsTheRequestAndALateReplyIsNotSaved)
{
    const ReviewRun cancelled = app->generateSummary(ReviewStyle::diary, 2025, 3);
    ASSERT_TRUE(waitForChats(1));
    app->summaryRunner().cancel();
    // Checked without waiting, so the abort has to happen inside cancel() itself; the completion
    // may come later.
    EXPECT_EQ(chats->aborts, 1);
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_EQ(completed, QList<ReviewRun>{cancelled});
    EXPECT_EQ(lastError(), QString()) << "a cancel is not an error";

    // A new run cancels the one still waiting for its answer: that request is aborted and
    // only the new run saves.
    const ReviewRun older = app->generateSummary(ReviewStyle::warm, 2025, 3);
    ASSERT_TRUE(waitForChats(2));
    // An annual run replaces a waiting monthly one, so the two kinds share a single slot.
    const ReviewRun newer = app->generateAnnualSummary(ReviewStyle::diary, 2025);
    EXPECT_NE(newer, older);
    EXPECT_EQ(chats->aborts, 2);
    ASSERT_TRUE(waitForChats(3));
    // Index 2 is the third request, the newer run's; 0 and 1 belong to the two aborted ones.
    chats->reply(2, QStringLiteral("年度"));
    ASSERT_TRUE(waitForCompletions(3));
    EXPECT_EQ(completed, (QList<ReviewRun>{cancelled, older, newer})) << "each run ends once, under its own number";
    const QList<Memo> saved = reviewsOfToday();
    // Three runs completed but only one was answered, so exactly one review is stored.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.first().body, QStringLiteral("# 2025年度总结·日记版\n\n年度"));
}
