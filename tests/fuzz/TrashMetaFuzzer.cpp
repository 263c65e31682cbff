// The "meta.txt" of a trash entry, read by listing the trash of a real temporary root whose
// one entry holds a valid memo file: an entry is listed only for the exact form
// "yyyy-MM-dd,<number>", with that day and that number.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Storage/DayStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString entryName = QStringLiteral("2024-03-05_001");

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    FuzzCheck::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size(),
                       "the fuzz root cannot be written");
}

// A root made once per process; every input replaces the entry's "meta.txt".
const DayStore &trashRoot()
{
    static QTemporaryDir root;
    static const DayStore store = [] {
        FuzzCheck::require(root.isValid(), "no temporary folder for the fuzz root");
        const DayStore made{DiskPaths(root.path())};
        const QString entry = made.paths().trashDir() + QLatin1Char('/') + entryName;
        FuzzCheck::require(QDir().mkpath(entry), "the trash entry cannot be made");
        writeFile(entry + QStringLiteral("/memo.md"), QByteArrayLiteral("---\ntime: '09:30'\n---\n\nhello\n"));
        return made;
    }();
    return store;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    const DayStore &store = trashRoot();
    const QByteArray meta = FuzzInput::bytes(data, size);
    writeFile(store.paths().trashDir() + QLatin1Char('/') + entryName + QStringLiteral("/meta.txt"), meta);

    const QList<DayStore::TrashEntry> entries = store.listTrash();
    FuzzCheck::require(entries.size() <= 1, "one trash folder gives several entries");
    if (entries.isEmpty())
        return 0;
    const DayStore::TrashEntry &entry = entries.first();
    const QString text = QString::fromUtf8(meta);
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    FuzzCheck::require(comma >= 0, "an entry is listed without a comma in its meta.txt");
    FuzzCheck::require(entry.originalDate.isValid()
                           && entry.originalDate.toString(QStringLiteral("yyyy-MM-dd")) == text.left(comma),
                       "an entry's day is not the text before the comma");
    FuzzCheck::require(entry.memo.seqNumber == text.mid(comma + 1).toLongLong(),
                       "an entry's number is not the number after the comma");
    FuzzCheck::require(entry.trashSubdir == entryName && entry.memo.body == QStringLiteral("hello\n"),
                       "an entry does not hold its folder's memo");
    return 0;
}
