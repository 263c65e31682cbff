/*
 * Cleans a text in two pattern passes after removing the U+FFFC characters.
 */
#include "Core/MemoTextSanitizer.h"

#include "Core/Extensions/TextKit.h"
#include "Core/PatternKit.h"

namespace MemoTextSanitizer {

QString removingAttachmentPlaceholders(const QString &text, bool trimEdges)
{
    constexpr char16_t objectReplacement = 0xFFFC;
    // Most of the work is skipped when nothing could match, since a placeholder needs a "[".
    if (!trimEdges && !text.contains(QChar(objectReplacement)) && !text.contains(u'['))
        return text;

    QString result = text;
    result.remove(QChar(objectReplacement));
    const QString word = QStringLiteral("(?:Image|Attachment|File|图片|图像|附件)\\s*#\\d+");
    // This pass must come first: "a\n[Image #1]\nb" becomes "a\nb", whereas the in-line pass alone
    // would leave an empty line.
    if (const auto ownLine = PatternKit::compile(QStringLiteral("(?m)^[ \\t]*\\[") + word
                                                 + QStringLiteral("\\][ \\t]*(?:\\r?\\n)?")))
        result.remove(*ownLine);
    if (const auto inLine = PatternKit::compile(QStringLiteral("[ \\t]*\\[") + word + QStringLiteral("\\][ \\t]*")))
        result.remove(*inLine);
    return trimEdges ? TextKit::trimWhitespaceAndNewlines(result) : result;
}

} // namespace MemoTextSanitizer
