#include "Core/Storage/Search/SearchKey.h"

#include "Core/Models/Memo.h"
#include "Core/Storage/Search/SearchTextKit.h"

namespace {
// Most bodies and tags are already their own key (Chinese text, lower-case words): keep
// one copy of those.
QString sharedKey(const QString &text)
{
    QString key = SearchTextKit::key(text);
    return key == text ? text : key;
}
} // namespace

SearchKey SearchKey::of(const Memo &memo)
{
    SearchKey key;
    key.body = sharedKey(memo.body);
    key.tags.reserve(memo.tags.size());
    for (const QString &tag : memo.tags)
        key.tags.append(sharedKey(tag));
    return key;
}
