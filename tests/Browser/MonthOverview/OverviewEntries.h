#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QDate>
#include <QStringList>

// A memo of a day for the month overview's tests; no memoId unless given.
inline MemoEntry overviewEntry(const QDate &date, int seqNumber, const QString &body, const QStringList &tags = {},
                               const QString &time = QStringLiteral("09:00"), const QStringList &attachments = {})
{
    MemoEntry entry;
    entry.date = date;
    entry.memo.seqNumber = seqNumber;
    entry.memo.time = time;
    entry.memo.body = body;
    entry.memo.tags = tags;
    entry.memo.attachments = attachments;
    return entry;
}
