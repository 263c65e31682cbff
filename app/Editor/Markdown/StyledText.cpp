/*
 * Keeps a string and the list of style runs that covers it. Text enters through append, and
 * restyle rebuilds the run list without touching the characters. Both merge a piece into the run
 * before it when the styles are equal, so the run list depends on the look of the text and not on
 * the steps that built it, which lets the defaulted equality compare two values.
 */
#include "Editor/Markdown/StyledText.h"

#include <algorithm>

StyledText::StyledText(const QString &text, const TextStyle &style)
{
    append(text, style);
}

void StyledText::append(const QString &text, const TextStyle &style)
{
    if (text.isEmpty())
        return;
    // The run is recorded before the text grows, because the old size of the text is the start of
    // the new run.
    if (!m_runs.isEmpty() && m_runs.last().style == style)
        m_runs.last().length += text.size();
    else
        m_runs.append({m_text.size(), text.size(), style});
    m_text += text;
}

void StyledText::append(const StyledText &other)
{
    for (const StyledRun &run : other.m_runs)
        append(other.m_text.mid(run.start, run.length), run.style);
}

void StyledText::restyle(qsizetype start, qsizetype length, const std::function<void(TextStyle &)> &change)
{
    restyle(QList<TextRange>{{start, length}}, change);
}

void StyledText::restyle(const QList<TextRange> &ranges, const std::function<void(TextStyle &)> &change)
{
    const qsizetype size = m_text.size();
    // A location of `notFound` becomes the end of the text, and a negative one becomes 0.
    const auto clampedStart = [size](const TextRange &range) { return std::clamp<qsizetype>(range.location, 0, size); };
    // A negative length counts as zero. In a text of 10 characters, {-3, 5} covers 0 to 2.
    const auto clampedEnd = [size, &clampedStart](const TextRange &range) {
        return std::clamp<qsizetype>(range.location + std::max<qsizetype>(range.length, 0), clampedStart(range), size);
    };
    QList<StyledRun> rebuilt;
    rebuilt.reserve(m_runs.size() + 2 * ranges.size());
    const auto add = [&rebuilt](qsizetype start, qsizetype length, const TextStyle &style) {
        if (!rebuilt.isEmpty() && rebuilt.last().style == style)
            rebuilt.last().length += length;
        else
            rebuilt.append({start, length, style});
    };
    // Kept across runs, since one range can reach into several. With runs 0-4 and 4-10 and the
    // range {2, 5}, the pieces are 0-2, 2-4, 4-7 and 7-10, of which the middle two are changed.
    qsizetype next = 0; // the first range that may still cover characters at or after `position`
    for (const StyledRun &run : std::as_const(m_runs)) {
        const qsizetype runEnd = run.start + run.length;
        qsizetype position = run.start;
        while (position < runEnd) {
            // Empty ranges are passed over too, as they would otherwise add runs of length zero.
            while (next < ranges.size()
                   && (clampedEnd(ranges.at(next)) <= position
                       || clampedEnd(ranges.at(next)) == clampedStart(ranges.at(next))))
                ++next;
            if (next == ranges.size() || clampedStart(ranges.at(next)) >= runEnd) {
                add(position, runEnd - position, run.style);
                break;
            }
            // Starting no earlier than `position` keeps a character under two overlapping ranges
            // from being changed twice.
            const qsizetype rangeStart = std::max(clampedStart(ranges.at(next)), position);
            if (position < rangeStart)
                add(position, rangeStart - position, run.style);
            const qsizetype stop = std::min(clampedEnd(ranges.at(next)), runEnd);
            TextStyle changed = run.style;
            change(changed);
            add(rangeStart, stop - rangeStart, changed);
            position = stop;
        }
    }
    m_runs = std::move(rebuilt);
}

void StyledText::restyleAll(const std::function<void(TextStyle &)> &change)
{
    restyle(0, m_text.size(), change);
}

TextStyle StyledText::styleAt(qsizetype position) const
{
    for (const StyledRun &run : m_runs) {
        if (position >= run.start && position < run.start + run.length)
            return run.style;
    }
    return {};
}

QStringList StyledText::textsWhere(const std::function<bool(const TextStyle &)> &predicate) const
{
    QStringList texts;
    bool previousMatched = false;
    for (const StyledRun &run : m_runs) {
        const bool matched = predicate(run.style);
        if (matched) {
            const QString piece = m_text.mid(run.start, run.length);
            // Neighbouring runs can both match and still differ elsewhere, such as bold beside
            // bold italic; their texts become one entry.
            if (previousMatched)
                texts.last() += piece;
            else
                texts.append(piece);
        }
        previousMatched = matched;
    }
    return texts;
}
