/*
 * Keeps unsaved input as JSON files under one data root, and uses those drafts to decide which
 * recordings and attachments are still needed. Changes run in order on the shared DraftWriteQueue
 * and touch the disk inside DataWriteCoordinator::writeBeside; the methods ending in Now do not
 * queue themselves and are called from a job already there. A background change whose path is
 * known up front is also entered in PendingDraftWrites, which loads ask before they turn to the
 * disk. The queue, that table and the scratch claims are shared by all stores, while a store
 * itself holds just its root's paths. The scans over all drafts give no answer, instead of a
 * partial one, when a draft on disk cannot be read.
 */
#include "Core/Storage/Drafts/DraftStore.h"

#include "Core/Extensions/DateKit.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/PathKit.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"
#include "Core/Storage/Drafts/PendingDraftWrites.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/Drafts/RecordingFileKit.h"
#include "Core/Storage/Drafts/SendsOnTheirWay.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/ReadLimits.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/ScratchClaim.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <sys/stat.h>

namespace {
// These names are how drafts are recognised again on disk, in isDraftFileName and in the scans for
// recordings and attachments. Changing one leaves the files already written unfound.
const QString quickInputFileName = QStringLiteral("quick-input.json");
// focusDraftFileName spells this prefix out again in its "focus-id-" literal, so the two have to
// change together.
const QString focusDraftPrefix = QStringLiteral("focus-");
const QString jsonExtension = QStringLiteral("json");

void logSaveFailure(const QString &reason)
{
    // Without noquote the stream would put the text in quotes and escape its special characters.
    qCCritical(Logger::storage).noquote()
        << QStringLiteral("DraftStore save failed: %1").arg(Logger::privateValue(reason));
}

// Whether `path` is a regular file or nothing at all: a link could lead anywhere, and a
// missing file is harmless to open or delete.
bool isRegularOrMissing(const QString &path)
{
    // lstat describes a link itself where stat would follow it, so a link answers false even when
    // it leads to a regular file. A folder answers false as well.
    struct stat attributes {};
    return ::lstat(QFile::encodeName(path).constData(), &attributes) != 0 || S_ISREG(attributes.st_mode);
}
} // namespace

DraftStore::DraftStore(DiskPaths paths)
    : m_paths(std::move(paths))
{
}

QString DraftStore::draftsDir() const
{
    return QDir(m_paths.rootPath()).filePath(QStringLiteral(".drafts"));
}

QString DraftStore::recordingsDir() const
{
    return draftsDir() + QStringLiteral("/recordings");
}

QString DraftStore::quickInputDraftPath() const
{
    return draftsDir() + QLatin1Char('/') + quickInputFileName;
}

// ---- Files ----------------------------------------------------------------------------

template <typename Draft>
std::optional<QByteArray> DraftStore::encode(const Draft &draft) const
{
    // Whatever toJson throws ends here as an empty result, so the callers skip the write and the
    // file of the last good save is not touched.
    try {
        return QJsonDocument(draft.toJson()).toJson(QJsonDocument::Indented);
    } catch (...) {
        logSaveFailure(ZaveloError::describe(std::current_exception()));
        return std::nullopt;
    }
}

// A missing file and a malformed one give the same empty answer. Where the difference matters the
// caller has to look first, as recordingNamedBy does with RootFiles::kindAt.
template <typename Draft>
std::optional<Draft> DraftStore::read(const QString &path) const
{
    try {
        return decode<Draft>(RootFiles(m_paths.rootPath()).readFile(path, ReadLimits::memoText));
    } catch (const std::exception &) {
        return std::nullopt; // missing or unreadable: no draft, and the file stays
    }
}

template <typename Draft>
std::optional<Draft> DraftStore::decode(const QByteArray &content)
{
    try {
        const QJsonDocument document = QJsonDocument::fromJson(content);
        // fromJson gives a null document for text that does not parse, so this one check turns
        // away a file cut short as well as valid JSON with an array at the top.
        if (!document.isObject())
            return std::nullopt;
        return Draft::fromJson(document.object());
    } catch (const std::exception &) {
        return std::nullopt; // not a draft
    }
}

