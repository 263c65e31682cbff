// Defines the binary's open(2), openat(2), fstat(2) and fstatat(2) over the C library's to
// count them while a test asks: no other file of this binary may define them.

#include "Core/Storage/Search/SearchIndex.h"
#include "MemoFilesFixture.h"

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace FileCalls {
inline std::atomic<bool> counting{false};
inline std::atomic<long> opens{0};
inline std::atomic<long> stats{0};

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
    FileCalls::count(FileCalls::opens);
    return call(path, flags, mode);
}

int openat(int folder, const char *path, int flags, ...)
{
    static const auto call = FileCalls::real<int (*)(int, const char *, int, ...)>("openat");
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = FileCalls::modeOf(flags, arguments);
    va_end(arguments);
    FileCalls::count(FileCalls::opens);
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

// The cold load reads each memo file with one open and one fstat, relative to its day folder
// opened once: no path is resolved again per file, no stat asks before the open, the change
// stamp comes from the same fstat. What a day costs besides is a handful of calls.
TEST(IndexFileCalls, TheLoadOpensAndStatsEachMemoFileOnce)
{
    MemoFilesFixture files;
    constexpr int days = 4;
    constexpr int memosPerDay = 25;
    for (int day = 0; day < days; ++day) {
        for (int seq = 1; seq <= memosPerDay; ++seq)
            files.writeOutside(QDate(2024, 3, 1).addDays(day),
                               MemoFilesFixture::memo(seq, QStringLiteral("09:30"), QStringLiteral("memo")));
    }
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

} // namespace
