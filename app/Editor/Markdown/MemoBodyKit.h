#pragma once

#include <QString>

// When a memo body is long enough to show collapsed, and the collapsed preview: about six
// rendered lines from the start of the body, estimated on the raw text (CJK text fills a
// line with fewer characters than Latin text), repaired so that it still renders cleanly.
namespace MemoBodyKit {

inline constexpr double collapseLineLimit = 6.0;

bool shouldCollapse(const QString &body);

// The preview Markdown, ending in "..." when anything was left out; the trimmed body
// unchanged when all of it fits.
QString collapsedPreview(const QString &body);

// Appends "</span>" for every colour span left open.
QString closeOpenColorSpan(const QString &text);

// Cuts the text before an unpaired "**", "*" or "`".
QString trimUnclosedInlineMarkers(const QString &text);

// Cuts the text before its last pipe table (three or more "|" lines) when text stands above it.
QString truncateUnclosedTable(const QString &text);

// Share of CJK scalars among those of the first 400 characters (0 for empty text).
double estimatedCJKRatio(const QString &text);

// Estimated rendered lines of the text.
double estimatedRenderLines(const QString &text);

} // namespace MemoBodyKit
