#include "Core/Storage/DayStore.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/VersionStore.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

using WriteError = DataWriteCoordinator::WriteError;

// The number a memo file name stands for: an optional sign and ASCII digits before
// ".md", within the range of a memo number (1 up to the largest int). Anything else
// (0.md, -3.md, abc.md, names beyond that range) is not a memo file of this system.
std::optional<int> memoNumber(const QString &fileName)
{
    if (PathKit::pathExtension(fileName) != QLatin1String("md"))
        return std::nullopt;
    const QString stem = PathKit::deletingPathExtension(fileName);
    qsizetype i = 0;
    bool negative = false;
    if (!stem.isEmpty() && (stem.at(0) == QLatin1Char('+') || stem.at(0) == QLatin1Char('-'))) {
        negative = stem.at(0) == QLatin1Char('-');
        i = 1;
    }
    if (i == stem.size())
        return std::nullopt;
    constexpr qint64 limit = std::numeric_limits<int>::max();
    qint64 value = 0;
    for (; i < stem.size(); ++i) {
        const char16_t c = stem.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > limit)
            return std::nullopt; // stops long before a 64-bit overflow could happen
    }
    if (negative || value == 0)
        return std::nullopt;
    return int(value);
}

const QString trashMemoFileName = QStringLiteral("memo.md");
const QString trashMetaFileName = QStringLiteral("meta.txt");
const QString trashAttachmentsFolderName = QStringLiteral("attachments");

QString childPath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

