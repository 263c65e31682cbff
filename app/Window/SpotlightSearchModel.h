#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Window/DelayedAction.h"

#include <QFuture>
#include <QObject>
#include <chrono>
#include <functional>

// The logic of the search palette: one query, and below it first the tags that match it,
// then the memos. A query is looked up 200 ms after the last change, off the main thread
// (tags and memos alike, so the index never loads on the main thread), with at most 30
// memo hits. Rows are numbered in one sequence, tag rows first; Up and Down move the
// selection without wrapping, Return opens the selected row from the lists on screen.
//
// A fresh model is made each time the palette opens. An answer overtaken by a newer query
// (or a cleared one) is dropped, so the lists always belong to the latest query.
// Main thread only.
class SpotlightSearchModel : public QObject {
    Q_OBJECT
public:
    struct Answer {
        QStringList tags;
        QList<SearchIndex::SearchResult> results;
    };
    // Answers a normalised query without blocking.
    using Searcher = std::function<QFuture<Answer>(const QString &query)>;

    // One piece of a snippet, highlighted when it was between ">>>" and "<<<".
    struct SnippetPart {
        QString text;
        bool highlighted = false;

        bool operator==(const SnippetPart &other) const = default;
    };

    static constexpr std::chrono::milliseconds debounce{200};
    static constexpr qsizetype limit = 30;

    // The tags a query lists, from the index's tags in their order: for a first term
    // "#key", every tag containing the key (none for "#" alone), sorted; for a single
    // plain term, the first tag equal to it; otherwise none.
    static QStringList tagMatches(const QStringList &terms, const QStringList &allTags);
    // The lookup on the calling thread. A single "#" term that matches tags lists only
    // those tags, without searching the memos.
    static Answer answer(const SearchIndex &index, const QString &query);
    // answer() on the thread pool; the index must outlive the futures.
    static Searcher backgroundSearcher(const SearchIndex *index);

    // The title line of a memo row: the first non-empty line, trimmed of spaces and tabs,
    // cut to 60 characters; the memo's time when that leaves nothing.
    static QString title(const SearchIndex::SearchResult &hit);
    // The snippet with its hit markers turned into highlighted parts; markers that do not
    // pair up stay as written.
    static QList<SnippetPart> highlightedSnippet(const QString &snippet);

    explicit SpotlightSearchModel(Searcher searcher, TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler(),
                                  QObject *parent = nullptr);

    QString query() const { return m_query; }
    const QStringList &tagSearchResults() const { return m_tags; }
    const QList<SearchIndex::SearchResult> &results() const { return m_results; }
    qsizetype totalRows() const { return m_tags.size() + m_results.size(); }
    qsizetype selection() const { return m_selection; }
    // Whether the "no match" line shows: the answer to the query, not blank, has no rows.
    // While a query waits for its answer the line stays away.
    bool showsNoMatch() const;
    // Whether the lists still wait for the answer to the query (not blank) as it stands.
    bool awaitsAnswer() const;

    // Every change of the query field.
    void setQuery(const QString &text);
    // Up (-1) and Down (+1); clamped, no wrap-around.
    void move(int step);
    // The pointer entered a row, or the row took the keyboard focus.
    void hoverRow(qsizetype row);
    // Return, or a click on a row after hoverRow().
    void commit();
    // Escape.
    void close();

Q_SIGNALS:
    void queryChanged(const QString &query);
    void listsChanged();
    void selectionChanged(qsizetype selection);
    void picked(const SearchIndex::SearchResult &hit);
    void tagChosen(const QString &tag);
    void closeRequested();

private:
    void scheduleSearch(const QString &text);
    void setLists(QStringList tags, QList<SearchIndex::SearchResult> results);
    void setSelection(qsizetype selection);

    Searcher m_searcher;
    DelayedAction m_delayedSearch;
    QString m_query;
    QStringList m_tags;
    QList<SearchIndex::SearchResult> m_results;
    qsizetype m_selection = 0;
    quint64 m_generation = 0;
    bool m_answered = false;
};
