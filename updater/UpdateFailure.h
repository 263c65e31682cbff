#pragma once

#include "Core/Extensions/ZaveloError.h"

// The one error of the update checks: its message is the complete text the user sees.
// Errors of the system (reading, copying, starting a tool) pass through as they are.
namespace UpdateInstaller {

class Failure : public ZaveloError {
public:
    using ZaveloError::ZaveloError;
};

} // namespace UpdateInstaller
