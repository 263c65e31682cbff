#pragma once

#include "Browser/Sidebar/SidebarTagLists.h"

#include <QObject>
#include <functional>

class SearchIndex;
class WorkExecutor;

// Loads the sidebar's tag lists away from the main thread and publishes them there. Loads
// may overlap (a reload is asked for on every save, rename or refresh); the newest load
// started is the one that counts, whichever finishes last, so a load started before a
// rename can never bring the old tag back.
class SidebarTagLoader : public QObject {
    Q_OBJECT
public:
    // The four queries; runs on the executor's thread.
    using Fetch = std::function<SidebarTagLists()>;

    // The four lists of TagManagementStore's sidebar queries over the root's index, the
    // three summaries computed from one snapshot of the index's tags rather than three.
    // The index must outlive every load started with it.
    static Fetch indexFetch(SearchIndex &searchIndex);

    // `executor` must outlive the loader's loads.
    SidebarTagLoader(Fetch fetch, WorkExecutor &executor, QObject *parent = nullptr);

    // Starts a load and returns at once.
    void load();

Q_SIGNALS:
    // On the main thread, once per load that is still the newest when it ends.
    void loaded(const SidebarTagLists &lists);

private:
    Fetch m_fetch;
    WorkExecutor &m_executor;
    quint64 m_started = 0;
};
