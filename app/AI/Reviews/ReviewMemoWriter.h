#pragma once

#include "AI/Reviews/ReviewPeriod.h"
#include "AI/Reviews/ReviewStyle.h"
#include "Core/Models/Memo.h"

#include <QDate>
#include <QStringList>

class DayStore;
class SearchIndex;

// Stores a finished review as a memo of today under the personal column: a title line,
// then the review text, tagged "个人专栏" and the period's own tag.
class ReviewMemoWriter {
public:
    // "# 2025年3月总结·日记版" or "# 2025年度总结·模式洞察".
    static QString title(const ReviewPeriod &period, ReviewStyle style);
    static QStringList tags(const ReviewPeriod &period);

    // Writes through the root's write queue (blocks: not on the main thread) and returns the
    // stored memo. Throws ReviewError for a month that does not exist, or the write's error.
    static Memo save(DayStore &store, const ReviewPeriod &period, ReviewStyle style, const QString &text,
                     const QDate &today);
};
