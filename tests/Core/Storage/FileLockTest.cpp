#include "Core/Storage/FileLock.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/OpenFolder.h"
#include "support/TempRoot.h"

#include <QString>
#include <gtest/gtest.h>

#include <optional>

namespace {

// A lock that must be there is taken only from a file that is: one its last holder removed
// is not made again, so what that holder settled is not taken for a lock still to settle.
TEST(FileLock, ALockThatMustBeThereIsNeverMade)
{
    const struct {
        const char *what;
        bool there;
        bool held;
        bool taken;
    } cases[] = {
        {"there and free", true, false, true},
        {"there and held by another", true, true, false},
        {"gone", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const TempRoot folder;
        const QString name = QStringLiteral("restore.lock");
        if (c.there)
            folder.write(name, QByteArray());
        const OpenFolder open = OpenFolder::open(folder.path(), FileError::Kind::readFailed, folder.path());
        const std::optional<FileLock> other = c.held ? FileLock::tryTake(open, name) : std::nullopt;

        EXPECT_EQ(FileLock::tryTakeExisting(open, name).has_value(), c.taken);
        EXPECT_EQ(folder.exists(name), c.there);
    }
}

} // namespace
