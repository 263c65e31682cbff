#include "Editor/Markdown/StyledText.h"

StyledText::StyledText(const QString &text, const TextStyle &style)
{
    append(text, style);
}

void StyledText::append(const QString &text, const TextStyle &style)
{
    if (text.isEmpty())
        return;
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

void StyledText::splitAt(qsizetype position)
{
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        StyledRun &run = m_runs[i];
        if (position > run.start && position < run.start + run.length) {
            const StyledRun tail{position, run.start + run.length - position, run.style};
            run.length = position - run.start;
            m_runs.insert(i + 1, tail);
            return;
        }
    }
}

void StyledText::mergeNeighbours()
{
    QList<StyledRun> merged;
    for (const StyledRun &run : std::as_const(m_runs)) {
        if (!merged.isEmpty() && merged.last().style == run.style)
            merged.last().length += run.length;
        else
            merged.append(run);
    }
    m_runs = merged;
}

void StyledText::restyle(qsizetype start, qsizetype length, const std::function<void(TextStyle &)> &change)
{
    start = std::clamp<qsizetype>(start, 0, m_text.size());
    const qsizetype end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), start, m_text.size());
    if (start == end)
        return;
    splitAt(start);
    splitAt(end);
    for (StyledRun &run : m_runs) {
        if (run.start >= start && run.start + run.length <= end)
            change(run.style);
    }
    mergeNeighbours();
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
            if (previousMatched)
                texts.last() += piece;
            else
                texts.append(piece);
        }
        previousMatched = matched;
    }
    return texts;
}
