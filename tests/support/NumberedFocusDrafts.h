#pragma once

#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/FocusMemoDraft.h"

#include <QDate>
#include <QString>

// Focus drafts numbered 1 … count of one day, each of its own memo ("memo-1" …) with a body
// of its own ("draft 1" …), so each one's arrival on the disk can be told apart.
namespace NumberedFocusDrafts {

inline QString memoId(int number)
{
    return QStringLiteral("memo-%1").arg(number);
}
inline QString body(int number)
{
    return QStringLiteral("draft %1").arg(number);
}

inline void queue(const DraftStore &drafts, const QDate &day, int count)
{
    for (int number = 1; number <= count; ++number) {
        DraftStore::FocusMemoDraft draft;
        draft.memoId = memoId(number);
        draft.bodyText = body(number);
        draft.updatedAt = day.startOfDay();
        drafts.saveFocusDraftInBackground(draft, day, number);
    }
}

} // namespace NumberedFocusDrafts
