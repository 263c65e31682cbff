/*
 * Keeps three program-wide callbacks in function-local statics, each first built, empty, when it
 * is asked for. The snapshot functions test theirs before calling it, while viewFactory() hands
 * out whatever is stored, so its caller has to test for an empty factory.
 */
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"

#include <utility>

namespace MarkdownDiagramSeams {
namespace {

ViewFactory &storedFactory()
{
    static ViewFactory factory;
    return factory;
}

SnapshotLookup &storedLookup()
{
    static SnapshotLookup lookup;
    return lookup;
}

SnapshotPreparer &storedPreparer()
{
    static SnapshotPreparer preparer;
    return preparer;
}

} // namespace

void setViewFactory(ViewFactory factory)
{
    storedFactory() = std::move(factory);
}

const ViewFactory &viewFactory()
{
    return storedFactory();
}

void setSnapshotLookup(SnapshotLookup lookup)
{
    storedLookup() = std::move(lookup);
}

QImage snapshot(const QString &source)
{
    return storedLookup() ? storedLookup()(source) : QImage();
}

void setSnapshotPreparer(SnapshotPreparer preparer)
{
    storedPreparer() = std::move(preparer);
}

void prepareSnapshots(const QStringList &sources, std::function<void()> done)
{
    // Here `done` runs before this call returns, so a caller must have its own state ready first.
    if (sources.isEmpty() || !storedPreparer()) {
        done();
        return;
    }
    storedPreparer()(sources, std::move(done));
}

} // namespace MarkdownDiagramSeams
