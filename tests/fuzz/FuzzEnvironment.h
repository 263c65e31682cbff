#pragma once

// Process-wide set-up shared by the fuzz targets, done once on first use.
namespace FuzzEnvironment {

// Drops every log message: the parsers log what they reject, and millions of runs would
// otherwise spend their time writing to standard error.
void silenceLogs();

} // namespace FuzzEnvironment
