#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/MemoStore.h"
#include "Core/Storage/StorageClock.h"
#include "Core/Storage/VersionEntry.h"

#include <QDate>
#include <QList>
#include <optional>

// Earlier states of each memo, filed by the memo's permanent identity:
//   .versions/by-id/<identity as UTF-8 hex>/<seconds since 1970>_<UUID>.md
//   .versions/by-id/<identity as UTF-8 hex>/attachments/<stored name>
// Other folders directly inside ".versions" hold versions of an older layout: they are
// listed and deleted, never written or pruned.
class VersionStore {
public:
    static constexpr int defaultMaxVersions = 20;

    VersionStore(DiskPaths paths, MemoStore memoStore, int maxVersions = defaultMaxVersions,
                 StorageClock clock = systemClock());

    // Keeps the state now stored at that day and number as a version before `newMemo`
    // replaces it: nothing when there is no stored memo, when it equals `newMemo`, or when
    // it has no identity; attachments that `newMemo` drops are copied aside (once); the
    // newest maxVersions versions remain. Attachments are read wherever their links lead;
    // the copies are plain files of the root. Throws WriteError::identityChanged when
    // `newMemo` carries another identity; a save that fails leaves none of the folders it
    // made empty behind. Runs on the write queue.
    void saveIfNeeded(const QDate &day, int seqNumber, const Memo &newMemo) const;

    // The versions of the memo (identity given, or read from the stored memo), newest
    // first by the time in their names. Never throws; runs on the queue even when frozen.
    QList<VersionEntry> listVersions(const QDate &day, int seqNumber, const std::optional<QString> &memoId) const;

    // Makes `version` the memo's current state through the checked commit, so the state it
    // replaces becomes the newest version. Refuses a version file outside the memo's
    // folders (identityChanged); a missing attachment copy throws FileError(noSuchFile).
    void restore(const QDate &day, int seqNumber, const VersionEntry &version, const std::optional<Memo> &expected) const;

    // Removes every version of the memo and its attachment copies; versions of other
    // memos stay. Without an identity (none given and none stored) nothing is removed.
    void deleteAllVersions(const QDate &day, int seqNumber, const std::optional<QString> &memoId) const;

    // ".versions/by-id/" plus every byte of the identity's UTF-8 form as two lower-case
    // hexadecimal digits.
    QString identityDirectory(const QString &memoId) const;

    // The one test for a stored file name: not empty, not "." or "..", no "/" and no "\".
    static bool isSafeFilename(const QString &name)
    {
        return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
            && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
    }

private:
    QString byIdDirectory() const;
    // The identity given, else the stored memo's; nothing when neither is there (or it
    // is empty) or the stored memo cannot be read.
    std::optional<QString> resolvedIdentity(const QDate &day, int seqNumber,
                                            const std::optional<QString> &memoId) const;

    DiskPaths m_paths;
    MemoStore m_memoStore;
    int m_maxVersions;
    StorageClock m_clock;
};
