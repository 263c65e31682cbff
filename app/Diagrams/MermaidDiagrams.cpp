#include "Diagrams/MermaidDiagrams.h"

#include "Diagrams/MermaidBlockView.h"
#include "Diagrams/MermaidSnapshotStore.h"
#include "Diagrams/MermaidWebProfile.h"
#include "Diagrams/MermaidWindowSurface.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"

namespace MermaidDiagrams {

void prepareProcess()
{
    MermaidWebProfile::prepareProcess();
}

void install()
{
    MarkdownDiagramSeams::setViewFactory([](const QString &source, int initialHeight, QWidget *parent) -> QWidget * {
        return new MermaidBlockView(source, initialHeight, parent);
    });
    MarkdownDiagramSeams::setSnapshotLookup(
        [](const QString &source) { return MermaidSnapshotStore::shared().snapshot(source); });
    MarkdownDiagramSeams::setSnapshotPreparer([](const QStringList &sources, std::function<void()> done) {
        MermaidSnapshotStore::shared().prepare(sources, std::move(done));
    });
    MarkdownDiagramSeams::setWindowPreparer([](QWidget &window) { MermaidWindowSurface::prepare(window); });
}

} // namespace MermaidDiagrams
