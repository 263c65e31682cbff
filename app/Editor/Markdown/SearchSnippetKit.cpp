/*
 * Turns a snippet with textual hit markers into styled text, or builds a one-line tag summary to
 * show in its place.
 */
#include "Editor/Markdown/SearchSnippetKit.h"

namespace SearchSnippetKit {

StyledText highlightedByMarkers(const QString &snippet, const QColor &highlightColor, const QColor &labelColor)
{
    static const QString open = QStringLiteral(">>>");
    static const QString close = QStringLiteral("<<<");
    TextStyle hit;
    QColor background = highlightColor;
    background.setAlphaF(0.18f);
    hit.background = background;
    hit.foreground = labelColor;

    StyledText result;
    qsizetype position = 0;
    while (true) {
        const qsizetype opening = snippet.indexOf(open, position);
        if (opening < 0)
            break;
        // The search for the end starts past the opening marker. In "a>>>b<<<c" the markers lie at
        // 1 and 5, so "a" goes in plain, "b" as a hit, and the scan resumes at 8.
        const qsizetype closing = snippet.indexOf(close, opening + open.size());
        if (closing < 0)
            break;
        result.append(snippet.mid(position, opening - position));
        result.append(snippet.mid(opening + open.size(), closing - opening - open.size()), hit);
        position = closing + close.size();
    }
    // The rest after the last complete pair; without a pair this is the whole snippet.
    result.append(snippet.mid(position));
    return result;
}

QString tagFallbackSnippet(const QString &query, const QStringList &tags)
{
    QStringList matching;
    for (const QString &tag : tags) {
        if (!tag.startsWith(u'_') && tag.contains(query, Qt::CaseInsensitive))
            matching.append(u'#' + tag);
    }
    if (matching.isEmpty())
        return QStringLiteral("命中「") + query + QStringLiteral("」");
    return QStringLiteral("标签命中 ") + matching.join(u' ');
}

} // namespace SearchSnippetKit
