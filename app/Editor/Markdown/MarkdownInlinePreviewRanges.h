#pragma once

#include "Editor/Markdown/MarkdownInlinePreviewRange.h"

#include <QList>
#include <QString>

// The bold spans ("**" + content + "**") of an editor's text, for its inline preview and
// the state of its bold button.
namespace MarkdownInlinePreviewRanges {

// Per span, in text order: opening marker, content, closing marker. The content needs at
// least one character, may run over lines, and the shortest content wins.
QList<MarkdownInlinePreviewRange> ranges(const QString &text);

// True when `location` lies within the content of a bold span, both ends included.
bool isInsideBold(const QString &text, qsizetype location);
// The same, given the text's ranges().
bool isInsideBold(const QList<MarkdownInlinePreviewRange> &textRanges, qsizetype location);

} // namespace MarkdownInlinePreviewRanges
