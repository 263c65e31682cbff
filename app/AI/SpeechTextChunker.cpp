#include "AI/SpeechTextChunker.h"

#include "Core/Extensions/TextKit.h"

namespace SpeechTextChunker {

namespace {

bool isSentenceEnd(QChar c)
{
    static const QString ends = QStringLiteral("。！？.!?");
    return ends.contains(c);
}

// The trimmed, non-empty pieces between sentence ends.
QStringList sentences(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    auto take = [&](qsizetype end) {
        const QString piece = TextKit::trimSpacesAndTabs(text.mid(start, end - start));
        if (!piece.isEmpty())
            pieces.append(piece);
        start = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isSentenceEnd(text.at(i)))
            take(i);
    take(text.size());
    return pieces;
}

} // namespace

QStringList chunks(const QString &text)
{
    if (TextKit::graphemeCount(text) <= chunkLength)
        return {text};

    QStringList result;
    QString current;
    // The chunk as it stands, joints included. Counted anew after each join: a piece that
    // begins with a combining mark makes one character with the joint before it.
    qsizetype currentLength = 0;
    for (const QString &piece : sentences(text)) {
        const qsizetype length = TextKit::graphemeCount(piece);
        // Only the joint added now goes uncounted, so a chunk reaches at most one more.
        if (currentLength + length <= chunkLength) {
            if (!current.isEmpty())
                current += QStringLiteral("。");
            current += piece;
            currentLength = TextKit::graphemeCount(current);
            continue;
        }
        if (!current.isEmpty())
            result.append(current);
        current = piece;
        currentLength = length;
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

} // namespace SpeechTextChunker
