#pragma once

#include "Core/Extensions/ZaveloError.h"

// An HTTP exchange that ended without a response: Qt's own text for the failure
// (translated when the Qt translations are loaded), or "请求超时。" for a time-out.
class TransportError : public ZaveloError {
public:
    using ZaveloError::ZaveloError;

    static TransportError timedOut() { return TransportError(QStringLiteral("请求超时。")); }
};
