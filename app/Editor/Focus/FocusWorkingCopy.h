#pragma once

#include "Core/Models/Memo.h"

#include <QString>
#include <QStringList>
#include <optional>

// The parts of a memo the focus editor edits, and how they go back into the memo. The
// body leaves out the kept pre-rewrite text that ends the stored body; the chips leave out
// the reserved "_" tags. Pure values.
struct FocusWorkingCopy {
    QString bodyText;
    QStringList tags;
    std::optional<qint64> mood;
    QStringList attachments;
    TranscriptMap audioTranscripts;
    TextMap originalNames;

    static FocusWorkingCopy fromMemo(const Memo &memo);

    // Whether this copy differs from what `memo` opens as.
    bool differsFrom(const Memo &memo) const;

    // `memo` with this copy's fields: the kept text written back (current form) only when
    // the stored body ended in one, the chips merged with the body's inline tags and the
    // reserved tags, transcribed recordings kept in the list, and the maps cut to it.
    Memo appliedTo(const Memo &memo) const;

    bool operator==(const FocusWorkingCopy &) const = default;
};
