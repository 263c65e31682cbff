/*
 * Maps the stored theme text to a Theme value and each value to its names and palette. current()
 * goes through an atomic cache that is filled from the user defaults on first use, and store()
 * writes the defaults and then the cache. Palettes are built on first request and handed out by
 * reference for the rest of the run.
 */
#include "DesignSystem/DSTheme.h"

#include "Core/Extensions/ColorCode.h"
#include "Core/Extensions/UserDefaults.h"

#include <QVariant>
#include <atomic>

namespace DS {
namespace {

QColor hex(const char *code)
{
    // Text that cannot be read as a colour yields an invalid QColor rather than an error.
    return ColorCode::fromHexLenient(QString::fromLatin1(code)).value_or(QColor());
}

const Palette &morningPalette()
{
    // The colours are matched to the palette's fields by position alone, so both palettes must
    // list them in the same order as Palette declares them.
    static const Palette palette{
        hex("#F6F7F4"), hex("#ECEFEB"), hex("#FFFFFF"), hex("#F1F4F0"), hex("#202420"),
        hex("#6B726B"), hex("#A0A8A0"), hex("#4F7C67"), hex("#E4EDE7"), hex("#DDE3DD"),
        hex("#C44D3F"), hex("#D48C3A"), hex("#4A8C6F"), hex("#7D6CC7"),
    };
    return palette;
}

const Palette &inkPalette()
{
    static const Palette palette{
        hex("#F4F5F7"), hex("#E6E9ED"), hex("#FFFFFF"), hex("#EEF0F3"), hex("#1E2229"),
        hex("#6A717C"), hex("#A1A8B2"), hex("#3A5573"), hex("#E1E7EE"), hex("#D8DDE4"),
        hex("#C44D3F"), hex("#D48C3A"), hex("#4A8C6F"), hex("#6E78A8"),
    };
    return palette;
}

// The stored theme once read: a Theme::Value, or -1 before the first read.
std::atomic<int> cachedTheme{-1};

} // namespace

std::optional<Theme> Theme::fromRawValue(const QString &rawValue)
{
    // Compares against rawValue() itself, so a new theme is recognised once it is in allCases()
    // and has its own raw text.
    for (const Theme theme : allCases())
        if (theme.rawValue() == rawValue)
            return theme;
    return std::nullopt;
}

Theme Theme::fromStoredValue(const QVariant &stored)
{
    // A missing value or one of another type is not converted to text; it gives morning straight
    // away.
    if (stored.typeId() != QMetaType::QString)
        return morning;
    return fromRawValue(stored.toString()).value_or(morning);
}

Theme Theme::current()
{
    int value = cachedTheme.load(std::memory_order_acquire);
    // Theme values start at 0, which leaves -1 free to mean unread.
    if (value < 0) {
        // Two first readers read the same stored text; either may keep it.
        value = fromStoredValue(UserDefaults::standard()->value(storageKey)).value();
        cachedTheme.store(value, std::memory_order_release);
    }
    return Theme(Value(value));
}

void Theme::store(Theme theme)
{
    UserDefaults::standard()->setValue(storageKey, theme.rawValue());
    cachedTheme.store(theme.value(), std::memory_order_release);
}

QList<Theme> Theme::allCases()
{
    return {morning, ink};
}

QString Theme::rawValue() const
{
    // This text is what gets stored: if it is renamed, choices already saved no longer match and
    // fall back to morning.
    return m_value == ink ? QStringLiteral("ink") : QStringLiteral("morning");
}

QString Theme::displayName() const
{
    return m_value == ink ? QStringLiteral("墨蓝石墨") : QStringLiteral("鼠尾草绿");
}

QString Theme::subtitle() const
{
    return m_value == ink ? QStringLiteral("冷静 · 专业") : QStringLiteral("自然 · 清新");
}

const Palette &Theme::palette() const
{
    return m_value == ink ? inkPalette() : morningPalette();
}

} // namespace DS
