#include "Core/Storage/Search/StringInterner.h"

#include "Core/Models/Memo.h"

#include <atomic>

namespace {

std::atomic<quint64> nextSerial{1};

// The values a thread interned last, by hash. A load meets the same few times of day,
// sources and tag lists over and over, on every thread at once: most are found here,
// without the lock that every thread would otherwise take for them. A value kept here
// from an earlier interner is only ever handed to that interner.
template <typename Value>
class RecentValues {
public:
    const Value *find(quint64 owner, size_t hash, const Value &value) const
    {
        const Slot &slot = m_slots[hash % m_slots.size()];
        return slot.owner == owner && slot.value == value ? &slot.value : nullptr;
    }

    void keep(quint64 owner, size_t hash, const Value &value)
    {
        Slot &slot = m_slots[hash % m_slots.size()];
        slot.owner = owner;
        slot.value = value;
    }

private:
    struct Slot {
        quint64 owner = 0;
        Value value;
    };
    std::array<Slot, 256> m_slots;
};

template <typename Value>
RecentValues<Value> &recentValues()
{
    thread_local RecentValues<Value> values;
    return values;
}

} // namespace

StringInterner::StringInterner() : m_serial(nextSerial++) {}

// `share` gives the form a value new to this thread is kept in.
template <typename Value, size_t Count, typename Share>
Value StringInterner::internIn(std::array<Shard<Value>, Count> &shards, const Value &value, Share share)
{
    const size_t hash = qHash(value);
    RecentValues<Value> &recent = recentValues<Value>();
    if (const Value *known = recent.find(m_serial, hash, value))
        return *known;
    Value shared = share(value);
    Shard<Value> &shard = shards[hash % Count];
    {
        const std::lock_guard locker(shard.mutex);
        const auto existing = shard.values.constFind(shared);
        if (existing != shard.values.constEnd())
            shared = *existing;
        else
            shard.values.insert(shared);
    }
    recent.keep(m_serial, hash, shared);
    return shared;
}

QString StringInterner::intern(const QString &text)
{
    return internIn(m_texts, text, [](const QString &value) { return value; });
}

QStringList StringInterner::intern(const QStringList &list)
{
    if (list.isEmpty())
        return list;
    // A list is kept made of shared texts.
    return internIn(m_lists, list, [this](const QStringList &texts) {
        QStringList shared;
        shared.reserve(texts.size());
        for (const QString &text : texts)
            shared.append(intern(text));
        return shared;
    });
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
