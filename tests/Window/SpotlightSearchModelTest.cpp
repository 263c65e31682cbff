/*
 * Exercises the search logic behind the spotlight panel without any widget, from splitting the
 * query text to the row that a key press opens. The text functions run through tables of cases,
 * and the answer function runs against an index over a temporary data root. The flow tests drive a
 * single model step by step: set a query, advance the manual clock past the 200 ms pause, then
 * hand an answer to the held search. As the test owns both the clock and the answers, it can look
 * at the state between those steps and can answer searches out of order.
 */
#include "Core/Storage/DayStore.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "FutureKit.h"
#include "Window/SearchFieldKit.h"
#include "Window/SpotlightSearchModel.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Answer = SpotlightSearchModel::Answer;
using Part = SpotlightSearchModel::SnippetPart;

// The id is new on every call, so two hits with the same body can still be told apart. The default
// time doubles as the expected title of a body that yields none.
SearchIndex::SearchResult hit(const QString &body, const QString &time = QStringLiteral("09:30"))
{
    SearchIndex::SearchResult result;
    result.id = QUuid::createUuid();
    result.date = QDate(2024, 5, 1);
    result.time = time;
    result.body = body;
    return result;
}

// An empty list becomes an empty string, which is how the tables write "no tags".
QString join(const QStringList &list)
{
    return list.join(QLatin1Char('|'));
}

TEST(SpotlightSearchModelTest, TagMatchesOfAQuery)
{
    // The input is unsorted, so the expected order has to come from tagMatches: 居 (U+5C45) sorts
    // before 行 (U+884C), and 旅行 before the longer 旅行/东京. "#WOR" finding "Work" shows that case is
    // ignored.
    const QStringList tags{"旅行/东京", "travel", "旅行", "旅居", "Work"};
    const struct {
        const char *query;
        const char *expected;
    } cases[] = {
        {"#旅", "旅居|旅行|旅行/东京"},          // contained, sorted by plain comparison
        {"#旅 东京", "旅居|旅行|旅行/东京"},     // the first term decides
        {"#", ""},                               // an empty key lists nothing
        {"#xyz", ""},
        {"#WOR", "Work"},
        {"Travel", "travel"},                    // one plain term: the first equal tag
        {"旅", ""},                              // a plain term must equal, not contain
        {"东京 旅行", ""},                       // several plain terms: no tags
    };
    for (const auto &c : cases) {
        const QString query = QString::fromUtf8(c.query);
        // The query goes through terms() alone, without normalisedQuery(), so the table writes the
        // sign in its half-width form.
        EXPECT_EQ(join(SpotlightSearchModel::tagMatches(SearchFieldKit::terms(query), tags)), QString::fromUtf8(c.expected))
            << c.query;
    }
}

TEST(SpotlightSearchModelTest, NormalisesFullWidthSignAndSplitsAtBothSpaces)
{
    // Spaces and tabs go at both ends while the inner space stays, since it still has to separate
    // the terms.
    EXPECT_EQ(SearchFieldKit::normalisedQuery(QStringLiteral(" \t＃旅 东京\t ")), QStringLiteral("#旅 东京"));
    EXPECT_EQ(SearchFieldKit::normalisedQuery(QStringLiteral("   ")), QString());
    // U+3000 is the full-width space. A run of two separators of either kind must not produce an
    // empty term, so three terms come out, not five.
    EXPECT_EQ(join(SearchFieldKit::terms(QStringLiteral("a  b\u3000\u3000c"))), QStringLiteral("a|b|c"));
}

TEST(SpotlightSearchModelTest, AnswerListsTagsBeforeAtMostThirtyMemoHits)
{
    TempRoot root;
    DayStore store{DiskPaths(root.path())};
    // Day offsets 0 to 34 give one memo a day from 1 March to 4 April. All 35 contain 东京, more
    // than the limit, so the size checked below is the result of the cut.
    for (int i = 0; i < 35; ++i)
        store.createMemo(QDate(2024, 3, 1).addDays(i), {QStringLiteral("东京的第 %1 天").arg(i), {QStringLiteral("旅行/东京")}});
    // Adds a second tag containing 旅 whose memo does not mention 东京.
    store.createMemo(QDate(2024, 5, 1), {QStringLiteral("在家"), {QStringLiteral("旅居")}});
    const SearchIndex index{DiskPaths(root.path())};

    // The sign's term is used up by the tag list and no plain term is left, so no memos are
    // listed. 旅行 is missing from the tags because no memo carries it by itself, only 旅行/东京.
    const Answer tagOnly = SpotlightSearchModel::answer(index, QStringLiteral("#旅"));
    EXPECT_EQ(join(tagOnly.tags), QStringLiteral("旅居|旅行/东京"));
    EXPECT_TRUE(tagOnly.results.isEmpty());

    // Here 东京 is left over for the memo search, while the tags still follow from the first term.
    const Answer mixed = SpotlightSearchModel::answer(index, QStringLiteral("#旅 东京"));
    EXPECT_EQ(join(mixed.tags), QStringLiteral("旅居|旅行/东京"));
    EXPECT_EQ(mixed.results.size(), SpotlightSearchModel::limit);

    // No tag contains the key: the "#" term goes to the memo search as a tag term.
    const Answer noTag = SpotlightSearchModel::answer(index, QStringLiteral("#xyz"));
    EXPECT_TRUE(noTag.tags.isEmpty());
    EXPECT_TRUE(noTag.results.isEmpty());
}

