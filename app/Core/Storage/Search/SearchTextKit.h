#pragma once

#include <QString>
#include <QStringView>

// How search compares text: case-insensitively and under canonical equivalence, so "Café"
// typed in NFC finds "cafe\u0301" stored in NFD. Both sides are turned into a search key
// (NFC, then simple case folding, which maps each code point to one code point) and the
// keys are compared exactly.
namespace SearchTextKit {

QString key(const QString &text);

// Offset of the first occurrence of `needleKey` in `haystackKey`, or -1. An empty needle
// is never found. With `lowerAscii`, the haystack stands for its key with A-Z lowered (see
// SearchKey).
qsizetype indexOf(QStringView haystackKey, QStringView needleKey, bool lowerAscii = false);
inline bool contains(QStringView haystackKey, QStringView needleKey, bool lowerAscii = false)
{
    return indexOf(haystackKey, needleKey, lowerAscii) >= 0;
}

// Whether the text holds only ASCII and caseless CJK characters (ideographs, CJK and
// full-width punctuation), as most journal text does. Such a text is already in NFC, its
// key is the text with A-Z lowered, and every character but a CR LF pair is a grapheme
// cluster of its own.
bool isSimpleText(QStringView text);

// A 64-bit summary of which code units a key holds (each unit sets one bit). A text whose
// summary lacks a bit of the needle's summary cannot contain the needle. With
// `lowerAscii`, `key` stands for its key with A-Z lowered.
quint64 characterMask(QStringView key, bool lowerAscii = false);

// An excerpt of `text` around the first occurrence of `keyword`: up to 40 characters
// (grapheme clusters) before and after it, the hit in the text's own letter case between
// ">>>" and "<<<", and "..." where the excerpt stops short of either end. Never cuts
// inside a cluster: a hit that starts or ends inside one takes the whole cluster. The
// whole text, unmarked, when the keyword does not occur.
QString makeSnippet(const QString &text, const QString &keyword);

} // namespace SearchTextKit
