#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/FileKit.h"

#include <QDate>
#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// Unsaved input kept on disk in the data root's ".drafts" folder: the one quick-input
// draft of the composer ("quick-input.json"), one focus draft per memo being edited, and
// the "recordings" folder that running voice recordings are written into.
//
// Every change of the folder runs beside the data root's write queue (its side lane, see
// DataWriteCoordinator), so no save waits for a backup or an import holding the queue; a
// frozen root refuses them as it refuses every write. A failed save is logged and leaves the
// earlier file whole; only the quick-input draft's saves tell whether they were written (the
// composer says whether a text that could not be sent is kept), the others and the clears
// report nothing. Loads answer nothing for a draft that is missing or does not read. A store
// has no state beyond its root: any number of them may work on one root at once.
//
// The draft records nest here and are defined in their own headers (QuickInputDraft.h with
// QuickInputContent.h and SendsOnTheirWay.h, FocusMemoDraft.h, AttachmentsSnapshot.h);
// include those to use them.
//
// The *InBackground changes return at once; the others return once the file is written, after
// the changes queued before them. All of the store's changes (from any instance) reach the
// disk in the order they were made. A load sees a background change at once, before it has
// reached the disk: of the quick-input draft, and of a focus draft that names its memo.
class DraftStore {
public:
    struct AttachmentsSnapshot;
    struct QuickInputDraft;
    struct FocusMemoDraft;
    struct QuickInputContent;
    struct SendsOnTheirWay;

    explicit DraftStore(DiskPaths paths);

    const DiskPaths &paths() const { return m_paths; }
    QString draftsDir() const;
    QString recordingsDir() const;

    // Writes "quick-input.json" when the draft has content, else removes it. Both answer
    // whether a draft with content reached the disk (false when its write failed: the earlier
    // file stays); a removal answers true.
    bool saveQuickInputDraft(const QuickInputDraft &draft) const;
    QFuture<bool> saveQuickInputDraftInBackground(const QuickInputDraft &draft) const;
    std::optional<QuickInputDraft> loadQuickInputDraft() const;
    // A process killed while it saved the quick-input draft may have left the new draft whole
    // in a temporary file of the drafts folder that never took the draft's name; a send it
    // named would be lost with it. The newest such file that reads as a quick-input draft
    // takes the draft's place, unless the draft is newer; the others go. Runs in the drafts'
    // line, so no save of this process is under way meanwhile, and leaves the files of this
    // process's own writes alone (ScratchClaim). Call it before a start reads the draft or
    // sweeps temporary files; blocking: off the main thread.
    struct InterruptedSave {
        // Whether a file took the draft's place.
        bool finished = false;
        // The whole saves left where they are because none could take the draft's place (a
        // full disk): the sweep keeps them for the next start.
        QStringList kept;
    };
    InterruptedSave finishInterruptedQuickInputSave() const;
    void clearQuickInputDraft() const;
    QFuture<void> clearQuickInputDraftInBackground() const;

    // Writes the memo's focus draft when it holds changes, else removes it. The file is
    // named by the memo's identity (`memoId`, looked up in the memo file when the draft
    // has none) or, lacking one, by its day and number.
    void saveFocusDraft(const FocusMemoDraft &draft, const QDate &date, int seqNumber) const;
    QFuture<void> saveFocusDraftInBackground(const FocusMemoDraft &draft, const QDate &date, int seqNumber) const;
    std::optional<FocusMemoDraft> loadFocusDraft(const QDate &date, int seqNumber,
                                                 const std::optional<QString> &memoId) const;
    void clearFocusDraft(const QDate &date, int seqNumber, const std::optional<QString> &memoId) const;
    QFuture<void> clearFocusDraftInBackground(const QDate &date, int seqNumber,
                                              const std::optional<QString> &memoId) const;

    // Creates the recordings folder and returns it. Throws the write queue's maintenance
    // error or the file system's error.
    QString ensureRecordingsDir() const;

