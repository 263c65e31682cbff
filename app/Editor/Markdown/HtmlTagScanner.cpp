/*
 * Scans HTML from "<" to "<" and builds a new text in which the matching elements or tags are
 * replaced or removed. The rewriting functions copy the stretch before each match, add the
 * replacement if there is one, and continue after the match; what they have written is not scanned
 * again. The named scans share one test for the tag name. Where the same end could be looked for
 * again and again, a finder remembers the last answer, which keeps the work linear.
 */
#include "Editor/Markdown/HtmlTagScanner.h"

#include <QHash>
#include <memory>

namespace {

// The first position of a needle at or after a position, for positions that never go
// backwards: a search that found nothing, or found something further on, answers later
// queries without scanning again.
class ForwardFinder {
public:
    ForwardFinder(const QString &text, QString needle) : m_text(text), m_needle(std::move(needle)) {}

    qsizetype from(qsizetype position)
    {
        // The last answer holds for every position from where that search began up to the match.
        // After a search from 5 that found 20, a query for 12 gets 20 at once and one for 21
        // searches again; after a failed search every later query gets -1.
        if (m_searchedFrom >= 0 && position >= m_searchedFrom && (m_found < 0 || position <= m_found))
            return m_found;
        m_searchedFrom = position;
        m_found = m_text.indexOf(m_needle, position, Qt::CaseInsensitive);
        return m_found;
    }

private:
    // Only a reference, so the text must outlive the finder and stay unchanged while it is in use.
    const QString &m_text;
    const QString m_needle;
    // -1 means that no search has been made yet; `m_found` alone cannot tell this from a search
    // without a match.
    qsizetype m_searchedFrom = -1;
    qsizetype m_found = -1;
};

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

// The listed name that follows the "<" at `lessThan`, in any letter case and followed by a
// word boundary; the longest one when several fit.
const QString *nameAt(const QString &text, qsizetype lessThan, const QStringList &names)
{
    const QStringView rest = QStringView(text).mid(lessThan + 1);
    const QString *found = nullptr;
    for (const QString &name : names) {
        if (!rest.startsWith(name, Qt::CaseInsensitive))
            continue;
        // Without this check "b" would also match "<br>" and "<body>". A name at the very end of
        // the text passes.
        if (rest.size() > name.size() && isWordCharacter(rest.at(name.size())))
            continue;
        if (!found || name.size() > found->size())
            found = &name;
    }
    return found;
}

} // namespace

QString HtmlTagScanner::rewriteElements(const QString &text, const QStringList &names, const ElementRewrite &rewrite,
                                        const std::function<QStringList(const QString &)> &closingTags)
{
    ForwardFinder tagEnds(text, QStringLiteral(">"));
    // One finder for each closing tag, kept across elements so that a missing closer is searched
    // for only once. They are held by pointer because a finder has no default constructor and
    // cannot be assigned.
    QHash<QString, std::shared_ptr<ForwardFinder>> closers;
    QString result;
    qsizetype copied = 0;
    qsizetype declinedTagEnd = -1;
    for (qsizetype lessThan = text.indexOf(u'<'); lessThan >= 0; lessThan = text.indexOf(u'<', lessThan + 1)) {
        const QString *name = nameAt(text, lessThan, names);
        if (!name)
            continue;
        const qsizetype tagEnd = tagEnds.from(lessThan + 1);
        if (tagEnd < 0)
            break; // no later "<" has a ">" after it either
        if (tagEnd == declinedTagEnd)
            continue;
        qsizetype closing = -1;
        qsizetype closerLength = 0;
        const QStringList closingCandidates =
            closingTags ? closingTags(*name) : QStringList{QStringLiteral("</") + *name + u'>'};
        for (const QString &closer : closingCandidates) {
            auto &finder = closers[closer];
            if (!finder)
                finder = std::make_shared<ForwardFinder>(text, closer);
            const qsizetype found = finder->from(tagEnd + 1);
            // The nearest closer of all candidates wins, and its own length is kept with it, as
            // the candidates may differ in length.
            if (found >= 0 && (closing < 0 || found < closing)) {
                closing = found;
                closerLength = closer.size();
            }
        }
        // An element that is not closed stays as it is, but the scan goes on, since a later
        // element with another name may still have its closer.
        if (closing < 0)
            continue;
        const QStringView view(text);
        // The views point into `text`; a rewrite that wants to keep a part has to copy it.
        const Element element{*name, view.mid(lessThan, tagEnd + 1 - lessThan),
                              view.mid(tagEnd + 1, closing - tagEnd - 1),
                              view.mid(lessThan, closing + closerLength - lessThan)};
        const std::optional<QString> replacement = rewrite(element);
        if (!replacement) {
            declinedTagEnd = tagEnd;
            continue;
        }
        result += view.mid(copied, lessThan - copied);
        result += *replacement;
        copied = closing + closerLength;
        // The loop goes on at `lessThan + 1`, which is the first character after the closing tag.
        lessThan = copied - 1;
    }
    // Each replacement moves `copied` past at least one tag, so 0 means that nothing was replaced.
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

QString HtmlTagScanner::replaceTags(const QString &text, const QStringList &names, const QString &replacement)
{
    ForwardFinder tagEnds(text, QStringLiteral(">"));
    QString result;
    qsizetype copied = 0;
    for (qsizetype lessThan = text.indexOf(u'<'); lessThan >= 0; lessThan = text.indexOf(u'<', lessThan + 1)) {
        if (!nameAt(text, lessThan, names))
            continue;
        const qsizetype tagEnd = tagEnds.from(lessThan + 1);
        if (tagEnd < 0)
            break;
        result += QStringView(text).mid(copied, lessThan - copied);
        result += replacement;
        copied = tagEnd + 1;
        // Stands on the ">" of the replaced tag, so a "<" inside that tag is not looked at.
        lessThan = tagEnd;
    }
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

QString HtmlTagScanner::removeTags(const QString &text)
{
    QString result;
    qsizetype copied = 0;
    qsizetype lessThan = text.indexOf(u'<');
    while (lessThan >= 0) {
        // A plain search is enough here: the next one starts after this ">" or, following "<>", at
        // a later "<", and a failed one ends the loop.
        const qsizetype tagEnd = text.indexOf(u'>', lessThan + 1);
        if (tagEnd < 0)
            break;
        if (tagEnd == lessThan + 1) { // "<>" is no tag
            lessThan = text.indexOf(u'<', lessThan + 1);
            continue;
        }
        result += QStringView(text).mid(copied, lessThan - copied);
        copied = tagEnd + 1;
        lessThan = text.indexOf(u'<', copied);
    }
    if (copied == 0)
        return text;
    result += QStringView(text).mid(copied);
    return result;
}

std::optional<std::pair<qsizetype, qsizetype>> HtmlTagScanner::firstTag(const QString &text, const QStringList &names)
{
    for (qsizetype lessThan = text.indexOf(u'<'); lessThan >= 0; lessThan = text.indexOf(u'<', lessThan + 1)) {
        if (!nameAt(text, lessThan, names))
            continue;
        // No finder is needed, because the first tag with a fitting name ends the search either
        // way: with its extent, or with nothing when it has no ">".
        const qsizetype tagEnd = text.indexOf(u'>', lessThan + 1);
        if (tagEnd < 0)
            return std::nullopt;
        return std::pair{lessThan, tagEnd + 1 - lessThan};
    }
    return std::nullopt;
}
