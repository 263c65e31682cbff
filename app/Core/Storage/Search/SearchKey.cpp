#include "Core/Storage/Search/SearchKey.h"

#include "Core/Models/Memo.h"
#include "Core/Storage/Search/SearchTextKit.h"

namespace {
enum class Folding {
    none,        // the text is its own key
    asciiOnly,   // its key is the text with A-Z lowered
    other,       // its key differs in other ways
};

// Characters without case that never change under NFC, whatever surrounds them: most of
// a journal's Chinese text and punctuation.
bool isCaselessAndStable(char16_t unit)
{
    return (unit >= 0x4E00 && unit <= 0x9FFF)                          // CJK ideographs
        || (unit >= 0x3001 && unit <= 0x3029) || (unit >= 0x3030 && unit <= 0x303F) // CJK punctuation
        || (unit >= 0xFF01 && unit <= 0xFF20) || (unit >= 0xFF3B && unit <= 0xFF40)
        || (unit >= 0xFF5B && unit <= 0xFF65); // full-width digits and punctuation
}

// Tells the common cases apart without building the key.
Folding quickFolding(const QString &text)
{
    bool capitals = false;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80)
            capitals = capitals || (unit >= u'A' && unit <= u'Z');
        else if (!isCaselessAndStable(unit))
            return Folding::other;
    }
    return capitals ? Folding::asciiOnly : Folding::none;
}

// Whether `key` is `text` with some ASCII capitals lowered and nothing else changed.
bool differsOnlyByAsciiCapitals(const QString &text, const QString &key)
{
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

    QString bodyKey;
    switch (folding(memo.body, bodyKey)) {
    case Folding::none:
        break;
    case Folding::asciiOnly:
        searchKey.m_bodyLowersAscii = true;
        break;
    case Folding::other:
        own.body = bodyKey;
        break;
    }

    QStringList tagKeys;
    bool tagsAreKeys = true;
    for (const QString &tag : memo.tags) {
        QString tagKey;
        if (folding(tag, tagKey) == Folding::none) {
            tagKeys.append(tag);
        } else {
            tagKeys.append(tagKey.isNull() ? SearchTextKit::key(tag) : tagKey);
            tagsAreKeys = false;
        }
    }
    if (!tagsAreKeys)
        own.tags = tagKeys;

    if (own.body || own.tags)
        searchKey.m_ownKeys = std::make_shared<const OwnKeys>(std::move(own));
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
