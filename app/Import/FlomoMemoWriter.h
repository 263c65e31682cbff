#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/DayStore.h"
#include "Import/FlomoImportedMemo.h"

#include <QDate>
#include <QStringList>
#include <optional>

// Writes what a flomo import brings into one day: a new memo with its saved media, or
// saved media added to a stored twin that has none. Media saved for a write that fails
// are removed again, so no file is left that no memo lists.
class FlomoMemoWriter {
public:
    static inline const QString source = QStringLiteral("flomo");

    explicit FlomoMemoWriter(DayStore &dayStore);

    // The new memo, tagged ImportTags::flomo last. Throws what the write throws.
    Memo create(const QDate &day, const FlomoImportedMemo &imported, const QStringList &attachments) const;
    // The twin as listed, with `attachments` as its attachments, when its file still holds
    // exactly the listed copy; nothing (and the files removed) when it was changed since.
    // Throws any other failure of the write.
    std::optional<Memo> completeTwin(const Memo &listed, const QDate &day, const QStringList &attachments) const;

    // Removes attachment files saved for a write that will not happen, inside the root's
    // write queue; a failure leaves them.
    void discard(const QDate &day, const QStringList &attachments) const;

private:

    DayStore &m_dayStore;
};
