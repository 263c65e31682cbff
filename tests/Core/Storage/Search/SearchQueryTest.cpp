/*
 * Checks how a typed query is matched against a memo's body and tags, which snippet it then
 * yields, and when a search key can lean on the memo's own text instead of a copy. The tests work
 * on memos built in memory: a key is derived from the memo, and memo and key are handed to the
 * query together. The key tests compare object addresses to see whether text was copied, then
 * search again to show that the choice of storage does not change what is found.
 */
#include "Core/Models/Memo.h"
#include "Core/Storage/Search/SearchKey.h"
#include "Core/Storage/Search/SearchQuery.h"
#include "Core/Storage/Search/SearchTextKit.h"

#include <gtest/gtest.h>

namespace {
Memo memoWith(const QString &body, const QStringList &tags = {})
{
    Memo memo;
    memo.body = body;
    memo.tags = tags;
    return memo;
}

// The key must come from the same memo it is passed with, because a key can hand back that memo's
// own body and tags rather than text it holds itself.
bool matches(const QString &query, const Memo &memo)
{
    return SearchQuery(query).matches(memo, SearchKey::of(memo));
}
} // namespace

TEST(SearchQuery, BlankQueriesMatchNothing)
{
    // The memo has both a body and a tag, so a false result comes from the query being blank and
    // not from having nothing to search.
    const Memo memo = memoWith(QStringLiteral("anything at all"), {QStringLiteral("tag")});
    for (const QString &query : {QString(), QStringLiteral("   "), QStringLiteral("\u3000\u3000"),
                                 QStringLiteral("\t\t"), QStringLiteral(" \u3000\t ")}) {
        EXPECT_TRUE(SearchQuery(query).isEmpty()) << query.toStdString();
        EXPECT_FALSE(matches(query, memo)) << query.toStdString();
    }
}

