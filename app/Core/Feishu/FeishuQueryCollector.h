#pragma once

#include "Core/Feishu/FeishuMemoQuery.h"
#include "Core/Models/Memo.h"

#include <QDate>
#include <QList>

class DayStore;

// The memos a date or tag query lists: text memos of the range (with the asked tag),
// without a blank body and without picture or audio attachments, by day and then by time.
class FeishuQueryCollector {
public:
    struct Item {
        QDate day;
        Memo memo;
    };

    // Reads only the day folders that exist inside the range; an unreadable day is skipped.
    // Memos of one day and one time keep ascending numbers.
    static QList<Item> collect(const DayStore &store, const FeishuMemoQuery &query);

    // Whether the memo may be part of an answer.
    static bool isListed(const Memo &memo, const std::optional<QString> &tag);
};
