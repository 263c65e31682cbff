/*
 * Maps link display modes to their stored words and back; fromStoredValue() searches allCases(),
 * so a mode missing from that list could be written but not read.
 */
#include "Core/Models/LinkDisplayMode.h"

namespace LinkDisplayModeKit {

QString storedValue(LinkDisplayMode mode)
{
    switch (mode) {
    case LinkDisplayMode::text:
        return QStringLiteral("text");
    case LinkDisplayMode::card:
        return QStringLiteral("card");
    }
    // Reached just for a number that is none of the enumerators.
    return QString();
}

std::optional<LinkDisplayMode> fromStoredValue(const QString &value)
{
    for (const LinkDisplayMode mode : allCases()) {
        if (storedValue(mode) == value)
            return mode;
    }
    return std::nullopt;
}

QList<LinkDisplayMode> allCases()
{
    return {LinkDisplayMode::text, LinkDisplayMode::card};
}

} // namespace LinkDisplayModeKit