template <typename Draft>
std::optional<Draft> DraftStore::readLatest(const QString &path) const
{
    // The two optionals mean different things: an empty outer one says no change is queued and the
    // disk decides, an empty inner one says a removal is queued. In the second case the answer is
    // no draft, even while the old file is still there. The table is asked before the disk because
    // an entry is reported as run only after its file work, so a change no longer listed has
    // already been tried on disk.
    if (const std::optional<PendingDraftWrites::Content> pending = PendingDraftWrites::shared().pending(path))
        return *pending ? decode<Draft>(**pending) : std::nullopt;
    return read<Draft>(path);
}

template <typename Draft>
QFuture<bool> DraftStore::writeInBackground(const QString &path, const Draft &draft) const
{
    // Encoded in the caller's thread, before anything is queued: the job carries finished bytes,
    // and later edits to the caller's draft cannot reach them.
    std::optional<QByteArray> content = encode(draft);
    if (!content)
        return QtFuture::makeReadyFuture(false); // logged; the earlier file stays
    return changeInBackground(path, std::move(content));
}

QFuture<bool> DraftStore::changeInBackground(const QString &path, std::optional<QByteArray> content) const
{
    // Registered before the job is submitted, otherwise a load in between would still read the old
    // file. It also has to come before `content` is moved into the lambda below. The returned
    // number lets the job report this change and not another one made to the same path.
    const quint64 change = PendingDraftWrites::shared().expect(path, content);
    // The store is copied into the job, as the caller's DraftStore may be gone by the time the job
    // runs.
    return DraftWriteQueue::shared().submit([store = *this, path, content = std::move(content), change] {
        // The guard fires when the job is left by any route, a failed write included, and only
        // after the file work. The pending entry therefore covers the whole time in which the disk
        // may still hold the earlier draft.
        const auto ran = qScopeGuard([&] { PendingDraftWrites::shared().ran(path, change); });
        if (content)
            return store.writeFile(*content, path);
        store.removeFile(path);
        return true;
    });
}

// Replaces the path a draft carries with the one this root gives for the same file name: a
// recording x stored as /a/.drafts/recordings/x comes out as x in this root's recordings folder.
// When the name does not resolve, only the path is emptied; the text and the rest of the draft are
// still handed out.
template <typename Draft>
Draft DraftStore::withResolvedRecordingPath(Draft draft) const
{
    if (!draft.activeRecordingPath)
        return draft;
    const std::optional<QString> resolved = resolvedRecordingPath(*draft.activeRecordingPath);
    if (!resolved) {
        qCInfo(Logger::storage).noquote() << QStringLiteral("DraftStore ignored a path that names no recording: %1")
                                                 .arg(Logger::privateValue(*draft.activeRecordingPath));
    }
    draft.activeRecordingPath = resolved;
    return draft;
}

bool DraftStore::writeFile(const QByteArray &content, const QString &path) const
{
    try {
        // The folder is made in the same step as the write, so the first save into a root without
        // a drafts folder needs no preparation.
        DataWriteCoordinator::shared(m_paths.rootPath()).writeBeside([&] {
            const RootFiles files(m_paths.rootPath());
            files.makePath(draftsDir());
            // The content goes to a temporary file first and then takes the draft's name. A
            // process killed in between leaves that temporary file behind, which is what
            // finishInterruptedQuickInputSave looks for.
            files.writeAtomically(path, content);
        });
        return true;
    } catch (...) {
        logSaveFailure(ZaveloError::describe(std::current_exception()));
        return false;
    }
}

void DraftStore::removeFile(const QString &path) const
{
    try {
        DataWriteCoordinator::shared(m_paths.rootPath()).writeBeside(
            [&] { RootFiles(m_paths.rootPath()).removeFile(path); });
    } catch (const std::exception &) {
        // Nothing to remove, writes frozen or a failed removal: the draft simply stays.
    }
}

