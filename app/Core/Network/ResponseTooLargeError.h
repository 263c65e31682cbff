#pragma once

#include "Core/Extensions/ZaveloError.h"

// An HTTP response whose body passed the size the caller accepts; the exchange was aborted.
class ResponseTooLargeError : public ZaveloError {
public:
    ResponseTooLargeError() : ZaveloError(QStringLiteral("响应超过大小上限。")) {}
};
