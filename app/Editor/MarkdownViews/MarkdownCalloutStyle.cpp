/*
 * Maps a callout's kind to its tint and its icon name, which MarkdownBodyLayout stores in the
 * callout's box.
 */
#include "Editor/MarkdownViews/MarkdownCalloutStyle.h"

#include "DesignSystem/DSCalloutColors.h"

namespace MarkdownCalloutStyle {

QColor color(MarkdownCallout::Kind kind)
{
    // Looked up on each call, but a box keeps the colour it was built with, so a changed palette
    // shows once boxes are rebuilt.
    const DS::CalloutColors &colors = DS::CalloutColors::shared();
    switch (kind) {
    case MarkdownCallout::Kind::Note: return colors.note;
    case MarkdownCallout::Kind::Tip: return colors.tip;
    case MarkdownCallout::Kind::Important: return colors.important;
    case MarkdownCallout::Kind::Warning: return colors.warning;
    case MarkdownCallout::Kind::Caution: return colors.caution;
    }
    // A value that none of the cases names looks like a note, here and in symbol() alike.
    return colors.note;
}

QString symbol(MarkdownCallout::Kind kind)
{
    switch (kind) {
    case MarkdownCallout::Kind::Note: return QStringLiteral("info.circle");
    case MarkdownCallout::Kind::Tip: return QStringLiteral("lightbulb");
    case MarkdownCallout::Kind::Important: return QStringLiteral("sparkles");
    case MarkdownCallout::Kind::Warning: return QStringLiteral("exclamationmark.triangle");
    case MarkdownCallout::Kind::Caution: return QStringLiteral("xmark.octagon");
    }
    return QStringLiteral("info.circle");
}

} // namespace MarkdownCalloutStyle