TEST(SearchQuery, EveryTermMustMatchBodyOrTag)
{
    struct Case {
        const char *name;
        QString query;
        QString body;
        QStringList tags;
        bool expected;
    };
    // Terms are joined by "and", in any order: "apple cherry" fails on "pie with apple" because
    // cherry is in neither body nor tags. In the last case the line break does not split the
    // query, so the single term "a\nb" is looked for in "a b" and missed; split in two, both
    // halves would be found.
    const Case cases[] = {
        {"ideographic space separates terms",
         QStringLiteral("apple\u3000pie"),
         QStringLiteral("pie with apple"),
         {},
         true},
        {"two ASCII spaces separate terms", QStringLiteral("apple  pie"), QStringLiteral("pie with apple"), {}, true},
        {"a missing term drops the memo", QStringLiteral("apple cherry"), QStringLiteral("pie with apple"), {}, false},
        {"not a phrase", QStringLiteral("with pie"), QStringLiteral("pie with apple"), {}, true},
        {"case-insensitive", QStringLiteral("APPLE"), QStringLiteral("an apple"), {}, true},
        {"NFD body, NFC query", QStringLiteral("caf\u00E9"), QStringLiteral("cafe\u0301"), {}, true},
        {"plain term falls back to tags",
         QStringLiteral("reading"),
         QStringLiteral("body"),
         {QStringLiteral("Reading/books")},
         true},
        {"tag term looks only at tags", QStringLiteral("#apple"), QStringLiteral("an apple"), {}, false},
        {"tag term is a containment test",
         QStringLiteral("#work"),
         QStringLiteral("x"),
         {QStringLiteral("homework")},
         true},
        {"tag term finds sub-tags", QStringLiteral("#work"), QStringLiteral("x"), {QStringLiteral("Work/2024")}, true},
        {"hash alone matches nothing", QStringLiteral("#"), QStringLiteral("#"), {QStringLiteral("x")}, false},
        {"tag term and text term",
         QStringLiteral("#旅行 京都"),
         QStringLiteral("京都的秋天"),
         {QStringLiteral("旅行/日本")},
         true},
        {"line breaks stay inside a term", QStringLiteral("a\nb"), QStringLiteral("a b"), {}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(matches(c.query, memoWith(c.body, c.tags)), c.expected) << c.name;
}

TEST(SearchQuery, SnippetComesFromTheFirstTerm)
{
    struct Case {
        const char *name;
        QString query;
        QString body;
        QStringList tags;
        QString expected;
    };
    // The first term alone decides the snippet: "world hello" marks World and leaves Hello bare.
    // When that term is not in the body, a plain term gives an empty string, while a tag term
    // gives the body unmarked.
    const Case cases[] = {
        {"plain term in the body",
         QStringLiteral("world hello"),
         QStringLiteral("Hello World"),
         {},
         QStringLiteral("Hello >>>World<<<")},
        {"plain term only in a tag",
         QStringLiteral("books"),
         QStringLiteral("Read today"),
         {QStringLiteral("books")},
         QString()},
        {"tag word absent from the body",
         QStringLiteral("#travel"),
         QStringLiteral("A long day"),
         {QStringLiteral("travel")},
         QStringLiteral("A long day")},
        {"tag word also in the body",
         QStringLiteral("#travel"),
         QStringLiteral("Travel notes"),
         {QStringLiteral("travel")},
         QStringLiteral(">>>Travel<<< notes")},
    };
    for (const Case &c : cases) {
        const Memo memo = memoWith(c.body, c.tags);
        const SearchQuery query(c.query);
        // A snippet is requested only for a memo that matched. ASSERT leaves the test at the first
        // mismatch, so later cases do not run.
        ASSERT_TRUE(query.matches(memo, SearchKey::of(memo))) << c.name;
        EXPECT_EQ(query.snippet(memo, SearchKey::of(memo)), c.expected) << c.name;
    }
}

TEST(SearchKey, KeepsAKeyOnlyWhereTheTextCannotServeAsOne)
{
    struct Case {
        QString body;
        QStringList tags;
        // True when the key carries its own folded string because the body cannot be searched as
        // it stands.
        bool ownBody;
        // True when the body is searched in place although it has ASCII capitals, which must then
        // be lowered during the comparison.
        bool lowersAscii;
        bool ownTags;
    };
    // ASCII capitals alone need no copy, only the flag, but a capital É or a decomposed accent
    // forces one, and the flag then stays false. Tags have no such flag: the capital in "Work" is
    // enough to give the key its own tag list.
    const Case cases[] = {
        {QStringLiteral("今天很好，abc。"), {QStringLiteral("生活/家庭")}, false, false, false},
        {QStringLiteral("Today Was Good"), {QStringLiteral("life")}, false, true, false},
        {QStringLiteral("\u00C9COLE"), {}, true, false, false},
        {QStringLiteral("cafe\u0301"), {}, true, false, false},
        {QStringLiteral("caf\u00E9 ok"), {QStringLiteral("Work")}, false, false, true},
    };
    for (const Case &c : cases) {
        const Memo memo = memoWith(c.body, c.tags);
        const SearchKey key = SearchKey::of(memo);
        // Addresses are compared, not contents: a copied QString may share its buffer and be
        // equal, yet it is a different object.
        EXPECT_EQ(&key.body(memo) != &memo.body, c.ownBody) << c.body.toStdString();
        EXPECT_EQ(key.bodyLowersAscii(), c.lowersAscii) << c.body.toStdString();
        EXPECT_EQ(&key.tags(memo) != &memo.tags, c.ownTags) << c.body.toStdString();
        // An upper-cased query has to match under each storage choice, so both sides must fold to
        // the same form.
        EXPECT_TRUE(matches(c.body.toUpper(), memo)) << c.body.toStdString();
        for (const QString &tag : c.tags)
            EXPECT_TRUE(matches(QLatin1Char('#') + tag.toUpper(), memo)) << tag.toStdString();
    }
}

// The top bit of a key's character mask also holds whether the body lowers ASCII
// capitals: a character whose bit that is must still be found, in either kind of body.
TEST(SearchKey, FindsACharacterWhateverBitOfTheMaskItTakes)
{
    QString topBitCharacter;
    // Which character lands on bit 63 is up to characterMask, so one is looked up instead of being
    // written in. The loop stops at the first character whose mask is that bit alone; the
    // assertion below fails if the range holds none.
    for (char16_t c = 0x4E00; c < 0x9FFF && topBitCharacter.isEmpty(); ++c) {
        if (SearchTextKit::characterMask(QString(QChar(c))) == quint64(1) << 63)
            topBitCharacter = QChar(c);
    }
    ASSERT_FALSE(topBitCharacter.isEmpty());
    QStringList terms = {topBitCharacter};
    for (char c = 'a'; c <= 'z'; ++c)
        terms.append(QString(QLatin1Char(c)));
    for (const QString &term : terms) {
        // " plain" has no ASCII capital and " Capital" has one, so each term is searched with the
        // shared bit both clear and set.
        for (const QString &body : {term + QStringLiteral(" plain"), term + QStringLiteral(" Capital")}) {
            EXPECT_TRUE(matches(term, memoWith(body))) << body.toStdString();
            // The body is empty here, so only the tag can produce the match.
            EXPECT_TRUE(matches(QLatin1Char('#') + term, memoWith(QString(), {term}))) << term.toStdString();
        }
    }
}
