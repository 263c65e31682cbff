#pragma once

#include <QString>
#include <optional>

class QMimeData;

// Pasted rich content arrives in the editors as Markdown: HTML is rewritten into headings,
// bold, italic, code, fenced code blocks, quotes, list items, links, pipe tables, rules and
// paragraphs (every other element keeps only its text); RTF is reduced to its plain text.
// Pure functions; the paste handlers offer pasted images first and call this otherwise.
namespace ClipboardMarkdownImporter {

// HTML longer than this (UTF-16 units, about 4 MB) is not converted, so that a paste never
// holds the editor for long: every rewrite is linear in the text, unclosed tags included,
// and this much takes well under a second. Beyond it the clipboard's RTF is used, and
// without RTF the editor pastes the clipboard's plain text as usual.
inline constexpr qsizetype maximumHtmlLength = 2 * 1024 * 1024;

// Markdown from the clipboard's HTML, else plain text from its RTF; nothing when neither
// gives any text. Plain text on the clipboard is never read here.
std::optional<QString> markdown(const QMimeData &clipboard);

// The Markdown of an HTML text; nothing when it comes out empty or the text is too long.
std::optional<QString> markdownFromHtml(const QString &html);

// The part of an HTML text that holds the pasted content: between the fragment markers,
// else inside the body element, else all of it.
QString htmlFragment(const QString &html);

// "&nbsp;", "&amp;", "&lt;", "&gt;", "&quot;", "&#39;" and decimal references, each
// replaced once in a single pass ("&amp;lt;" gives "&lt;"); any other reference stays.
QString decodeEntities(const QString &text);

// Every line trimmed of blanks, runs of empty lines collapsed to one, both ends trimmed.
QString normalizeBlankLines(const QString &text);

} // namespace ClipboardMarkdownImporter
