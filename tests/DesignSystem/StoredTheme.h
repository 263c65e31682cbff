#pragma once

#include "Core/Extensions/UserDefaults.h"
#include "DesignSystem/DSTheme.h"

#include <QVariant>

// Stores a value under "selectedColorTheme" for one test and removes it afterwards.
class StoredTheme {
public:
    explicit StoredTheme(const QVariant &value)
    {
        if (value.isValid())
            UserDefaults::standard()->setValue(DS::Theme::storageKey, value);
        else
            UserDefaults::standard()->remove(DS::Theme::storageKey);
    }
    ~StoredTheme() { UserDefaults::standard()->remove(DS::Theme::storageKey); }
    StoredTheme(const StoredTheme &) = delete;
    StoredTheme &operator=(const StoredTheme &) = delete;
};
