#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Core/Storage/Backup/CancellationError.h"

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

// Whether `failure` is a CancellationError: work that was stopped, or that the user called
// off, which nobody needs to be told about.
inline bool isCancellation(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Whether a finished future ended so, or was given up without a result.
template <typename T>
bool wasCancelled(QFuture<T> &finished)
{
    try {
        finished.waitForFinished();
        return finished.isCanceled();
    } catch (...) {
        return isCancellation(std::current_exception());
    }
}

} // namespace FutureFailure
