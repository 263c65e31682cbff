/*
 * Folds text one code point at a time and records the source index of each folded unit, so that
 * firstHit() can search the folded form and answer in shown positions. foldedQuery() runs the same
 * constructor, so text and query are folded alike.
 */
#include "Browser/Trash/TrashSearchText.h"

#include "Core/Extensions/TextKit.h"

namespace {

// Lower-cases one code point at a time, so each folded unit knows its source.
QString lowerCodePoint(char32_t codePoint)
{
    return QString::fromUcs4(&codePoint, 1).toLower();
}

} // namespace

TrashSearchText::TrashSearchText(const QString &text)
    : m_shown(TextKit::nfc(text))
{
    m_folded.reserve(m_shown.size());
    m_origin.reserve(m_shown.size());
    qsizetype index = 0;
    while (index < m_shown.size()) {
        const qsizetype start = index;
        char32_t codePoint = m_shown.at(index).unicode();
        if (m_shown.at(index).isHighSurrogate() && index + 1 < m_shown.size() && m_shown.at(index + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(m_shown.at(index), m_shown.at(index + 1));
            ++index;
        }
        ++index;
        const QString lowered = lowerCodePoint(codePoint);
        m_folded += lowered;
        // One entry per folded unit keeps m_origin as long as m_folded: "İa" folds to three units
        // with the origins 0, 0, 1.
        for (qsizetype unit = 0; unit < lowered.size(); ++unit)
            m_origin.append(start);
    }
}

QString TrashSearchText::foldedQuery(const QString &query)
{
    return TrashSearchText(query).folded();
}

std::optional<TrashSearchText::Range> TrashSearchText::firstHit(const QString &foldedQuery) const
{
    // An empty query would make the index of its last unit below -1.
    if (foldedQuery.isEmpty())
        return std::nullopt;
    const qsizetype at = m_folded.indexOf(foldedQuery);
    if (at < 0)
        return std::nullopt;
    const qsizetype start = m_origin.at(at);
    const qsizetype lastSource = m_origin.at(at + foldedQuery.size() - 1);
    // The hit ends after the whole code point its last folded unit came from.
    qsizetype end = lastSource + 1;
    // For a surrogate pair at 0, lastSource is 0 and end grows from 1 to 2.
    if (end < m_shown.size() && m_shown.at(lastSource).isHighSurrogate())
        ++end;
    return Range{start, end - start};
}
