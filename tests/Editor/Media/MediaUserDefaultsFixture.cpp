/*
 * Registers a global test environment during static initialization; GoogleTest then owns it.
 */
#include "support/PrivateUserDefaultsEnvironment.h"

namespace {
const auto *const registered = ::testing::AddGlobalTestEnvironment(new PrivateUserDefaultsEnvironment);
} // namespace