// ---- Quick input ----------------------------------------------------------------------

bool DraftStore::saveQuickInputDraft(const QuickInputDraft &draft) const
{
    // The job may refer to this local and to the caller's draft because run comes back only after
    // the job is done. A background job could not do this and takes copies.
    bool written = false;
    DraftWriteQueue::shared().run(m_paths.rootPath(),
                                  [this, &draft, &written] { written = saveQuickInputDraftNow(draft); });
    return written;
}

QFuture<bool> DraftStore::saveQuickInputDraftInBackground(const QuickInputDraft &draft) const
{
    // An emptied draft is queued as a removal of the known path, so a load made right afterwards
    // already answers no draft.
    if (!draft.hasContent())
        return changeInBackground(quickInputDraftPath(), std::nullopt);
    return writeInBackground(quickInputDraftPath(), draft);
}

// Expects to run on the draft queue. Here the draft is encoded inside the job, which is fine
// because the caller is waiting and its draft stays alive.
bool DraftStore::saveQuickInputDraftNow(const QuickInputDraft &draft) const
{
    if (!draft.hasContent()) {
        removeFile(quickInputDraftPath());
        return true;
    }
    const std::optional<QByteArray> content = encode(draft);
    // When encoding failed, writeFile is not called at all: the answer is false and the earlier
    // file remains.
    return content && writeFile(*content, quickInputDraftPath());
}

std::optional<DraftStore::QuickInputDraft> DraftStore::loadQuickInputDraft() const
{
    std::optional<QuickInputDraft> draft = readLatest<QuickInputDraft>(quickInputDraftPath());
    if (!draft)
        return std::nullopt;
    return withResolvedRecordingPath(std::move(*draft));
}

// Goes in three steps: collect the temporary files that decode as quick-input drafts, put the
// newest in place unless the draft on disk is newer, then delete all those collected. With
// leftovers stamped 10:00:05 and 10:00:09 and a draft of 10:00:07, the second is written and both
// files go. With a draft of 10:00:12 nothing is written, `finished` stays false, and both still
// go.
DraftStore::InterruptedSave DraftStore::finishInterruptedQuickInputSave() const
{
    InterruptedSave result;
    DraftWriteQueue::shared().run(m_paths.rootPath(), [&] {
        const QString folder = draftsDir();
        const std::optional<QList<FileKit::FolderEntry>> entries = entriesOf(folder);
        if (!entries)
            return; // the sweep leaves them too
        QStringList leftovers;
        QStringList leftoverNames;
        QByteArray newest;
        QDateTime newestAt;
        for (const FileKit::FolderEntry &entry : *entries) {
            // Claimed names belong to writes of this process, so their files are not leftovers.
            // Folders and ordinary draft files are passed over by the same test.
            if (entry.kind != FileKit::EntryKind::file || !FileKit::isTemporaryName(entry.name)
                || ScratchClaim::isClaimed(entry.name))
                continue;
            const QString path = folder + QLatin1Char('/') + entry.name;
            QByteArray content;
            try {
                // A file that cannot be read is skipped without being listed, so it is neither
                // deleted below nor reported in `kept`.
                content = RootFiles::readFile(path, ReadLimits::memoText);
            } catch (const std::exception &) {
                continue;
            }
            // Cut while it was written, or another draft's: the sweep's to remove.
            const std::optional<QuickInputDraft> draft = decode<QuickInputDraft>(content);
            if (!draft)
                continue;
            leftovers.append(path);
            leftoverNames.append(entry.name);
            // A null time marks the first candidate. The comparison is strict, so of two leftovers
            // with the same time the one listed first is kept as the newest.
            if (newestAt.isNull() || draft->updatedAt > newestAt) {
                // The bytes are held as they were read, so the draft is put in place unchanged and
                // not passed through toJson again.
                newest = content;
                newestAt = draft->updatedAt;
            }
        }
        if (leftovers.isEmpty())
            return;
        // Times are kept to the second: a save made within the second of the one on disk is
        // still the later one, as a process's saves reach the disk in the order they are made.
        const std::optional<QuickInputDraft> current = read<QuickInputDraft>(quickInputDraftPath());
        // A draft on disk that is missing or does not read gives way to the leftover. Equal times
        // favour the leftover too: one stamped 10:00:07 replaces a draft stamped 10:00:07. The
        // comparison is with the disk and not with queued saves, which run after this job and
        // replace its result.
        if (!current || newestAt >= current->updatedAt) {
            result.finished = writeFile(newest, quickInputDraftPath());
            if (!result.finished) {
                // Returning here skips the deletions below, as these files may hold the only copy
                // of the newest text.
                result.kept = leftoverNames; // logged; the files stay for the next try
                return;
            }
            qCInfo(Logger::storage) << "DraftStore finished a quick-input draft save cut short";
        }
        // Reached only when the newest text is in the draft's own file or the leftovers are older
        // than it, so no input is lost here. removeFile ignores failures, so one file that cannot
        // be deleted does not keep the others.
        for (const QString &path : std::as_const(leftovers))
            removeFile(path);
    });
    return result;
}

