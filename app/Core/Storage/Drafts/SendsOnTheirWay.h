#pragma once

#include "Core/Models/Memo.h"
#include "Core/Storage/Drafts/DraftStore.h"
#include "Core/Storage/Drafts/QuickInputContent.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

class JsonDecoder;

// The sends of the composer whose memos were not known to be on the disk when its draft was
// saved, oldest first (those that came back and wait for the composer, then those still on
// their way), each with what tells its memo on disk apart and what it took out of the
// composer, and what the composer held beside them. The draft's own fields hold all of it
// merged, as every other reader takes it; a start reads this to bring back, each on its own,
// only the sends whose memo is not on disk.
struct DraftStore::SendsOnTheirWay {
    struct Send {
        // A new memo: the identity it is written with.
        std::optional<QString> memoId;
        // An edit: the memo exactly as it is written, under its number.
        std::optional<Memo> editedMemo;
        // The day the memo is written into, a calendar day whatever the zone.
        QDate day;
        QuickInputContent taken;

        bool operator==(const Send &other) const = default;
    };

    QList<Send> sends;
    QuickInputContent composer;
    // What the composer holds is itself a send that came back: dropping it asks first.
    bool composerIsReturnedSend = false;
    // The day of the memo the composer edits, a calendar day whatever the zone: the content
    // keeps it as an instant, as older readers take it.
    std::optional<QDate> composerEditDay = std::nullopt;

    bool operator==(const SendsOnTheirWay &other) const = default;

    QJsonObject toJson() const;
    // A send needs its day, what it took and exactly one of the identity and the edited
    // memo. Throws DecodingError.
    static SendsOnTheirWay fromJson(const JsonDecoder &decoder);
};
