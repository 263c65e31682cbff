/*
 * Registers three callbacks with the Markdown code: one makes a MermaidBlockView for a diagram's
 * source, and two pass snapshot lookups and preparation to the shared MermaidSnapshotStore, which
 * is fetched when they are called and not here.
 */
#include "Diagrams/MermaidDiagrams.h"

#include "Diagrams/MermaidBlockView.h"
#include "Diagrams/MermaidSnapshotStore.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"

namespace MermaidDiagrams {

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
}

} // namespace MermaidDiagrams
