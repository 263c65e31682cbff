#include "Core/Storage/Search/SearchKey.h"

#include "Core/Models/Memo.h"
#include "Core/Storage/Search/SearchTextKit.h"

namespace {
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
} // namespace

SearchKey SearchKey::of(const Memo &memo)
{
    SearchKey key;
    const QString bodyKey = SearchTextKit::key(memo.body);
    if (bodyKey == memo.body) {
        key.body = memo.body;
    } else if (differsOnlyByAsciiCapitals(memo.body, bodyKey)) {
        key.body = memo.body;
        key.bodyLowersAscii = true;
    } else {
        key.body = bodyKey;
    }

    // Tags are short and mostly their own keys already: then the memo's list is shared.
    QStringList tagKeys;
    bool tagsAreKeys = true;
    for (const QString &tag : memo.tags) {
        const QString tagKey = SearchTextKit::key(tag);
        tagsAreKeys = tagsAreKeys && tagKey == tag;
        tagKeys.append(tagKey);
    }
    key.tags = tagsAreKeys ? memo.tags : tagKeys;
    return key;
}