void DraftStore::clearQuickInputDraft() const
{
    DraftWriteQueue::shared().run(m_paths.rootPath(), [this] { removeFile(quickInputDraftPath()); });
}

QFuture<void> DraftStore::clearQuickInputDraftInBackground() const
{
    // Converting to QFuture<void> drops the bool, which says nothing for a removal; the future
    // still finishes when the job does.
    return QFuture<void>(changeInBackground(quickInputDraftPath(), std::nullopt));
}

// ---- Focus drafts ---------------------------------------------------------------------

bool DraftStore::isDraftFileName(const QString &name)
{
    return name == quickInputFileName
        || (name.startsWith(focusDraftPrefix) && PathKit::pathExtension(name) == jsonExtension);
}

QString DraftStore::focusDraftFileName(const QDate &date, int seqNumber, const std::optional<QString> &memoId)
{
    // Hex keeps characters such as a slash out of the file name and keeps identities apart on file
    // systems that ignore case. The identity "a1" is the bytes 61 31 and gives
    // "focus-id-6131.json".
    if (memoId)
        return QStringLiteral("focus-id-") + QString::fromLatin1(memoId->toUtf8().toHex()) + QStringLiteral(".json");
    // The number is padded to three digits but not cut: 7 ends the name in "-007.json", 1000 in
    // "-1000.json".
    return focusDraftPrefix + DateKit::dayText(date) + QLatin1Char('-')
        + QString::asprintf("%03d", seqNumber) + QStringLiteral(".json");
}

// A missing memo, a memo without an identity and an unreadable one all give nothing, and each
// leads to the name built from day and number.
std::optional<QString> DraftStore::memoIdOnDisk(const QDate &date, int seqNumber) const
{
    try {
        if (const std::optional<Memo> memo = MemoStore(m_paths).read(date, seqNumber))
            return memo->memoId;
    } catch (const std::exception &) {
        // An unreadable memo file has no identity to offer: the day and number name the draft.
    }
    return std::nullopt;
}

std::optional<QString> DraftStore::identity(const QDate &date, int seqNumber,
                                            const std::optional<QString> &memoId) const
{
    // An identity the caller knows wins and spares reading the memo file. It also stays right when
    // the memo at this day and number has changed.
    return memoId ? memoId : memoIdOnDisk(date, seqNumber);
}

// With no `memoId` this reads the memo file, so it is more than string building. The background
// methods call it directly only when they have an identity, and otherwise leave it to the queued
// job.
QString DraftStore::focusDraftPath(const QDate &date, int seqNumber, const std::optional<QString> &memoId) const
{
    return draftsDir() + QLatin1Char('/') + focusDraftFileName(date, seqNumber, identity(date, seqNumber, memoId));
}

void DraftStore::saveFocusDraft(const FocusMemoDraft &draft, const QDate &date, int seqNumber) const
{
    DraftWriteQueue::shared().run(m_paths.rootPath(),
                                  [this, &draft, &date, seqNumber] { saveFocusDraftNow(draft, date, seqNumber); });
}

