#pragma once

#include "AI/Records/AIConfig.h"

#include <optional>

// The settings sheet's provider menu: choosing another provider takes its default model and
// base URL (a present text, empty for custom); choosing the current one changes nothing,
// which is an empty result (the sheet then keeps its connection-test message too).
namespace AIProviderSwitch {
std::optional<AIConfig> choose(const AIConfig &config, AIConfig::Provider provider);
}
