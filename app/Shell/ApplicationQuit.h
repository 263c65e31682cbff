#pragma once

// The one way the application ends on request: "退出 Zavelo" in the menu or after a restore,
// Ctrl+Q, SIGTERM and the installer's quit. Every long job is asked to stop first
// (ProcessStop); then the event loop stops without asking any window to close, so no sheet,
// question or editor that refuses a close (a finished restore keeps its sheet open) can
// keep the application running; drafts and settings are written synchronously on
// aboutToQuit as the loop ends.
namespace ApplicationQuit {

// Asks every long job to stop and ends the application's event loop; asked before the
// loop runs, the loop is not entered.
void request();
// Whether request() was called in this process.
bool wasRequested();

} // namespace ApplicationQuit
