#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"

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

} // namespace MarkdownDiagramSeams
