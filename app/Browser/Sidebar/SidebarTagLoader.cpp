/*
 * Loads the sidebar's tag lists in the background: load() runs the fetch on the executor, and the
 * result comes back to a callback that emits loaded() or drops it, depending on whether a newer
 * load has begun.
 */
#include "Browser/Sidebar/SidebarTagLoader.h"

#include "Core/Concurrency/Background.h"
#include "Core/Storage/SidebarTagSummaryKit.h"

SidebarTagLoader::Fetch SidebarTagLoader::indexFetch(SearchIndex &searchIndex)
{
    return [&searchIndex] {
        SidebarTagLists lists;
        lists.allTags = SidebarTagSummaryKit::userTags(searchIndex.allTags());
        const QList<SearchIndex::EntryTags> entries = searchIndex.allEntryTags();
        lists.notesTags = SidebarTagSummaryKit::notesSummary(entries).tags;
        lists.personalColumnTags =
            SidebarTagSummaryKit::columnSummary(entries, SidebarTagSummaryKit::personalColumnRoot).tags;
        lists.dedaoCount = SidebarTagSummaryKit::columnSummary(entries, SidebarTagSummaryKit::dedaoRoot).count;
        return lists;
    };
}

SidebarTagLoader::SidebarTagLoader(Fetch fetch, WorkExecutor &executor, QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_executor(executor)
{
}

void SidebarTagLoader::load()
{
    const quint64 generation = ++m_started;
    Background::runThen(m_executor, this, m_fetch, [this, generation](const SidebarTagLists &lists) {
        // With loads 1 and 2 running, m_started is 2, so load 1's lists are dropped even if they
        // arrive last.
        if (generation == m_started)
            Q_EMIT loaded(lists);
    });
}
