#pragma once

#include "Editor/Markdown/MarkdownCallout.h"

#include <QColor>
#include <QString>

// The colour and symbol of each callout kind.
namespace MarkdownCalloutStyle {

QColor color(MarkdownCallout::Kind kind);
QString symbol(MarkdownCallout::Kind kind);

} // namespace MarkdownCalloutStyle
