/*
 * Guards two recency tables with one mutex. Each public lookup or store takes the lock itself and
 * hands back a value, not a reference into a table, so a result stays usable after another thread
 * has pushed its entry out. The private tables must not be touched without that lock.
 */
#include "Editor/Markdown/MarkdownRenderCache.h"

#include <QMutexLocker>

MarkdownRenderCache &MarkdownRenderCache::shared()
{
    static MarkdownRenderCache instance;
    return instance;
}

MarkdownRenderCache::MarkdownRenderCache()
    : m_blocks(maxBlockEntries)
    , m_attributed(maxAttributedEntries)
{
}

QString MarkdownRenderCache::attributedKey(const QString &text, const QString &colorKey)
{
    // The separator and the label keep text and colour apart within one string: text "a" with
    // colour key "b" becomes "a", U+001F, "color:b".
    return text + QChar(0x1F) + QStringLiteral("color:") + colorKey;
}

QList<MarkdownBlock> MarkdownRenderCache::blocks(const QString &key, const std::function<QList<MarkdownBlock>()> &build)
{
    {
        // The inner scope releases the lock before build() runs. QMutex is not recursive by
        // default, so a builder that came back to this cache under the lock would deadlock, and a
        // slow one would hold up every other caller.
        QMutexLocker locker(&m_lock);
        if (std::optional<QList<MarkdownBlock>> cached = m_blocks.get(key))
            return *cached;
    }
    QList<MarkdownBlock> built = build();
    QMutexLocker locker(&m_lock);
    m_blocks.put(key, built);
    return built;
}

std::optional<StyledText> MarkdownRenderCache::attributed(const QString &text, const QString &colorKey)
{
    QMutexLocker locker(&m_lock);
    return m_attributed.get(attributedKey(text, colorKey));
}

void MarkdownRenderCache::storeAttributed(const StyledText &styled, const QString &text, const QString &colorKey)
{
    QMutexLocker locker(&m_lock);
    m_attributed.put(attributedKey(text, colorKey), styled);
}

qsizetype MarkdownRenderCache::blockEntryCount() const
{
    QMutexLocker locker(&m_lock);
    return m_blocks.size();
}

qsizetype MarkdownRenderCache::attributedEntryCount() const
{
    QMutexLocker locker(&m_lock);
    return m_attributed.size();
}

bool MarkdownRenderCache::containsBlocks(const QString &key) const
{
    QMutexLocker locker(&m_lock);
    return m_blocks.contains(key);
}

bool MarkdownRenderCache::containsAttributed(const QString &text, const QString &colorKey) const
{
    QMutexLocker locker(&m_lock);
    return m_attributed.contains(attributedKey(text, colorKey));
}

QStringList MarkdownRenderCache::blockKeysByRecency() const
{
    QMutexLocker locker(&m_lock);
    return m_blocks.keysByRecency();
}

QStringList MarkdownRenderCache::attributedKeysByRecency() const
{
    QMutexLocker locker(&m_lock);
    return m_attributed.keysByRecency();
}
