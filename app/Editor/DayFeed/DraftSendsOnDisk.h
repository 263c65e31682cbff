#pragma once

#include "Core/Storage/DayStore.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Editor/DayFeed/ReturnedSend.h"

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

// The sends a quick-input draft names, weighed against the memos a start finds on disk: a
// send whose memo is there (a new memo: one of its identity in its day; an edit: its file as
// the send wrote it) has landed and leaves the draft; each of the others comes back on its
// own, oldest first, beside what the composer held. A day that cannot be read holds nothing:
// its sends come back rather than be lost. Reads memo files: call it off the main thread.
namespace DraftSendsOnDisk {

struct Outcome {
    // What the composer held, without the sends and without the record of them; an edit on
    // the memo of the calendar day the record names.
    DraftStore::QuickInputDraft draft;
    // The sends whose memos are not on disk, oldest first.
    QList<ReturnedSend> unlanded;
    // What the composer held is itself a send that came back.
    bool composerIsReturnedSend = false;
    // Pending files a landed new memo was sent with from another day's folder: name and day.
    // The memo's day holds its own copy, so these are listed by nothing.
    QList<std::pair<QString, QDate>> copiesLeftBehind;
};

// A draft without a record of sends comes back as it is.
Outcome settle(const DraftStore::QuickInputDraft &draft, const DayStore &days);

} // namespace DraftSendsOnDisk
