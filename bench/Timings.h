#pragma once

#include <QElapsedTimer>
#include <QList>

// Durations in milliseconds of repeated runs, and the process's resident memory.
namespace Timings {
double millisecondsSince(const QElapsedTimer &timer);
double median(QList<double> milliseconds);
// The 99th percentile (nearest rank).
double percentile99(QList<double> milliseconds);
// Resident set size in MiB, from /proc/self/status.
double residentMegabytes();
// The private (anonymous) part of the resident set in MiB: what the process itself holds,
// without mapped files and libraries.
double anonymousResidentMegabytes();
// Processor time of the whole process (every thread, user and system) in milliseconds:
// steadier than the wall clock on a machine that other work keeps busy.
double processorMilliseconds();
} // namespace Timings
