#pragma once

#include "Import/ImportPreviewSummary.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class WorkExecutor;

// The import tab's previews, imports and removal: a preview runs on the thread pool and its
// summary waits for "开始导入"; the imports and the removal are the shell's futures; every
// outcome becomes one result text. Outcomes come back through this object, so one arriving
// after the sheet closed is dropped (the work itself goes on). Main thread only.
class ImportRunModel : public QObject {
    Q_OBJECT
public:
    using Progress = std::function<void(const QString &text)>;

    struct Services {
        // Blocking and read-only; run on `executor`.
        std::function<ImportPreviewSummary(const QString &path)> previewFlomo;
        std::function<ImportPreviewSummary(const QString &folder)> previewNotes;
        // The shell's guarded actions; each future ends on the main thread with the text to show.
        std::function<QFuture<QString>(const QString &path)> importFlomo;
        std::function<QFuture<QString>(Progress)> importNotes;
        std::function<QFuture<QString>()> clearImportedNotes;
        // Null: the process's worker pool.
        WorkExecutor *executor = nullptr;
    };

    explicit ImportRunModel(Services services, QObject *parent = nullptr);

    // A flomo preview or import runs.
    bool isImporting() const { return m_importing; }
    // What the flomo row says while isImporting(): "预览中..." or "导入中...".
    const QString &flomoProgressText() const { return m_flomoProgress; }
    // A Notes preview or import runs.
    bool isImportingNotes() const { return m_importingNotes; }
    bool isClearingNotes() const { return m_clearingNotes; }
    // The latest progress text of a running Notes import; empty during the preview.
    const QString &notesProgressText() const { return m_notesProgress; }

    // The stored folder name, untrimmed.
    static QString notesFolder();
    static void setNotesFolder(const QString &folder);

    bool canChooseFlomoFile() const { return !m_importing; }
    bool canEditNotesFolder() const { return !m_importingNotes && !m_clearingNotes; }
    // Also false while the folder holds only spaces and tabs.
    bool canImportNotes() const;
    // The Notes undo waits only for a Notes preview or import, not for the removal.
    bool allowsNotesUndo() const { return !m_importingNotes; }
    bool canClearNotes() const { return !m_importingNotes && !m_clearingNotes; }

    // The summary the preview confirmation shows; none once it was answered.
    const std::optional<ImportPreviewSummary> &preview() const { return m_preview; }

    void previewFlomo(const QString &path);
    void previewNotes();
    // "开始导入": runs the import the latest preview prepared; nothing without one.
    void startPendingImport();
    // "取消" of the preview confirmation.
    void cancelPendingImport();
    // "彻底删除".
    void clearImportedNotes();

    static QString previewFailed(const std::exception_ptr &error);

Q_SIGNALS:
    void stateChanged();
    // The preview confirmation "导入预演" with its message.
    void previewReady(const QString &text);
    // The result alert "导入结果" with its message.
    void resultReady(const QString &text);

private:
    enum class Source { flomo, notes };
    struct Pending {
        Source source;
        QString path;
    };
    template <typename Preview>
    void runPreview(Source source, const QString &path, Preview preview);
    void previewEnded(Source source, const QString &path, QFuture<ImportPreviewSummary> done);
    void deliver(bool &flag, QFuture<QString> done, const QString &failurePrefix);

    Services m_services;
    bool m_importing = false;
    QString m_flomoProgress;
    bool m_importingNotes = false;
    bool m_clearingNotes = false;
    QString m_notesProgress;
    std::optional<Pending> m_pending;
    std::optional<ImportPreviewSummary> m_preview;
};
