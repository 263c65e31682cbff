#pragma once

#include "Core/Feishu/FeishuLogEntry.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/RootFiles.h"

#include <QList>
#include <QString>
#include <mutex>
#include <optional>

// The bot's message log: "feishu-log.jsonl" in the root's ".meta" folder, one JSON line per
// entry, the newest 200 kept. A store reads the file once (its first load or append) and
// keeps the list from then on; every operation holds the store's lock for its whole length.
// The file is read and written on the caller's thread: the page loads it off the main thread.
//
// One store per data root: shared() keys stores by the canonical root (links resolved,
// "." and ".." removed, no trailing "/"), so two spellings of one root share a store and
// one store's trimming rewrite never drops another's entries.
class FeishuLogStore {
public:
    static constexpr qsizetype maximumEntries = 200;
    static inline const QString fileName = QStringLiteral("feishu-log.jsonl");

    static FeishuLogStore &shared(const DiskPaths &paths);

    explicit FeishuLogStore(const DiskPaths &paths);
    FeishuLogStore(const FeishuLogStore &) = delete;
    FeishuLogStore &operator=(const FeishuLogStore &) = delete;

    const QString &filePath() const { return m_filePath; }

    // Adds one line at the end of the file (opened for appending, created when missing),
    // reading the log first when this store has not yet. When the file cannot be opened or
    // written the failure is logged and the entry is dropped; the file is never replaced by
    // it. When the list passes 200 entries, the file is rewritten atomically with the
    // newest 200.
    void append(const FeishuLogEntry &entry);
    // Oldest first, at most 200.
    QList<FeishuLogEntry> load();
    // Empties the list and deletes the file.
    void clear();
    // Posts feishuLogChanged; the bridge calls it after each append.
    static void notifyChange();

private:
    // The newest 200 entries of the file; a missing or unreadable file is an empty log.
    QList<FeishuLogEntry> readLog() const;
    bool appendLine(const QByteArray &line);
    void rewrite(const QList<FeishuLogEntry> &entries);

    std::mutex m_lock;
    const RootFiles m_files;
    const QString m_metaDir;
    const QString m_filePath;
    std::optional<QList<FeishuLogEntry>> m_cache;
};
