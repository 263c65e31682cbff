/*
 * Collects diagram images by source for callers that need a whole list of them. A call to prepare
 * walks its list by index: sources that have an image are skipped, and the first one without is
 * waited for in m_inFlight, where a stored callback resumes the walk at the next index. The
 * injected render function supplies the images, and its answer both fills m_snapshots and wakes
 * the waiting walks.
 */
#include "Diagrams/MermaidSnapshotStore.h"

#include "Core/Concurrency/Background.h"
#include "Diagrams/MermaidRenderCache.h"
#include "Diagrams/MermaidRendererClient.h"

#include <QCoreApplication>
#include <QPointer>

MermaidSnapshotStore &MermaidSnapshotStore::shared()
{
    // Made on first use and parented to the application object, so the first call belongs after
    // that object exists.
    static MermaidSnapshotStore *store = [] {
        return new MermaidSnapshotStore(
            [](const QString &source, std::function<void(const QImage &)> done) {
                MermaidRenderRequest request;
                request.kind = MermaidRenderRequest::Kind::snapshot;
                request.source = source;
                request.cachedSvg = MermaidRenderCache::shared().svg(source);
                // A missing result becomes a null image instead of being dropped, since a walk
                // goes on only once its render has answered.
                MermaidRendererClient::shared().render(
                    request, {}, [done = std::move(done)](const std::optional<MermaidRenderResult> &result) {
                        // A tall diagram's PNG is tens of megabytes of pixels: decoded off the main thread.
                        Background::runThen(
                            QCoreApplication::instance(), [result] { return result ? result->image() : QImage(); },
                            done);
                    });
            },
            QCoreApplication::instance());
    }();
    return *store;
}

MermaidSnapshotStore::MermaidSnapshotStore(Render render, QObject *parent)
    : QObject(parent)
    , m_render(std::move(render))
{
}

void MermaidSnapshotStore::prepare(const QStringList &sources, Done done)
{
    prepareFrom(sources, 0, std::move(done));
}

void MermaidSnapshotStore::prepareFrom(const QStringList &sources, int index, Done done)
{
    while (index < sources.size() && m_snapshots.contains(sources.at(index)))
        ++index;
    if (index == sources.size()) {
        if (done)
            done();
        return;
    }
    const QString &source = sources.at(index);
    // Read before the push below: operator[] creates the entry, after which each source would look
    // as if its render were already running.
    const bool running = m_inFlight.contains(source);
    QPointer<MermaidSnapshotStore> self(this);
    // Resumes at index + 1 even when no image came, so a failing source cannot hold up the list.
    // With sources A, B, A the last is skipped if the first gave an image, and rendered again if
    // it did not.
    m_inFlight[source].push_back([self, sources, index, done = std::move(done)]() mutable {
        if (self)
            self->prepareFrom(sources, index + 1, std::move(done));
    });
    if (!running)
        startRender(source);
}

void MermaidSnapshotStore::startRender(const QString &source)
{
    QPointer<MermaidSnapshotStore> self(this);
    m_render(source, [self, source](const QImage &image) {
        if (!self)
            return;
        // A failed render leaves no entry, so a later prepare tries that source again.
        if (!image.isNull())
            self->m_snapshots.insert(source, image);
        // The entry is taken out before the callbacks run, because they may add to m_inFlight
        // themselves. A walk that asks for this source again then finds no entry and starts a new
        // render.
        const std::vector<Done> waiting = self->m_inFlight.take(source);
        for (const Done &next : waiting)
            next();
    });
}
