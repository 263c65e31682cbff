/*
 * Stateless helpers that turn a memo's text, date and mood into the strings a card displays, count
 * search hits and recognise audio attachments. displayText() is the one that combines steps: it
 * shortens the text first and then strips links from what is left.
 */
#include "Editor/Card/MemoCardText.h"

#include "Core/AttachmentNamingKit.h"
#include "Core/Extensions/TextKit.h"
#include "Core/LinkDataDetector.h"
#include "Editor/Markdown/MemoBodyKit.h"

#include <QLocale>
#include <QRegularExpression>

namespace MemoCardText {

int matchCount(const QString &text, const QString &query)
{
    const QString needle = TextKit::trimWhitespaceAndNewlines(query).toLower();
    // An empty needle would be found at every position without moving forward, and the loop below
    // would not end.
    if (needle.isEmpty())
        return 0;
    const QString haystack = text.toLower();
    int count = 0;
    qsizetype position = 0;
    while (position < haystack.size()) {
        const qsizetype hit = haystack.indexOf(needle, position);
        if (hit < 0)
            break;
        ++count;
        // Continues after the hit, so matches do not overlap: "aa" in "aaaa" counts 2, at 0 and 2.
        position = hit + needle.size();
    }
    return count;
}

QString stripBareURLs(const QString &text)
{
    const LinkDataDetector *detector = LinkDataDetector::shared();
    if (!detector)
        return text;
    const QList<LinkDataDetector::Match> links = detector->matches(text);
    if (links.isEmpty())
        return text;
    QString result = text;
    // Backwards, so that the earlier ranges stay valid.
    for (auto link = links.crbegin(); link != links.crend(); ++link)
        if (link->length >= 1 && link->location + link->length <= result.size())
            result.remove(link->location, link->length);
    // One pass is not enough for long runs: five newlines become four, then three, then two.
    while (result.contains(QStringLiteral("\n\n\n")))
        result.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    static const QRegularExpression spaceRun(QStringLiteral("  +"));
    // Closes the gap a link leaves between two words, but shortens other runs of spaces in the
    // text too.
    result.replace(spaceRun, QStringLiteral(" "));
    // A text made up of links alone is returned whole, so the card does not end up blank.
    if (TextKit::isBlank(result))
        return text;
    return result;
}

QString displayText(const QString &tagFreeText, bool collapsible, bool expanded, bool linkChips)
{
    QString text = collapsible && !expanded ? MemoBodyKit::collapsedPreview(tagFreeText) : tagFreeText;
    return linkChips ? stripBareURLs(text) : text;
}

QString headerDateText(const QDate &date, const QString &time)
{
    // The pattern adds no leading zeros: the fifth of March ends in 3.5.
    return QLocale(QLocale::Chinese, QLocale::China).toString(date, QStringLiteral("yyyy.M.d")) + u' ' + time;
}

QString moodEmoji(qint64 mood)
{
    switch (mood) {
    case 1: return QStringLiteral("\U0001F60A");
    case 2: return QStringLiteral("\U0001F610");
    case 3: return QStringLiteral("\U0001F614");
    case 4: return QStringLiteral("\U0001F624");
    case 5: return QStringLiteral("\U0001F525");
    // Values outside 1 to 5, including 0, give an empty string.
    default: return {};
    }
}

bool isAudioAttachment(const QString &fileName)
{
    return AttachmentNamingKit::isAudioFile(fileName);
}

} // namespace MemoCardText
