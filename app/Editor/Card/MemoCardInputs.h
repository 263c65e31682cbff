#pragma once

#include "AI/Records/AIConfig.h"
#include "AI/Records/TTSConfig.h"
#include "Core/Models/DisplayConfig.h"
#include "Core/Models/Memo.h"
#include "Editor/Card/MemoCardCallbacks.h"

#include <QDate>
#include <QMap>
#include <QPointer>
#include <QString>
#include <optional>

class ActiveMemoBinding;
class AttachmentManager;
class ScrollActivityTracker;

// What a memo card is built from. A card given new inputs for the same memo (same day and
// sequence number) keeps its own state; inputs for another memo reset it, so a feed can
// recycle card widgets.
struct MemoCardInputs {
    Memo memo;
    // Reads the memo's attachment files; outlives the card.
    const AttachmentManager *attachmentManager = nullptr;
    // The day the memo belongs to.
    QDate date;
    // Tag to colour text ("#RRGGBB" or a colour name).
    QMap<QString, QString> tagColors;
    // The number shown on the card, when the feed numbers its memos.
    std::optional<int> seriesNumber;
    MemoCardCallbacks callbacks;
    // Present only when configured.
    std::optional<AIConfig> aiConfig;
    std::optional<TTSConfig> ttsConfig;
    DisplayConfig displayConfig;
    // The active search, to mark in the body.
    std::optional<QString> searchQuery;
    // This memo's search hit.
    std::optional<QString> searchSnippet;
    // Shared by every card of the feed.
    QPointer<ActiveMemoBinding> activeMemo;
    // Whether the window is scrolling; shared by the window's views.
    QPointer<ScrollActivityTracker> scrollActivity;
};
