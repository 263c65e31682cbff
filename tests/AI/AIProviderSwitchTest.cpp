/*
 * Pins down what AIProviderSwitch::choose() returns: nothing for the provider already set,
 * otherwise a configuration for the new one. The key and the feature switches carry over, while
 * the model and the address are replaced.
 */
#include "AI/AIProviderSwitch.h"

#include <gtest/gtest.h>

namespace {

using Provider = AIConfig::Provider;

TEST(AIProviderSwitchTest, AnotherProviderTakesItsDefaultsAndTheSameOneChangesNothing)
{
    AIConfig qwen;
    qwen.provider = Provider::qwen;
    qwen.model = QStringLiteral("qwen-max");
    qwen.apiKey = QStringLiteral("k");
    qwen.baseURL = QStringLiteral("https://mine.example");
    qwen.features.beautify = false;

    EXPECT_FALSE(AIProviderSwitch::choose(qwen, Provider::qwen).has_value());

    const auto custom = AIProviderSwitch::choose(qwen, Provider::custom);
    ASSERT_TRUE(custom.has_value());
    EXPECT_EQ(custom->provider, Provider::custom);
    EXPECT_EQ(custom->model, QString());
    EXPECT_EQ(custom->baseURL, std::optional<QString>(QString())) << "present and empty";
    EXPECT_EQ(custom->effectiveBaseURL(), QString());
    EXPECT_EQ(custom->apiKey, "k");
    EXPECT_FALSE(custom->features.beautify);

    // Starts from qwen again, not from the custom result, so the hand-set address must give way to
    // the provider's default.
    const auto doubao = AIProviderSwitch::choose(qwen, Provider::doubao);
    ASSERT_TRUE(doubao.has_value());
    EXPECT_EQ(doubao->model, "doubao-1.5-pro-32k");
    EXPECT_EQ(doubao->baseURL, std::optional<QString>(Provider(Provider::doubao).defaultBaseURL()));
}

} // namespace
