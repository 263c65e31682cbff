/*
 * Turns the state of the month screen into a flat list of rows. update() builds a new list from
 * top to bottom, closes each run of thread or review rows into a card, and replaces the old list
 * at the end. Only the identities outlive an update. Rows refer to threads, memos and anomalies by
 * index, so they must be read together with the overview they were built from.
 */
#include "Browser/MonthOverview/MonthOverviewRows.h"

namespace {

using Row = MonthOverviewRows::Row;
using Kind = MonthOverviewRows::Kind;

constexpr int titleGap = 8;
constexpr int reviewHeaderGap = 4;
constexpr int openThreadGap = 8;

// Rows that stand alone keep these identities; the others count up from the last of them.
qint64 fixedIdentity(Kind kind)
{
    // Gives 1 for navigator up to 13 for summary. 0 stays the mark of an unset row, and new kinds
    // must keep these below the 64 where counted identities start.
    return qint64(kind) + 1;
}

Row single(Kind kind, int gapBelow = MonthOverviewRows::sectionGap)
{
    Row row;
    row.kind = kind;
    row.gapBelow = gapBelow;
    row.identity = fixedIdentity(kind);
    return row;
}

// The card pieces from `first` to the end of the list: the first one's top, the last one's bottom.
void closeCard(QList<Row> &rows, qsizetype first, int gapBelow)
{
    // Without threads no row follows `first`, and there is no card to close.
    if (first >= rows.size())
        return;
    for (qsizetype i = first; i < rows.size(); ++i)
        rows[i].inCard = true;
    rows[first].cardTop = true;
    rows.last().cardBottom = true;
    rows.last().dividerBelow = false;
    rows.last().gapBelow = gapBelow;
}

} // namespace

qint64 MonthOverviewRows::identityOf(const QString &key)
{
    constexpr qint64 firstCounted = 64;
    auto found = m_identities.constFind(key);
    if (found != m_identities.constEnd())
        return *found;
    // The size is read before the insertion, so the first key gets 64 and the next 65. Keys are
    // never removed; removing one would let a number be given out twice.
    return *m_identities.insert(key, firstCounted + m_identities.size());
}

void MonthOverviewRows::update(const State &state)
{
    QList<Row> rows;
    rows.append(single(Kind::navigator));
    if (!state.overview) {
        rows.append(single(Kind::loading, 0));
    } else if (state.overview->totalMemos == 0) {
        rows.append(single(Kind::emptyMonth, 0));
    } else {
        const MonthOverview &overview = *state.overview;
        rows.append(single(Kind::stats));
        rows.append(single(Kind::chart));

        rows.append(single(Kind::threadsTitle, titleGap));
        const qsizetype threads = std::min<qsizetype>(overview.threads.size(), maxThreads);
        if (threads == 0)
            rows.append(single(Kind::noThreads));
        const qsizetype firstThread = rows.size();
        for (qsizetype i = 0; i < threads; ++i) {
            const TagThread &thread = overview.threads.at(i);
            Row header;
            header.kind = Kind::thread;
            header.thread = int(i);
            header.identity = identityOf(QStringLiteral("thread:") + thread.tag);
            rows.append(header);
            if (state.expandedThread == thread.tag) {
                for (qsizetype j = 0; j < thread.entries.size(); ++j) {
                    Row entry;
                    entry.kind = Kind::threadEntry;
                    entry.thread = int(i);
                    entry.item = int(j);
                    // The tag is part of the key because a memo with two tags can appear in two
                    // threads, and each of those rows needs its own identity.
                    entry.identity =
                        identityOf(QStringLiteral("entry:") + thread.tag + u'\n' + thread.entries.at(j).id);
                    rows.append(entry);
                }
                // A thread whose memos all lack a preview has no entries; the padding then falls
                // on its header.
                rows.last().paddingBelow = openThreadGap;
            }
            // Set after the memos, so the divider of an open thread lies below its last memo and
            // not below its header. closeCard() removes it from the card's last row.
            rows.last().dividerBelow = true;
        }
        closeCard(rows, firstThread, sectionGap);

        rows.append(single(Kind::reviewHeader));
        if (state.showAnomalies) {
            // Unfolded, the header moves close to its rows, with a gap of 4 instead of 16.
            rows.last().gapBelow = reviewHeaderGap;
            if (overview.anomalies.isEmpty()) {
                rows.append(single(Kind::noReviews));
            } else {
                const qsizetype firstReview = rows.size();
                for (qsizetype i = 0; i < overview.anomalies.size(); ++i) {
                    Row review;
                    review.kind = Kind::review;
                    review.item = int(i);
                    review.identity = identityOf(QStringLiteral("review:") + overview.anomalies.at(i).id.toString());
                    rows.append(review);
                }
                closeCard(rows, firstReview, sectionGap);
            }
        }
        rows.append(single(Kind::summary, 0));
    }
    m_rows = std::move(rows);
}
