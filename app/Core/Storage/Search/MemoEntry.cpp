/*
 * Builds entries from either form of memo and defines their strict newest-first order.
 */
#include "Core/Storage/Search/MemoEntry.h"

MemoEntry::MemoEntry(QDate day, Memo record)
    : date(day)
    , memo(std::move(record))
{
}

MemoEntry::MemoEntry(QDate day, SharedMemo record)
    : date(day)
    , memo(std::move(record))
{
}

bool MemoEntry::orderedBefore(const MemoEntry &a, const MemoEntry &b)
{
    if (a.date == b.date) {
        // Text order follows the clock only for padded hours: "09:30" is below "10:00".
        if (a.memo->time != b.memo->time)
            return a.memo->time > b.memo->time;
        return a.memo->seqNumber > b.memo->seqNumber;
    }
    return a.date > b.date;
}
