#include "Core/Storage/Search/SearchQuery.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/Search/SearchKey.h"
#include "Core/Storage/Search/SearchTextKit.h"

SearchQuery::SearchQuery(const QString &query)
{
    const QString trimmed = TextKit::trimSpacesAndTabs(query);
    qsizetype start = 0;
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
            m_terms.append(term);
        }
        start = i + 1;
    }
}

bool SearchQuery::anyTagContains(const SearchKey &key, const QString &needle)
{
    for (const QString &tag : key.tags) {
        if (SearchTextKit::contains(tag, needle))
            return true;
    }
    return false;
}

bool SearchQuery::termMatches(const Term &term, const SearchKey &key)
{
    if (term.isTag)
        return anyTagContains(key, term.needle);
    return SearchTextKit::contains(key.body, term.needle, key.bodyLowersAscii) || anyTagContains(key, term.needle);
}

bool SearchQuery::matches(const SearchKey &key) const
{
    if (m_terms.isEmpty())
        return false;
    for (const Term &term : m_terms) {
        if (!termMatches(term, key))
            return false;
    }
    return true;
}

QString SearchQuery::snippet(const Memo &memo, const SearchKey &key) const
{
    if (m_terms.isEmpty())
        return {};
    const Term &first = m_terms.first();
    const bool keywordFound = first.isTag ? anyTagContains(key, first.needle)
                                          : SearchTextKit::contains(key.body, first.needle, key.bodyLowersAscii);
    return keywordFound ? SearchTextKit::makeSnippet(memo.body, first.text) : QString();
}
