#include "Diagrams/Engine/MermaidWebProfile.h"

#include <gtest/gtest.h>

// Run as root (as CI runs), the engine ends the whole process at the first diagram unless
// its renderer sandbox is off; a user's own process keeps it.
TEST(MermaidWebProfileTest, OnlyARootProcessTurnsTheRendererSandboxOff)
{
    const char *name = "QTWEBENGINE_DISABLE_SANDBOX";
    const bool wasSet = qEnvironmentVariableIsSet(name);
    const QByteArray saved = qgetenv(name);
    qunsetenv(name);

    MermaidWebProfile::prepareEngineEnvironment(false);
    EXPECT_FALSE(qEnvironmentVariableIsSet(name));
    MermaidWebProfile::prepareEngineEnvironment(true);
    EXPECT_EQ(qgetenv(name), QByteArray("1"));
    EXPECT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--renderer-process-limit=1"));
    EXPECT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-gpu"));

    if (wasSet)
        qputenv(name, saved);
    else
        qunsetenv(name);
}
