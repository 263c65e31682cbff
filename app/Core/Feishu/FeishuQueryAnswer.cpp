/*
 * Turns the collected memos into entries and fills chat texts with them one after another. Lengths
 * are counted in grapheme clusters while slices need UTF-16 positions; the boundary list links the
 * two, as cluster i runs from boundaries[i] to boundaries[i + 1]. Heads move to the next text
 * whole, bodies are cut where a text is full.
 */
#include "Core/Feishu/FeishuQueryAnswer.h"

#include <QTextBoundaryFinder>

namespace {

// The positions (UTF-16) where each grapheme cluster of `text` starts, and its end.
QList<qsizetype> FeishuQueryAnswerBoundaries(const QString &text)
{
    // A letter followed by an emoji of two UTF-16 units gives 0, 1, 3, so n clusters have n + 1
    // boundaries. An empty text gives only 0.
    QList<qsizetype> boundaries{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() > 0)
        boundaries.append(finder.position());
    if (boundaries.last() != text.size())
        boundaries.append(text.size());
    return boundaries;
}

qsizetype FeishuQueryAnswerLength(const QString &text)
{
    return text.isEmpty() ? 0 : FeishuQueryAnswerBoundaries(text).size() - 1;
}

// The text being filled and its length in grapheme clusters.
struct FeishuQueryAnswerCurrent {
    QString text;
    qsizetype length = 0;
    QStringList sent;

    void flush()
    {
        if (!text.isEmpty())
            sent.append(text);
        text.clear();
        length = 0;
    }
};

} // namespace

QStringList FeishuQueryAnswer::shownTags(const QStringList &tags)
{
    QStringList shown;
    for (const QString &tag : tags) {
        // Counts shown tags, not examined ones: "_a", "b", "飞书", "c", "d", "e" gives "b", "c",
        // "d".
        if (shown.size() == 3)
            break;
        if (!tag.startsWith(QLatin1Char('_')) && tag != QStringLiteral("飞书"))
            shown.append(tag);
    }
    return shown;
}

FeishuQueryAnswer::Entry FeishuQueryAnswer::entry(const Memo &memo)
{
    QString head = QStringLiteral("\n\n——\n") + memo.time;
    const QStringList tags = shownTags(memo.tags);
    if (!tags.isEmpty())
        head += QStringLiteral(" · ") + tags.join(QLatin1Char(' '));
    head += QLatin1Char('\n');
    return {head, memo.body.trimmed()};
}

QStringList FeishuQueryAnswer::texts(const FeishuMemoQuery &query, const QList<FeishuQueryCollector::Item> &items)
{
    const QString kind = query.tag.value_or(QStringLiteral("日记"));
    if (items.isEmpty())
        return {query.label + QStringLiteral("还没有") + kind + QStringLiteral(" 📭")};
    const QString header = QStringLiteral("📮 %1的%2（%3 条）").arg(query.label, kind).arg(items.size());
    QList<Entry> entries;
    entries.reserve(items.size());
    for (const auto &item : items)
        entries.append(entry(item.memo));
    return split(header, entries);
}

QStringList FeishuQueryAnswer::split(const QString &header, const QList<Entry> &entries)
{
    // The header counts towards the first text's limit.
    FeishuQueryAnswerCurrent current{header, FeishuQueryAnswerLength(header), {}};
    for (const Entry &e : entries) {
        const qsizetype headLength = FeishuQueryAnswerLength(e.head);
        // With 2790 clusters used, a head of 15 would reach 2805, so the text is closed and the
        // head opens the next one.
        if (current.length + headLength > maximumLength)
            current.flush();
        current.text += e.head;
        current.length += headLength;

        const QList<qsizetype> boundaries = FeishuQueryAnswerBoundaries(e.body);
        const qsizetype bodyLength = e.body.isEmpty() ? 0 : boundaries.size() - 1;
        qsizetype moved = 0;
        while (moved < bodyLength) {
            // A head is added whole and may leave no room. Flushing first keeps the count below at
            // one or more, so the loop advances.
            if (maximumLength - current.length <= 0)
                current.flush();
            // With 2700 used and a body of 3000, the slices are 100, 2800 and 100.
            const qsizetype count = std::min(maximumLength - current.length, bodyLength - moved);
            current.text += e.body.mid(boundaries[moved], boundaries[moved + count] - boundaries[moved]);
            current.length += count;
            moved += count;
            // Flushes only while some of the body remains; a text that has just been filled stays
            // open until the next head or the end closes it.
            if (moved < bodyLength)
                current.flush();
        }
    }
    current.flush();
    return current.sent;
}
