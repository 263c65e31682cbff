#pragma once

// Plugs diagrams into rendered Markdown: live views on screen, prepared snapshots in images.
namespace MermaidDiagrams {

// Before QApplication is made.
void prepareProcess();
// Fills the rendered-body seams; after QApplication is made.
void install();

} // namespace MermaidDiagrams
