#pragma once

#include "Core/Storage/Search/SearchIndex.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

// What the window asks of the day view model, the window's single state object: which
// timeline to show, the texts of the two alerts, the deletion that can still be undone and
// the hook it calls after every successful change of memo files. The day view model is
// handed to the window behind this interface; all of it lives on the main thread.
class WindowViewModel : public QObject {
    Q_OBJECT
public:
    // The last deletion that can still be undone.
    struct PendingUndoDelete {
        QUuid id;
        QString label;

        bool operator==(const PendingUndoDelete &other) const = default;
    };

    using QObject::QObject;

    virtual void loadDay(const QDate &day) = 0;
    virtual void loadAllMemos() = 0;
    virtual void loadMemosWithTag(const QString &tag) = 0;
    virtual void loadSearchResults(const QList<SearchIndex::SearchResult> &hits, const QString &query) = 0;
    // Reloads the day, all-memos or pinned timeline; a search or filtered timeline only when
    // the reload is for memos written by others.
    virtual void refreshCurrentTimeline(bool triggeredByExternalWrite) = 0;
    virtual bool hasLoadedInitialTimeline() const = 0;

    virtual std::optional<PendingUndoDelete> pendingUndoDelete() const = 0;
    virtual void clearPendingUndoDelete() = 0;
    // Restores the pending deletion, unless a trash operation is still running.
    virtual void undoDelete() = 0;

    virtual std::optional<QString> lastError() const = 0;
    virtual void clearLastError() = 0;
    virtual std::optional<QString> lastSuccess() const = 0;
    virtual void clearLastSuccess() = 0;

    // Called on the main thread after each successful change of memo files.
    virtual void setOnSavedSuccessfully(std::function<void()> hook) = 0;

Q_SIGNALS:
    void hasLoadedInitialTimelineChanged(bool loaded);
    void pendingUndoDeleteChanged();
    void lastErrorChanged();
    void lastSuccessChanged();
};
