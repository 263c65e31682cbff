#pragma once

#include "Core/DetectedLink.h"
#include "Core/Extensions/RecencyCache.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <optional>

// The links of the most recently used texts, keyed by the whole text. Reading a text
// renews it; storing beyond the capacity drops the least recently used text. Every
// operation holds the cache's lock for its whole duration and nothing else.
class LinkResultCache {
public:
    static constexpr qsizetype defaultMaxEntries = 200;

    explicit LinkResultCache(qsizetype maxEntries = defaultMaxEntries);

    LinkResultCache(const LinkResultCache &) = delete;
    LinkResultCache &operator=(const LinkResultCache &) = delete;

    std::optional<QList<DetectedLink>> get(const QString &text);
    // Replaces any older list for the text.
    void set(const QList<DetectedLink> &links, const QString &text);
    qsizetype count() const;

private:
    mutable QMutex m_lock;
    RecencyCache<QList<DetectedLink>> m_entries;
};
