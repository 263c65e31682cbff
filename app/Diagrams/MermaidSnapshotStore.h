#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

// Diagram images for the static picture of a memo (the PNG export, the share card), by
// source. Each source is rendered once at a time and never again once it has an image.
// Main thread only.
class MermaidSnapshotStore : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void()>;
    using Render = std::function<void(const QString &source, std::function<void(const QImage &)> done)>;

    static MermaidSnapshotStore &shared();

    explicit MermaidSnapshotStore(Render render, QObject *parent = nullptr);

    // Renders the sources one after another, sharing a render already running for a source;
    // `done` runs once each has an image or has had its try.
    void prepare(const QStringList &sources, Done done);
    QImage snapshot(const QString &source) const { return m_snapshots.value(source); }
    int count() const { return int(m_snapshots.size()); }

private:
    void prepareFrom(const QStringList &sources, int index, Done done);
    void startRender(const QString &source);

    Render m_render;
    QHash<QString, QImage> m_snapshots;
    QHash<QString, std::vector<Done>> m_inFlight;
};