QFuture<void> DraftStore::saveFocusDraftInBackground(const FocusMemoDraft &draft, const QDate &date,
                                                     int seqNumber) const
{
    // A draft that names its memo is named without reading the memo file, so loads can see it
    // queued; the others are named beside the queue, from the memo file.
    if (draft.hasChanges() && draft.memoId)
        return QFuture<void>(writeInBackground(focusDraftPath(date, seqNumber, draft.memoId), draft));
    // This job has no entry in PendingDraftWrites, as its path is not settled yet; until it has
    // run, a load answers from the disk. A draft without changes comes this way too, and
    // saveFocusDraftNow turns it into a removal.
    return DraftWriteQueue::shared().submit(
        [store = *this, draft, date, seqNumber] { store.saveFocusDraftNow(draft, date, seqNumber); });
}

// Shared by the blocking and the background save, and expected to run on the draft queue. A draft
// without changes leads to a removal, so undoing every edit leaves no focus draft behind.
void DraftStore::saveFocusDraftNow(const FocusMemoDraft &draft, const QDate &date, int seqNumber) const
{
    if (!draft.hasChanges()) {
        clearFocusDraftNow(date, seqNumber, std::nullopt);
        return;
    }
    // Works on a copy so that the identity found on disk is stored inside the file and not just in
    // its name. loadFocusDraft compares the two and would turn away a draft whose content lacks
    // the identity.
    FocusMemoDraft stored = draft;
    if (!stored.memoId)
        stored.memoId = memoIdOnDisk(date, seqNumber);
    // Named before entering the write queue, as the draft's identity is known by now.
    const QString path = focusDraftPath(date, seqNumber, stored.memoId);
    if (const std::optional<QByteArray> content = encode(stored))
        writeFile(*content, path);
}

std::optional<DraftStore::FocusMemoDraft> DraftStore::loadFocusDraft(const QDate &date, int seqNumber,
                                                                     const std::optional<QString> &memoId) const
{
    // Looked up once and used twice, for the file name and for the check below, so both rest on
    // the same identity even if the memo file changes meanwhile.
    const std::optional<QString> memoIdentity = identity(date, seqNumber, memoId);
    std::optional<FocusMemoDraft> draft = readLatest<FocusMemoDraft>(
        draftsDir() + QLatin1Char('/') + focusDraftFileName(date, seqNumber, memoIdentity));
    if (!draft)
        return std::nullopt;
    // Without an identity there is nothing to compare, and the file found by day and number is
    // accepted as it is. With one, a draft saved when the memo was number 3 and loaded as number 5
    // gets a baseline numbered 5.
    if (memoIdentity) {
        // This also refuses a draft that carries no identity, as an empty optional differs from
        // one with a value.
        if (draft->memoId != memoIdentity)
            return std::nullopt; // the file belongs to another memo
        // The memo may have moved since: its baseline carries the number it has now.
        if (draft->baseMemo && draft->baseMemo->memoId == memoIdentity)
            draft->baseMemo->seqNumber = seqNumber;
    }
    return withResolvedRecordingPath(std::move(*draft));
}

void DraftStore::clearFocusDraft(const QDate &date, int seqNumber, const std::optional<QString> &memoId) const
{
    DraftWriteQueue::shared().run(m_paths.rootPath(),
                                  [this, &date, seqNumber, &memoId] { clearFocusDraftNow(date, seqNumber, memoId); });
}

QFuture<void> DraftStore::clearFocusDraftInBackground(const QDate &date, int seqNumber,
                                                      const std::optional<QString> &memoId) const
{
    // The path is known without touching the memo file, so the removal can be entered as pending
    // and loads stop seeing the draft at once. Without an identity the lookup is left to the
    // queued job.
    if (memoId)
        return QFuture<void>(changeInBackground(focusDraftPath(date, seqNumber, memoId), std::nullopt));
    return DraftWriteQueue::shared().submit(
        [store = *this, date, seqNumber] { store.clearFocusDraftNow(date, seqNumber, std::nullopt); });
}

