#pragma once

#include <QList>
#include <QString>

struct Memo;
class SearchKey;

// One parsed search: the query trimmed of spaces and tabs and split into terms at every
// space (U+0020) and ideographic space (U+3000). A memo matches when every term does:
// "#word" when one of its tags contains "word", any other term when its body or, failing
// that, one of its tags contains it; "#" alone matches nothing. Comparison is
// case-insensitive under canonical equivalence.
class SearchQuery {
public:
    explicit SearchQuery(const QString &query);

    bool isEmpty() const { return m_terms.isEmpty(); }
    // `key` is the memo's SearchKey.
    bool matches(const Memo &memo, const SearchKey &key) const;

    // The excerpt shown for a matching memo, from the first term only: around the hit in
    // the body; for a "#" term whose word is in a tag, around that word in the body (the
    // whole body when it is not there); empty when a plain first term matched a tag only.
    QString snippet(const Memo &memo, const SearchKey &key) const;

private:
    struct Term {
        QString text;    // as typed, without the "#" of a tag term
        QString needle;  // its search key
        quint64 characters = 0; // SearchTextKit::characterMask of the needle
        bool isTag = false;
    };

    static bool anyTagContains(const Memo &memo, const SearchKey &key, const QString &needle);
    static bool bodyContains(const Memo &memo, const SearchKey &key, const QString &needle);
    static bool termMatches(const Term &term, const Memo &memo, const SearchKey &key);

    QList<Term> m_terms;
};
