#pragma once

#include "DesignSystem/DSPalette.h"

#include <QList>
#include <QString>
#include <optional>

namespace DS {

// A colour theme of the window. The chosen one is kept in the user defaults under
// "selectedColorTheme"; any other stored text, or none, means morning.
//
// Views ask for the current theme many times per frame, so it is read from the user
// defaults once and then kept in memory; store() updates both. Write the theme only
// through store(), so the next access sees the change.
class Theme {
public:
    enum Value { morning, ink };

    static inline const QString storageKey = QStringLiteral("selectedColorTheme");

    constexpr Theme(Value value) : m_value(value) {}

    // Exact match of the raw value ("morning", "ink"); anything else gives no theme.
    static std::optional<Theme> fromRawValue(const QString &rawValue);
    // The theme a stored user-default value stands for.
    static Theme fromStoredValue(const QVariant &stored);
    // The theme stored in the user defaults. Any thread.
    static Theme current();
    // Writes the theme to the user defaults; current() gives it from now on.
    static void store(Theme theme);
    // In the order the settings list them.
    static QList<Theme> allCases();

    Value value() const { return m_value; }
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString displayName() const;
    QString subtitle() const;
    const Palette &palette() const;

    bool operator==(const Theme &other) const = default;

private:
    Value m_value;
};

} // namespace DS