// Finding the path and removing the file share one try block, so a failure in either leaves the
// draft where it is.
void DraftStore::clearFocusDraftNow(const QDate &date, int seqNumber, const std::optional<QString> &memoId) const
{
    try {
        DataWriteCoordinator::shared(m_paths.rootPath()).writeBeside([&] {
            // A memo file is replaced whole, never rewritten in place: its identity reads
            // the same beside the queue.
            RootFiles(m_paths.rootPath()).removeFile(focusDraftPath(date, seqNumber, memoId));
        });
    } catch (const std::exception &) {
        // Nothing to remove, writes frozen or a failed removal: the draft simply stays.
    }
}

// ---- Recordings -----------------------------------------------------------------------

QString DraftStore::ensureRecordingsDir() const
{
    QString created;
    DraftWriteQueue::shared().run(m_paths.rootPath(), [this, &created] {
        DataWriteCoordinator::shared(m_paths.rootPath()).writeBeside([&] {
            RootFiles(m_paths.rootPath()).makePath(recordingsDir());
            // Set after makePath, so the path is filled in only once the folder exists.
            created = recordingsDir();
        });
    });
    return created;
}

bool DraftStore::isRecordingPath(const QString &path) const
{
    // A relative path would depend on the process's working directory, so it is refused before
    // anything is resolved.
    if (!QDir::isAbsolutePath(path))
        return false;
    // cleanPath works on the text alone and takes out ".." parts first: recordings/../x becomes a
    // file of the drafts folder and fails the folder comparison below.
    const QFileInfo file(QDir::cleanPath(path));
    const QString name = file.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Only the parent folder is resolved through links, so the file itself need not exist.
    // canonicalFilePath is empty for a folder that is missing; without the isEmpty test two
    // missing folders would compare equal and the path would pass.
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QString recordings = QFileInfo(recordingsDir()).canonicalFilePath();
    if (folder.isEmpty() || folder != recordings)
        return false;
    // The folder has been resolved but the last component has not, so a link placed inside the
    // recordings folder is caught here.
    return isRegularOrMissing(file.filePath());
}

std::optional<QString> DraftStore::resolvedRecordingPath(const QString &path) const
{
    // Only the name counts: the folder a draft gives may be another path of this root, or
    // lead anywhere.
    const QString name = PathKit::lastPathComponent(path);
    if (!RecordingFileKit::isRecordingName(name))
        return std::nullopt;
    const QString resolved = recordingsDir() + QLatin1Char('/') + name;
    // A file that is not there still resolves, so a path handed out with a draft is no promise
    // that the recording exists.
    if (!isRegularOrMissing(resolved))
        return std::nullopt;
    return resolved;
}

QFuture<void> DraftStore::removeRecordingInBackground(const QString &path) const
{
    return DraftWriteQueue::shared().submit([store = *this, path] {
        // Checked when the job runs and not when it is submitted, so the answer fits the folder as
        // it is just before the removal.
        if (!store.isRecordingPath(path))
            return;
        // Each form is removed by its own call, and removeFile ignores failures, so a missing form
        // does not stop the others from going.
        for (const QString &form : RecordingFileKit::forms(path))
            store.removeFile(form);
    });
}

template <typename Draft>
std::optional<std::optional<QString>> DraftStore::recordingNamedBy(const QString &path) const
{
    std::optional<Draft> draft;
    // Asks the pending table itself instead of using readLatest, which gives the same empty answer
    // for a queued removal and for a draft that does not read. Here the first means "names no
    // recording" and the second means "unknown".
    if (const std::optional<PendingDraftWrites::Content> pending = PendingDraftWrites::shared().pending(path)) {
        if (!*pending)
            return std::optional<QString>(); // its removal is queued
        draft = decode<Draft>(**pending);
    } else {
        // With neither a queued change nor a file the draft is gone, which is a definite "names
        // none". A file that exists but does not decode falls through to the unknown answer below.
        if (!RootFiles::kindAt(path))
            return std::optional<QString>();
        draft = read<Draft>(path);
    }
    if (!draft)
        return std::nullopt;
    return std::optional<QString>(draft->activeRecordingPath);
}

