/*
 * Checks what the composer works out while text is being typed: a word count, one quiet tag
 * suggestion, the next number of a list and the switch to focus writing. The count and the
 * suggestion take two steps: `timers.advance` lets the delay since the last `setInputText` run
 * out, which queues a job on `background`, and `settleComposer` runs that job and delivers its
 * answer. A test therefore needs both calls, in that order, before it reads a result. List numbers
 * and focus writing are checked straight after `setInputText`, with no timer. The table tests
 * reuse one composer, so each case ends by replacing its text.
 */
#include "ComposerFixture.h"

#include "Core/Concurrency/Background.h"

namespace {

class ComposerTypingAidsTest : public ComposerTest {};

TEST_F(ComposerTypingAidsTest, CountsIdeographsAndWords220MillisecondsAfterTheLastChange)
{
    // Each ideograph counts as one and so does each word, while bare numbers count as nothing. The
    // first text gives 2 ideographs plus coffee, and, don't, stop, which makes 6; the hyphenated
    // word in the third is one, plus 2 ideographs.
    const std::vector<std::pair<QString, int>> cases{
        {QStringLiteral("我爱coffee and don't stop"), 6},
        {QStringLiteral("2026 12 31"), 0},
        {QStringLiteral("side-project 读书"), 3},
    };
    for (const auto &[text, count] : cases) {
        SCOPED_TRACE(text.toStdString());
        composer->setInputText(text);
        timers.advance(219ms);
        settleComposer();
        EXPECT_NE(composer->inputCharCount(), count);
        timers.advance(1ms);
        settleComposer();
        EXPECT_EQ(composer->inputCharCount(), count);
        // Leaves a count of 1, which none of the cases expects, so the check at 219 ms can't be
        // confused by the case before.
        composer->setInputText(QStringLiteral("一"));
        timers.advance(220ms);
        settleComposer();
    }
}

TEST_F(ComposerTypingAidsTest, SuggestsTheBestTagQuietly180MillisecondsAfterTheLastChange)
{
    // 旅行 and 工作 carry the same last value, so between them only the use counts, 1 and 7, can
    // decide.
    composer->setAllTags({{QStringLiteral("读书"), 5, QStringLiteral("2025-03-01:000001")},
                          {QStringLiteral("读书会"), 2, QStringLiteral("2025-02-01:000001")},
                          {QStringLiteral("旅行"), 1, QStringLiteral("2025-03-10:000002")},
                          {QStringLiteral("工作"), 7, QStringLiteral("2025-03-10:000002")}});
    const std::vector<std::pair<QString, QStringList>> cases{
        {QStringLiteral("今天的读书会很好"), {QStringLiteral("读书会")}}, // both whole, longer wins
        {QStringLiteral("会读书的人"), {QStringLiteral("读书")}},
        {QStringLiteral("读书会 #读书会 真好"), {QStringLiteral("读书")}}, // written tags never again
        {QStringLiteral("天气不错啊"), {QStringLiteral("工作")}},          // newest, then more used
        {QStringLiteral(" 天气好 \n"), {}},                                // three characters
        // three characters however long, the first one "a" with seventy accents
        {QStringLiteral("a") + QString(70, QChar(0x0301)) + QStringLiteral("bc"), {}},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        composer->setInputText(text);
        timers.advance(179ms);
        settleComposer();
        // When no suggestion is expected, the list is already empty before the delay ends, so
        // there is no change to look for.
        if (!expected.isEmpty()) {
            EXPECT_NE(composer->quietTagSuggestions(), expected);
        }
        timers.advance(1ms);
        settleComposer();
        EXPECT_EQ(composer->quietTagSuggestions(), expected);
        // One character is too short for a suggestion and empties the list. Two cases in a row
        // expect 读书, and the second must not pass on the first one's answer.
        composer->setInputText(QStringLiteral("x"));
        timers.advance(180ms);
        settleComposer();
    }
}

TEST_F(ComposerTypingAidsTest, SuggestsOnlyTagsInUseThatAreNotReserved)
{
    Memo hidden = StorageTestKit::memo(1, QStringLiteral("藏起来"));
    hidden.tags = {QStringLiteral("_hidden")};
    // The reserved tag sits on the newer memo, and the text typed below contains neither tag.
    // Ranked by recency alone, `_hidden` would win over 旅行.
    put(today, hidden);
    Memo travel = StorageTestKit::memo(2, QStringLiteral("出门"));
    travel.tags = {QStringLiteral("旅行")};
    put(today.addDays(-30), travel);

    composer->viewShown();
    settleComposer();
    ASSERT_EQ(composer->allTags().size(), 1);
    composer->setInputText(QStringLiteral("随便写点什么"));
    timers.advance(180ms);
    settleComposer();
    EXPECT_EQ(composer->quietTagSuggestions(), QStringList{QStringLiteral("旅行")});
}

// A long text is counted and ranked on a worker: the main thread only takes the answers,
// and of those only the newest, so an answer overtaken by later typing or by an emptied
// composer never lands.
TEST_F(ComposerTypingAidsTest, CountAndSuggestionComeFromAWorkerAndOnlyTheNewestLands)
{
    composer->setAllTags({{QStringLiteral("读书"), 5, QStringLiteral("2025-03-01:000001")},
                          {QStringLiteral("旅行"), 1, QStringLiteral("2025-03-10:000002")}});
    composer->setInputText(QStringLiteral("去旅行的路上"));
    // The count's delay of 220 ms also covers the suggestion's 180 ms, so one advance queues both
    // jobs.
    timers.advance(ComposerModel::charCountDelay);
    EXPECT_EQ(composer->inputCharCount(), 0) << "counted on the main thread";
    EXPECT_TRUE(composer->quietTagSuggestions().isEmpty()) << "ranked on the main thread";
    const qsizetype first = background->pending();
    ASSERT_EQ(first, 2);

    composer->setInputText(QStringLiteral("读一本书读书"));
    timers.advance(ComposerModel::charCountDelay);
    ASSERT_EQ(background->pending(), 2 * first);
    // The newer answers first, then the older ones, which must not replace them.
    background->runAt(first);
    // A job that has run leaves the queue, so the same index now reaches the second of the newer
    // jobs.
    background->runAt(first);
    background->runAll();
    settleComposer();
    EXPECT_EQ(composer->inputCharCount(), 6);
    EXPECT_EQ(composer->quietTagSuggestions(), QStringList{QStringLiteral("读书")});

    // Emptied while a suggestion is being ranked: the send took the composer's text, and the
    // answer for it has nothing to attach to any more.
    composer->setInputText(QStringLiteral("又去旅行了一次"));
    // Just long enough to queue the ranking, which stays unrun until `settleComposer`, so the send
    // comes in between.
    timers.advance(ComposerModel::tagSuggestionDelay);
    composer->submitMemo();
    settleComposer();
    EXPECT_TRUE(composer->quietTagSuggestions().isEmpty());
}

TEST_F(ComposerTypingAidsTest, ContinuesNumberedListsAtTheEndOfTheText)
{
    struct Case {
        const char *name;
        QString before;
        QString typed;
        QString after;
        // One more than the number on the last line if that is an item from 1 to 99, otherwise 1:
        // after "99. x" the list goes on to 100, and the next number is back at 1.
        int nextLineNumber;
    };
    const std::vector<Case> cases{
        {"return after an item", QStringLiteral("1. milk"), QStringLiteral("\n"), QStringLiteral("1. milk\n2. "), 3},
        {"return on an empty item", QStringLiteral("1. milk\n2. "), QStringLiteral("\n"),
         QStringLiteral("1. milk\n2. "), 3},
        {"after 99", QStringLiteral("99. x"), QStringLiteral("\n"), QStringLiteral("99. x\n100. "), 1},
        {"after 100", QStringLiteral("100. x"), QStringLiteral("\n"), QStringLiteral("100. x\n"), 1},
        {"after 0", QStringLiteral("0. x"), QStringLiteral("\n"), QStringLiteral("0. x\n"), 1},
        {"a pasted block", QStringLiteral("清单"), QStringLiteral("\n1. a\n2. b\n"),
         QStringLiteral("清单\n1. a\n2. b\n3. "), 4},
        {"typing on an item", QStringLiteral("1. mil"), QStringLiteral("k"), QStringLiteral("1. milk"), 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        composer->setInputText(c.before);
        // Passes the whole text, as an edit that only adds `typed` at the end of `before`.
        composer->setInputText(c.before + c.typed);
        EXPECT_EQ(composer->inputText(), c.after);
        EXPECT_EQ(composer->nextLineNumber(), c.nextLineNumber);
        composer->setInputText(QString());
    }
}

TEST_F(ComposerTypingAidsTest, ASixthLineTurnsFocusWritingOnAndClearingKeepsIt)
{
    composer->setInputText(QStringLiteral("1\n2\n3\n4\n5"));
    EXPECT_FALSE(composer->isFocusWritingMode());
    EXPECT_TRUE(composer->isInputExpanded());
    // The lone carriage return counts as a line break too, which makes this the sixth line.
    composer->setInputText(QStringLiteral("1\n2\n3\n4\n5\r6"));
    EXPECT_TRUE(composer->isFocusWritingMode());
    // Text of blanks alone counts as cleared: the input folds up, but focus writing stays on.
    composer->setInputText(QStringLiteral("  \n"));
    EXPECT_FALSE(composer->isInputExpanded());
    EXPECT_TRUE(composer->isFocusWritingMode());
}

} // namespace
