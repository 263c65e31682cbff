#pragma once

#include <QtGlobal>
#include <map>

// The byte ranges the entries of one archive take, each its local header with its data, to
// find an entry that shares bytes with another: overlapping entries let a small archive
// unpack the same compressed bytes any number of times. Ranges closer together than the
// shortest one an entry can take are kept as one (nothing fits between them, so a later
// range reaching into the gap reaches a neighbour too): an archive laid out entry after
// entry, data descriptors included, costs one range whatever the number of its entries.
class ZipEntrySpans {
public:
    // Every range added is at least `shortest` bytes long.
    explicit ZipEntrySpans(qint64 shortest) : m_shortest(shortest) {}

    // Adds the range [start, end); false, adding nothing, when it shares a byte with one
    // added before.
    bool add(qint64 start, qint64 end);

    // How many separate ranges are kept.
    qsizetype keptRanges() const { return qsizetype(m_ranges.size()); }

private:
    qint64 m_shortest;
    // Start to end, in order, none touching another.
    std::map<qint64, qint64> m_ranges;
};
