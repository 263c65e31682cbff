#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DayStore.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// Tells from the disk whether a memo write landed: a new memo by its identity in its day, an
// edit by its file being exactly the memo it wrote. Each day is listed once. A day or file
// that cannot be read tells that nothing landed, so what was sent goes back to the user
// rather than be lost. Reads memo files: call it off the main thread.
class LandedMemos {
public:
    explicit LandedMemos(DayStore days);

    // The new memo of identity `memoId` in `day`, as it stands there.
    std::optional<Memo> created(const QDate &day, const QString &memoId);
    // The memo of `day` under `written`'s number, when its file is exactly `written`.
    std::optional<Memo> edited(const QDate &day, const Memo &written) const;

private:
    DayStore m_days;
    QHash<QDate, QList<Memo>> m_listed;
};
