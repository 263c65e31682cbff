/*
 * Files each new range between its neighbours in start order, refusing overlap with either before
 * changing anything, and merging across gaps too short for another entry.
 */
#include "Core/Storage/ZipEntrySpans.h"

#include <iterator>

bool ZipEntrySpans::add(qint64 start, qint64 end)
{
    auto next = m_ranges.upper_bound(start);
    if (next != m_ranges.end() && next->first < end)
        return false;
    if (next != m_ranges.begin()) {
        const auto previous = std::prev(next);
        if (previous->second > start)
            return false;
        // With a shortest length of 30, [0, 100) and [110, 200) become [0, 200).
        if (start - previous->second < m_shortest) {
            start = previous->first;
            m_ranges.erase(previous);
        }
    }
    if (next != m_ranges.end() && next->first - end < m_shortest) {
        end = next->second;
        next = m_ranges.erase(next);
    }
    m_ranges.emplace_hint(next, start, end);
    return true;
}
