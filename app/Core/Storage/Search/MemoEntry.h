#pragma once

#include "Core/Models/Memo.h"

#include <QDate>

// A memo with the day it belongs to: what the search index holds and what every timeline
// lists.
struct MemoEntry {
    QDate date;
    Memo memo;

    // The common memo order: newer day first; within a day the later "HH:mm" time first
    // (compared as text); at equal times the higher sequence number first.
    static bool orderedBefore(const MemoEntry &a, const MemoEntry &b);
};

// Every member of a memo (implicitly shared texts, lists and maps, optional texts) moves
// as plain bytes: the index shifts a hundred thousand entries with one memmove when a
// memo is inserted, instead of moving them one by one.
Q_DECLARE_TYPEINFO(MemoEntry, Q_RELOCATABLE_TYPE);
