#pragma once

// Plugs diagrams into rendered Markdown: pictures of live diagrams on screen, prepared
// snapshots in images, both drawn by the diagram renderer.
namespace MermaidDiagrams {

// Fills the rendered-body seams; after QApplication is made.
void install();

} // namespace MermaidDiagrams
