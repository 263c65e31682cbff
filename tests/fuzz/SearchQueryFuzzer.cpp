// A search (the first line) over a memo (the rest as its body, its inline tags as its
// tags): whether it matches agrees with comparing full search keys term by term, which the
// index's shortcuts (character masks, bodies that stand for their own key) must not
// change; the snippet and the card's highlighted form of it are well made.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Models/Memo.h"
#include "Core/Storage/Search/SearchKey.h"
#include "Core/Storage/Search/SearchQuery.h"
#include "Core/Storage/Search/SearchTextKit.h"
#include "Core/TagParser.h"
#include "Editor/Markdown/SearchSnippetKit.h"

#include <QRegularExpression>
#include <algorithm>

namespace {

bool anyKeyContains(const QStringList &texts, const QString &needle)
{
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&](const QString &text) { return SearchTextKit::key(text).contains(needle); });
}

// The meaning of a match without any shortcut.
bool plainlyMatches(const QString &query, const Memo &memo)
{
    static const QRegularExpression outerBlanks(QStringLiteral("^[ \t]+|[ \t]+$"));
    static const QRegularExpression separators(QStringLiteral("[ \u3000]"));
    const QStringList terms = QString(query).remove(outerBlanks).split(separators, Qt::SkipEmptyParts);
    if (terms.isEmpty())
        return false;
    for (const QString &term : terms) {
        const bool isTag = term.startsWith(u'#');
        const QString needle = SearchTextKit::key(isTag ? term.mid(1) : term);
        if (needle.isEmpty())
            return false;
        const bool found = isTag ? anyKeyContains(memo.tags, needle)
                                 : SearchTextKit::key(memo.body).contains(needle) || anyKeyContains(memo.tags, needle);
        if (!found)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const auto [query, body] = FuzzInput::splitAtFirstLine(FuzzInput::text(data, size));
    Memo memo;
    memo.body = body;
    memo.tags = TagParser::tags(body);
    const SearchKey key = SearchKey::of(memo);
    const SearchQuery search(query);

    const bool matches = search.matches(memo, key);
    FuzzCheck::require(matches == plainlyMatches(query, memo), "a search matches otherwise than its terms' keys");

    const QColor highlight(Qt::yellow);
    const QColor label(Qt::black);
    if (matches) {
        const QString snippet = search.snippet(memo, key);
        FuzzCheck::requireWellFormed(SearchSnippetKit::highlightedByMarkers(snippet, highlight, label),
                                     "highlighted snippet");
    }
    FuzzCheck::requireWellFormed(SearchSnippetKit::highlightedByMarkers(body, highlight, label),
                                 "highlighted text");
    (void)SearchTextKit::makeSnippet(body, query);
    (void)SearchSnippetKit::tagFallbackSnippet(query, memo.tags);
    return 0;
}