    // Whether `path` names a file directly inside the recordings folder (symbolic links
    // resolved, no link itself).
    bool isRecordingPath(const QString &path) const;
    // The recording a path read from a draft names: the file of that name in this root's
    // recordings folder, whatever folder the path gives (the draft may have been written
    // under another path of the root: a moved root, one reached through a link, a restored
    // backup). Nothing for a name the recorder does not give (RecordingFileKit) or a link:
    // the draft file is outside input. Loads hand drafts out with this path.
    std::optional<QString> resolvedRecordingPath(const QString &path) const;
    // Removes a recording of the recordings folder in each of its forms (RecordingFileKit)
    // once the draft changes queued before it have reached the disk, so a draft that no
    // longer names the recording is written first. A path outside the recordings folder is
    // left alone; a failed removal leaves the file.
    QFuture<void> removeRecordingInBackground(const QString &path) const;
    // Removes the files of the recordings folder, of the names the recorder gives, that no
    // draft names and no work of this process holds (a ScratchClaim of the recording's file
    // name): what a process left that ended
    // while a recording was starting, transcribed or discarded. Runs in the drafts' one line, so no draft changes
    // meanwhile, and removes nothing when a draft cannot be read (it might name one). A draft
    // names a file by the last component of its path, whatever the name and whatever folder
    // the path gives, and in any of its forms (the same name with another extension): a
    // file a load would not hand out is still the user's. Only regular files are removed.
    // Blocking: call it off the main thread. Returns how many files went.
    int removeUnnamedRecordings() const;

    // Every stored attachment name the drafts still use, the stored name of a draft's
    // unfinished recording included (AttachmentManager::recordingStoredName); nothing when a
    // draft file cannot be read (then no attachment may be taken for an orphan).
    std::optional<QSet<QString>> pendingAttachmentReferences() const;

    // Whether `name` is of the draft files the store writes: "quick-input.json" or a focus
    // draft's. Any other file of the drafts folder is not the store's.
    static bool isDraftFileName(const QString &name);
    // "focus-id-" + the identity's UTF-8 bytes in hex, or "focus-yyyy-MM-dd-NNN", + ".json".
    static QString focusDraftFileName(const QDate &date, int seqNumber, const std::optional<QString> &memoId);

private:
    QString quickInputDraftPath() const;
    std::optional<QString> memoIdOnDisk(const QDate &date, int seqNumber) const;
    QString focusDraftPath(const QDate &date, int seqNumber, const std::optional<QString> &memoId) const;
    std::optional<QString> identity(const QDate &date, int seqNumber, const std::optional<QString> &memoId) const;

    // What `folder` holds; nothing when it is missing or cannot be listed.
    std::optional<QList<FileKit::FolderEntry>> entriesOf(const QString &folder) const;
    // The JSON files of the drafts folder (none without the folder); nothing when it cannot
    // be listed.
    std::optional<QStringList> draftFilePaths() const;
    // The file names every draft's recording path ends in, the changes queued for the drafts
    // included; nothing when a draft cannot be read.
    std::optional<QStringList> namedRecordingNames() const;
    // The recording a draft at `path` names, as it is or will be once a change queued for
    // it has run: nothing inside when it names none or is gone; nothing at all when it
    // cannot be read.
    template <typename Draft>
    std::optional<std::optional<QString>> recordingNamedBy(const QString &path) const;

    // The draft's file content, or nothing (logged) when it cannot be encoded.
    template <typename Draft>
    std::optional<QByteArray> encode(const Draft &draft) const;
    template <typename Draft>
    std::optional<Draft> read(const QString &path) const;
    template <typename Draft>
    static std::optional<Draft> decode(const QByteArray &content);
    // The draft at `path` as it is, or as it will be once a change queued for it has run.
    template <typename Draft>
    std::optional<Draft> readLatest(const QString &path) const;
    // Queues writing the encoded draft to `path`; nothing (logged) when it does not encode.
    // The future answers whether it was written.
    template <typename Draft>
    QFuture<bool> writeInBackground(const QString &path, const Draft &draft) const;
    // Queues writing `content` to `path` (nothing: removing it) and records it as pending.
    // The future answers false when the write failed.
    QFuture<bool> changeInBackground(const QString &path, std::optional<QByteArray> content) const;
    // A draft read from disk with its recording path resolved, or without it when it names
    // no recording.
    template <typename Draft>
    Draft withResolvedRecordingPath(Draft draft) const;

    // The changes themselves, run on the draft write queue.
    bool saveQuickInputDraftNow(const QuickInputDraft &draft) const;
    void saveFocusDraftNow(const FocusMemoDraft &draft, const QDate &date, int seqNumber) const;
    void clearFocusDraftNow(const QDate &date, int seqNumber, const std::optional<QString> &memoId) const;
    // Beside the root's write queue; a failure is logged and the earlier file stays (false).
    bool writeFile(const QByteArray &content, const QString &path) const;
    // Beside the root's write queue; every failure is ignored.
    void removeFile(const QString &path) const;

    DiskPaths m_paths;
};

