#pragma once

#include "DesignSystem/DSTheme.h"

// Stores a theme for one test and the default theme afterwards.
class StoredTheme {
public:
    explicit StoredTheme(DS::Theme theme) { DS::Theme::store(theme); }
    ~StoredTheme() { DS::Theme::store(DS::Theme::morning); }
    StoredTheme(const StoredTheme &) = delete;
    StoredTheme &operator=(const StoredTheme &) = delete;
};
