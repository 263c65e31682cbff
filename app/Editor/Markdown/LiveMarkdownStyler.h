#pragma once

#include "Editor/Markdown/LiveMarkdownReach.h"
#include "Editor/Markdown/LiveMarkdownStyle.h"

#include <QStringView>

// Live styling of the text editors type into: tags, bold, italic, inline code, and colour
// and font-size spans. Later rules win where they overlap.
namespace LiveMarkdownStyler {

using Rules = LiveMarkdownRules;

// Runs covering the whole text, in order, neighbours always differing. Font-size spans
// are held within the sizes the renderer draws.
QList<LiveMarkdownStyleRun> runs(const QString &text, Rules rules);

// The same runs for one stretch of whole lines of a text, [from, from + lines.size()),
// given the text's reach: what an editor restyling one block at a time draws. Positions are
// those of the whole text.
QList<LiveMarkdownStyleRun> runs(QStringView lines, qsizetype from, const LiveMarkdownReach &reach, Rules rules);

} // namespace LiveMarkdownStyler
