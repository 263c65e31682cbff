#pragma once

#include "AI/Records/AIConfig.h"
#include "AI/Records/TTSConfig.h"
#include "Core/Feishu/Records/FeishuConfig.h"
#include "Core/Models/DisplayConfig.h"
#include "Import/Records/DedaoConfig.h"

// The five configuration records the application runs with, secrets included. The defaults
// are what a test root, or a missing or unreadable file, gives.
struct AppConfiguration {
    AIConfig aiConfig = AIConfig::defaultConfig();
    TTSConfig ttsConfig = TTSConfig::defaultConfig();
    DisplayConfig displayConfig = DisplayConfig::defaultConfig();
    FeishuConfig feishuConfig = FeishuConfig::defaultConfig();
    DedaoConfig dedaoConfig = DedaoConfig::defaultConfig();

    bool operator==(const AppConfiguration &) const = default;
};
