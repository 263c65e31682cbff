#pragma once

#include "Core/Extensions/ZaveloError.h"

// A keyed record (JSON or YAML) that does not decode: a missing required key or a value of
// the wrong type. The message describes which key and why; callers decide what to show.
class DecodingError : public ZaveloError {
public:
    using ZaveloError::ZaveloError;
};
