#pragma once

#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <mutex>

struct Memo;

// Lets equal texts share one copy while the index loads: thousands of memos carry the
// same time of day, source and tag lists, and most never change their update time.
// Values stay the same; only their storage is shared. Safe to use from many threads.
class StringInterner {
public:
    StringInterner();

    QString intern(const QString &text);
    QStringList intern(const QStringList &list);
    // Shares the memo's repeated texts with earlier memos.
    void internFieldsOf(Memo &memo);

private:
    template <typename Value>
    struct Shard {
        std::mutex mutex;
        QSet<Value> values;
    };
    template <typename Value, size_t Count, typename Share>
    Value internIn(std::array<Shard<Value>, Count> &shards, const Value &value, Share share);

    // Tells this interner's values apart from other interners' in the threads' caches.
    const quint64 m_serial;
    std::array<Shard<QString>, 16> m_texts;
    std::array<Shard<QStringList>, 16> m_lists;
};
