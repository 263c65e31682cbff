/*
 * Turns the text of the search field into a feed: all memos, one tag's memos or search hits.
 * setSearchText() delays the work and submit() skips the delay; both end in performSearch(), which
 * hands the query to the injected searcher and passes the answer to apply(). The generation number
 * ties an answer to the search that asked for it, so answers may arrive in any order.
 */
#include "Window/ToolbarSearchController.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/TextKit.h"
#include "Window/SearchFieldKit.h"

ToolbarSearchController::Answer ToolbarSearchController::answer(const SearchIndex &index, const QString &query)
{
    // "#work" is looked up as a tag, while "#work notes" has a space and goes to the full-text
    // search. So do a lone "#" and a name that equals no tag.
    if (query.startsWith(QLatin1Char('#')) && !query.contains(QLatin1Char(' '))) {
        const QString name = query.mid(1);
        if (!name.isEmpty()) {
            QStringList tags;
            for (const SearchIndex::TagStatistic &statistic : index.allTags())
                tags.append(statistic.tag);
            if (auto tag = SearchFieldKit::firstTagEqualTo(tags, name))
                return Answer{std::move(tag), {}};
        }
    }
    return Answer{std::nullopt, index.search(query, limit)};
}

ToolbarSearchController::Searcher ToolbarSearchController::backgroundSearcher(const SearchIndex *index)
{
    // The query is copied into the task, but the index is held as a bare pointer.
    return [index](const QString &query) { return Background::run([index, query] { return answer(*index, query); }); };
}

ToolbarSearchController::ToolbarSearchController(QPointer<WindowViewModel> viewModel, Searcher searcher,
                                                 TimerKit::Scheduler scheduler, QObject *parent)
    : QObject(parent),
      m_viewModel(std::move(viewModel)),
      m_searcher(std::move(searcher)),
      m_delayedSearch(debounce, std::move(scheduler))
{
}

void ToolbarSearchController::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged(text);

    // Cancelled before the blank check, so that blank text leaves no delayed search behind.
    m_delayedSearch.cancel();
    if (!TextKit::trimSpacesAndTabs(text).isEmpty()) {
        m_delayedSearch.restart([this] { performSearch(); });
        return;
    }
    // An answer still on its way belongs to text that is gone.
    ++m_generation;
    // Blank text reloads the feed only if it shows an answer; clear() reloads it in any case.
    if (m_isSearching)
        showAllMemos();
}

void ToolbarSearchController::submit()
{
    // The delayed search still pending runs as well when its time comes.
    performSearch();
}

void ToolbarSearchController::clear()
{
    m_delayedSearch.cancel();
    if (!m_searchText.isEmpty()) {
        m_searchText.clear();
        Q_EMIT searchTextChanged(m_searchText);
    }
    ++m_generation;
    showAllMemos();
}

void ToolbarSearchController::showAllMemos()
{
    setSearching(false);
    if (m_viewModel)
        m_viewModel->loadAllMemos();
}

void ToolbarSearchController::performSearch()
{
    const QString query = SearchFieldKit::normalisedQuery(m_searchText);
    if (query.isEmpty())
        return;
    // If search 1 is still running when search 2 starts, m_generation is 2 and the answer carrying
    // 1 is ignored. Passing this to then() runs the continuation in the controller's thread, and
    // not at all once the controller is destroyed.
    const quint64 generation = ++m_generation;
    m_searcher(query).then(this, [this, generation, query](const Answer &found) {
        if (generation == m_generation)
            apply(query, found);
    });
}

void ToolbarSearchController::apply(const QString &query, const Answer &found)
{
    if (found.tag) {
        if (m_viewModel)
            m_viewModel->loadMemosWithTag(*found.tag);
        NotificationCenter::shared().post(NotificationNames::selectSidebarTag, *found.tag);
    } else if (m_viewModel) {
        m_viewModel->loadSearchResults(found.hits, query);
    }
    // Set last, so listeners of isSearchingChanged hear of it after the feed was told what to
    // load.
    setSearching(true);
}

void ToolbarSearchController::setSearching(bool searching)
{
    if (searching == m_isSearching)
        return;
    m_isSearching = searching;
    Q_EMIT isSearchingChanged(searching);
}
