#include "Core/Storage/DayStore.h"

#include "Core/Extensions/DateFormatters.h"
#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayFolderReader.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/OpenFolder.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/RootDayLinks.h"
#include "Core/Storage/VersionStore.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace {

using WriteError = DataWriteCoordinator::WriteError;

const QString trashMemoFileName = QStringLiteral("memo.md");
const QString trashMetaFileName = QStringLiteral("meta.txt");
const QString trashAttachmentsFolderName = QStringLiteral("attachments");
// Removed attachment files, inside ".trash"; not an entry.
const QString trashRemovedAttachmentsFolderName = QStringLiteral("_attachments");
// An entry is put together under this hidden prefix and renamed into place whole.
const QString trashPendingPrefix = QStringLiteral(".pending-");
// Inside ".meta", one per move in progress: "memo-move-<UUID>.txt" holding
// "<from day>,<number>,<to day>,<memo id>".
const QString moveJournalPrefix = QStringLiteral("memo-move-");
const QString moveJournalSuffix = QStringLiteral(".txt");

QString childPath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name;
}

struct MemoOrigin {
    QDate day;
    int seqNumber = 0;
};

QByteArray trashMetaText(const QDate &day, int seqNumber)
{
    return (DateKit::dayText(day) + QLatin1Char(',') + QString::number(seqNumber)).toUtf8();
}

// "yyyy-MM-dd,<decimal>" exactly: no spaces, no line end.
std::optional<MemoOrigin> parseTrashMeta(const QString &meta)
{
    const qsizetype comma = meta.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const std::optional<QDate> day = DateKit::parseDay(meta.left(comma));
    const std::optional<qint64> number = TextKit::decimalInteger(meta.mid(comma + 1));
    if (!day || !number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return std::nullopt;
    return MemoOrigin{*day, int(*number)};
}

// The day and number an entry folder was named after ("yyyy-MM-dd_%03d", with or without
// the suffix that keeps names apart): for an entry whose meta file was never written.
std::optional<MemoOrigin> trashNameOrigin(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4}-\\d{2}-\\d{2})_(\\d+)(?:_.*)?$"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const std::optional<QDate> day = DateKit::parseDay(match.captured(1));
    bool ok = false;
    const int number = match.captured(2).toInt(&ok);
    if (!day || !ok || number < 1)
        return std::nullopt;
    return MemoOrigin{*day, number};
}

std::optional<MemoOrigin> readTrashMeta(const RootFiles &files, const QString &folder)
{
    return parseTrashMeta(files.readUtf8(childPath(folder, trashMetaFileName), ReadLimits::record));
}

