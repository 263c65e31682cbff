#pragma once

#include <QList>
#include <QString>
#include <optional>

// How URLs in a memo body are shown.
enum class LinkDisplayMode {
    text, // kept in the body, drawn as clickable text in the link colour
    card, // taken out of the body and shown below it as chips with an icon and the domain
};

namespace LinkDisplayModeKit {
// "text" or "card", as stored in the display configuration.
QString storedValue(LinkDisplayMode mode);
// The mode stored as `value`, or nothing for any other text.
std::optional<LinkDisplayMode> fromStoredValue(const QString &value);
QList<LinkDisplayMode> allCases();
} // namespace LinkDisplayModeKit
