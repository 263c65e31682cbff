#include "Diagrams/Engine/MermaidWebProfile.h"

namespace {

// The renderer's pages and engine also run in the test process: prepared before the test main
// makes its QApplication, as the renderer's main prepares them.
const bool mermaidTestProcessPrepared = [] {
    MermaidWebProfile::prepareProcess();
    return true;
}();

} // namespace

// Chromium inside the web engine frees some objects through a base pointer with sized delete,
// which AddressSanitizer's interposed operator delete reports though no memory is misused.
// Every other check stays on; ASAN_OPTIONS from the environment still applies on top.
extern "C" const char *__asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
