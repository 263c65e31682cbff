#pragma once

#include "Window/WindowViewModel.h"

class DayViewModel;

// The window's view of the day view model: every call goes to the day view model, and its
// four announcements the window listens to come back as this interface's signals. Holds no
// state of its own. The day view model must outlive it. Main thread only.
class DayWindowViewModel : public WindowViewModel {
    Q_OBJECT
public:
    explicit DayWindowViewModel(DayViewModel &model, QObject *parent = nullptr);

    DayViewModel &model() const { return m_model; }

    void loadDay(const QDate &day) override;
    void loadAllMemos() override;
    void loadMemosWithTag(const QString &tag) override;
    void loadSearchResults(const QList<SearchIndex::SearchResult> &hits, const QString &query) override;
    void refreshCurrentTimeline(bool triggeredByExternalWrite) override;
    bool hasLoadedInitialTimeline() const override;

    std::optional<PendingUndoDelete> pendingUndoDelete() const override;
    void clearPendingUndoDelete() override;
    void undoDelete() override;

    std::optional<QString> lastError() const override;
    void clearLastError() override;
    std::optional<QString> lastSuccess() const override;
    void clearLastSuccess() override;

    void setOnSavedSuccessfully(std::function<void()> hook) override;

private:
    DayViewModel &m_model;
};
