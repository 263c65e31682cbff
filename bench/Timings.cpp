/*
 * Turns raw clock readings and lists of run times into the figures the benchmarks report, and
 * reads the process's memory and processor use from the system. The list functions sort their own
 * copy, so callers may pass runs in any order, and an empty list gives 0.
 */
#include "Timings.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <sys/resource.h>

namespace Timings {

namespace {
double rank(QList<double> values, double fraction)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    // Nearest rank, counted from 1 and then shifted to an index: for 20 values, 0.99 * 20 = 19.8
    // rounds up to 20, index 19, the largest. The clamp keeps a fraction of 0 from giving index
    // -1.
    const qsizetype index =
        std::clamp<qsizetype>(qsizetype(std::ceil(fraction * values.size())) - 1, 0, values.size() - 1);
    return values.at(index);
}
} // namespace

double millisecondsSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> milliseconds)
{
    if (milliseconds.isEmpty())
        return 0;
    std::sort(milliseconds.begin(), milliseconds.end());
    const qsizetype middle = milliseconds.size() / 2;
    // With four values this is the mean of those at indexes 1 and 2; with five, the one at index
    // 2.
    return milliseconds.size() % 2 ? milliseconds.at(middle)
                                   : (milliseconds.at(middle - 1) + milliseconds.at(middle)) / 2;
}

double percentile99(QList<double> milliseconds)
{
    return rank(std::move(milliseconds), 0.99);
}

namespace {
// A "Name:   1234 kB" line of /proc/self/status in MiB; 0 when it is missing.
double statusMegabytes(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The name includes its colon, so what follows is padding, number and unit: "VmRSS:   2048
        // kB" leaves "2048", which gives 2 MiB.
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
} // namespace

double residentMegabytes()
{
    return statusMegabytes("VmRSS:");
}

double anonymousResidentMegabytes()
{
    return statusMegabytes("RssAnon:");
}

double processorMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto milliseconds = [](const timeval &time) {
        return double(time.tv_sec) * 1000.0 + double(time.tv_usec) / 1000.0;
    };
    // The counters run from the start of the process, so the cost of a piece of work is the
    // difference between two calls.
    return milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
}

} // namespace Timings
