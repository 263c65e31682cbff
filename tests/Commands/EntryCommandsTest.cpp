/*
 * Checks the menu commands for jumping to today, showing all memos and changing the font sizes.
 * The commands get everything through callbacks: the fixture supplies the timeline requests, a
 * display configuration to read and write, and a fixed time. A test triggers menu actions and
 * compares what the callbacks recorded.
 */
#include "Commands/EntryCommands.h"

#include <QAction>
#include <QKeySequence>
#include <gtest/gtest.h>

namespace {

// The two font sizes as one value, so a whole list of writes can be compared at once.
struct Sizes {
    double body;
    double tag;
    bool operator==(const Sizes &) const = default;
};

// Lets gtest print readable sizes when a comparison fails.
std::ostream &operator<<(std::ostream &out, const Sizes &sizes)
{
    return out << "body " << sizes.body << ", tag " << sizes.tag;
}

// Commands over a display configuration held here, recording every write and every
// timeline request.
class EntryCommandsTest : public ::testing::Test {
protected:
    DisplayConfig config;
    QList<Sizes> writes;
    QList<QDateTime> loadedDays;
    int allMemoLoads = 0;
    const QDateTime now = QDateTime(QDate(2025, 3, 9), QTime(23, 59));
    // The callbacks capture the fixture and read its members at the time of the call, so a test
    // can change `config` between two commands.
    EntryCommands commands{{[this](const QDateTime &day) { loadedDays.append(day); }, [this] { ++allMemoLoads; }},
                           {[this] { return config; },
                            [this](const DisplayConfig &changed) {
                                // Stored before it is recorded, so the next read in the same
                                // command already sees this write.
                                config = changed;
                                writes.append({changed.bodyFontSize, changed.tagFontSize});
                            }},
                           [this] { return now; }};

    Sizes sizes() const { return {config.bodyFontSize, config.tagFontSize}; }
};

TEST_F(EntryCommandsTest, MenuItemsCarryTheirTitlesAndShortcuts)
{
    EXPECT_EQ(commands.newItemReplacement()->text(), QStringLiteral("跳到今天"));
    EXPECT_EQ(commands.newItemReplacement()->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));

    QStringList items;
    // Separators take up a place in the menu, so the indices used below are 0 for today, 2 for all
    // memos, 4 for smaller and 5 for larger.
    for (QAction *action : commands.goMenu())
        items.append(action->isSeparator() ? QStringLiteral("—")
                                           : action->text() + QLatin1Char(' ') + action->shortcut().toString());
    EXPECT_EQ(items, (QStringList{"跳到今天 Ctrl+D", "—", "全部笔记 Ctrl+Shift+L", "—", "缩小字体 Ctrl+-", "放大字体 Ctrl+="}));
    for (QAction *action : commands.goMenu())
        EXPECT_TRUE(action->isEnabled());
}

TEST_F(EntryCommandsTest, TimelineItemsLoadTodayAndAllMemos)
{
    commands.newItemReplacement()->trigger();
    commands.goMenu().at(0)->trigger();
    // The requested day is the clock's full value, 23:59 included, and not the start of the day.
    EXPECT_EQ(loadedDays, (QList<QDateTime>{now, now}));

    commands.goMenu().at(2)->trigger();
    EXPECT_EQ(allMemoLoads, 1);
}

TEST_F(EntryCommandsTest, FontSizesStepWithinTheirBounds)
{
    struct Case {
        const char *name;
        Sizes start;
        bool larger;
        Sizes expected;
    };
    // A step is 1, with the body kept in 12 to 24 and the tag in 10 to 20. Smaller checks just the
    // floor: 30 becomes 29, still above the range, and 11 is raised to 12. Larger checks just the
    // ceiling: 30 drops to 24, and 11 becomes 12.
    const Case cases[] = {
        {"smaller at the body floor", {12, 11}, false, {12, 10}},
        {"smaller at both floors", {12, 10}, false, {12, 10}},
        {"larger at both ceilings", {24, 20}, true, {24, 20}},
        {"smaller from above the range", {30, 25}, false, {29, 24}},
        {"larger from above the range", {30, 25}, true, {24, 20}},
        {"smaller from below the range", {11, 9}, false, {12, 10}},
        {"larger from below the range", {11, 9}, true, {12, 10}},
        {"fractions are kept", {13.5, 12.5}, false, {12.5, 11.5}},
        {"an ordinary step up", {14, 12}, true, {15, 13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        config.bodyFontSize = c.start.body;
        config.tagFontSize = c.start.tag;
        config.seriesNumberAscending = true;
        writes.clear();
        (c.larger ? commands.goMenu().at(5) : commands.goMenu().at(4))->trigger();
        EXPECT_EQ(sizes(), c.expected);
        // Two writes through the binding, the body size first.
        EXPECT_EQ(writes, (QList<Sizes>{{c.expected.body, c.start.tag}, c.expected}));
        EXPECT_TRUE(config.seriesNumberAscending) << "other fields stay as they are";
    }

    // The body goes 13.5, 12.5 and then stops at 12 instead of 11.5; the tag goes 12, 11, 10.
    config.bodyFontSize = 13.5;
    config.tagFontSize = 12;
    commands.makeFontsSmaller();
    commands.makeFontsSmaller();
    EXPECT_EQ(sizes(), (Sizes{12, 10}));
}

} // namespace
