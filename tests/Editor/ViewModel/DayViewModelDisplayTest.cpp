#include "support/DayViewModelFixture.h"

#include <functional>

namespace {

struct Flags {
    const char *body;
    bool lockedOnTop;
    bool pinned;
};

} // namespace

// 120 memos, one per day, "m1" the newest; the 70th, 90th and 110th are pinned; all carry
// the tag "t".
class DisplayTest : public DayViewModelTest {
protected:
    void SetUp() override
    {
        for (int position = 1; position <= 120; ++position) {
            Memo memo = StorageTestKit::memo(1, QStringLiteral("m%1").arg(position));
            memo.pinned = position == 70 || position == 90 || position == 110;
            memo.tags = {QStringLiteral("t")};
            put(QDate(2025, 1, 1).addDays(120 - position), memo);
        }
    }

    // The pinned three, then the first `count - 3` unpinned memos in timeline order.
    static QStringList expectedPage(int count)
    {
        QStringList page{"m70", "m90", "m110"};
        for (int position = 1; page.size() < count; ++position) {
            if (position != 70 && position != 90 && position != 110)
                page.append(QStringLiteral("m%1").arg(position));
        }
        return page;
    }
};

TEST_F(DisplayTest, TheAllMemosTimelinePagesFiftyAtATimeWithThePinnedMemosFirst)
{
    model->loadAllMemos();
    settle();
    ASSERT_EQ(model->allMemos().size(), 120);
    EXPECT_EQ(bodies(model->displayMemos()), expectedPage(50));
    EXPECT_TRUE(model->canLoadMoreDisplayMemos());

    model->loadMoreDisplayMemos();
    EXPECT_EQ(bodies(model->displayMemos()), expectedPage(100));
    model->loadMoreDisplayMemos();
    EXPECT_EQ(bodies(model->displayMemos()), expectedPage(120));
    EXPECT_FALSE(model->canLoadMoreDisplayMemos());
    model->loadMoreDisplayMemos();
    EXPECT_EQ(model->displayMemos().size(), 120);

    model->loadAllMemos();
    settle();
    EXPECT_EQ(model->displayMemos().size(), 50) << "every new all-memos load starts on the first page";
    model->loadAllDisplayMemos();
    EXPECT_EQ(bodies(model->displayMemos()), expectedPage(120));
    EXPECT_FALSE(model->canLoadMoreDisplayMemos());
}

TEST_F(DisplayTest, ARefreshKeepsThePagesTheUserOpened)
{
    model->loadAllMemos();
    settle();
    model->loadMoreDisplayMemos();
    for (const bool external : {false, true}) {
        model->refreshCurrentTimeline(external);
        settle();
        EXPECT_EQ(bodies(model->displayMemos()), expectedPage(100)) << external;
    }

    // A click into the inactive window on the jump to the end: the click shows every memo,
    // then the window's activation refreshes the timeline and its disk check refreshes it
    // again; all of them stay shown.
    model->loadAllDisplayMemos();
    model->refreshCurrentTimeline(false);
    model->refreshCurrentTimeline(true);
    settle();
    EXPECT_EQ(bodies(model->displayMemos()), expectedPage(120));
    EXPECT_FALSE(model->canLoadMoreDisplayMemos());
}

TEST_F(DisplayTest, PagingOnToAMemoShowsWholePagesDownToIt)
{
    model->loadAllMemos();
    settle();
    const auto dayOf = [](int position) { return QDate(2025, 1, 1).addDays(120 - position); };
    EXPECT_FALSE(model->showDisplayMemosThrough(dayOf(40), 1)) << "already shown";
    EXPECT_FALSE(model->showDisplayMemosThrough(dayOf(60), 2)) << "not in the timeline";
    EXPECT_EQ(model->displayMemos().size(), 50);

    // m60 stands 62nd, after the three pinned memos: the second page shows it.
    EXPECT_TRUE(model->showDisplayMemosThrough(dayOf(60), 1));
    EXPECT_EQ(bodies(model->displayMemos()), expectedPage(100));
    EXPECT_TRUE(model->canLoadMoreDisplayMemos());
}

TEST_F(DisplayTest, OtherTimelinesShowEveryMemoWithoutPaging)
{
    model->loadMemosWithTag(QStringLiteral("t"));
    settle();
    EXPECT_EQ(bodies(model->displayMemos()), expectedPage(120));
    EXPECT_FALSE(model->canLoadMoreDisplayMemos());
    model->loadMoreDisplayMemos();
    model->loadAllDisplayMemos();
    EXPECT_EQ(model->displayMemos().size(), 120);
}

TEST_F(DayViewModelTest, LockedMemosComeFirstThenPinnedEachGroupInTimelineOrder)
{
    const QList<Flags> timeline{
        {"neither", false, false}, {"locked+pinned", true, true}, {"locked", true, false},
        {"pinned", false, true},   {"neither 2", false, false},   {"locked+pinned 2", true, true},
    };
    // One day, later times first in the timeline.
    for (int i = 0; i < timeline.size(); ++i) {
        Memo memo = StorageTestKit::memo(i + 1, QString::fromUtf8(timeline[i].body));
        memo.time = QStringLiteral("%1:00").arg(20 - i);
        memo.lockedOnTop = timeline[i].lockedOnTop;
        memo.pinned = timeline[i].pinned;
        put(today, memo);
    }
    model->loadAllMemos();
    settle();
    EXPECT_EQ(bodies(model->allMemos()), (QStringList{"neither", "locked+pinned", "locked", "pinned", "neither 2",
                                                      "locked+pinned 2"}));
    EXPECT_EQ(bodies(model->displayMemos()), (QStringList{"locked+pinned", "locked+pinned 2", "locked", "pinned",
                                                          "neither", "neither 2"}));
}

