/*
 * Builds memos that look already synced and writes them as Markdown files under day folders, so a
 * library test can start from disk without running a sync.
 */
#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/MemoStore.h"
#include "support/TempRoot.h"

#include <QDate>

// Synced memos written straight to a temporary root for the library's tests.
namespace DedaoLibraryTestKit {

// The root tag comes first and the sub-tags hang below it: 读书 becomes 得到大脑/读书.
inline Memo syncedMemo(int seqNumber, const QString &body, const QStringList &subTags = {})
{
    Memo memo;
    memo.memoId = Memo::makeMemoId();
    memo.schemaVersion = 2;
    memo.source = QStringLiteral("dedao");
    memo.setSourceId(QStringLiteral("note-%1").arg(seqNumber));
    memo.seqNumber = seqNumber;
    memo.time = QStringLiteral("10:00");
    memo.tags = {QStringLiteral("得到大脑")};
    for (const QString &tag : subTags)
        memo.tags.append(QStringLiteral("得到大脑/") + tag);
    memo.body = body;
    return memo;
}

// The path comes only from the day and seqNumber, so two memos on one day need different numbers
// or they share a path.
inline void put(const TempRoot &root, const QDate &day, const Memo &memo)
{
    root.write(day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('/') + DiskPaths::memoFileName(memo.seqNumber),
               MemoStore::markdownDocument(memo).toUtf8());
}

} // namespace DedaoLibraryTestKit
