#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <list>
#include <optional>

// A map from whole texts to values that forgets its least recently used entry first once it
// holds more than its limit. Every hit and every store makes a key the most recent. Not
// locked: its owner guards it.
template<typename Value>
class RecencyCache {
public:
    explicit RecencyCache(qsizetype maxEntries) : m_maxEntries(maxEntries) {}

    // The value for the key (renewing it), or nothing; a miss changes nothing.
    std::optional<Value> get(const QString &key)
    {
        const auto found = m_entries.find(key);
        if (found == m_entries.end())
            return std::nullopt;
        renew(found->second);
        return found->first;
    }

    // Stores (or replaces) the value, renews the key and evicts down to the limit.
    void put(const QString &key, Value value)
    {
        auto found = m_entries.find(key);
        if (found != m_entries.end()) {
            found->first = std::move(value);
            renew(found->second);
        } else {
            m_order.push_back(key);
            m_entries.insert(key, {std::move(value), std::prev(m_order.end())});
        }
        while (qsizetype(m_order.size()) > m_maxEntries) {
            m_entries.remove(m_order.front());
            m_order.pop_front();
        }
    }

    bool contains(const QString &key) const { return m_entries.contains(key); }
    qsizetype size() const { return m_entries.size(); }

    // The keys, least recently used first.
    QStringList keysByRecency() const { return QStringList(m_order.begin(), m_order.end()); }

private:
    using Position = typename std::list<QString>::iterator;

    void renew(Position &position)
    {
        m_order.splice(m_order.end(), m_order, position);
        position = std::prev(m_order.end());
    }

    const qsizetype m_maxEntries;
    std::list<QString> m_order;
    QHash<QString, std::pair<Value, Position>> m_entries;
};
