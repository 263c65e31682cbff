/*
 * Lets a test watch and steer the window without a real day view model behind it. Load, refresh
 * and undo requests only add a line to a list, while the state the window reads back comes from
 * public fields the test fills in. Clearing a pending delete, an error or a success message
 * empties the field first and emits its signal second, so a slot that reads the field back finds
 * it empty.
 */
#pragma once

#include "Window/WindowViewModel.h"

#include <QStringList>

// A day view model that records what the window asks of it, one line per call.
class RecordingViewModel : public WindowViewModel {
public:
    QStringList calls;
    std::function<void()> savedHook;
    bool initialTimelineLoaded = false;
    std::optional<PendingUndoDelete> pending;
    // Assigning this or the success field emits nothing; only the clear methods signal.
    std::optional<QString> error;
    std::optional<QString> success;

    void loadDay(const QDate &day) override { calls << QStringLiteral("loadDay ") + day.toString(Qt::ISODate); }
    void loadAllMemos() override { calls << QStringLiteral("loadAllMemos"); }
    void loadMemosWithTag(const QString &tag) override { calls << QStringLiteral("loadMemosWithTag ") + tag; }
    void loadSearchResults(const QList<SearchIndex::SearchResult> &hits, const QString &query) override
    {
        // A search for "tea" with two hits is recorded as "loadSearchResults tea 2".
        calls << QStringLiteral("loadSearchResults %1 %2").arg(query).arg(hits.size());
    }
    void refreshCurrentTimeline(bool triggeredByExternalWrite) override
    {
        calls << QStringLiteral("refreshCurrentTimeline %1").arg(triggeredByExternalWrite ? "external" : "own");
    }
    bool hasLoadedInitialTimeline() const override { return initialTimelineLoaded; }

    std::optional<PendingUndoDelete> pendingUndoDelete() const override { return pending; }
    void clearPendingUndoDelete() override { setPending(std::nullopt); }
    void undoDelete() override { calls << QStringLiteral("undoDelete"); }

    std::optional<QString> lastError() const override { return error; }
    void clearLastError() override
    {
        error.reset();
        Q_EMIT lastErrorChanged();
    }
    std::optional<QString> lastSuccess() const override { return success; }
    void clearLastSuccess() override
    {
        success.reset();
        Q_EMIT lastSuccessChanged();
    }

    // The hook is kept, not run: a test plays a successful save by calling savedHook itself.
    void setOnSavedSuccessfully(std::function<void()> hook) override { savedHook = std::move(hook); }

    void setPending(std::optional<PendingUndoDelete> value)
    {
        pending = std::move(value);
        Q_EMIT pendingUndoDeleteChanged();
    }
};
