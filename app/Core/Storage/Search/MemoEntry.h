#pragma once

#include "Core/Models/SharedMemo.h"

#include <QDate>

// A memo with the day it belongs to: what the search index holds and what every timeline
// lists. Copies share the memo (SharedMemo): a timeline taken from the index adds a pointer
// per memo, not a second copy of it.
struct MemoEntry {
    QDate date;
    SharedMemo memo;

    MemoEntry() = default;
    MemoEntry(QDate date, Memo memo);
    MemoEntry(QDate date, SharedMemo memo);

    // The common memo order: newer day first; within a day the later "HH:mm" time first
    // (compared as text); at equal times the higher sequence number first.
    static bool orderedBefore(const MemoEntry &a, const MemoEntry &b);
};

// A day and a shared pointer move as plain bytes: the index shifts a hundred thousand
// entries with one memmove when a memo is inserted, instead of moving them one by one.
Q_DECLARE_TYPEINFO(MemoEntry, Q_RELOCATABLE_TYPE);
