/*
 * Registers a PrivateUserDefaultsEnvironment with gtest, which owns it, during static
 * initialisation.
 */
#include "support/PrivateUserDefaultsEnvironment.h"

namespace {
const auto *const installerUserDefaults = ::testing::AddGlobalTestEnvironment(new PrivateUserDefaultsEnvironment);
} // namespace
