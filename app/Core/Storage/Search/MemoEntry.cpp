#include "Core/Storage/Search/MemoEntry.h"

MemoEntry::MemoEntry(QDate date, Memo memo)
    : date(date)
    , memo(std::move(memo))
{
}

MemoEntry::MemoEntry(QDate date, SharedMemo memo)
    : date(date)
    , memo(std::move(memo))
{
}

bool MemoEntry::orderedBefore(const MemoEntry &a, const MemoEntry &b)
{
    if (a.date == b.date) {
        if (a.memo->time != b.memo->time)
            return a.memo->time > b.memo->time;
        return a.memo->seqNumber > b.memo->seqNumber;
    }
    return a.date > b.date;
}
