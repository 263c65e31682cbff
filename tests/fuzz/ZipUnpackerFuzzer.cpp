// A ZIP archive chosen for a restore or handed to the installer: any bytes either unpack or
// are refused (ZipUnpacker::Refusal, FileError), the unpacking never writes more than its
// limit, and nothing lands outside the folder it unpacks into.
#include "FuzzCheck.h"
#include "FuzzEnvironment.h"
#include "FuzzInput.h"

#include "Core/Storage/Backup/ZipUnpacker.h"
#include "Core/Storage/FileError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr qint64 limit = 1 << 20;

qint64 bytesBelow(const QString &folder)
{
    qint64 total = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext())
        total += QFileInfo(files.next()).size();
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzEnvironment::silenceLogs();
    static QTemporaryDir scratch;
    const QString archive = scratch.filePath(QStringLiteral("archive.zip"));
    const QString folder = scratch.filePath(QStringLiteral("unpacked"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    {
        QFile file(archive);
        FuzzCheck::require(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "the scratch archive cannot be written");
        file.write(FuzzInput::bytes(data, size));
    }
    try {
        const qint64 written = ZipUnpacker::unpack(archive, folder, {limit, 1000});
        FuzzCheck::require(written <= limit, "more was written than the limit");
    } catch (const ZipUnpacker::Refusal &) {
    } catch (const FileError &) {
    }
    FuzzCheck::require(bytesBelow(folder) <= limit, "the files unpacked exceed the limit");
    FuzzCheck::require(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                           == QStringList({QStringLiteral("archive.zip"), QStringLiteral("unpacked")}),
                       "something landed outside the folder");
    return 0;
}
