/*
 * Keeps SVG by diagram source in a hash, beside a list of sources in order of arrival that decides
 * which is dropped.
 */
#include "Diagrams/MermaidRenderCache.h"

MermaidRenderCache &MermaidRenderCache::shared()
{
    static MermaidRenderCache cache;
    return cache;
}

void MermaidRenderCache::store(const QString &svg, const QString &source)
{
    if (m_storage.contains(source))
        return;
    // Reading does not renew a source: with 24 held, a 25th pushes out the one stored first.
    if (m_insertionOrder.size() >= limit)
        m_storage.remove(m_insertionOrder.takeFirst());
    m_insertionOrder.append(source);
    m_storage.insert(source, svg);
}

QString MermaidRenderCache::svg(const QString &source) const
{
    return m_storage.value(source);
}

bool MermaidRenderCache::contains(const QString &source) const
{
    return m_storage.contains(source);
}

void MermaidRenderCache::clear()
{
    m_storage.clear();
    m_insertionOrder.clear();
}
