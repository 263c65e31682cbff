#pragma once

#include <QString>
#include <optional>

// The lines the composer shows under its editor about a send: why it was refused, and where
// what a failed one took is now. A line promises the draft keeps the content only while a
// draft on the disk holds it, and says it is only in the composer otherwise: on a full disk
// a start would not bring it back.
namespace ComposerSendLines {

enum class Refusal {
    // A recording or its transcription runs.
    recording,
    // The recording a draft named is being taken back.
    takingBack,
    // Files added to it are still being copied in.
    copying,
};

QString refused(Refusal why, bool draftHoldsIt);
// Whether `line` is the refusal `why`, promising the draft or not.
bool isRefusal(const QString &line, Refusal why);

// A new memo that could not be written.
QString newMemoFailed(const QString &reason, bool draftHoldsIt);
// An edit whose files could not be written (a full disk): it names the memo, which stays as
// it was, by `memoName`, never the file the write failed on.
QString editFailed(const QString &memoName, const QString &reason, bool draftHoldsIt);

// `line` once a draft on the disk holds what it speaks of: a failure says the draft kept it,
// a refusal promises the draft keeps it. Nothing when it said so already or is no such line.
std::optional<QString> keptByDraft(const QString &line);

} // namespace ComposerSendLines
