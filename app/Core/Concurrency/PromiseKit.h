#pragma once

#include <QPromise>
#include <exception>
#include <type_traits>

// Settles a started promise with what a piece of work yields: its value, or the exception
// it threw (so that no exception leaves the thread that ran the work).
namespace PromiseKit {

template <typename Result, typename Work>
void fulfil(QPromise<Result> &promise, Work &work)
{
    try {
        if constexpr (std::is_void_v<Result>)
            work();
        else
            promise.addResult(work());
    } catch (...) {
        promise.setException(std::current_exception());
    }
    promise.finish();
}

} // namespace PromiseKit
