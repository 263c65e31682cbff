#pragma once

#include <QString>

// The data roots the stall measurement opens, each a folder under one base folder, written
// from the generated corpus the first time they are asked for and reused afterwards (a root
// is written under a temporary name and renamed when complete).
namespace StallCorpora {

inline constexpr qint64 journalMemos = 100000;
inline constexpr qint64 trashEntries = 20000;
inline constexpr qint64 reviewMemos = 3000;
inline constexpr qint64 longMemoCharacters = 200000;
inline constexpr qint64 hugeMemoBytes = 50LL * 1024 * 1024;

// The generated corpus of 100,000 memos over ten years.
QString journal(const QString &base);
// 20,000 entries in the trash and nothing else.
QString trash(const QString &base);
// 3,000 memos of the current month, each opening with another day's date: every one of
// them is worth a review.
QString review(const QString &base);
// A few memos of today, the newest a body of 200,000 characters.
QString longMemo(const QString &base);
// A few memos of today, the newest one 50 MB long.
QString hugeMemo(const QString &base);

// The bytes of the memo files of a root's day folders.
qint64 memoBytes(const QString &root);

} // namespace StallCorpora