class SpotlightSearchModelFlowTest : public ::testing::Test {
protected:
    // The model is built from the clock and the searches, so they are declared before it and
    // outlive it.
    ManualScheduler clock;
    HeldSearches<Answer> searches;
    SpotlightSearchModel model{searches.searcher(), clock.scheduler()};
};

TEST_F(SpotlightSearchModelFlowTest, SearchesTheLaterTextOnce200MillisecondsAfterTheLastChange)
{
    model.setQuery(QStringLiteral("东"));
    // The second change comes 150 ms into the first pause and starts the pause again. At 199 ms
    // after it, 349 ms after the first change, nothing has been searched; one millisecond later a
    // single search runs, with the sign already normalised.
    clock.advance(150ms);
    model.setQuery(QStringLiteral("＃东京"));
    clock.advance(199ms);
    EXPECT_TRUE(searches.searched.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(searches.searched, QStringList{QStringLiteral("#东京")});
}

TEST_F(SpotlightSearchModelFlowTest, BlankQueryClearsTheListsWithoutSearching)
{
    model.setQuery(QStringLiteral("东京"));
    clock.advance(200ms);
    searches.answerLast(Answer{{QStringLiteral("东京")}, {hit(QStringLiteral("a"))}});
    ASSERT_EQ(model.totalRows(), 2);

    model.setQuery(QStringLiteral(" \t "));
    // The rows go as soon as the query turns blank, with no clock step in between.
    EXPECT_EQ(model.totalRows(), 0);
    EXPECT_FALSE(model.showsNoMatch());
    // A second is well past the pause, so a count still at 1 shows that the blank query scheduled
    // no search.
    clock.advance(1s);
    EXPECT_EQ(searches.searched.size(), 1);

    model.setQuery(QStringLiteral("zzz"));
    clock.advance(200ms);
    searches.answerLast(Answer{});
    EXPECT_TRUE(model.showsNoMatch());
}

TEST_F(SpotlightSearchModelFlowTest, NoMatchShowsOnlyOnceTheQueryHasBeenAnswered)
{
    model.setQuery(QStringLiteral("zzz"));
    EXPECT_FALSE(model.showsNoMatch()) << "during the pause before the search";
    clock.advance(200ms);
    EXPECT_FALSE(model.showsNoMatch()) << "while the search runs";
    searches.answerLast(Answer{});
    EXPECT_TRUE(model.showsNoMatch());

    // The lists are still empty here, so the message must depend on which query was answered and
    // not on the number of rows.
    model.setQuery(QStringLiteral("zzzy"));
    EXPECT_FALSE(model.showsNoMatch()) << "the previous answer was for another query";
    clock.advance(200ms);
    searches.answerLast(Answer{});
    EXPECT_TRUE(model.showsNoMatch());
}

TEST_F(SpotlightSearchModelFlowTest, AnAnswerOvertakenByANewerQueryIsDropped)
{
    model.setQuery(QStringLiteral("old"));
    clock.advance(200ms);
    model.setQuery(QStringLiteral("new"));
    clock.advance(200ms);
    // A newer search does not take the older one away: both are open, and the test can answer them
    // in reverse order.
    ASSERT_EQ(searches.pending.size(), 2);
    searches.pending[1].finish(Answer{{}, {hit(QStringLiteral("new hit"))}});
    // The late answer has two hits against one, so accepting it would show in the count as well as
    // in the body.
    searches.pending[0].finish(Answer{{}, {hit(QStringLiteral("old 1")), hit(QStringLiteral("old 2"))}});
    ASSERT_EQ(model.results().size(), 1);
    EXPECT_EQ(model.results().first().body, QStringLiteral("new hit"));

    // Clearing the query also disowns the answer still on its way.
    model.setQuery(QStringLiteral("again"));
    // The search has to be running before the query is cleared; otherwise there would be no late
    // answer to drop.
    clock.advance(200ms);
    model.setQuery(QString());
    searches.answerLast(Answer{{}, {hit(QStringLiteral("late"))}});
    EXPECT_EQ(model.totalRows(), 0);
}

TEST_F(SpotlightSearchModelFlowTest, KeysMoveWithinTheRowsAndReturnOpensTheSelectedOne)
{
    QSignalSpy tagChosen(&model, &SpotlightSearchModel::tagChosen);
    QSignalSpy picked(&model, &SpotlightSearchModel::picked);

    // No rows: nothing moves and nothing opens.
    model.move(+1);
    model.commit();
    EXPECT_EQ(model.selection(), 0);
    EXPECT_EQ(tagChosen.size() + picked.size(), 0);

    model.setQuery(QStringLiteral("#旅 东京"));
    clock.advance(200ms);
    const auto memo = hit(QStringLiteral("东京塔"));
    // Rows count through both lists, tags first: 0 is 旅居, 1 is 旅行, 2 is the memo and 3 is "x".
    searches.answerLast(Answer{{QStringLiteral("旅居"), QStringLiteral("旅行")}, {memo, hit(QStringLiteral("x"))}});

    // The selection stops at both ends instead of wrapping: up from 0 stays at 0, and a step down
    // from 3 stays at 3.
    const struct {
        int step;
        qsizetype expected;
    } moves[] = {{-1, 0}, {+1, 1}, {+1, 2}, {+1, 3}, {+1, 3}, {-1, 2}};
    for (const auto &m : moves) {
        model.move(m.step);
        EXPECT_EQ(model.selection(), m.expected);
    }

    model.commit(); // row 2 is the first memo row
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().value<SearchIndex::SearchResult>().id, memo.id);

    // Hovering moves the selection itself, so the commit after it opens the hovered row 0 and not
    // row 2.
    model.hoverRow(0);
    model.commit();
    ASSERT_EQ(tagChosen.size(), 1);
    EXPECT_EQ(tagChosen.first().first().toString(), QStringLiteral("旅居"));

    // New lists put the selection back on the first row.
    model.move(+1);
    // Row 1 is selected at this point and the coming list has one row, so a selection carried over
    // would point past its end.
    model.setQuery(QStringLiteral("#旅"));
    clock.advance(200ms);
    searches.answerLast(Answer{{QStringLiteral("旅居")}, {}});
    EXPECT_EQ(model.selection(), 0);
}

