#pragma once

#include "Core/Storage/Drafts/SendsOnTheirWay.h"
#include "Editor/DayFeed/ComposerContent.h"

#include <QString>
#include <optional>

// A send that came back to the composer: its write failed, or a start found its memo not on
// the disk. It keeps its own target, a new memo or the memo it edits, and goes into the
// composer whole and only into an empty one; until then it waits, shown. It keeps what tells
// its memo on disk apart, so the draft names it as a send and a start drops it once its memo
// is there.
struct ReturnedSend {
    DraftStore::SendsOnTheirWay::Send sent;
    // Why it came back. None for a draft's content set aside at a start, which no one sent.
    std::optional<QString> failure;

    // The failure of a send whose memo the last run did not live to write.
    static QString unlandedFailure();

    // What goes back into the composer; an edit stays on the memo of the send's day.
    ComposerContent content() const;
    // One line naming it: "未发送的新 memo：…" or "未发送的修改：2026-12-15 第 001 条 …", with
    // the first line of its text.
    QString summary() const;
};
