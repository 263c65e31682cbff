/*
 * Exercises the finding of web links in text, the titles and hosts shown for them, and the cache
 * behind the search. The table tests state each link's source text and position, and the first
 * also its URL, so the normalised address and the characters as typed are checked apart. A
 * threaded test calls links() from several threads at once, and the last test drives the cache
 * class directly to pin down its eviction order.
 */
#include "Core/LinkDetector.h"
#include "Core/LinkResultCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// url is the normalised address and sourceText the stretch as typed; location counts UTF-16 units
// from the start of the text.
struct Expected {
    const char *url;
    const char *sourceText;
    qsizetype location;
};
} // namespace

TEST(LinkDetector, FindsWebLinksAsAReaderSeesThem)
{
    struct Case {
        const char *text;
        std::vector<Expected> links;
    };
    const Case cases[] = {
        {"", {}},
        {"no links here, just 3.14 and file.txt or readme.md", {}},
        {"see https://example.com/a", {{"https://example.com/a", "https://example.com/a", 4}}},
        {"www.example.com/docs", {{"http://www.example.com/docs", "www.example.com/docs", 0}}},
        {"WWW.Example.COM", {{"http://www.example.com", "WWW.Example.COM", 0}}},
        {"go to example.com/path?q=1", {{"http://example.com/path?q=1", "example.com/path?q=1", 6}}},
        {"sub.example.com.cn", {{"http://sub.example.com.cn", "sub.example.com.cn", 0}}},
        {"example.company and example.comx", {}},
        // E-mail and other schemes are no web links, and no part of them is either.
        {"mail me@example.com or mailto:me@example.com", {}},
        {"ftp://files.example.com/x", {}},
        {"https:// and http://", {}},
        // Full-width punctuation around a link ends it; letters of any script written straight
        // after a path continue it.
        {"看这个https://example.com/a很好",
         {{"https://example.com/a%E5%BE%88%E5%A5%BD", "https://example.com/a很好", 3}}},
        {"访问www.example.com，谢谢。", {{"http://www.example.com", "www.example.com", 2}}},
        {"链接：https://example.com/x。", {{"https://example.com/x", "https://example.com/x", 3}}},
        // Trailing punctuation and unbalanced brackets are left out.
        {"(see https://a.com/x).", {{"https://a.com/x", "https://a.com/x", 5}}},
        {"https://en.wikipedia.org/wiki/Foo_(bar), ok",
         {{"https://en.wikipedia.org/wiki/Foo_(bar)", "https://en.wikipedia.org/wiki/Foo_(bar)", 0}}},
        {"[t](https://a.com/p) **https://b.com**",
         {{"https://a.com/p", "https://a.com/p", 4}, {"https://b.com", "https://b.com", 23}}},
        {"<https://a.com/?a=1&b=2#top>", {{"https://a.com/?a=1&b=2#top", "https://a.com/?a=1&b=2#top", 1}}},
        {"http://127.0.0.1:8080/x!", {{"http://127.0.0.1:8080/x", "http://127.0.0.1:8080/x", 0}}},
        // One entry per link, at its first occurrence; ranges count UTF-16 units.
        {"😀 https://a.com then https://a.com again", {{"https://a.com", "https://a.com", 3}}},
    };
    for (const Case &c : cases) {
        const QString text = u(c.text);
        const QList<DetectedLink> found = LinkDetector::links(text);
        ASSERT_EQ(found.size(), qsizetype(c.links.size())) << c.text;
        for (qsizetype i = 0; i < found.size(); ++i) {
            const Expected &expected = c.links[i];
            EXPECT_EQ(found[i].id(), u(expected.url)) << c.text;
            EXPECT_EQ(found[i].sourceText, u(expected.sourceText)) << c.text;
            EXPECT_EQ(found[i].rangeLocation, expected.location) << c.text;
            // Cutting the text by the reported range has to give back the source text, which ties
            // location and length together. In the emoji row the link starts at 3: two units for
            // the emoji and one for the space.
            EXPECT_EQ(text.mid(found[i].rangeLocation, found[i].rangeLength), found[i].sourceText) << c.text;
        }
        // Asking again gives the same answer (from the cache).
        EXPECT_EQ(LinkDetector::links(text), found) << c.text;
    }
}

