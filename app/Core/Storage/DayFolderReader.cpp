#include "Core/Storage/DayFolderReader.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/ReadLimits.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {

const QString memoSuffix = QStringLiteral(".md");

// Tells `seen` of the regular file `name`, when it is one, links followed.
void stampOnly(const OpenFolder &folder, const QString &name, const DayFolderReader::FileSeen &seen)
{
    struct stat info {};
    if (seen && ::fstatat(folder.fd(), QFile::encodeName(name).constData(), &info, 0) == 0 && S_ISREG(info.st_mode))
        seen(name, info);
}

} // namespace

DayFolderReader::DayFolderReader(DiskPaths paths) : m_paths(std::move(paths)), m_files(m_paths.rootPath()) {}

DayFolderReader::Listing DayFolderReader::read(const QDate &day, const FileSeen &seen) const
{
    Listing listing;
    std::optional<OpenFolder> folder;
    try {
        folder = m_files.openFolder(m_paths.dayDir(day));
    } catch (const FileError &error) {
        if (error.systemCode() == ENOENT)
            return listing;
        throw;
    }
    QSet<int> numbers;
    for (const FileKit::FolderEntry &entry : m_files.entriesOf(*folder)) {
        if (!entry.name.endsWith(memoSuffix))
            continue;
        // 5.md and 005.md both name 5; the memo is the file of its own name.
        const std::optional<int> number = DiskPaths::memoNumber(entry.name);
        if (!number || numbers.contains(*number) || entry.name != DiskPaths::memoFileName(*number)) {
            stampOnly(*folder, entry.name, seen);
            continue;
        }
        numbers.insert(*number);
        const QString path = folder->pathOf(entry.name);
        try {
            struct stat info {};
            UniqueFd file(-1);
            try {
                file = m_files.openRegularFile(*folder, entry, &info);
            } catch (const FileError &error) {
                stampOnly(*folder, entry.name, seen);
                if (error.kind() == FileError::Kind::noSuchFile)
                    continue; // gone since the listing
                throw;
            }
            if (seen)
                seen(entry.name, info);
            const QByteArray bytes = FileKit::readOpenFile(file.get(), info.st_size, path, ReadLimits::memoText);
            listing.memos.append(MemoStore::decode(FileKit::decodeUtf8(bytes, path), path, *number));
        } catch (const std::exception &error) {
            listing.complete = false;
            qCCritical(Logger::storage).noquote()
                << QStringLiteral("⚠️ DayStore.listMemos: 跳过无法解析的 memo 文件 %1：%2")
                       .arg(Logger::privateValue(entry.name), Logger::privateValue(QString::fromUtf8(error.what())));
        }
    }
    return listing;
}

QList<Memo> DayFolderReader::listMemos(const QDate &day, const FileSeen &seen) const
{
    QList<Memo> memos = read(day, seen).memos;
    std::stable_sort(memos.begin(), memos.end(), [](const Memo &a, const Memo &b) { return a.seqNumber > b.seqNumber; });
    return memos;
}
