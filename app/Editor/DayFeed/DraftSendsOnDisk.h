#pragma once

#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/Drafts/SendsOnTheirWay.h"

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

// The sends a quick-input draft names as on their way, weighed against the memos a start
// finds on disk: a send whose memo is there (a new memo: one of its identity in its day; an
// edit: its file as the send wrote it) has landed and leaves the draft; the others go back,
// oldest first, before what the composer held. A day that cannot be read holds nothing: its
// sends go back rather than be lost. Reads memo files: call it off the main thread.
namespace DraftSendsOnDisk {

struct Outcome {
    // The draft without the sends that landed and without its record of sends.
    DraftStore::QuickInputDraft draft;
    // Pending files a landed new memo was sent with from another day's folder: name and day.
    // The memo's day holds its own copy, so these are listed by nothing.
    QList<std::pair<QString, QDate>> copiesLeftBehind;
};

// A draft without a record of sends comes back as it is.
Outcome settle(const DraftStore::QuickInputDraft &draft, const DayStore &days);

} // namespace DraftSendsOnDisk
