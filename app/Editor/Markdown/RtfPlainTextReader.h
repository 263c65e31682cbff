#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The plain text of an RTF document, for pasting rich text as text: groups, control words
// and symbols, skipped destinations (font and colour tables, style sheets, document
// information, pictures, field instructions, headers and footers, every "\*" destination),
// paragraph and line breaks, tabs, typographic characters, "\uN" with its "\ucN" fallback,
// and "\'hh" bytes decoded through the document's code page or the current font's
// character set (GBK, Big5, Shift_JIS, the Windows code pages, Mac Roman).
class RtfPlainTextReader {
public:
    struct Limits {
        qsizetype maximumBytes = 32 * 1024 * 1024;
        int maximumGroupDepth = 512;
    };

    // Nothing when the data is no RTF or lies beyond the limits (larger, or nested deeper);
    // such a paste then falls back on the clipboard's plain text.
    static std::optional<QString> plainText(const QByteArray &rtf);
    static std::optional<QString> plainText(const QByteArray &rtf, const Limits &limits);
};
