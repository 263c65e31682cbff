#include "Core/LinkResultCache.h"

LinkResultCache::LinkResultCache(qsizetype maxEntries)
    : m_maxEntries(maxEntries)
{
}

std::optional<QList<DetectedLink>> LinkResultCache::get(const QString &text)
{
    QMutexLocker locker(&m_lock);
    const auto found = m_entries.find(text);
    if (found == m_entries.end())
        return std::nullopt;
    renew(*found);
    return found->links;
}

void LinkResultCache::set(const QList<DetectedLink> &links, const QString &text)
{
    QMutexLocker locker(&m_lock);
    auto found = m_entries.find(text);
    if (found != m_entries.end()) {
        found->links = links;
        renew(*found);
        return;
    }
    m_order.push_back(text);
    m_entries.insert(text, Entry{links, std::prev(m_order.end())});
    if (qsizetype(m_entries.size()) > m_maxEntries) {
        m_entries.remove(m_order.front());
        m_order.pop_front();
    }
}

qsizetype LinkResultCache::count() const
{
    QMutexLocker locker(&m_lock);
    return m_entries.size();
}

void LinkResultCache::renew(Entry &entry)
{
    m_order.splice(m_order.end(), m_order, entry.position);
}
