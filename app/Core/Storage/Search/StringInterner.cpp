#include "Core/Storage/Search/StringInterner.h"

#include "Core/Models/Memo.h"

template <typename Value, size_t Count>
Value StringInterner::internIn(std::array<Shard<Value>, Count> &shards, const Value &value)
{
    Shard<Value> &shard = shards[qHash(value) % Count];
    const std::lock_guard locker(shard.mutex);
    const auto existing = shard.values.constFind(value);
    if (existing != shard.values.constEnd())
        return *existing;
    shard.values.insert(value);
    return value;
}

QString StringInterner::intern(const QString &text)
{
    return internIn(m_texts, text);
}

QStringList StringInterner::intern(const QStringList &list)
{
    if (list.isEmpty())
        return list;
    QStringList shared;
    shared.reserve(list.size());
    for (const QString &text : list)
        shared.append(intern(text));
    return internIn(m_lists, shared);
}

void StringInterner::internFieldsOf(Memo &memo)
{
    memo.time = intern(memo.time);
    if (memo.source)
        memo.source = intern(*memo.source);
    memo.tags = intern(memo.tags);
    // Timestamps of the usual form hold no string to share.
    if (memo.updatedAt && !memo.updatedAt.isCompact() && memo.updatedAt == memo.createdAt)
        memo.updatedAt = memo.createdAt;
}