// The entry in the trash folder `name`, or nothing when it is not one: no folder, no
// readable "meta.txt" of the exact form "yyyy-MM-dd,<decimal>", or no readable "memo.md".
// A memo file that does not parse still gives an entry, with the blank memo of its number.
std::optional<DayStore::TrashEntry> readTrashEntry(const RootFiles &files, const QString &trashDir,
                                                   const QString &name)
{
    const QString folder = childPath(trashDir, name);
    if (!FileKit::isDirectory(folder))
        return std::nullopt;
    try {
        const std::optional<MemoOrigin> origin = readTrashMeta(files, folder);
        if (!origin)
            return std::nullopt;
        const QString content = files.readUtf8(childPath(folder, trashMemoFileName), ReadLimits::memoText);
        // In UTC: the trash is ordered by this moment, and turning local times into moments
        // costs more than ordering a long trash does.
        const QDateTime trashedAt = QFileInfo(childPath(folder, trashMetaFileName)).lastModified().toUTC();
        return DayStore::TrashEntry{origin->day, MemoStore::parseMemoFile(content, origin->seqNumber), name, trashedAt};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Whether the folder holds nothing but folders, temporary files left by a write and, when
// given, the file `except` at its top.
bool holdsNoFile(const RootFiles &files, const QString &folder, const QString &except = {})
{
    for (const QString &name : files.entryNames(folder, true)) {
        const QString path = childPath(folder, name);
        if (FileKit::isDirectory(path) && !QFileInfo(path).isSymLink()) {
            if (!holdsNoFile(files, path))
                return false;
        } else if (!FileKit::isTemporaryName(name) && name != except) {
            return false;
        }
    }
    return true;
}

bool surelySameContent(const RootFiles &files, const QString &a, const QString &b)
{
    try {
        return files.sameContent(a, b);
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

DayStore::SequenceExhausted::SequenceExhausted()
    : ZaveloError(QStringLiteral("这一天的笔记编号已用尽，无法再添加笔记。"))
{
}

DayStore::UnreadableDay::UnreadableDay(const QDate &day)
    : ZaveloError(QStringLiteral("无法读取日期目录 %1，写进去的笔记将无法显示，已停止保存。请检查这个文件夹的读取权限。")
                      .arg(DateKit::dayText(day)))
{
}

DayStore::DayStore(DiskPaths paths, StorageClock clock)
    : m_paths(std::move(paths)), m_memoStore(m_paths), m_files(m_paths.rootPath()), m_clock(std::move(clock))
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
        names = m_files.entryNames(m_paths.rootPath());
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
        // One listing per day: a quit ends the walk between two.
        CancellationError::throwIfRequested();
        try {
            const QStringList contents = m_files.entryNames(m_paths.dayDir(day));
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

QList<QDate> DayStore::listUnreadableDays() const
{
    QList<QDate> days;
    for (const QDate &day : listDayFolders()) {
        CancellationError::throwIfRequested();
        const QString folder = m_paths.dayDir(day);
        if (!FileKit::isDirectory(folder))
            continue; // a file named like a day is no day
        try {
            m_files.folderEntries(folder);
        } catch (const std::exception &) {
            days.append(day);
        }
    }
    return days;
}

DayStore::UnchangeableDays DayStore::listUnchangeableDays() const
{
    UnchangeableDays days;
    QHash<QString, RootDayLinks::Verdict> links;
    try {
        links = m_files.dayLinks();
    } catch (const std::exception &) {
        return days; // the days themselves are not listed either
    }
    for (auto link = links.constBegin(); link != links.constEnd(); ++link) {
        const std::optional<QDate> day = DateKit::parseDay(link.key());
        if (!day)
            continue;
        if (link.value() == RootDayLinks::Verdict::leadsOut)
            days.outsideRoot.append(*day);
        else if (link.value() == RootDayLinks::Verdict::notItsOwn)
            days.withinRoot.append(*day);
    }
    std::sort(days.outsideRoot.begin(), days.outsideRoot.end());
    std::sort(days.withinRoot.begin(), days.withinRoot.end());
    return days;
}

QSet<QDate> DayStore::listRepeatingDays() const
{
    QSet<QDate> days;
    QStringList names;
    try {
        names = m_files.repeatingDays();
    } catch (const std::exception &) {
        return days; // the days themselves are not listed either
    }
    for (const QString &name : names) {
        if (const std::optional<QDate> day = DateKit::parseDay(name))
            days.insert(*day);
    }
    return days;
}

QList<int> DayStore::memoNumbersInFolder(const QDate &day) const
{
    QList<int> numbers;
    QSet<int> seen;
    for (const QString &name : m_files.entryNames(m_paths.dayDir(day))) {
        const std::optional<int> number = DiskPaths::memoNumber(name);
        if (number && !seen.contains(*number)) {
            seen.insert(*number);
            numbers.append(*number);
        }
    }
    return numbers;
}

DayStore::DayListing DayStore::readDay(const QDate &day) const
{
    return DayFolderReader(m_paths).read(day);
}

QList<Memo> DayStore::listMemos(const QDate &day) const
{
    return DayFolderReader(m_paths).listMemos(day);
}

QList<Memo> DayStore::listMemosOncePerNumber(const QDate &day) const
{
    return DayFolderReader(m_paths).listMemosOncePerNumber(day);
}

QList<int> DayStore::memoNumbersOfTargetDay(const QDate &day) const
{
    try {
        return memoNumbersInFolder(day);
    } catch (const FileError &error) {
        // A missing folder is made with the first memo; where a file stands in its place,
        // making it fails with that file's own error.
        if (error.kind() == FileError::Kind::noSuchFile || error.systemCode() == ENOTDIR)
            return {};
        // A memo written into a folder that cannot be listed would show nowhere.
        throw UnreadableDay(day);
    }
}

int DayStore::nextSeqNumber(const QDate &day) const
{
    const QList<int> numbers = memoNumbersOfTargetDay(day);
    const int largest = numbers.isEmpty() ? 0 : *std::max_element(numbers.begin(), numbers.end());
    if (largest == std::numeric_limits<int>::max())
        throw SequenceExhausted();
    return largest + 1;
}

Memo DayStore::createMemo(const QDate &day, const NewMemo &content, ReadBack readBack)
{
    return writes().write([&] {
        Memo memo;
        memo.seqNumber = nextSeqNumber(day);
        const QDateTime now = m_clock();
        const QString timestamp = Memo::isoTimestamp(now);
        memo.memoId = content.memoId.value_or(Memo::makeMemoId());
        memo.schemaVersion = Memo::currentSchemaVersion;
        memo.createdAt = timestamp;
        memo.updatedAt = timestamp;
        memo.source = content.source;
        memo.setSourceId(content.sourceId);
        memo.time = content.time.value_or(Memo::timeString(now));
        memo.tags = content.tags;
        memo.mood = content.mood;
        memo.body = content.body;
        memo.setAttachments(content.attachments);
        memo.setOriginalNames(content.originalNames);
        memo.setAudioTranscripts(content.audioTranscripts);
        return writeNewMemo(std::move(memo), day, readBack);
    });
}

Memo DayStore::writeNewMemo(Memo memo, const QDate &day, ReadBack readBack) const
{
    // The queue keeps this process's writers apart, not another process (a second window,
    // a sync tool) that takes the number after the listing: a taken number is passed over.
    while (!m_memoStore.writeIfFree(memo, day, afterWrite(memo, readBack))) {
        if (memo.seqNumber == std::numeric_limits<int>::max())
            throw SequenceExhausted();
        ++memo.seqNumber;
    }
    return memo;
}

MemoStore::AfterWrite DayStore::afterWrite(const Memo &memo, ReadBack readBack)
{
    if (readBack == ReadBack::no)
        return {};
    return [memo](const OpenFolder &dayFolder) {
        validateStored(MemoStore::readIn(dayFolder, memo.seqNumber), memo, std::nullopt);
    };
}

void DayStore::validateUpdate(const Memo &memo, const QDate &day, const std::optional<Memo> &expected) const
{
    validateStored(m_memoStore.read(day, memo.seqNumber), memo, expected);
}

void DayStore::validateStored(const std::optional<Memo> &stored, const Memo &memo, const std::optional<Memo> &expected)
{
    if (!stored)
        throw WriteError::missingMemo();
    // Another writer's `id: ''` is an identity like any other; a write may give the memo a
    // real one in its place only when it started from exactly this file (the identity
    // backfill does).
    if (stored->memoId && memo.memoId != stored->memoId) {
        const bool givesIdentity =
            stored->memoId->isEmpty() && memo.memoId && !memo.memoId->isEmpty() && expected && *stored == *expected;
        if (!givesIdentity)
            throw WriteError::identityChanged();
    }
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

void DayStore::commitMemo(const Memo &memo, const QDate &day, const std::optional<Memo> &expected, ReadBack readBack)
{
    writes().write([&] {
        validateUpdate(memo, day, expected);
        // Refused before a version of a memo that cannot be written is kept.
        MemoStore::requireChangeableDay(m_paths, day);
        VersionStore(m_paths, m_memoStore, VersionStore::defaultMaxVersions, m_clock)
            .saveIfNeeded(day, memo.seqNumber, memo);
        m_memoStore.write(memo, day, afterWrite(memo, readBack));
    });
}

std::optional<QSet<QString>> DayStore::attachmentsListedInDay(const QDate &day) const
{
    const DayListing listing = readDay(day);
    if (!listing.complete)
        return std::nullopt;
    QSet<QString> names;
    for (const Memo &memo : listing.memos) {
        for (const QString &name : memo.attachments())
            names.insert(name);
    }
    return names;
}

void DayStore::deleteMemo(const QDate &day, const Memo &memo)
{
    writes().write([&] {
        validateUpdate(memo, day, memo);
        MemoStore::requireChangeableDay(m_paths, day);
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
        for (const QString &name : memo.attachments()) {
            if (!VersionStore::isSafeFilename(name) || stillListed->contains(name))
                continue;
            try {
                m_files.removeFile(folder + QLatin1Char('/') + name);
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
        // A day linked out of the root can be read but not changed: refused before the
        // move is noted or the memo's attachments are copied.
        MemoStore::requireChangeableDay(m_paths, from);
        MemoStore::requireChangeableDay(m_paths, to);

        Memo moved = memo;
        moved.seqNumber = nextSeqNumber(to);

        // Noted before any file of the move is written and removed when the move ends,
        // however it ends. A process that dies in between leaves the note, and the next
        // start finishes or undoes the move from it (finishInterruptedWrites): otherwise a
        // death between the new file and the old one's removal leaves the memo in two days.
        const QString journal =
            childPath(m_paths.metaDir(), moveJournalPrefix + TextKit::newUuidText() + moveJournalSuffix);
        m_files.makePath(m_paths.metaDir());
        m_files.writeAtomically(journal,
                                 (DateKit::dayText(from) + QLatin1Char(',') + QString::number(memo.seqNumber)
                                  + QLatin1Char(',') + DateKit::dayText(to) + QLatin1Char(',')
                                  + memo.memoId.value_or(QString()))
                                     .toUtf8());
        const auto removeJournal = qScopeGuard([this, &journal] {
            try {
                m_files.removeFile(journal);
            } catch (const std::exception &) {
                // A note of a finished move finds both files as they are meant to be.
            }
        });

        AttachmentManager attachments(m_paths, m_clock);
        attachments.preparePendingAttachments(memo.attachments(), {}, from, to);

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
        releaseAttachments(from, memo.attachments());
        return moved;
    });
}

void DayStore::releaseAttachments(const QDate &day, const QStringList &names) const
{
    const std::optional<QSet<QString>> stillListed = attachmentsListedInDay(day);
    if (!stillListed)
        return;
    const AttachmentManager attachments(m_paths, m_clock);
    for (const QString &name : names) {
        if (stillListed->contains(name))
            continue;
        try {
            attachments.deleteFile(name, day);
        } catch (const std::exception &) {
        }
    }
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

bool DayStore::isFreeTrashSubdir(const QString &name) const
{
    const QString trashDir = m_paths.trashDir();
    return !FileKit::exists(childPath(trashDir, name))
        && !FileKit::exists(childPath(trashDir, trashPendingPrefix + name));
}

QString DayStore::uniqueTrashSubdir(const QString &baseName) const
{
    if (isFreeTrashSubdir(baseName))
        return baseName;
    for (int n = 1; n <= 100; ++n) {
        const QString candidate = baseName + QLatin1Char('_') + DateFormatters::preciseTimestamp().string(m_clock())
            + QLatin1Char('_') + QString::number(n);
        if (isFreeTrashSubdir(candidate))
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
                m_files.moveNoReplace(source, target);
            else
                m_files.copyNoReplace(source, target);
        } catch (const std::exception &) {
            // That file stays in the day; the memo's other files still go.
        }
    }
}

QString DayStore::trashMemo(const QDate &day, const Memo &memo)
{
    return writes().write([&] {
        validateUpdate(memo, day, memo);
        MemoStore::requireChangeableDay(m_paths, day);

        const QString subdir =
            uniqueTrashSubdir(DateKit::dayText(day) + QLatin1Char('_') + QString::asprintf("%03d", memo.seqNumber));
        // The entry is put together under a hidden name, meta file first, and renamed into
        // place whole, so it is listed complete or not at all. A process that dies once the
        // memo file has left its day leaves the hidden folder, which the next start
        // completes (finishInterruptedWrites): never a memo that is neither in its day nor
        // in the trash.
        const QString pending = childPath(m_paths.trashDir(), trashPendingPrefix + subdir);
        const QString memoFile = m_paths.memoPath(day, memo.seqNumber);
        try {
            m_files.makePath(pending);
            m_files.writeAtomically(childPath(pending, trashMetaFileName), trashMetaText(day, memo.seqNumber));
            if (FileKit::exists(memoFile))
                m_files.moveNoReplace(memoFile, childPath(pending, trashMemoFileName));
        } catch (...) {
            try {
                m_files.removeRecursively(pending); // the memo is still in its day
            } catch (const std::exception &) {
            }
            throw;
        }

        try {
            if (!memo.attachments().isEmpty()) {
                const QString attachments = childPath(pending, trashAttachmentsFolderName);
                m_files.makePath(attachments);
                takeAttachments(day, memo.attachments(), attachments);
            }
            m_files.moveNoReplace(pending, childPath(m_paths.trashDir(), subdir));
        } catch (...) {
            // The memo has left its day, but its entry is not in place: it goes back now
            // rather than stay in neither until the next start.
            undoTrashMove(pending, day, memo.seqNumber);
            throw;
        }
        return subdir;
    });
}

void DayStore::undoTrashMove(const QString &pending, const QDate &day, int seqNumber) const
{
    try {
        const QString storedMemo = childPath(pending, trashMemoFileName);
        if (FileKit::exists(storedMemo) && !m_files.moveIfFree(storedMemo, m_paths.memoPath(day, seqNumber)))
            m_files.moveNoReplace(storedMemo, m_paths.memoPath(day, nextSeqNumber(day)));
        // Files still in the day are the copies taken of files other memos share.
        bool keepsDifferentFile = false;
        const QString attachments = childPath(pending, trashAttachmentsFolderName);
        if (FileKit::isDirectory(attachments)) {
            const QString dayDir = m_paths.attachmentDir(day);
            for (const QString &name : m_files.entryNames(attachments)) {
                const QString source = childPath(attachments, name);
                const QString target = childPath(dayDir, name);
                if (!m_files.moveIfFree(source, target) && !surelySameContent(m_files, source, target))
                    keepsDifferentFile = true;
            }
        }
        if (!keepsDifferentFile)
            m_files.removeRecursively(pending);
    } catch (const std::exception &error) {
        // The hidden entry stays, and the next start completes it (finishInterruptedWrites).
        qCCritical(Logger::storage).noquote()
            << QStringLiteral("⚠️ DayStore: 移入回收站未完成，也未能放回笔记：%1")
                   .arg(Logger::privateValue(QString::fromUtf8(error.what())));
    }
}

QList<DayStore::TrashEntry> DayStore::listTrash() const
{
    const QString trashDir = m_paths.trashDir();
    QStringList names;
    try {
        names = m_files.entryNames(trashDir);
    } catch (const std::exception &) {
        return {};
    }
    QList<TrashEntry> entries;
    for (const QString &name : names) {
        if (std::optional<TrashEntry> entry = readTrashEntry(m_files, trashDir, name))
            entries.append(std::move(*entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TrashEntry &a, const TrashEntry &b) { return a.memo.time > b.memo.time; });
    return entries;
}

bool DayStore::returnAttachments(const QDate &day, const QString &folder) const
{
    const QString dayDir = m_paths.attachmentDir(day);
    m_files.makePath(dayDir);
    bool keepsDifferentFile = false;
    for (const QString &name : m_files.entryNames(folder)) {
        const QString source = childPath(folder, name);
        const QString target = childPath(dayDir, name);
        if (m_files.moveIfFree(source, target))
            continue;
        qCCritical(Logger::storage).noquote()
            << QStringLiteral("⚠️ DayStore.restoreMemo: 附件 %1 在目标位置已存在，跳过恢复")
                   .arg(Logger::privateValue(name));
        // The day's file stays. The entry's file may go with the entry only when it is the
        // same (a copy taken because another memo of the day shares the file).
        if (!surelySameContent(m_files, source, target))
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
        MemoStore::requireChangeableDay(m_paths, day);

        const QString storedMemo = childPath(folder, trashMemoFileName);
        const QString attachments = childPath(folder, trashAttachmentsFolderName);
        // Refused before anything moves: files that only a link puts in the entry are not
        // the entry's to bring into the day.
        if (FileKit::exists(attachments))
            m_files.requireInside(attachments, FileError::Kind::moveFailed);
        if (FileKit::exists(storedMemo)) {
            memoNumbersOfTargetDay(day); // the memo must come back where it shows
            m_files.makePath(m_paths.dayDir(day));
            // The entry's own file goes back byte for byte (a memo that did not parse keeps
            // its text): under its old number when free, else under the day's next one. The
            // number is not part of the file, so the memo keeps its identity and times.
            const int seq = entry.memo.seqNumber;
            if (seq < 1 || !m_files.moveIfFree(storedMemo, m_paths.memoPath(day, seq)))
                m_files.moveNoReplace(storedMemo, m_paths.memoPath(day, nextSeqNumber(day)));
        }

        // A process that dies from here on leaves the folder without its memo file, so no
        // longer listed; the next start brings back the attachments it still holds
        // (finishInterruptedWrites).
        const bool keepsFolder = FileKit::isDirectory(attachments) && returnAttachments(day, attachments);
        if (keepsFolder)
            return; // unlisted now, but the file that could not come back is not lost
        try {
            m_files.removeRecursively(folder);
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

void DayStore::deleteTrashEntry(const TrashEntry &entry) const
{
    // Between two entries: a quit leaves every entry not yet reached whole.
    CancellationError::throwIfRequested();
    deleteVersions(entry.originalDate, entry.memo);
    if (VersionStore::isSafeFilename(entry.trashSubdir))
        m_files.removeRecursively(childPath(m_paths.trashDir(), entry.trashSubdir));
}

void DayStore::deleteTrashEntries(const QList<TrashEntry> &entries)
{
    writes().write([&] {
        for (const TrashEntry &entry : entries)
            deleteTrashEntry(entry);
    });
}

void DayStore::emptyTrash()
{
    writes().write([&] {
        if (!FileKit::exists(m_paths.trashDir()))
            return;
        for (const TrashEntry &entry : listTrash())
            deleteTrashEntry(entry);
        m_files.removeRecursively(m_paths.trashDir());
    });
}

// MARK: recovery after an interrupted process

DayStore::Recovery DayStore::finishInterruptedWrites()
{
    Recovery recovery;
    try {
        writes().write([&] {
            finishTrashEntries(recovery);
            finishMoves(recovery);
        });
    } catch (const std::exception &error) {
        qCCritical(Logger::storage).noquote() << QStringLiteral("⚠️ DayStore: 无法完成中断的写入：%1")
                                                     .arg(Logger::privateValue(QString::fromUtf8(error.what())));
    }
    return recovery;
}

void DayStore::finishTrashEntries(Recovery &recovery) const
{
    QStringList names;
    try {
        names = m_files.entryNames(m_paths.trashDir(), true);
    } catch (const std::exception &) {
        return; // no trash
    }
    for (const QString &name : names) {
        try {
            finishTrashEntry(name, recovery);
        } catch (const std::exception &error) {
            qCCritical(Logger::storage).noquote()
                << QStringLiteral("⚠️ DayStore: 无法完成回收站条目 %1：%2")
                       .arg(Logger::privateValue(name), Logger::privateValue(QString::fromUtf8(error.what())));
        }
    }
}

void DayStore::finishTrashEntry(const QString &name, Recovery &recovery) const
{
    const QString folder = childPath(m_paths.trashDir(), name);
    if (name == trashRemovedAttachmentsFolderName || !FileKit::isDirectory(folder) || QFileInfo(folder).isSymLink())
        return;
    const bool holdsMemo = FileKit::exists(childPath(folder, trashMemoFileName));
    const bool holdsMeta = FileKit::exists(childPath(folder, trashMetaFileName));

    if (name.startsWith(trashPendingPrefix)) {
        if (!holdsMemo) {
            // Stopped before the memo file left its day: the entry holds nothing of it.
            m_files.removeRecursively(folder);
            return;
        }
        // Stopped after the memo file left its day: the entry is finished and put in place.
        const QString subdir = name.mid(trashPendingPrefix.size());
        std::optional<MemoOrigin> origin;
        try {
            origin = readTrashMeta(m_files, folder);
        } catch (const std::exception &) {
        }
        if (!origin) {
            origin = trashNameOrigin(subdir);
            if (!origin)
                throw FileError(FileError::Kind::readFailed, QStringLiteral("无法读取条目的原日期与编号"));
            m_files.writeAtomically(childPath(folder, trashMetaFileName),
                                     trashMetaText(origin->day, origin->seqNumber));
        }
        takeRemainingAttachments(folder, origin->day);
        // Its own name, unless something took it meanwhile.
        const QString placed =
            FileKit::exists(childPath(m_paths.trashDir(), subdir)) ? uniqueTrashSubdir(subdir) : subdir;
        m_files.moveNoReplace(folder, childPath(m_paths.trashDir(), placed));
        ++recovery.trashEntries;
        qCInfo(Logger::storage).noquote()
            << QStringLiteral("完成了一次中断的移入回收站：%1").arg(Logger::privateValue(subdir));
        return;
    }
    if (name.startsWith(QLatin1Char('.')) || (holdsMemo && holdsMeta))
        return; // not an entry of ours, or a whole one

    if (holdsMemo) {
        // An earlier build wrote the meta file last; it died before writing it.
        const std::optional<MemoOrigin> origin = trashNameOrigin(name);
        if (!origin)
            throw FileError(FileError::Kind::readFailed, QStringLiteral("无法读取条目的原日期与编号"));
        takeRemainingAttachments(folder, origin->day);
        m_files.writeAtomically(childPath(folder, trashMetaFileName), trashMetaText(origin->day, origin->seqNumber));
        ++recovery.trashEntries;
        qCInfo(Logger::storage).noquote()
            << QStringLiteral("回收站条目缺少 meta.txt，已按名称补上：%1").arg(Logger::privateValue(name));
        return;
    }
    if (holdsMeta) {
        // A restore put the memo file back; what it did not bring back of the attachments
        // goes back now. A file whose name the day has taken with other content stays, and
        // with it the entry, as after any restore.
        const std::optional<MemoOrigin> origin = readTrashMeta(m_files, folder);
        const QString attachments = childPath(folder, trashAttachmentsFolderName);
        if (!origin)
            return;
        if (FileKit::isDirectory(attachments) && hasReturnableAttachment(origin->day, attachments))
            returnAttachments(origin->day, attachments);
        if (holdsNoFile(m_files, folder, trashMetaFileName)) {
            m_files.removeRecursively(folder);
            ++recovery.trashEntries;
        }
        return;
    }
    // Made by an earlier build before anything was moved into it.
    if (holdsNoFile(m_files, folder))
        m_files.removeRecursively(folder);
}

bool DayStore::hasReturnableAttachment(const QDate &day, const QString &folder) const
{
    const QString dayDir = m_paths.attachmentDir(day);
    const QStringList names = m_files.entryNames(folder);
    return std::any_of(names.begin(), names.end(),
                       [&](const QString &name) { return !FileKit::exists(childPath(dayDir, name)); });
}

void DayStore::takeRemainingAttachments(const QString &folder, const QDate &day) const
{
    Memo memo;
    try {
        memo = MemoStore::parseMemoFile(m_files.readUtf8(childPath(folder, trashMemoFileName), ReadLimits::memoText), 0);
    } catch (const std::exception &) {
        return; // its list is unknown: every file stays in the day
    }
    if (memo.attachments().isEmpty())
        return;
    const QString attachments = childPath(folder, trashAttachmentsFolderName);
    m_files.makePath(attachments);
    takeAttachments(day, memo.attachments(), attachments);
}

void DayStore::finishMoves(Recovery &recovery) const
{
    QStringList names;
    try {
        names = m_files.entryNames(m_paths.metaDir());
    } catch (const std::exception &) {
        return; // no note of any move
    }
    for (const QString &name : names) {
        if (name.startsWith(moveJournalPrefix) && name.endsWith(moveJournalSuffix))
            finishMove(childPath(m_paths.metaDir(), name), recovery);
    }
}

void DayStore::finishMove(const QString &journal, Recovery &recovery) const
{
    try {
        const QStringList fields = m_files.readUtf8(journal, ReadLimits::record).split(QLatin1Char(','));
        if (fields.size() == 4) {
            const std::optional<QDate> from = DateKit::parseDay(fields.at(0));
            // No number reads as 0, which no memo has.
            const qint64 seq = TextKit::decimalInteger(fields.at(1)).value_or(0);
            const std::optional<QDate> to = DateKit::parseDay(fields.at(2));
            if (from && to && seq > 0 && seq <= std::numeric_limits<int>::max()
                && finishMove(*from, int(seq), *to, fields.at(3)))
                ++recovery.moves;
        }
    } catch (const std::exception &error) {
        qCCritical(Logger::storage).noquote()
            << QStringLiteral("⚠️ DayStore: 无法完成中断的日期修改：%1")
                   .arg(Logger::privateValue(QString::fromUtf8(error.what())));
    }
    try {
        m_files.removeFile(journal);
    } catch (const std::exception &) {
    }
}

bool DayStore::finishMove(const QDate &from, int seqNumber, const QDate &to, const QString &memoId) const
{
    const std::optional<Memo> source = m_memoStore.read(from, seqNumber);
    const DayListing target = readDay(to);
    const auto sameIdentity = [&](const Memo &memo) { return !memoId.isEmpty() && memo.memoId == memoId; };
    std::optional<Memo> moved;
    bool differs = false;
    for (const Memo &candidate : target.memos) {
        if (to == from && candidate.seqNumber == seqNumber)
            continue; // the old file itself
        if (source) {
            Memo aligned = candidate;
            aligned.seqNumber = source->seqNumber;
            if (aligned == *source) {
                moved = candidate;
                break;
            }
            differs = differs || sameIdentity(candidate);
        } else if (sameIdentity(candidate)) {
            moved = candidate;
            break;
        }
    }

    if (!source) {
        // The old file is gone: the move ended but for the release of the old day's files.
        if (moved && from != to)
            releaseAttachments(from, moved->attachments());
        return false;
    }
    if (moved) {
        // Both files are there and the same apart from the day: the new one stays.
        m_memoStore.remove(from, seqNumber);
        releaseAttachments(from, source->attachments());
        qCInfo(Logger::storage).noquote()
            << QStringLiteral("完成了一次中断的日期修改：%1 → %2").arg(DateKit::dayText(from), DateKit::dayText(to));
        return true;
    }
    if (differs) {
        qCCritical(Logger::storage).noquote()
            << QStringLiteral(
                   "⚠️ DayStore: 同一条笔记在 %1 与 %2 各有一份且内容不同，两份都保留")
                   .arg(DateKit::dayText(from), DateKit::dayText(to));
        return false;
    }
    // The new file was never written: copies of attachments made for it go again.
    if (from != to && target.complete)
        takeBackAttachmentCopies(*source, from, to);
    return false;
}

void DayStore::takeBackAttachmentCopies(const Memo &memo, const QDate &from, const QDate &to) const
{
    const std::optional<QSet<QString>> listedThere = attachmentsListedInDay(to);
    if (!listedThere)
        return;
    const AttachmentManager attachments(m_paths, m_clock);
    for (const QString &name : memo.attachments()) {
        if (!VersionStore::isSafeFilename(name) || listedThere->contains(name))
            continue;
        const QString copy = childPath(m_paths.attachmentDir(to), name);
        if (FileKit::isRegularFile(copy) && surelySameContent(m_files, copy, childPath(m_paths.attachmentDir(from), name))) {
            try {
                attachments.deleteFile(name, to);
            } catch (const std::exception &) {
            }
        }
    }
}
