#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Window/DelayedAction.h"
#include "Window/WindowViewModel.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

// The search field of the window's toolbar. Typing searches 0.25 s after the last change;
// Return searches at once, and a delayed search still pending runs as well. "#" followed
// by the name of an existing tag opens that tag's timeline and tells the sidebar to select
// it; anything else is a full-text search of at most 50 memos. Emptying the field returns
// the feed to all memos.
//
// The tag lookup and the search read the search index off the main thread, so the first
// search never loads the index on it. An answer that a newer search or a cleared field has
// overtaken is dropped. Main thread only.
class ToolbarSearchController : public QObject {
    Q_OBJECT
public:
    // What one search found: the tag to open, or else the hits of the full-text search.
    struct Answer {
        std::optional<QString> tag;
        QList<SearchIndex::SearchResult> hits;
    };
    // Answers a normalised query (SearchFieldKit::normalisedQuery) without blocking.
    using Searcher = std::function<QFuture<Answer>(const QString &query)>;

    static constexpr std::chrono::milliseconds debounce{250};
    static constexpr qsizetype limit = 50;

    // The lookup itself, on the calling thread.
    static Answer answer(const SearchIndex &index, const QString &query);
    // answer() on the thread pool; the index must outlive the futures.
    static Searcher backgroundSearcher(const SearchIndex *index);

    ToolbarSearchController(QPointer<WindowViewModel> viewModel, Searcher searcher,
                            TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler(),
                            QObject *parent = nullptr);

    QString searchText() const { return m_searchText; }
    // True while the feed shows the answer of a search from the field.
    bool isSearching() const { return m_isSearching; }

    // Every change of the field's text.
    void setSearchText(const QString &text);
    // Return in the field.
    void submit();
    // The clear button.
    void clear();

Q_SIGNALS:
    void searchTextChanged(const QString &text);
    void isSearchingChanged(bool searching);

private:
    void performSearch();
    void apply(const QString &query, const Answer &answer);
    void setSearching(bool searching);
    void showAllMemos();

    QPointer<WindowViewModel> m_viewModel;
    Searcher m_searcher;
    DelayedAction m_delayedSearch;
    QString m_searchText;
    bool m_isSearching = false;
    // Raised by every search and whenever the field is emptied; an answer of an older value
    // is stale.
    quint64 m_generation = 0;
};
