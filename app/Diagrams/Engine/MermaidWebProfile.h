#pragma once

#include <QString>

class QWebEngineProfile;
class QWebEngineScript;

// The one off-the-record browser profile every diagram page shares, so all diagrams share
// one renderer process, with the request filter and the message shim in place.
namespace MermaidWebProfile {

// Before the application object: the engine's environment below. The pages are never shown,
// so nothing composes them: the engine draws without OpenGL, and the canvases the pictures
// are taken from are drawn by the renderer's own software raster.
void prepareProcess();
// The engine's settings it reads from the environment when it starts: one renderer process
// for all pages, no GPU and, for a process running as root, no renderer sandbox (the engine
// refuses to start a sandboxed renderer as root and ends the whole process instead).
void prepareEngineEnvironment(bool runsAsRoot);

QWebEngineProfile *shared();

// Runs at document creation in the main frame: defines window.webkit.messageHandlers
// .mermaidHeight and .mermaidSVG, queuing messages until the web channel is up.
QWebEngineScript messageShim();

// A script run at document creation in the main frame, before the page's own scripts.
QWebEngineScript documentScript(const QString &name, const QString &source);

// A script defining `window.<global>` before the page's own scripts run.
QWebEngineScript globalDefinition(const char *global, const QString &value);

} // namespace MermaidWebProfile
