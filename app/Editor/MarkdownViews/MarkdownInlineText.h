#pragma once

#include "Editor/Markdown/StyledText.h"

#include <QColor>
#include <QString>

// Styled block texts for the current theme: inline Markdown with links in the accent
// colour and the search keyword highlighted, or a plain text in one colour.
namespace MarkdownInlineText {

StyledText styled(const QString &text, const QColor &defaultColor, const QString &highlightKeyword);
StyledText plain(const QString &text, const QColor &color);

} // namespace MarkdownInlineText
