#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The SVG that live diagram views rendered, by diagram source, so the next view of the same
// diagram (and the offscreen snapshot) only has to show finished markup. Main thread only.
class MermaidRenderCache
{
public:
    static constexpr int limit = 24;

    static MermaidRenderCache &shared();

    // Keeps the first SVG stored for a source; the oldest source goes once `limit` are held.
    void store(const QString &svg, const QString &source);
    // The stored SVG, or an empty text.
    QString svg(const QString &source) const;
    bool contains(const QString &source) const;
    void clear();

private:
    QHash<QString, QString> m_storage;
    QStringList m_insertionOrder;
};
