/*
 * Converts tag scopes to fixed texts and back.
 */
#include "Browser/Sidebar/TagScope.h"

namespace TagScopeKit {

QString rawValue(TagScope scope)
{
    switch (scope) {
    case TagScope::all:
        return QStringLiteral("all");
    case TagScope::notes:
        return QStringLiteral("notes");
    case TagScope::personalColumn:
        return QStringLiteral("personalColumn");
    }
    return {};
}

std::optional<TagScope> fromRawValue(const QString &text)
{
    // Compares against rawValue(), so both directions share the same texts. A scope missing from
    // this list could be written but not read back.
    for (TagScope scope : {TagScope::all, TagScope::notes, TagScope::personalColumn}) {
        if (rawValue(scope) == text)
            return scope;
    }
    return std::nullopt;
}

} // namespace TagScopeKit
