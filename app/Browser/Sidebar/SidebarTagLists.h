#pragma once

#include "Core/Storage/SidebarTagSummaryKit.h"

#include <QList>
#include <QMetaType>

// The sidebar's tag lists as one load leaves them: every user tag ("latestDate" is
// "yyyy-MM-dd:NNNNNN"), the tags under "备忘录" and under "个人专栏" ("latestDate" a plain
// day), and the number of memos of the notes library.
struct SidebarTagLists {
    using TagRow = SidebarTagSummaryKit::TagRow;

    QList<TagRow> allTags;
    QList<TagRow> notesTags;
    QList<TagRow> personalColumnTags;
    int dedaoCount = 0;

    bool operator==(const SidebarTagLists &) const = default;
};
Q_DECLARE_METATYPE(SidebarTagLists)
