#pragma once

#include <QString>

// Attachment placeholders ("[图片 #2]", "[Image #1]": one of Image, Attachment, File, 图片,
// 图像, 附件 as written, optional white space, "#", digits) and object replacement
// characters (U+FFFC) left in a text by rich input.
namespace MemoTextSanitizer {

// The text without placeholders and U+FFFC. A placeholder alone on its line goes with
// its line break; one inside a line goes with the spaces and tabs around it. With
// `trimEdges`, the result is trimmed of white space and line breaks.
QString removingAttachmentPlaceholders(const QString &text, bool trimEdges);

} // namespace MemoTextSanitizer
