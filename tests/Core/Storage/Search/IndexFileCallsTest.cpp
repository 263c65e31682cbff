// Defines the binary's open(2), openat(2), fstat(2) and fstatat(2) over the C library's to
// count them while a test asks: no other file of this binary may define them.

#include "Core/Concurrency/ProcessStop.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "MemoFilesFixture.h"
#include "support/ProcessStopGuard.h"

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace FileCalls {
inline std::atomic<bool> counting{false};
inline std::atomic<long> opens{0};
inline std::atomic<long> stats{0};
// While counting, the open of this number asks the process to stop, as a quit does; 0: none.
inline std::atomic<long> quitAtOpen{0};

template <typename Function>
Function real(const char *name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

inline void count(std::atomic<long> &calls)
{
    if (counting)
        ++calls;
}

inline void countOpen()
{
    if (!counting)
        return;
    if (++opens == quitAtOpen)
        ProcessStop::shared().request();
}

mode_t modeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode_t(va_arg(arguments, int)) : 0;
}
} // namespace FileCalls

extern "C" {

int open(const char *path, int flags, ...)
{
    static const auto call = FileCalls::real<int (*)(const char *, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = FileCalls::modeOf(flags, arguments);
    va_end(arguments);
    FileCalls::countOpen();
    return call(path, flags, mode);
}

int openat(int folder, const char *path, int flags, ...)
{
    static const auto call = FileCalls::real<int (*)(int, const char *, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = FileCalls::modeOf(flags, arguments);
    va_end(arguments);
    FileCalls::countOpen();
    return call(folder, path, flags, mode);
}

int fstat(int fd, struct stat *status) noexcept
{
    static const auto call = FileCalls::real<int (*)(int, struct stat *)>("fstat");
    FileCalls::count(FileCalls::stats);
    return call(fd, status);
}

int fstatat(int folder, const char *path, struct stat *status, int flags) noexcept
{
    static const auto call = FileCalls::real<int (*)(int, const char *, struct stat *, int)>("fstatat");
    FileCalls::count(FileCalls::stats);
    return call(folder, path, status, flags);
}

} // extern "C"

namespace {

// `days` day folders from `first` on, each with `memosPerDay` memo files.
void writeDays(const MemoFilesFixture &files, const QDate &first, int days, int memosPerDay)
{
    for (int day = 0; day < days; ++day) {
        for (int seq = 1; seq <= memosPerDay; ++seq)
            files.writeOutside(first.addDays(day),
                               MemoFilesFixture::memo(seq, QStringLiteral("09:30"), QStringLiteral("memo")));
    }
}

// The cold load reads each memo file with one open and one fstat, relative to its day folder
// opened once: no path is resolved again per file, no stat asks before the open, the change
// stamp comes from the same fstat. What a day costs besides is a handful of calls.
TEST(IndexFileCalls, TheLoadOpensAndStatsEachMemoFileOnce)
{
    MemoFilesFixture files;
    constexpr int days = 4;
    constexpr int memosPerDay = 25;
    writeDays(files, QDate(2024, 3, 1), days, memosPerDay);
    const SearchIndex index(files.paths);
    FileCalls::opens = 0;
    FileCalls::stats = 0;
    FileCalls::counting = true;
    const qsizetype loaded = index.allMemoEntries().size();
    FileCalls::counting = false;

    ASSERT_EQ(loaded, days * memosPerDay);
    constexpr long perDay = 4;
    EXPECT_LE(FileCalls::opens.load(), days * memosPerDay + days * perDay);
    EXPECT_LE(FileCalls::stats.load(), days * memosPerDay + days * perDay);
}

// A quit a few files into the index's load: the load ends after the days its workers had
// begun, the reader that started it and a reader waiting for it (or coming after) get
// CancellationError instead of loading again, and nothing read is kept: once the stop is
// taken back, the next reader loads every memo.
TEST(IndexFileCalls, AQuitDuringTheLoadEndsItForEveryReaderAndKeepsNothing)
{
    MemoFilesFixture files;
    constexpr int days = 400;
    constexpr int memosPerDay = 5;
    writeDays(files, QDate(2023, 1, 1), days, memosPerDay);
    const SearchIndex index(files.paths);
    // Made on this thread before a worker's open asks for it.
    ProcessStop &stop = ProcessStop::shared();
    const ProcessStopGuard quits;
    std::atomic<int> stopped{0};
    const auto read = [&] {
        try {
            index.allMemoEntries();
        } catch (const CancellationError &) {
            ++stopped;
        }
    };
    FileCalls::opens = 0;
    FileCalls::quitAtOpen = 10;
    FileCalls::counting = true;
    {
        std::thread first(read);
        std::thread second(read);
        first.join();
        second.join();
    }
    FileCalls::counting = false;
    FileCalls::quitAtOpen = 0;

    EXPECT_EQ(stopped.load(), 2);
    EXPECT_LT(FileCalls::opens.load(), days * memosPerDay / 2) << "the load went on after the quit";
    stop.withdraw();
    EXPECT_EQ(index.allMemoEntries().size(), days * memosPerDay) << "what the stopped load read was kept";
}

} // namespace
