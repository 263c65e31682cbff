/*
 * Splits a query into terms and tests memos against them. Each term is folded and masked once, at
 * construction, so that testing many memos repeats none of that work. A memo matches when every
 * term is found, and the snippet depends on the first term alone.
 */
#include "Core/Storage/Search/SearchQuery.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/Search/SearchKey.h"
#include "Core/Storage/Search/SearchTextKit.h"

SearchQuery::SearchQuery(const QString &query)
{
    const QString trimmed = TextKit::trimSpacesAndTabs(query);
    qsizetype start = 0;
    // Runs one step past the end so that the last term is closed too. In "a b" with two spaces,
    // the second space finds i equal to start (2) and adds no empty term.
    for (qsizetype i = 0; i <= trimmed.size(); ++i) {
        if (i < trimmed.size() && trimmed.at(i) != u' ' && trimmed.at(i) != u'\u3000')
            continue;
        if (i > start) {
            Term term;
            term.text = trimmed.mid(start, i - start);
            term.isTag = term.text.startsWith(u'#');
            if (term.isTag)
                term.text.remove(0, 1);
            term.needle = SearchTextKit::key(term.text);
            term.characters = SearchTextKit::characterMask(term.needle);
            m_terms.append(term);
        }
        start = i + 1;
    }
}

bool SearchQuery::anyTagContains(const Memo &memo, const SearchKey &key, const QString &needle)
{
    for (const QString &tag : key.tags(memo)) {
        if (SearchTextKit::contains(tag, needle))
            return true;
    }
    return false;
}

bool SearchQuery::bodyContains(const Memo &memo, const SearchKey &key, const QString &needle)
{
    return SearchTextKit::contains(key.body(memo), needle, key.bodyLowersAscii());
}

bool SearchQuery::termMatches(const Term &term, const Memo &memo, const SearchKey &key)
{
    if (term.isTag)
        return anyTagContains(memo, key, term.needle);
    return bodyContains(memo, key, term.needle) || anyTagContains(memo, key, term.needle);
}

bool SearchQuery::matches(const Memo &memo, const SearchKey &key) const
{
    if (m_terms.isEmpty())
        return false;
    // Terms may be met in different places, one in the body and another in a tag. In the mask
    // test, term bits 6 against memo bits 4 leave 4, so the memo is rejected.
    for (const Term &term : m_terms) {
        // Most memos lack some character of a term: they are passed over without a scan.
        if ((key.characters() & term.characters) != term.characters || !termMatches(term, memo, key))
            return false;
    }
    return true;
}

QString SearchQuery::snippet(const Memo &memo, const SearchKey &key) const
{
    if (m_terms.isEmpty())
        return {};
    const Term &first = m_terms.first();
    // A plain first term found only in a tag gives an empty snippet, although matches() accepts
    // the memo.
    const bool keywordFound =
        first.isTag ? anyTagContains(memo, key, first.needle) : bodyContains(memo, key, first.needle);
    return keywordFound ? SearchTextKit::makeSnippet(memo.body, first.text) : QString();
}
