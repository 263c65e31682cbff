#pragma once

// The one way the application ends on request: "退出 Zavelo" in the menu or after a restore,
// Ctrl+Q, SIGTERM and the installer's quit. The event loop stops without asking any window
// to close first, so no sheet, question or editor that refuses a close (a finished restore
// keeps its sheet open) can keep the application running; drafts and settings are written
// synchronously on aboutToQuit as the loop ends.
namespace ApplicationQuit {

// Ends the application's event loop; asked before the loop runs, the loop is not entered.
void request();
// Whether request() was called in this process.
bool wasRequested();

} // namespace ApplicationQuit
