#pragma once

#include <QString>
#include <optional>

// A titled note box of a memo body ("> [!TIP] 标题" and the quote lines after it).
struct MarkdownCallout {
    enum class Kind { Note, Tip, Important, Warning, Caution };

    Kind kind = Kind::Note;
    QString title; // the header text, or the kind's default title
    QString body;  // the following quote lines without their ">", may be empty

    // Exactly "note", "tip", "important", "warning" or "caution".
    static std::optional<Kind> kindFromRawValue(const QString &rawValue);
    static QString rawValue(Kind kind);
    // "Note", "Tip", "Important", "Warning", "Caution".
    static QString defaultTitle(Kind kind);

    friend bool operator==(const MarkdownCallout &, const MarkdownCallout &) = default;
};
