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