// The feed's list of a timeline without pins is the timeline itself, not a copy made on
// the main thread; pinning one memo gives the feed its own order.
TEST_F(DayViewModelTest, AnUnpinnedTimelineReachesTheFeedWithoutBeingCopied)
{
    for (int seqNumber = 1; seqNumber <= 3; ++seqNumber)
        put(today, seqNumber, QStringLiteral("memo %1").arg(seqNumber), QStringLiteral("1%1:00").arg(seqNumber));
    const struct {
        const char *label;
        std::function<void()> load;
    } cases[] = {
        {"all memos", [this] { model->loadAllMemos(); }},
        {"a day", [this] { model->loadDay(today); }},
        {"a quick filter", [this] { model->loadMemosNoTag(); }},
    };
    for (const auto &c : cases) {
        c.load();
        settle();
        ASSERT_EQ(model->allMemos().size(), 3) << c.label;
        EXPECT_TRUE(model->displayMemos().isSharedWith(model->allMemos())) << c.label;
    }

    model->loadAllMemos();
    settle();
    model->togglePin(shown(2));
    EXPECT_FALSE(model->displayMemos().isSharedWith(model->allMemos()));
    EXPECT_EQ(bodies(model->displayMemos()), (QStringList{"memo 2", "memo 3", "memo 1"}));
}

// A change of a few memos tells the feed how the display list changed: the splices, applied
// to the list as it was, leave every row they do not name where the new list has it, so a
// holder of the old list may patch what it derived; a memo changing its pin group or a new
// timeline tells no splices.
TEST_F(DisplayTest, ChangesInPlaceAreToldAsSplicesThatLeadToTheNewList)
{
    model->loadAllMemos();
    settle();
    QList<MemoEntry> before = model->displayMemos();
    int spliced = 0;
    int whole = 0;
    QObject::connect(model.get(), &DayViewModel::displayMemosChanged, model.get(), [&] {
        const QList<MemoEntry> &after = model->displayMemos();
        const std::optional<ListSplices> &splices = model->displayMemosSplices();
        if (!splices) {
            ++whole;
            before = after;
            return;
        }
        ++spliced;
        QList<const MemoEntry *> rows;
        for (const MemoEntry &entry : before)
            rows.append(&entry);
        for (const ListSplice &splice : *splices) {
            ASSERT_LE(splice.position + splice.removed, rows.size());
            rows.remove(splice.position, splice.removed);
            rows.insert(splice.position, splice.inserted, nullptr);
        }
        ASSERT_EQ(rows.size(), after.size());
        for (qsizetype row = 0; row < rows.size(); ++row) {
            if (rows.at(row)) {
                EXPECT_EQ(rows.at(row)->memo->body, after.at(row).memo->body) << row;
            }
        }
        before = after;
    });
    const auto memoNamed = [this](const QString &body) {
        for (const MemoEntry &entry : model->allMemos())
            if (entry.memo->body == body)
                return std::pair{Memo(entry.memo), entry.date};
        return std::pair{Memo(), QDate()};
    };
    const auto edit = [&](const QString &body) {
        auto [memo, day] = memoNamed(body);
        memo.body += QStringLiteral(" edited");
        model->updateMemo(memo, day);
    };
    const auto write = [this](const QString &body) {
        DayViewModel::CompleteMemo content;
        content.body = body;
        content.date = QDate(2025, 6, 1);
        model->createCompleteMemo(content);
    };
    // A deletion's outcome then reloads the timeline to show what the trash really took.
    const struct {
        const char *name;
        std::function<void()> change;
        bool spliced;
        bool whole = false;
    } cases[] = {
        {"a page more", [&] { model->loadMoreDisplayMemos(); }, true},
        {"a memo written onto a paged list", [&] { write(QStringLiteral("new")); }, true},
        {"an unpinned memo edited", [&] { edit(QStringLiteral("m5")); }, true},
        {"a pinned memo edited", [&] { edit(QStringLiteral("m90")); }, true},
        {"a memo deleted",
         [&] { model->deleteMemo(memoNamed(QStringLiteral("m7")).first, memoNamed(QStringLiteral("m7")).second); },
         true, true},
        {"every memo shown, then one written",
         [&] {
             model->loadAllDisplayMemos();
             write(QStringLiteral("newer"));
         },
         true},
        {"a memo pinned",
         [&] { model->togglePin(memoNamed(QStringLiteral("m9")).first, memoNamed(QStringLiteral("m9")).second); },
         false, true},
    };
    for (const auto &example : cases) {
        SCOPED_TRACE(example.name);
        spliced = whole = 0;
        example.change();
        settle();
        EXPECT_EQ(spliced > 0, example.spliced);
        EXPECT_EQ(whole > 0, example.whole);
    }
}