// The entry in the trash folder `name`, or nothing when it is not one: no folder, no
// readable "meta.txt" of the exact form "yyyy-MM-dd,<decimal>", or no readable "memo.md".
// A memo file that does not parse still gives an entry, with the blank memo of its number.
std::optional<DayStore::TrashEntry> readTrashEntry(const QString &trashDir, const QString &name)
{
    const QString folder = childPath(trashDir, name);
    if (!FileKit::isDirectory(folder))
        return std::nullopt;
    try {
        const QString meta = FileKit::readUtf8(childPath(folder, trashMetaFileName));
        const qsizetype comma = meta.indexOf(QLatin1Char(','));
        if (comma < 0)
            return std::nullopt;
        const std::optional<QDate> day = DateKit::parseDay(meta.left(comma));
        const std::optional<qint64> number = TextKit::decimalInteger(meta.mid(comma + 1));
        if (!day || !number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
            return std::nullopt;
        const QString content = FileKit::readUtf8(childPath(folder, trashMemoFileName));
        // In UTC: the trash is ordered by this moment, and turning local times into moments
        // costs more than ordering a long trash does.
        const QDateTime trashedAt = QFileInfo(childPath(folder, trashMetaFileName)).lastModified().toUTC();
        return DayStore::TrashEntry{*day, MemoStore::parseMemoFile(content, int(*number)), name, trashedAt};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool surelySameContent(const QString &a, const QString &b)
{
    try {
        return FileKit::sameContent(a, b);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

DayStore::SequenceExhausted::SequenceExhausted()
    : ZaveloError(QStringLiteral("这一天的笔记编号已用尽，无法再添加笔记。"))
{
}

DayStore::DayStore(DiskPaths paths, StorageClock clock)
    : m_paths(std::move(paths))
    , m_memoStore(m_paths)
    , m_clock(std::move(clock))
{
}

DataWriteCoordinator &DayStore::writes() const
{
    return DataWriteCoordinator::shared(m_paths.rootPath());
}

QList<QDate> DayStore::listDayFolders() const
{
    QStringList names;
    try {
        names = FileKit::entryNames(m_paths.rootPath());
    } catch (const std::exception &) {
        return {};
    }
    QList<QDate> dates;
    for (const QString &name : names) {
        if (const std::optional<QDate> day = DateKit::parseDay(name))
            dates.append(*day);
    }
    std::sort(dates.begin(), dates.end());
    return dates;
}

QList<QDate> DayStore::listAllDates() const
{
    QList<QDate> dates;
    for (const QDate &day : listDayFolders()) {
        try {
            const QStringList contents = FileKit::entryNames(m_paths.dayDir(day));
            const bool holdsMemo = std::any_of(contents.begin(), contents.end(), [](const QString &entry) {
                return PathKit::pathExtension(entry) == QLatin1String("md");
            });
            if (holdsMemo)
                dates.append(day);
        } catch (const std::exception &) {
            // A file named like a day, or an unreadable folder: not a day.
        }
    }
    return dates;
}

QList<int> DayStore::memoNumbersInFolder(const QDate &day) const
{
    QList<int> numbers;
    QSet<int> seen;
    for (const QString &name : FileKit::entryNames(m_paths.dayDir(day))) {
        const std::optional<int> number = memoNumber(name);
        if (number && !seen.contains(*number)) {
            seen.insert(*number);
            numbers.append(*number);
        }
    }
    return numbers;
}

DayStore::DayListing DayStore::readDay(const QDate &day) const
{
    DayListing listing;
    if (!FileKit::exists(m_paths.dayDir(day)))
        return listing;
    for (const int number : memoNumbersInFolder(day)) {
        try {
            if (std::optional<Memo> memo = m_memoStore.read(day, number))
                listing.memos.append(std::move(*memo));
        } catch (const std::exception &error) {
            listing.complete = false;
            qCCritical(Logger::storage).noquote()
                << QStringLiteral("⚠️ DayStore.listMemos: 跳过无法解析的 memo 文件 %1：%2")
                       .arg(Logger::privateValue(DiskPaths::memoFileName(number)),
                            Logger::privateValue(QString::fromUtf8(error.what())));
        }
    }
    return listing;
}

QList<Memo> DayStore::listMemos(const QDate &day) const
{
    QList<Memo> memos = readDay(day).memos;
    std::stable_sort(memos.begin(), memos.end(),
                     [](const Memo &a, const Memo &b) { return a.seqNumber > b.seqNumber; });
    return memos;
}

int DayStore::nextSeqNumber(const QDate &day) const
{
    QList<int> numbers;
    try {
        numbers = memoNumbersInFolder(day);
    } catch (const std::exception &) {
        return 1;
    }
    const int largest = numbers.isEmpty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    if (largest == std::numeric_limits<int>::max())
        throw SequenceExhausted();
    return largest + 1;
}

Memo DayStore::createMemo(const QDate &day, const NewMemo &content)
{
    return writes().write([&] {
        Memo memo;
        memo.seqNumber = nextSeqNumber(day);
        const QDateTime now = m_clock();
        const QString timestamp = Memo::isoTimestamp(now);
        memo.memoId = Memo::makeMemoId();
        memo.schemaVersion = Memo::currentSchemaVersion;
        memo.createdAt = timestamp;
        memo.updatedAt = timestamp;
        memo.source = content.source;
        memo.sourceId = content.sourceId;
        memo.time = content.time.value_or(Memo::timeString(now));
        memo.tags = content.tags;
        memo.mood = content.mood;
        memo.body = content.body;
        memo.attachments = content.attachments;
        memo.originalNames = content.originalNames;
        memo.audioTranscripts = content.audioTranscripts;
        return writeNewMemo(std::move(memo), day);
    });
}

Memo DayStore::writeNewMemo(Memo memo, const QDate &day) const
{
    // The queue keeps this process's writers apart, not another process (a second window,
    // a sync tool) that takes the number after the listing: a taken number is passed over.
    while (!m_memoStore.writeIfFree(memo, day)) {
        if (memo.seqNumber == std::numeric_limits<int>::max())
            throw SequenceExhausted();
        ++memo.seqNumber;
    }
    return memo;
}

void DayStore::validateUpdate(const Memo &memo, const QDate &day, const std::optional<Memo> &expected) const
{
    const std::optional<Memo> stored = m_memoStore.read(day, memo.seqNumber);
    if (!stored)
        throw WriteError::missingMemo();
    // An empty identity is no identity, as for the versions: the file passes this step.
    if (stored->memoId && !stored->memoId->isEmpty() && memo.memoId != stored->memoId)
        throw WriteError::identityChanged();
    if (expected && !(*stored == *expected))
        throw WriteError::conflict();
}

void DayStore::updateMemo(const Memo &memo, const QDate &day, const std::optional<Memo> &expected)
{
    writes().write([&] {
        validateUpdate(memo, day, expected);
        m_memoStore.write(memo, day);
    });
}

void DayStore::commitMemo(const Memo &memo, const QDate &day, const std::optional<Memo> &expected)
{
    writes().write([&] {
        validateUpdate(memo, day, expected);
        VersionStore(m_paths, m_memoStore, VersionStore::defaultMaxVersions, m_clock)
            .saveIfNeeded(day, memo.seqNumber, memo);
        m_memoStore.write(memo, day);
    });
}

std::optional<QSet<QString>> DayStore::attachmentsListedInDay(const QDate &day) const
{
    const DayListing listing = readDay(day);
    if (!listing.complete)
        return std::nullopt;
    QSet<QString> names;
    for (const Memo &memo : listing.memos) {
        for (const QString &name : memo.attachments)
            names.insert(name);
    }
    return names;
}

void DayStore::deleteMemo(const QDate &day, const Memo &memo)
{
    writes().write([&] {
        validateUpdate(memo, day, memo);
        // The memo goes first: should anything below fail, a file is left over rather than
        // a memo that names files that are gone.
        m_memoStore.remove(day, memo.seqNumber);

        std::optional<QSet<QString>> stillListed;
        try {
            stillListed = attachmentsListedInDay(day);
        } catch (const std::exception &) {
        }
        if (!stillListed)
            return; // what the other memos list is unknown: keep every file
        const QString folder = m_paths.attachmentDir(day);
        for (const QString &name : memo.attachments) {
            if (!VersionStore::isSafeFilename(name) || stillListed->contains(name))
                continue;
            try {
                FileKit::removeFile(folder + QLatin1Char('/') + name);
            } catch (const std::exception &) {
                // One file that cannot be removed does not stop the others.
            }
        }
    });
}

Memo DayStore::moveMemo(const Memo &memo, const QDate &from, const QDate &to)
{
    return writes().write([&] {
        validateUpdate(memo, from, memo);

        Memo moved = memo;
        moved.seqNumber = nextSeqNumber(to);

        AttachmentManager attachments(m_paths, m_clock);
        attachments.preparePendingAttachments(memo.attachments, {}, from, to);

        moved = writeNewMemo(std::move(moved), to);
        try {
            m_memoStore.remove(from, memo.seqNumber);
        } catch (...) {
            try {
                m_memoStore.remove(to, moved.seqNumber);
            } catch (const std::exception &) {
            }
            throw;
        }

        const std::optional<QSet<QString>> stillListed = attachmentsListedInDay(from);
        if (stillListed) {
            for (const QString &name : memo.attachments) {
                if (stillListed->contains(name))
                    continue;
                try {
                    attachments.deleteFile(name, from);
                } catch (const std::exception &) {
                }
            }
        }
        return moved;
    });
}

int DayStore::cleanLegacyColorSpans(const std::function<bool()> &isCancelled)
{
    static const QRegularExpression colorSpan(
        QStringLiteral(R"(<span\s+style="color:\s*#[0-9A-Fa-f]{6}">([\s\S]*?)</span>)"),
        QRegularExpression::UseUnicodePropertiesOption);
    if (!colorSpan.isValid())
        return 0;

    int changed = 0;
    for (const QDate &day : listAllDates()) {
        if (isCancelled && isCancelled())
            break;
        QList<Memo> memos;
        try {
            memos = listMemos(day);
        } catch (const std::exception &) {
            continue;
        }
        for (const Memo &memo : memos) {
            QString body = memo.body;
            for (;;) {
                QString next = body;
                next.replace(colorSpan, QStringLiteral("\\1"));
                if (next == body)
                    break;
                body = next;
            }
            if (body == memo.body)
                continue;
            Memo cleaned = memo;
            cleaned.body = body;
            try {
                updateMemo(cleaned, day, memo);
                ++changed;
            } catch (const std::exception &) {
                // A conflict or a frozen root leaves this memo as it is.
            }
        }
    }
    return changed;
}

QString DayStore::uniqueTrashSubdir(const QString &baseName) const
{
    const QString trashDir = m_paths.trashDir();
    if (!FileKit::exists(childPath(trashDir, baseName)))
        return baseName;
    for (int n = 1; n <= 100; ++n) {
        const QString candidate = baseName + QLatin1Char('_') + DateFormatters::preciseTimestamp().string(m_clock())
            + QLatin1Char('_') + QString::number(n);
        if (!FileKit::exists(childPath(trashDir, candidate)))
            return candidate;
    }
    return baseName + QLatin1Char('_') + TextKit::newUuidText();
}

void DayStore::takeAttachments(const QDate &day, const QStringList &names, const QString &folder) const
{
    // Called once the memo file has left the day, so this lists the other memos only.
    // When one of them cannot be read its list is unknown and every file counts as shared.
    std::optional<QSet<QString>> stillListed;
    try {
        stillListed = attachmentsListedInDay(day);
    } catch (const std::exception &) {
    }
    const QString dayDir = m_paths.attachmentDir(day);
    for (const QString &name : names) {
        if (!VersionStore::isSafeFilename(name))
            continue; // not a stored name: it could reach outside the day folder
        const QString source = childPath(dayDir, name);
        const QString target = childPath(folder, name);
        try {
            if (!FileKit::isRegularFile(source))
                continue;
            if (stillListed && !stillListed->contains(name))
                FileKit::moveNoReplace(source, target);
            else
                FileKit::copyNoReplace(source, target);
        } catch (const std::exception &) {
            // That file stays in the day; the memo's other files still go.
        }
    }
}

QString DayStore::trashMemo(const QDate &day, const Memo &memo)
{
    return writes().write([&] {
        validateUpdate(memo, day, memo);

        const QString subdir = uniqueTrashSubdir(DateKit::dayText(day) + QLatin1Char('_')
                                                 + QString::asprintf("%03d", memo.seqNumber));
        const QString folder = childPath(m_paths.trashDir(), subdir);
        FileKit::makePath(folder);

        const QString memoFile = m_paths.memoPath(day, memo.seqNumber);
        if (FileKit::exists(memoFile))
            FileKit::moveNoReplace(memoFile, childPath(folder, trashMemoFileName));

        if (!memo.attachments.isEmpty()) {
            const QString attachments = childPath(folder, trashAttachmentsFolderName);
            FileKit::makePath(attachments);
            takeAttachments(day, memo.attachments, attachments);
        }

        // Written last: until it exists the listing does not show the entry.
        const QString meta = DateKit::dayText(day) + QLatin1Char(',') + QString::number(memo.seqNumber);
        FileKit::writeAtomically(childPath(folder, trashMetaFileName), meta.toUtf8());
        return subdir;
    });
}

QList<DayStore::TrashEntry> DayStore::listTrash() const
{
    const QString trashDir = m_paths.trashDir();
    QStringList names;
    try {
        names = FileKit::entryNames(trashDir);
    } catch (const std::exception &) {
        return {};
    }
    QList<TrashEntry> entries;
    for (const QString &name : names) {
        if (std::optional<TrashEntry> entry = readTrashEntry(trashDir, name))
            entries.append(std::move(*entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TrashEntry &a, const TrashEntry &b) { return a.memo.time > b.memo.time; });
    return entries;
}

bool DayStore::returnAttachments(const QDate &day, const QString &folder) const
{
    const QString dayDir = m_paths.attachmentDir(day);
    FileKit::makePath(dayDir);
    bool keepsDifferentFile = false;
    for (const QString &name : FileKit::entryNames(folder)) {
        const QString source = childPath(folder, name);
        const QString target = childPath(dayDir, name);
        if (FileKit::moveIfFree(source, target))
            continue;
        qCCritical(Logger::storage).noquote()
            << QStringLiteral("⚠️ DayStore.restoreMemo: 附件 %1 在目标位置已存在，跳过恢复").arg(Logger::privateValue(name));
        // The day's file stays. The entry's file may go with the entry only when it is the
        // same (a copy taken because another memo of the day shares the file).
        if (!surelySameContent(source, target))
            keepsDifferentFile = true;
    }
    return keepsDifferentFile;
}

void DayStore::restoreMemo(const TrashEntry &entry)
{
    writes().write([&] {
        if (!VersionStore::isSafeFilename(entry.trashSubdir))
            return; // names no folder of the trash: there is nothing to bring back
        const QString folder = childPath(m_paths.trashDir(), entry.trashSubdir);
        const QDate &day = entry.originalDate;

        const QString storedMemo = childPath(folder, trashMemoFileName);
        if (FileKit::exists(storedMemo)) {
            FileKit::makePath(m_paths.dayDir(day));
            // The entry's own file goes back byte for byte (a memo that did not parse keeps
            // its text): under its old number when free, else under the day's next one. The
            // number is not part of the file, so the memo keeps its identity and times.
            const int seq = entry.memo.seqNumber;
            if (seq < 1 || !FileKit::moveIfFree(storedMemo, m_paths.memoPath(day, seq)))
                FileKit::moveNoReplace(storedMemo, m_paths.memoPath(day, nextSeqNumber(day)));
        }

        const QString attachments = childPath(folder, trashAttachmentsFolderName);
        const bool keepsFolder = FileKit::isDirectory(attachments) && returnAttachments(day, attachments);
        if (keepsFolder)
            return; // unlisted now, but the file that could not come back is not lost
        try {
            FileKit::removeRecursively(folder);
        } catch (const std::exception &) {
            // Without its memo file the folder is no longer listed.
        }
    });
}

void DayStore::restoreTrashEntries(const QList<TrashEntry> &entries)
{
    writes().write([&] {
        for (const TrashEntry &entry : entries)
            restoreMemo(entry);
    });
}

void DayStore::deleteVersions(const QDate &day, const Memo &memo) const
{
    // Without an identity the version store would clear the versions of whatever memo now
    // holds this day and number; a memo without one never had versions of its own.
    if (!memo.memoId)
        return;
    VersionStore(m_paths, m_memoStore, VersionStore::defaultMaxVersions, m_clock)
        .deleteAllVersions(day, memo.seqNumber, memo.memoId);
}

void DayStore::deleteTrashEntries(const QList<TrashEntry> &entries)
{
    writes().write([&] {
        for (const TrashEntry &entry : entries) {
            deleteVersions(entry.originalDate, entry.memo);
            if (VersionStore::isSafeFilename(entry.trashSubdir))
                FileKit::removeRecursively(childPath(m_paths.trashDir(), entry.trashSubdir));
        }
    });
}

void DayStore::emptyTrash()
{
    writes().write([&] {
        if (!FileKit::exists(m_paths.trashDir()))
            return;
        for (const TrashEntry &entry : listTrash())
            deleteVersions(entry.originalDate, entry.memo);
        FileKit::removeRecursively(m_paths.trashDir());
    });
}
