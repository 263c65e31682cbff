#pragma once

#include <QString>
#include <optional>

// Numbered lists continue by themselves in the composer: Return after "1. milk" adds
// "2. ", Return on an empty item takes the line break back. Only the end of the whole text
// counts, not the caret.
namespace AutoNumbering {

struct Step {
    // The text the composer should hold instead of the new one; nothing: keep it.
    std::optional<QString> replacement;
    int nextLineNumber = 1;

    bool operator==(const Step &) const = default;
};

Step after(const QString &oldText, const QString &newText);

} // namespace AutoNumbering