TEST(LinkDetector, LinksHoldLettersOfAnyScriptAfterASchemeOrWww)
{
    struct Case {
        const char *text;
        const char *sourceText; // nullptr: no link
        qsizetype location;
        const char *title;
    };
    // The title is the last path part, without query or fragment: search?q=你好&x=1 gives search.
    // With a bare domain the link ends at the first non-ASCII letter, so example.com/路径 leaves
    // example.com/ and the title falls back to the host.
    const Case cases[] = {
        {"https://zh.wikipedia.org/wiki/中国", "https://zh.wikipedia.org/wiki/中国", 0, "中国"},
        {"搜 https://example.com/search?q=你好&x=1 看看", "https://example.com/search?q=你好&x=1", 2, "search"},
        {"https://例子.中国/路径", "https://例子.中国/路径", 0, "路径"},
        {"www.例子.中国/文档", "www.例子.中国/文档", 0, "文档"},
        {"https://example.com/docs/文档#第一节", "https://example.com/docs/文档#第一节", 0, "文档"},
        {"https://de.wikipedia.org/wiki/Café_Größe", "https://de.wikipedia.org/wiki/Café_Größe", 0, "Café_Größe"},
        // White space, full-width punctuation and ASCII punctuation at the end still end it.
        {"见https://example.com/文档，谢谢", "https://example.com/文档", 1, "文档"},
        {"https://example.com/中国。下一句", "https://example.com/中国", 0, "中国"},
        {"「https://example.com/页面」", "https://example.com/页面", 1, "页面"},
        {"（https://example.com/页面）", "https://example.com/页面", 1, "页面"},
        {"(https://example.com/页面).", "https://example.com/页面", 1, "页面"},
        {"https://example.com/页面 后面", "https://example.com/页面", 0, "页面"},
        {"https://example.com/页面、其他", "https://example.com/页面", 0, "页面"},
        // A bare domain stays ASCII.
        {"example.com/路径", "example.com/", 0, "example.com"},
        {"例子.中国/路径", nullptr, 0, nullptr},
    };
    for (const Case &c : cases) {
        const QString text = u(c.text);
        const QList<DetectedLink> found = LinkDetector::links(text);
        if (!c.sourceText) {
            EXPECT_TRUE(found.isEmpty()) << c.text;
            continue;
        }
        ASSERT_EQ(found.size(), 1) << c.text;
        EXPECT_EQ(found[0].sourceText, u(c.sourceText)) << c.text;
        EXPECT_EQ(found[0].rangeLocation, c.location) << c.text;
        EXPECT_EQ(found[0].rangeLength, u(c.sourceText).size()) << c.text;
        EXPECT_EQ(found[0].title, u(c.title)) << c.text;
        EXPECT_TRUE(found[0].url.isValid()) << c.text;
    }
}

TEST(LinkDetector, TitlesAndHosts)
{
    struct Case {
        const char *url;
        const char *title;
        const char *host;
    };
    // A title loses its file extension and percent-encoding, and a trailing slash is passed over,
    // so /a/b/ gives b. %FF isn't valid UTF-8 and stays encoded. A mailto address has no host:
    // hostText() falls back to the whole URL, and the title drops .com like an extension.
    const Case cases[] = {
        {"https://example.com/docs/report.pdf", "report", "example.com"},
        {"https://example.com", "example.com", "example.com"},
        {"https://example.com/", "example.com", "example.com"},
        {"https://example.com/my%20file.txt", "my file", "example.com"},
        {"https://example.com/a/page?x=1#f", "page", "example.com"},
        {"https://example.com/a/b/", "b", "example.com"},
        {"https://example.com/%E4%B8%AD%E6%96%87", "中文", "example.com"},
        {"https://example.com/bad%FF", "bad%FF", "example.com"},
        {"mailto:me@example.com", "me@example", "mailto:me@example.com"},
        {"https://例子.中国", "例子.中国", "例子.中国"},
        {"https://例子.中国/", "例子.中国", "例子.中国"},
    };
    for (const Case &c : cases) {
        const QUrl url(u(c.url));
        EXPECT_EQ(LinkDetector::title(url), u(c.title)) << c.url;
        EXPECT_EQ((DetectedLink{url, {}, {}, 0, 0}).hostText(), u(c.host)) << c.url;
    }
    // value(0) gives a default link when the list is empty, so a missed link fails the comparison
    // instead of indexing out of range.
    EXPECT_EQ(LinkDetector::links(u("x https://example.com/docs/report.pdf")).value(0).title, u("report"));
}

TEST(LinkDetector, SafeFromManyThreads)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the counters need no lock; they are read after
    // the joins.
    std::vector<int> wrong(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &wrong] {
            // 7 and 260 share no factor, so the first 260 rounds visit 260 different texts and the
            // last 40 repeat some of them, by then possibly evicted by another thread.
            for (int i = 0; i < 300; ++i) {
                // Overlapping texts across threads, more than the cache holds.
                const int n = (i * 7 + t) % 260;
                const QString text = QStringLiteral("note %1 https://example.com/p%1").arg(n);
                const QList<DetectedLink> found = LinkDetector::links(text);
                if (found.size() != 1 || found[0].title != QStringLiteral("p%1").arg(n))
                    ++wrong[t];
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

TEST(LinkResultCache, DropsTheLeastRecentlyUsedText)
{
    LinkResultCache cache;
    const auto key = [](int i) { return QStringLiteral("text %1").arg(i); };
    const QList<DetectedLink> one = {DetectedLink{QUrl(u("https://a.com")), u("a.com"), u("a.com"), 0, 5}};
    // Empty lists are stored like others: a text known to hold no links is a hit, distinct from a
    // text that was not stored.
    for (int i = 0; i < 200; ++i)
        cache.set({}, key(i));
    EXPECT_EQ(cache.count(), 200);
    ASSERT_TRUE(cache.get(key(0)).has_value()); // renews text 0
    // The cache is full at 200 entries and text 0 has just been renewed, so this insertion pushes
    // out text 1.
    cache.set(one, key(200));
    EXPECT_EQ(cache.count(), 200);
    EXPECT_TRUE(cache.get(key(0)).has_value());
    EXPECT_FALSE(cache.get(key(1)).has_value());
    EXPECT_EQ(cache.get(key(200)), one);

    // Replacing a list neither grows the cache nor evicts, and renews the text.
    cache.set(one, key(2));
    EXPECT_EQ(cache.count(), 200);
    EXPECT_EQ(cache.get(key(2)), one);
    // By now 0, 200 and 2 have been used again and 1 is gone, which leaves 3 as the oldest entry.
    cache.set({}, key(201));
    EXPECT_FALSE(cache.get(key(3)).has_value());
    EXPECT_TRUE(cache.get(key(2)).has_value());
    EXPECT_FALSE(cache.get(u("never stored")).has_value());
}
