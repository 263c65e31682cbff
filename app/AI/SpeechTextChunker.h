#pragma once

#include <QString>
#include <QStringList>

// Cuts a text into the pieces sent one request each. Lengths count grapheme clusters.
namespace SpeechTextChunker {

inline constexpr qsizetype chunkLength = 500;

// A text of at most chunkLength characters is one chunk, unchanged. A longer one is cut at
// its sentence ends (。！？.!?, which are dropped), each piece trimmed of spaces and tabs,
// and the pieces joined by "。" into chunks: a piece joins the chunk while the chunk as it
// stands (its earlier joints included) and the piece come to at most chunkLength characters,
// so with its new joint a chunk reaches at most chunkLength + 1; a longer piece is a chunk of
// its own. No chunk is empty, so a long text of
// sentence ends and spaces alone gives none.
QStringList chunks(const QString &text);

} // namespace SpeechTextChunker
