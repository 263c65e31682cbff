#pragma once

#include <QString>
#include <optional>

// The text a memo had before an AI action rewrote it, kept at the end of the body as
//   "\n\n---\n<!-- original-base64:" + Base64 of its UTF-8 + " -->".
// Two older plain forms are still read and stripped, never written: a multi-line
// "<!-- original:\n…\n-->" (optionally after a "---" line) and a one-line
// "<!-- original:… -->".
namespace MemoTextUtilities {

// `text` followed by the kept comment for `original` (which holds no comment itself).
QString appendOriginal(const QString &original, const QString &text);

// The kept text: the current form when its payload decodes to UTF-8, else the older
// multi-line form, else the older one-line form, else nothing.
std::optional<QString> extractOriginal(const QString &body);

// The kept text of the comment block that ends the body (the part stripOriginalComment
// leaves out); nothing when the body does not end in one. A comment inside the body is
// the writer's own text, never kept text.
std::optional<QString> trailingOriginal(const QString &body);

// True when the body holds a kept comment of any form.
bool hasOriginalComment(const QString &body);

// The body without the kept comments that end it (each with the line breaks and "---"
// line before it), trimmed of white space and line breaks. A comment followed by other
// text is the writer's own and stays.
QString stripOriginalComment(const QString &body);

} // namespace MemoTextUtilities
