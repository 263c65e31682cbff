/*
 * Maps callout kinds to their lower-case names and default titles through one constant table.
 * Lookups by name search the table, while lookups by kind index into it.
 */
#include "Editor/Markdown/MarkdownCallout.h"

#include <array>

namespace {

struct KindName {
    MarkdownCallout::Kind kind;
    const char16_t *rawValue;
    const char16_t *title;
};

// The entries must stand in the order of the enum, because nameOf() uses the kind's number as the
// index.
constexpr std::array<KindName, 5> kindNames = {{
    {MarkdownCallout::Kind::Note, u"note", u"Note"},
    {MarkdownCallout::Kind::Tip, u"tip", u"Tip"},
    {MarkdownCallout::Kind::Important, u"important", u"Important"},
    {MarkdownCallout::Kind::Warning, u"warning", u"Warning"},
    {MarkdownCallout::Kind::Caution, u"caution", u"Caution"},
}};

const KindName &nameOf(MarkdownCallout::Kind kind)
{
    return kindNames.at(static_cast<size_t>(kind));
}

} // namespace

std::optional<MarkdownCallout::Kind> MarkdownCallout::kindFromRawValue(const QString &rawValue)
{
    // The comparison is exact, so "TIP" finds nothing and callers lower the case first.
    for (const KindName &name : kindNames) {
        if (rawValue == QStringView(name.rawValue))
            return name.kind;
    }
    return std::nullopt;
}

QString MarkdownCallout::rawValue(Kind kind)
{
    return QString::fromUtf16(nameOf(kind).rawValue);
}

QString MarkdownCallout::defaultTitle(Kind kind)
{
    return QString::fromUtf16(nameOf(kind).title);
}