TEST_F(SpotlightSearchModelFlowTest, ReturnUsesTheListsOnScreenWhileANewerSearchIsPending)
{
    QSignalSpy tagChosen(&model, &SpotlightSearchModel::tagChosen);
    model.setQuery(QStringLiteral("Travel"));
    clock.advance(200ms);
    searches.answerLast(Answer{{QStringLiteral("travel")}, {hit(QStringLiteral("first memo"))}});
    // The clock stands still after this change, so the rows for "Travel" are still listed when
    // commit() runs.
    model.setQuery(QStringLiteral("Travelling"));
    model.commit();
    ASSERT_EQ(tagChosen.size(), 1);
    EXPECT_EQ(tagChosen.first().first().toString(), QStringLiteral("travel"));
}

TEST_F(SpotlightSearchModelFlowTest, EscapeOnlyAsksToClose)
{
    QSignalSpy closing(&model, &SpotlightSearchModel::closeRequested);
    model.setQuery(QStringLiteral("东京"));
    model.close();
    EXPECT_EQ(closing.size(), 1);
    EXPECT_EQ(model.query(), QStringLiteral("东京"));
}

TEST(SpotlightSearchModelTextTest, TitleIsTheFirstNonEmptyLineCutTo60Characters)
{
    const QString eighty(80, QLatin1Char('a'));
    // Empty lines are skipped, but a line of blanks counts as the first line: it trims to nothing
    // and the time is used, not "second line". The flag case has 61 characters, the flag and 60 x;
    // the cut keeps the flag and 59 x, which is 63 code units.
    const struct {
        QString body;
        QString expected;
    } cases[] = {
        {QStringLiteral("\n\n") + eighty + QStringLiteral("\nmore"), QString(60, QLatin1Char('a'))},
        {QString(), QStringLiteral("09:30")},
        {QStringLiteral("  \t\nsecond line"), QStringLiteral("09:30")},
        {QStringLiteral("\t标题  \n正文"), QStringLiteral("标题")},
        // Sixty characters, not sixty code units: flags are one character of two surrogate pairs.
        {QString(61, QLatin1Char('x')).replace(0, 1, QStringLiteral("🇨🇳")), QStringLiteral("🇨🇳") + QString(59, QLatin1Char('x'))},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpotlightSearchModel::title(hit(c.body)), c.expected) << c.body.toStdString();
}

TEST(SpotlightSearchModelTextTest, SnippetMarkersBecomeHighlightedParts)
{
    // A part is highlighted only between an opening >>> and a later <<<. Markers without such a
    // partner stay in the text as they are, and no empty part is made when a marker stands at the
    // very start or end.
    const struct {
        const char *snippet;
        QList<Part> expected;
    } cases[] = {
        {"a>>>b<<<c>>>d<<<e", {{"a", false}, {"b", true}, {"c", false}, {"d", true}, {"e", false}}},
        {"a<<<b>>>c", {{"a<<<b>>>c", false}}},
        {">>>only<<<", {{"only", true}}},
        {"x>>>open", {{"x>>>open", false}}},
        {"...前>>>东京<<<后", {{"...前", false}, {"东京", true}, {"后", false}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpotlightSearchModel::highlightedSnippet(QString::fromUtf8(c.snippet)), c.expected) << c.snippet;
}

} // namespace
