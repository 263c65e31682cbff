#pragma once

#include "Core/Storage/Search/MemoEntry.h"

#include <QDate>
#include <QStringList>

// A memo of a day for the month overview's tests; no memoId unless given.
inline MemoEntry overviewEntry(const QDate &date, int seqNumber, const QString &body, const QStringList &tags = {},
                               const QString &time = QStringLiteral("09:00"), const QStringList &attachments = {})
{
    Memo memo;
    memo.seqNumber = seqNumber;
    memo.time = time;
    memo.body = body;
    memo.tags = tags;
    memo.setAttachments(attachments);
    return MemoEntry{date, std::move(memo)};
}
