/*
 * Checks how typed text turns into a search and what the answer does to the view model. The first
 * test puts queries to the static answer function over a real index on a temporary store. The flow
 * tests use a held searcher and a manual scheduler instead: a search starts on submit or when the
 * clock passes the delay, and it ends when the test hands in an answer. That makes it possible to
 * act between the two.
 */
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/DayStore.h"
#include "FutureKit.h"
#include "NotificationRecorder.h"
#include "RecordingViewModel.h"
#include "Window/ToolbarSearchController.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Answer = ToolbarSearchController::Answer;

TEST(ToolbarSearchControllerTest, HashAndAnExistingTagNameOpensTheTagElseTheTextIsSearched)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // More memos than the limit on hits: 55 of them contain "travel", and the rows below expect 50
    // back.
    for (int i = 0; i < 55; ++i)
        store.createMemo(QDate(2024, 1, 1).addDays(i), {QStringLiteral("travel day %1").arg(i), {QStringLiteral("Travel")}});
    // The body repeats the query "#旅行 东京" word for word, which gives that row its single hit
    // although the text begins with an existing tag name.
    store.createMemo(QDate(2024, 6, 1), {QStringLiteral("#旅行 东京"), {QStringLiteral("旅行")}});
    const SearchIndex index{DiskPaths(root.path())};

    const struct {
        const char *query;
        std::optional<QString> tag;
        qsizetype hits;
    } cases[] = {
        {"#Travel", QStringLiteral("Travel"), 0},
        {"#travel", QStringLiteral("Travel"), 0}, // opened in its stored letter case
        {"#旅行", QStringLiteral("旅行"), 0},
        {"#旅行 东京", std::nullopt, 1},            // a space: full-text search of the whole text
        {"#", std::nullopt, 0},
        {"#trav", std::nullopt, 50},              // no tag of that name: searched, at most 50
        {"travel", std::nullopt, 50},
    };
    for (const auto &c : cases) {
        const Answer found = ToolbarSearchController::answer(index, QString::fromUtf8(c.query));
        EXPECT_EQ(found.tag, c.tag) << c.query;
        EXPECT_EQ(found.hits.size(), c.hits) << c.query;
    }
}

// Members are destroyed in reverse order, so the controller goes first, before the view model,
// searcher and scheduler it was built with.
class ToolbarSearchFlowTest : public ::testing::Test {
protected:
    ManualScheduler clock;
    RecordingViewModel viewModel;
    HeldSearches<Answer> searches;
    ToolbarSearchController controller{&viewModel, searches.searcher(), clock.scheduler()};
};

TEST_F(ToolbarSearchFlowTest, TwoChangesWithinTheDelaySearchTheLaterTextOnce)
{
    controller.setSearchText(QStringLiteral("东"));
    clock.advance(100ms);
    // The later text starts the delay afresh. The last check also shows the clean-up: the blanks
    // at both ends go, and the full-width ＃ becomes #.
    controller.setSearchText(QStringLiteral(" ＃东京 "));
    // Now 349 ms after the first change but only 249 ms after the second, so nothing has run; one
    // more millisecond completes the 250.
    clock.advance(249ms);
    EXPECT_TRUE(searches.searched.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(searches.searched, QStringList{QStringLiteral("#东京")});
}

TEST_F(ToolbarSearchFlowTest, ReturnSearchesAtOnceAndTheDelayedSearchStillRuns)
{
    controller.setSearchText(QStringLiteral("东京"));
    controller.submit();
    EXPECT_EQ(searches.searched, QStringList{QStringLiteral("东京")});
    searches.answerLast(Answer{std::nullopt, {SearchIndex::SearchResult{}}});
    // The number at the end of the recorded call is the count of hits in the answer.
    EXPECT_EQ(viewModel.calls, QStringList{QStringLiteral("loadSearchResults 东京 1")});
    EXPECT_TRUE(controller.isSearching());

    // Submitting leaves the pending delay in place, so the same text is searched again and the
    // second answer, with two hits, is loaded as well.
    clock.advance(ToolbarSearchController::debounce);
    EXPECT_EQ(searches.searched, (QStringList{QStringLiteral("东京"), QStringLiteral("东京")}));
    searches.answerLast(Answer{std::nullopt, {SearchIndex::SearchResult{}, SearchIndex::SearchResult{}}});
    EXPECT_EQ(viewModel.calls.last(), QStringLiteral("loadSearchResults 东京 2"));
}

TEST_F(ToolbarSearchFlowTest, ATagAnswerOpensTheTagAndTellsTheSidebar)
{
    NotificationRecorder posted({NotificationNames::selectSidebarTag});
    controller.setSearchText(QStringLiteral("#travel"));
    controller.submit();
    searches.answerLast(Answer{QStringLiteral("Travel"), {}});
    // The tag name comes from the answer, "Travel", and not from the typed "#travel".
    EXPECT_EQ(viewModel.calls, QStringList{QStringLiteral("loadMemosWithTag Travel")});
    ASSERT_EQ(posted.notifications.size(), 1);
    EXPECT_EQ(posted.notifications.first().object.toString(), QStringLiteral("Travel"));
    EXPECT_TRUE(controller.isSearching());
}

TEST_F(ToolbarSearchFlowTest, EmptyingTheFieldReturnsToAllMemosOnlyAfterASearch)
{
    // Blanks count as empty text. No search has run yet, so even a full second brings neither a
    // search nor a reload.
    controller.setSearchText(QStringLiteral("   "));
    clock.advance(1s);
    EXPECT_TRUE(searches.searched.isEmpty());
    EXPECT_TRUE(viewModel.calls.isEmpty());

    controller.setSearchText(QStringLiteral("东京"));
    controller.submit();
    searches.answerLast(Answer{});
    // Takes effect without the clock moving, and an answer without hits is enough to count as a
    // search to return from.
    controller.setSearchText(QStringLiteral(" "));
    EXPECT_FALSE(controller.isSearching());
    EXPECT_EQ(viewModel.calls.last(), QStringLiteral("loadAllMemos"));
}

TEST_F(ToolbarSearchFlowTest, ClearButtonReturnsToAllMemosAndDisownsTheAnswerOnItsWay)
{
    controller.setSearchText(QStringLiteral("东京"));
    controller.submit();
    // Cleared while the search is still unanswered, so its answer arrives late below and must add
    // no call to the list.
    controller.clear();
    EXPECT_EQ(controller.searchText(), QString());
    EXPECT_FALSE(controller.isSearching());
    EXPECT_EQ(viewModel.calls, QStringList{QStringLiteral("loadAllMemos")});

    searches.answerLast(Answer{std::nullopt, {SearchIndex::SearchResult{}}});
    EXPECT_EQ(viewModel.calls, QStringList{QStringLiteral("loadAllMemos")});
    EXPECT_FALSE(controller.isSearching());
}

} // namespace
