/*
 * Turns the text of the query field into the palette's lists and keeps the selection over them.
 * Each change of text cancels the pending lookup, starts a new generation and, after the delay,
 * calls the searcher; the answer comes back to the model's thread and replaces both lists if its
 * generation is still the newest. Until then the previous lists stay and can still be opened. The
 * static functions hold no state, which lets answer() run on a pool thread.
 */
#include "Window/SpotlightSearchModel.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/TextKit.h"
#include "Window/SearchFieldKit.h"


namespace {

const QString hitStart = QStringLiteral(">>>");
const QString hitEnd = QStringLiteral("<<<");

} // namespace

QStringList SpotlightSearchModel::tagMatches(const QStringList &terms, const QStringList &allTags)
{
    if (terms.isEmpty())
        return {};
    const QString &first = terms.first();
    if (first.startsWith(QLatin1Char('#')))
        return SearchFieldKit::tagsContaining(allTags, first.mid(1));
    // Without a "#", a tag is listed only when it is the whole query: "work" can list the tag
    // equal to it, "work plan" lists none.
    if (terms.size() == 1) {
        if (auto tag = SearchFieldKit::firstTagEqualTo(allTags, first))
            return {*tag};
    }
    return {};
}

SpotlightSearchModel::Answer SpotlightSearchModel::answer(const SearchIndex &index, const QString &query)
{
    const QStringList terms = SearchFieldKit::terms(query);
    QStringList allTags;
    for (const SearchIndex::TagStatistic &statistic : index.allTags())
        allTags.append(statistic.tag);
    Answer found{tagMatches(terms, allTags), {}};
    // "#work" with a matching tag skips the memo search. "#work plan", or "#work" with no matching
    // tag, still searches the memos.
    const bool tagOnly = terms.size() == 1 && terms.first().startsWith(QLatin1Char('#')) && !found.tags.isEmpty();
    if (!tagOnly)
        found.results = index.search(query, limit);
    return found;
}

SpotlightSearchModel::Searcher SpotlightSearchModel::backgroundSearcher(const SearchIndex *index)
{
    // The query is copied into the inner lambda because the reference may be gone when the pool
    // gets to it; the index is held as a bare pointer.
    return [index](const QString &query) { return Background::run([index, query] { return answer(*index, query); }); };
}

QString SpotlightSearchModel::title(const SearchIndex::SearchResult &hit)
{
    const QStringList lines = hit.body.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString line = TextKit::trimSpacesAndTabs(lines.isEmpty() ? hit.body : lines.first());
    return line.isEmpty() ? hit.time : TextKit::graphemePrefix(line, 60);
}

QList<SpotlightSearchModel::SnippetPart> SpotlightSearchModel::highlightedSnippet(const QString &snippet)
{
    QList<SnippetPart> parts;
    auto append = [&parts](QStringView text, bool highlighted) {
        if (!text.isEmpty())
            parts.append(SnippetPart{text.toString(), highlighted});
    };
    QStringView rest(snippet);
    for (;;) {
        const qsizetype start = rest.indexOf(hitStart);
        const qsizetype end = rest.indexOf(hitEnd);
        // For "a >>>b<<< c", start is 2 and end is 6, so the hit is the one character at 5 and the
        // rest begins at 9. At the first pair that is incomplete or out of order the loop stops,
        // and all that remains becomes one plain part.
        if (start < 0 || end < 0 || end < start + hitStart.size())
            break;
        append(rest.left(start), false);
        append(rest.mid(start + hitStart.size(), end - start - hitStart.size()), true);
        rest = rest.mid(end + hitEnd.size());
    }
    append(rest, false);
    return parts;
}

SpotlightSearchModel::SpotlightSearchModel(Searcher searcher, TimerKit::Scheduler scheduler, QObject *parent)
    : QObject(parent), m_searcher(std::move(searcher)), m_delayedSearch(debounce, std::move(scheduler))
{
}

bool SpotlightSearchModel::showsNoMatch() const
{
    return m_answered && totalRows() == 0 && !TextKit::trimSpacesAndTabs(m_query).isEmpty();
}

bool SpotlightSearchModel::awaitsAnswer() const
{
    return !m_answered && !SearchFieldKit::normalisedQuery(m_query).isEmpty();
}

void SpotlightSearchModel::setQuery(const QString &text)
{
    if (text == m_query)
        return;
    m_query = text;
    // Scheduled first, so that the announcement already sees the query as unanswered.
    scheduleSearch(text);
    Q_EMIT queryChanged(text);
}

void SpotlightSearchModel::scheduleSearch(const QString &text)
{
    m_delayedSearch.cancel();
    m_answered = false;
    // Raised before the empty check, so clearing the field also outdates a lookup already running:
    // its answer carries the old number and is dropped.
    const quint64 generation = ++m_generation;
    const QString query = SearchFieldKit::normalisedQuery(text);
    if (query.isEmpty()) {
        setLists({}, {});
        return;
    }
    m_delayedSearch.restart([this, generation, query] {
        m_searcher(query).then(this, [this, generation](const Answer &found) {
            if (generation != m_generation)
                return;
            // Set before the lists are announced, because listeners of listsChanged() read
            // showsNoMatch().
            m_answered = true;
            setLists(found.tags, found.results);
        });
    });
}

void SpotlightSearchModel::setLists(QStringList tags, QList<SearchIndex::SearchResult> results)
{
    m_tags = std::move(tags);
    m_results = std::move(results);
    // Listeners still see the old selection here, which may lie past the end of the new lists;
    // selectionChanged(0) follows, even when there are no rows.
    Q_EMIT listsChanged();
    m_selection = -1; // so that the reset below is always announced
    setSelection(0);
}

void SpotlightSearchModel::setSelection(qsizetype selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    Q_EMIT selectionChanged(selection);
}

void SpotlightSearchModel::move(int step)
{
    if (totalRows() < 1)
        return;
    // The check above keeps the upper bound from being -1, below the lower one, which std::clamp
    // does not allow. With 3 rows, Down on row 2 stays on 2.
    setSelection(std::clamp<qsizetype>(m_selection + step, 0, totalRows() - 1));
}

void SpotlightSearchModel::hoverRow(qsizetype row)
{
    if (row >= 0 && row < totalRows())
        setSelection(row);
}

void SpotlightSearchModel::commit()
{
    if (totalRows() < 1 || m_selection < 0 || m_selection >= totalRows())
        return;
    const qsizetype tagRows = m_tags.size();
    // Rows count on from the tags into the memos: with 2 tags, row 3 is the memo at index 1.
    if (m_selection >= tagRows)
        Q_EMIT picked(m_results.at(m_selection - tagRows));
    else
        Q_EMIT tagChosen(m_tags.at(m_selection));
}

void SpotlightSearchModel::close()
{
    Q_EMIT closeRequested();
}
