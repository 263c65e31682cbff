/*
 * Adapts the day view model to the interface the window works with. Calls go straight through to
 * the model, and its change signals are passed on, so nothing is cached here and each getter reads
 * the model's current state. Clearing a message or a pending deletion is also done in the model.
 */
#include "Window/DayWindowViewModel.h"

#include "Editor/ViewModel/DayViewModel.h"

DayWindowViewModel::DayWindowViewModel(DayViewModel &model, QObject *parent)
    : WindowViewModel(parent), m_model(model)
{
    // The window's signal carries the loaded state, so it is read from the model at the moment of
    // the change.
    connect(&m_model, &DayViewModel::hasLoadedInitialTimelineChanged, this,
            [this] { Q_EMIT hasLoadedInitialTimelineChanged(m_model.hasLoadedInitialTimeline()); });
    connect(&m_model, &DayViewModel::pendingUndoDeleteChanged, this, &WindowViewModel::pendingUndoDeleteChanged);
    connect(&m_model, &DayViewModel::lastErrorChanged, this, &WindowViewModel::lastErrorChanged);
    connect(&m_model, &DayViewModel::lastSuccessChanged, this, &WindowViewModel::lastSuccessChanged);
}

void DayWindowViewModel::loadDay(const QDate &day)
{
    m_model.loadDay(day);
}

void DayWindowViewModel::loadAllMemos()
{
    m_model.loadAllMemos();
}

void DayWindowViewModel::loadMemosWithTag(const QString &tag)
{
    m_model.loadMemosWithTag(tag);
}

void DayWindowViewModel::loadSearchResults(const QList<SearchIndex::SearchResult> &hits, const QString &query)
{
    m_model.loadSearchResults(hits, query);
}

void DayWindowViewModel::refreshCurrentTimeline(bool triggeredByExternalWrite)
{
    m_model.refreshCurrentTimeline(triggeredByExternalWrite);
}

bool DayWindowViewModel::hasLoadedInitialTimeline() const
{
    return m_model.hasLoadedInitialTimeline();
}

std::optional<WindowViewModel::PendingUndoDelete> DayWindowViewModel::pendingUndoDelete() const
{
    // Only the id and the label cross over to the window. MainWindowController tells a new
    // deletion from an altered one by the id.
    const auto &pending = m_model.pendingUndoDelete();
    if (!pending)
        return std::nullopt;
    return PendingUndoDelete{pending->id, pending->label};
}

void DayWindowViewModel::clearPendingUndoDelete()
{
    // Also reached when the undo toast's time runs out in MainWindowController.
    m_model.dismissUndo();
}

void DayWindowViewModel::undoDelete()
{
    m_model.undoDelete();
}

std::optional<QString> DayWindowViewModel::lastError() const
{
    return m_model.lastError();
}

void DayWindowViewModel::clearLastError()
{
    // An empty optional stands for no message; an empty string would still count as one.
    m_model.setLastError(std::nullopt);
}

std::optional<QString> DayWindowViewModel::lastSuccess() const
{
    return m_model.lastSuccess();
}

void DayWindowViewModel::clearLastSuccess()
{
    m_model.setLastSuccess(std::nullopt);
}

// MainWindowController sets its hook here, guarded so that a save after its destruction does
// nothing.
void DayWindowViewModel::setOnSavedSuccessfully(std::function<void()> hook)
{
    m_model.setOnSavedSuccessfully(std::move(hook));
}
