#pragma once

#include "Core/DetectedLink.h"

#include <QList>
#include <QString>
#include <optional>

// What a memo card derives from its memo's body. A body up to `longBody` units is derived
// whole where the card asks; of a longer one the card first derives only what its collapsed
// form shows, from the start of the body, and the rest whole off the main thread. Pure
// functions of their arguments, safe on any thread.
struct MemoCardBodyFacts {
    static constexpr qsizetype longBody = 32 * 1024;

    // The body is shown collapsed, as `preview` (the start of its tag-free text).
    bool collapsible = false;
    QString preview;
    // The text the expanded card shows, when it was asked for: the tag-free body, without
    // its bare links when those show as chips.
    std::optional<QString> expandedText;
    bool expandedWithoutLinks = false;
    QList<DetectedLink> links;
    std::optional<QString> originalText;
    bool aiMarker = false;
    int meaningfulCount = 0;
    // False for the facts of the start of a long body: the links, the kept text, the marker
    // and the count are not known yet.
    bool complete = false;

    static bool isLong(const QString &body) { return body.size() > longBody; }

    // Everything of the whole body; the expanded text only when `withExpandedText`, its bare
    // links removed when `linksAsChips` and the body has links.
    static MemoCardBodyFacts of(const QString &body, bool withExpandedText, bool linksAsChips);
    // What the collapsed card shows of a long body, from its start alone: whether it
    // collapses and the preview. The preview can differ from the whole body's only where
    // something opened near the start (a fence, an HTML tag) closes far after it.
    static MemoCardBodyFacts startOf(const QString &body);
};
