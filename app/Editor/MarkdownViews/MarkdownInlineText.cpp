/*
 * Builds styled text from the theme and the given colours at the moment of the call; a result kept
 * across a theme change holds its old colours and has to be made anew.
 */
#include "Editor/MarkdownViews/MarkdownInlineText.h"

#include "DesignSystem/DSColors.h"
#include "Editor/Markdown/InlineMarkdownStyler.h"

namespace MarkdownInlineText {

StyledText styled(const QString &text, const QColor &defaultColor, const QString &highlightKeyword)
{
    return InlineMarkdownStyler(DS::Colors::accent()).inlineAttributed(text, defaultColor, highlightKeyword);
}

StyledText plain(const QString &text, const QColor &color)
{
    TextStyle style;
    style.foreground = color;
    return StyledText(text, style);
}

} // namespace MarkdownInlineText
