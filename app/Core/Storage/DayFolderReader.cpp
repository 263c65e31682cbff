/*
 * Lists a day folder once and walks the entries twice. The first pass gathers the names that are
 * not a memo's own file, so that the second, which reads and decodes the memos, can name them all
 * when a read fails. Both list methods start from read() and sort its result; listMemos() first
 * adds a copy for each further name.
 */
#include "Core/Storage/DayFolderReader.h"

#include "Core/Extensions/Logger.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/ReadLimits.h"

#include <QFile>
#include <QUuid>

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
    // An empty `seen` ends the test before the stat is made. A failed stat, as for a dangling
    // link, reports nothing.
    if (seen && ::fstatat(folder.fd(), QFile::encodeName(name).constData(), &info, 0) == 0 && S_ISREG(info.st_mode))
        seen(name, info);
}

void sortHighestFirst(QList<Memo> &memos)
{
    // Stable, so memos sharing a number keep their order: the one read from the folder stays ahead
    // of the copies appended later.
    std::stable_sort(memos.begin(), memos.end(), [](const Memo &a, const Memo &b) { return a.seqNumber > b.seqNumber; });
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
        // A folder that is not there is an empty day; other failures go on to the caller, which
        // could otherwise take an unreadable day for an empty one.
        if (error.systemCode() == ENOENT)
            return listing;
        throw;
    }
    const QList<FileKit::FolderEntry> entries = m_files.entriesOf(*folder);
    listing.memos.reserve(entries.size());
    // 5.md and 005.md both name 5; the memo is the file of its own name, read once.
    const auto ownNumber = [](const QString &name) -> std::optional<int> {
        // The name must survive the round trip through its number: 5.md gives 5, whose file name
        // is 005.md, so 5.md is not an own name.
        const std::optional<int> number = DiskPaths::memoNumber(name);
        return number && name == DiskPaths::memoFileName(*number) ? number : std::nullopt;
    };
    for (const FileKit::FolderEntry &entry : entries) {
        if (!entry.name.endsWith(memoSuffix) || ownNumber(entry.name))
            continue;
        // A "*.md" name without a number is left out of `otherNames` but still stamped below.
        if (const std::optional<int> number = DiskPaths::memoNumber(entry.name))
            listing.otherNames[*number].append(entry.name);
        stampOnly(*folder, entry.name, seen);
    }
    for (const FileKit::FolderEntry &entry : entries) {
        if (!entry.name.endsWith(memoSuffix))
            continue;
        const std::optional<int> number = ownNumber(entry.name);
        if (!number)
            continue;
        const QString path = folder->pathOf(entry.name);
        try {
            struct stat info {};
            UniqueFd file(-1);
            try {
                file = m_files.openRegularFile(*folder, entry, &info);
            } catch (const FileError &error) {
                // No open file means no fstat result, so the stamp is taken by name; a file that
                // exists but cannot be opened is still reported.
                stampOnly(*folder, entry.name, seen);
                if (error.kind() == FileError::Kind::noSuchFile)
                    continue; // gone since the listing
                throw;
            }
            // Reported before the read, so a file that then fails to read or parse has its stamp
            // all the same.
            if (seen)
                seen(entry.name, info);
            const QByteArray bytes = FileKit::readOpenFile(file.get(), info.st_size, path, ReadLimits::memoText);
            listing.memos.append(MemoStore::decode(bytes, path, *number));
        } catch (const std::exception &error) {
            // One bad file does not end the walk. DayStore checks this flag before it relies on
            // the day's attachment lists.
            listing.complete = false;
            const QString reason = QString::fromUtf8(error.what());
            for (const QString &name : QStringList{entry.name} + listing.otherNames.value(*number)) {
                qCCritical(Logger::storage).noquote()
                    << QStringLiteral("⚠️ DayStore.listMemos: 跳过无法解析的 memo 文件 %1：%2")
                           .arg(Logger::privateValue(name), Logger::privateValue(reason));
            }
        }
    }
    return listing;
}

QList<Memo> DayFolderReader::listMemos(const QDate &day) const
{
    Listing listing = read(day);
    QList<Memo> memos = std::move(listing.memos);
    // Each other entry naming a memo's number lists it once more, as a memo value of its own.
    const qsizetype ownFiles = memos.size();
    // Bounded by the count taken before the loop, which appends to the list it walks; copies are
    // not copied again. With 5.md and +5.md beside 005.md, memo 5 gains two copies and is listed
    // three times.
    for (qsizetype index = 0; index < ownFiles && !listing.otherNames.isEmpty(); ++index) {
        for (qsizetype other = listing.otherNames.value(memos.at(index).seqNumber).size(); other > 0; --other) {
            Memo copy = memos.at(index);
            // Only `id` is new; the copy keeps the number and the stored `memoId`.
            copy.id = QUuid::createUuid();
            memos.append(std::move(copy));
        }
    }
    sortHighestFirst(memos);
    return memos;
}

QList<Memo> DayFolderReader::listMemosOncePerNumber(const QDate &day) const
{
    // A memo that could not be read is just absent here; a caller that must know calls read() and
    // checks `complete`.
    QList<Memo> memos = read(day).memos;
    sortHighestFirst(memos);
    return memos;
}
