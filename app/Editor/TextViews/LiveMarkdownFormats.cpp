/*
 * Turns a resolved text style into the Qt character format that draws it. A request goes first to
 * the formats already made, and only a style not met before has its font, text colour and
 * background worked out and kept. Body font size and tag colours come in through the constructor
 * and are no part of the lookup key, and theme colours are read when a format is made, so a kept
 * format goes on showing the values of that moment.
 */
#include "Editor/TextViews/LiveMarkdownFormats.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSTagColor.h"

namespace {
// Markers drawn a pixel tall, each advancing a hundredth of its width, stay in the text but
// take almost no room. A smaller font is matched at no pixel size at all, which finds the
// colour emoji font for "*" and "#": each of its glyphs is a picture, decoded anew whenever a
// line is laid out.
constexpr qreal hiddenMarkerSize = 1;
constexpr qreal hiddenMarkerSpacingPercent = 1;
constexpr qreal tagBackgroundOpacity = 0.1;

QFont::Weight fontWeight(LiveMarkdownStyle::Weight weight)
{
    switch (weight) {
    case LiveMarkdownStyle::Weight::Medium:
        return QFont::Medium;
    case LiveMarkdownStyle::Weight::Bold:
        return QFont::Bold;
    case LiveMarkdownStyle::Weight::Regular:
        break;
    }
    return QFont::Normal;
}
} // namespace

LiveMarkdownFormats::LiveMarkdownFormats(qreal bodyFontSize, const QMap<QString, QString> &tagColors)
    : m_bodyFontSize(bodyFontSize), m_tagColors(tagColors)
{
}

// Only the body face heeds the style's own point size; monospace and italic always follow the body
// size, and hidden markers ignore the weight too.
QFont LiveMarkdownFormats::font(const LiveMarkdownStyle &style) const
{
    const QFont::Weight weight = fontWeight(style.weight);
    switch (style.face) {
    case LiveMarkdownStyle::Face::Hidden: {
        QFont hidden = DS::Fonts::ui(hiddenMarkerSize);
        hidden.setLetterSpacing(QFont::PercentageSpacing, hiddenMarkerSpacingPercent);
        return hidden;
    }
    case LiveMarkdownStyle::Face::Monospace:
        // One below the body size: a body of 15 gives 14.
        return DS::Fonts::mono(m_bodyFontSize - 1, weight);
    case LiveMarkdownStyle::Face::Italic: {
        QFont italic = DS::Fonts::ui(m_bodyFontSize, weight);
        italic.setItalic(true);
        return italic;
    }
    case LiveMarkdownStyle::Face::Body:
        break;
    }
    return DS::Fonts::ui(style.points.value_or(m_bodyFontSize), weight);
}

QColor LiveMarkdownFormats::tagColor(const QString &tag) const
{
    return DS::tagColor(tag, m_tagColors);
}

// A linear search by whole-style equality, so styles differing only in tag or custom colour get
// separate entries.
QTextCharFormat LiveMarkdownFormats::format(const LiveMarkdownStyle &style) const
{
    for (const auto &[made, format] : m_made) {
        if (made == style)
            return format;
    }
    m_made.append({style, make(style)});
    return m_made.constLast().second;
}

QTextCharFormat LiveMarkdownFormats::make(const LiveMarkdownStyle &style) const
{
    QTextCharFormat format;
    format.setFont(font(style));
    switch (style.foreground) {
    case LiveMarkdownStyle::Foreground::Primary:
        format.setForeground(DS::Colors::primaryText());
        break;
    case LiveMarkdownStyle::Foreground::Tag:
        format.setForeground(tagColor(style.tag));
        break;
    case LiveMarkdownStyle::Foreground::Dimmed:
        format.setForeground(DS::Colors::tertiaryText());
        break;
    case LiveMarkdownStyle::Foreground::Clear:
        // Transparent text still takes up its full width; only the hidden face shrinks it.
        format.setForeground(Qt::transparent);
        break;
    case LiveMarkdownStyle::Foreground::Custom:
        format.setForeground(style.color);
        break;
    }
    switch (style.background) {
    case LiveMarkdownStyle::Background::Tag:
        format.setBackground(DS::Colors::withOpacity(tagColor(style.tag), tagBackgroundOpacity));
        break;
    case LiveMarkdownStyle::Background::Control:
        format.setBackground(DS::Colors::controlBackground());
        break;
    // No background property is set, so whatever lies behind the text shows through.
    case LiveMarkdownStyle::Background::None:
        break;
    }
    return format;
}
