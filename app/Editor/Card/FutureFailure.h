#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QFuture>
#include <QString>

namespace FutureFailure {

// The text of the error a finished future carries, or empty when it succeeded.
template <typename T>
QString describe(QFuture<T> &finished)
{
    try {
        finished.waitForFinished();
        return {};
    } catch (...) {
        return ZaveloError::describe(std::current_exception());
    }
}

} // namespace FutureFailure
