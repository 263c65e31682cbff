#pragma once

#include "Core/Storage/ScratchClaim.h"

#include <QDate>
#include <QString>
#include <QStringList>

class DayStore;

// A note in ".meta" of the attachment files saved into one day for a memo that is not
// written yet (an import stores a memo's media before the memo that lists them). Each name
// is noted, durably, before its file is written. Once the memo is written the note goes
// (listed()); a note given up without that (the memo's write failed, the import stopped)
// takes with it every noted file that no memo of the day lists. A process that dies in
// between leaves the note, and the next start settles it the same way
// (settleLeftovers()): nothing saved for a memo that never came stays behind unlisted.
//
// The note is "attachment-save-<UUID>.txt": the day ("yyyy-MM-dd") on its first line, then
// one stored name a line. It is claimed (ScratchClaim) while it lives, so the start's
// clean-up never takes the note of work still running.
class AttachmentSaveNote {
public:
    AttachmentSaveNote(DayStore &dayStore, const QDate &day);
    // Settles the note unless listed() came first. Never throws: what fails stays for the
    // next start.
    ~AttachmentSaveNote();
    AttachmentSaveNote(const AttachmentSaveNote &) = delete;
    AttachmentSaveNote &operator=(const AttachmentSaveNote &) = delete;

    // Notes `name` before its file is written: AttachmentStorage::BeforeWrite, on the root's
    // write queue. Throws what the note's write throws.
    void add(const QString &name);
    // The memo that lists the noted files is written: the note goes. Never throws: a note
    // left behind finds its files listed.
    void listed();

    // Settles every note in the root that no work of this process holds: run it at start,
    // while this process holds the root (DataRootLock). Returns how many files went. Never
    // throws: what fails is logged and stays for the next start.
    static int settleLeftovers(DayStore &dayStore);

private:
    // Removes the noted files of the note `fileName` that no memo of its day lists, then
    // the note; a day whose memos cannot all be read keeps both. Returns how many files
    // went. On the root's write queue; throws what a step throws.
    static int settle(DayStore &dayStore, const QString &fileName);

    DayStore &m_dayStore;
    QDate m_day;
    QString m_fileName;
    ScratchClaim m_claim;
    QStringList m_names;
    bool m_done = false;
};
