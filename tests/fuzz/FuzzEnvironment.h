#pragma once

class QCoreApplication;

// Process-wide set-up shared by the fuzz targets, done once on first use.
namespace FuzzEnvironment {

// Drops every log message: the parsers log what they reject, and millions of runs would
// otherwise spend their time writing to standard error.
void silenceLogs();

// The one application object, for targets whose code asks for one.
QCoreApplication &application();

} // namespace FuzzEnvironment