std::optional<QList<FileKit::FolderEntry>> DraftStore::entriesOf(const QString &folder) const
{
    if (!RootFiles::kindAt(folder))
        return std::nullopt;
    try {
        return RootFiles(m_paths.rootPath()).folderEntries(folder, true);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QStringList> DraftStore::draftFilePaths() const
{
    const QString folder = draftsDir();
    // No folder means no drafts, which is a complete answer. Treating it as a failure would make
    // removeUnnamedRecordings and pendingAttachmentReferences give up on a root without drafts.
    if (!FileKit::exists(folder))
        return QStringList();
    QStringList names;
    try {
        names = RootFiles(m_paths.rootPath()).entryNames(folder, true);
    } catch (const std::exception &) {
        return std::nullopt;
    }
    QStringList paths;
    for (const QString &name : std::as_const(names)) {
        if (PathKit::pathExtension(name) == jsonExtension)
            paths.append(folder + QLatin1Char('/') + name);
    }
    return paths;
}

std::optional<QStringList> DraftStore::namedRecordingNames() const
{
    const std::optional<QStringList> onDisk = draftFilePaths();
    if (!onDisk)
        return std::nullopt;
    // A draft both on disk and queued appears once, since both lists build its path from
    // draftsDir() and the file name. recordingNamedBy then lets the queued version decide.
    QSet<QString> draftPaths(onDisk->cbegin(), onDisk->cend());
    for (const QString &path : PendingDraftWrites::shared().pendingPaths()) {
        // The pending table serves the stores of every root in the process, so paths of other
        // roots have to be left out.
        if (QFileInfo(path).absolutePath() == draftsDir())
            draftPaths.insert(path);
    }
    QStringList named;
    for (const QString &path : std::as_const(draftPaths)) {
        const QString name = PathKit::lastPathComponent(path);
        std::optional<std::optional<QString>> recording;
        if (name == quickInputFileName)
            recording = recordingNamedBy<QuickInputDraft>(path);
        else if (name.startsWith(focusDraftPrefix))
            recording = recordingNamedBy<FocusMemoDraft>(path);
        else
            continue;
        if (!recording)
            return std::nullopt;
        // Any name at all: only loads are limited to the names the recorder gives.
        if (*recording)
            named.append(PathKit::lastPathComponent(**recording));
    }
    return named;
}

// Lists the unclaimed files first, then gathers what the drafts name, and deletes only what is in
// neither group. All of it is one job on the queue.
int DraftStore::removeUnnamedRecordings() const
{
    // Files are matched by name without extension: a draft that names x.one also protects x.two,
    // as both have the stem x.
    const auto stemOf = [](const QString &path) {
        return PathKit::deletingPathExtension(PathKit::lastPathComponent(path));
    };
    // A claim on one form of a recording holds its other forms as well. The dot after the stem
    // marks where it ends, so that x1 is not taken for the beginning of x10.
    const auto isClaimed = [&stemOf](const QString &name) {
        return ScratchClaim::isClaimed(name) || ScratchClaim::isAnyClaimed(stemOf(name) + QLatin1Char('.'));
    };
    int removed = 0;
    DraftWriteQueue::shared().run(m_paths.rootPath(), [&] {
        const QString folder = recordingsDir();
        const std::optional<QList<FileKit::FolderEntry>> entries = entriesOf(folder);
        if (!entries)
            return;
        QStringList unclaimed;
        for (const FileKit::FolderEntry &entry : *entries) {
            // Temporary files have their own start-up removal, by their own claims. A file of a
            // name the recorder never gives is no leftover of it: the user's, it stays.
            if (entry.kind != FileKit::EntryKind::file || FileKit::isTemporaryName(entry.name)
                || !RecordingFileKit::isRecordingName(entry.name))
                continue;
            if (!isClaimed(entry.name))
                unclaimed.append(entry.name);
        }
        // The drafts are read only when there is something to weigh against them.
        if (unclaimed.isEmpty())
            return;
        const std::optional<QStringList> named = namedRecordingNames();
        if (!named)
            return;
        QSet<QString> namedStems;
        for (const QString &name : *named)
            namedStems.insert(stemOf(name));
        for (const QString &name : std::as_const(unclaimed)) {
            // The claim is tested a second time because reading the drafts takes a while, and work
            // in this process may have claimed the file since the first test.
            if (namedStems.contains(stemOf(name)) || isClaimed(name))
                continue;
            // The try block sits inside the loop, so one file that cannot be removed does not end
            // the clean-up. The count goes up only when removeFile reports a removal.
            try {
                DataWriteCoordinator::shared(m_paths.rootPath()).writeBeside([&] {
                    if (RootFiles(m_paths.rootPath()).removeFile(folder + QLatin1Char('/') + name))
                        ++removed;
                });
            } catch (const std::exception &) {
                // Writes frozen or a failed removal: the file waits for the next start.
            }
        }
    });
    return removed;
}

// ---- References -----------------------------------------------------------------------

std::optional<QSet<QString>> DraftStore::pendingAttachmentReferences() const
{
    // Collects into a set, so a name used by several drafts, or by both the queued and the stored
    // version of one, counts once.
    QSet<QString> references;
    // The copy an unfinished recording is being (or was, by a process that did not live to
    // save the draft again) taken back as: the draft names it before it is there.
    const auto addRecordingReference = [this, &references](const std::optional<QString> &path) {
        if (!path)
            return;
        // Uses the same resolution as loads do, so a path whose name no load would hand out adds
        // no reference.
        if (const std::optional<QString> recording = resolvedRecordingPath(*path))
            references.insert(AttachmentManager::recordingStoredName(*recording));
    };
    const auto addQuickInputReferences = [&references, &addRecordingReference](const QuickInputDraft &draft) {
        references.unite(draft.content().attachmentNames());
        // The merged fields keep one pre-AI snapshot: each send keeps its own.
        if (draft.sendsOnTheirWay) {
            // While sends are under way, the attachments each one has taken and those still in the
            // composer are added to the ones of the merged content.
            for (const SendsOnTheirWay::Send &send : draft.sendsOnTheirWay->sends)
                references.unite(send.taken.attachmentNames());
            references.unite(draft.sendsOnTheirWay->composer.attachmentNames());
        }
        addRecordingReference(draft.activeRecordingPath);
    };
    // A quick-input draft still on its way to the disk uses its attachments already.
    if (const std::optional<PendingDraftWrites::Content> pending =
            PendingDraftWrites::shared().pending(quickInputDraftPath());
        pending && *pending) {
        if (const std::optional<QuickInputDraft> draft = decode<QuickInputDraft>(**pending))
            addQuickInputReferences(*draft);
    }
    // The disk is read after the pending table, so a quick-input save that lands in between is
    // seen in at least one of the two. The stored version counts even when a newer one is queued,
    // because it stays in force if that write fails.
    const std::optional<QStringList> paths = draftFilePaths();
    if (!paths)
        return std::nullopt;
    for (const QString &path : *paths) {
        const QString name = PathKit::lastPathComponent(path);
        if (name == quickInputFileName) {
            const std::optional<QuickInputDraft> draft = read<QuickInputDraft>(path);
            if (!draft)
                return std::nullopt;
            addQuickInputReferences(*draft);
        } else if (name.startsWith(focusDraftPrefix)) {
            // Only the quick-input name and the focus prefix are read; another JSON file in the
            // folder adds nothing and cannot make the scan fail.
            const std::optional<FocusMemoDraft> draft = read<FocusMemoDraft>(path);
            if (!draft)
                return std::nullopt;
            for (const QString &attachment : draft->attachments)
                references.insert(attachment);
            addRecordingReference(draft->activeRecordingPath);
        }
    }
    return references;
}
