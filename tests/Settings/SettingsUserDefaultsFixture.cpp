/*
 * Hands googletest a global environment, set up before the first test runs and deleted by
 * googletest.
 */
#include "support/PrivateUserDefaultsEnvironment.h"

namespace {
const auto *const settingsUserDefaults = ::testing::AddGlobalTestEnvironment(new PrivateUserDefaultsEnvironment);
} // namespace
