/*
 * Gets pictures of diagrams from the renderer and hands them to whoever asked. A request joins the
 * waiters under its key, and the first of them starts the render. The answer's SVG goes to the
 * render cache, its PNG is decoded in the background, and the picture is then kept and delivered
 * to the waiters whose receivers still live. A request does not look among the kept pictures;
 * callers ask picture for those.
 */
#include "Diagrams/MermaidPictureStore.h"

#include "Core/Concurrency/Background.h"
#include "Diagrams/MermaidRenderCache.h"

#include <QCoreApplication>
#include <algorithm>

MermaidPictureStore &MermaidPictureStore::shared()
{
    static MermaidPictureStore *store = new MermaidPictureStore(
        [](const MermaidRenderRequest &request, MermaidRendererClient::Wanted wanted, MermaidRendererClient::Done done) {
            MermaidRendererClient::shared().render(request, std::move(wanted), std::move(done));
        },
        QCoreApplication::instance());
    return *store;
}

MermaidPictureStore::MermaidPictureStore(Render render, QObject *parent)
    : QObject(parent)
    , m_render(std::move(render))
{
}

QString MermaidPictureStore::keyOf(const QString &source, int width, double scale)
{
    // Width 600 at scale 2 gives "600@2", a line break, then the source. The source is appended
    // after arg has run, so a "%1" within it stays as written.
    return QStringLiteral("%1@%2\n").arg(width).arg(scale) + source;
}

std::optional<MermaidPicture> MermaidPictureStore::picture(const QString &source, int width, double scale)
{
    return m_pictures.get(keyOf(source, width, scale));
}

bool MermaidPictureStore::isWanted(const QString &key) const
{
    const auto waiters = m_waiting.constFind(key);
    return waiters != m_waiting.cend()
        && std::any_of(waiters->cbegin(), waiters->cend(), [](const Waiter &waiter) { return !waiter.receiver.isNull(); });
}

void MermaidPictureStore::request(const QString &source, int width, double scale, QObject *receiver, Done done)
{
    const QString key = keyOf(source, width, scale);
    // Read before the next line, which creates the entry and would make every key look as if it
    // were running.
    const bool running = m_waiting.contains(key);
    m_waiting[key].push_back({receiver, std::move(done)});
    if (running)
        return;
    MermaidRenderRequest request;
    request.source = source;
    request.cachedSvg = MermaidRenderCache::shared().svg(source);
    request.width = width;
    request.scale = scale;
    QPointer<MermaidPictureStore> self(this);
    m_render(
        request, [self, key] { return self && self->isWanted(key); },
        [self, key, source](const std::optional<MermaidRenderResult> &result) {
            if (!self)
                return;
            if (!result) {
                // A failure is delivered but not kept, so the next request for the key renders
                // again.
                self->deliver(key, {QImage(), std::nullopt, true});
                return;
            }
            // An empty SVG would read as a miss in the cache and yet block a later one for the
            // same source.
            if (!result->svg.isEmpty())
                MermaidRenderCache::shared().store(result->svg, source);
            // A picture's PNG is decoded off the main thread, as every picture is.
            Background::runThen(
                self, [png = *result] { return png.image(); },
                [self, key, height = result->reportedHeight](const QImage &image) {
                    const MermaidPicture picture{image, height, false};
                    self->m_pictures.put(key, picture);
                    self->deliver(key, picture);
                });
        });
}

void MermaidPictureStore::deliver(const QString &key, const MermaidPicture &picture)
{
    // Taken out before the callbacks run, so one that requests the same key again starts a new
    // render.
    const std::vector<Waiter> waiters = m_waiting.take(key);
    for (const Waiter &waiter : waiters)
        if (waiter.receiver && waiter.done)
            waiter.done(picture);
}
