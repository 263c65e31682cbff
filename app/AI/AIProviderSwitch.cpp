/*
 * Works on a copy: the API key and feature switches carry over, while provider, model and base URL
 * change together.
 */
#include "AI/AIProviderSwitch.h"

std::optional<AIConfig> AIProviderSwitch::choose(const AIConfig &config, AIConfig::Provider provider)
{
    if (config.provider == provider)
        return std::nullopt;
    AIConfig switched = config;
    switched.provider = provider;
    switched.model = provider.defaultModel();
    switched.baseURL = provider.defaultBaseURL();
    return switched;
}
