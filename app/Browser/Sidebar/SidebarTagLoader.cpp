#include "Browser/Sidebar/SidebarTagLoader.h"

#include "Core/Concurrency/Background.h"
#include "Core/Storage/TagManagementStore.h"

SidebarTagLoader::Fetch SidebarTagLoader::storeFetch(const DayStore &dayStore, SearchIndex &searchIndex)
{
    return [dayStore, &searchIndex] {
        const TagManagementStore store(dayStore, searchIndex);
        SidebarTagLists lists;
        lists.allTags = store.loadAllTags();
        lists.notesTags = store.sidebarNotesSummary().tags;
        lists.personalColumnTags = store.sidebarPersonalColumnSummary().tags;
        lists.dedaoCount = store.sidebarDedaoSummary().count;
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
        if (generation == m_started)
            Q_EMIT loaded(lists);
    });
}
