/*
 * Works out the folded text of a memo's body and tags that searches compare, storing it only where
 * the memo's own text cannot serve. Each text is classified first, by a cheap test where possible;
 * the keys that are needed go into one shared block, and the character mask is packed with the
 * body's lowering flag into one word. The accessors later choose between stored key and memo text.
 */
#include "Core/Storage/Search/SearchKey.h"

#include "Core/Models/Memo.h"
#include "Core/Storage/Search/SearchTextKit.h"

#include <algorithm>

namespace {
enum class Folding {
    none,        // the text is its own key
    asciiOnly,   // its key is the text with A-Z lowered
    other,       // its key differs in other ways
};

// Tells the common cases apart without building the key.
Folding quickFolding(const QString &text)
{
    if (!SearchTextKit::isSimpleText(text))
        return Folding::other;
    const bool capitals = std::any_of(text.begin(), text.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
    return capitals ? Folding::asciiOnly : Folding::none;
}

// Whether `key` is `text` with some ASCII capitals lowered and nothing else changed.
bool differsOnlyByAsciiCapitals(const QString &text, const QString &key)
{
    // Equal lengths also keep key.at(i) below within range.
    if (text.size() != key.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t original = text.at(i).unicode();
        const char16_t folded = key.at(i).unicode();
        if (original != folded && !(original >= u'A' && original <= u'Z' && folded == original + 32))
            return false;
    }
    return true;
}

// How `text` folds; for Folding::other, `key` receives its key.
Folding folding(const QString &text, QString &key)
{
    const Folding quick = quickFolding(text);
    if (quick != Folding::other)
        return quick;
    key = SearchTextKit::key(text);
    if (key == text)
        return Folding::none;
    return differsOnlyByAsciiCapitals(text, key) ? Folding::asciiOnly : Folding::other;
}
} // namespace

SearchKey SearchKey::of(const Memo &memo)
{
    SearchKey searchKey;
    OwnKeys own;
    bool bodyLowersAscii = false;

    QString bodyKey;
    switch (folding(memo.body, bodyKey)) {
    case Folding::none:
        break;
    case Folding::asciiOnly:
        bodyLowersAscii = true;
        break;
    case Folding::other:
        own.body = bodyKey;
        break;
    }

    QStringList tagKeys;
    bool tagsAreKeys = true;
    for (const QString &tag : memo.tags) {
        QString tagKey;
        // Tags have no lowering flag, so a tag with mere ASCII capitals needs a stored key too.
        // One such tag makes the whole list stored, unchanged tags included.
        if (folding(tag, tagKey) == Folding::none) {
            tagKeys.append(tag);
        } else {
            // The quick test answers without filling tagKey, so the key is built here in that
            // case.
            tagKeys.append(tagKey.isNull() ? SearchTextKit::key(tag) : tagKey);
            tagsAreKeys = false;
        }
    }
    if (!tagsAreKeys)
        own.tags = tagKeys;

    // The mask must describe the keys, not the raw text: a missing bit makes
    // SearchQuery::matches() pass over the memo unscanned.
    quint64 characters = SearchTextKit::characterMask(own.body ? *own.body : memo.body, bodyLowersAscii);
    for (const QString &tag : own.tags ? *own.tags : memo.tags)
        characters |= SearchTextKit::characterMask(tag);
    // Bit 63 is cleared first so that it carries the flag alone, whatever the masks put there.
    searchKey.m_characters = (characters & ~lowersAsciiBit) | (bodyLowersAscii ? lowersAsciiBit : 0);

    if (own.body || own.tags)
        searchKey.m_ownKeys = new OwnKeys(std::move(own));
    return searchKey;
}

const QString &SearchKey::body(const Memo &memo) const
{
    return m_ownKeys && m_ownKeys->body ? *m_ownKeys->body : memo.body;
}

const QStringList &SearchKey::tags(const Memo &memo) const
{
    return m_ownKeys && m_ownKeys->tags ? *m_ownKeys->tags : memo.tags;
}
