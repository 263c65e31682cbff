#pragma once

#include "Core/Extensions/ZaveloError.h"

// A YAML text that is not well-formed, or a document the writer cannot produce.
// The message names the problem and, for a text, where it is.
class YamlError : public ZaveloError {
public:
    using ZaveloError::ZaveloError;
};
