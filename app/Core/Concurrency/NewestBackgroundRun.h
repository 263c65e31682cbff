#pragma once

#include "Core/Concurrency/Background.h"

#include <QFuture>
#include <QObject>
#include <optional>
#include <type_traits>
#include <utility>

// Work of one kind that runs on a worker and of which only the newest run counts: run()
// starts the work and hands its result to `answer` on the context's thread, unless a newer
// run() or a drop() came in between. A run whose work throws answers nothing (logged).
// Main thread only; the context must own this object, so an answer never outlives it.
class NewestBackgroundRun {
public:
    NewestBackgroundRun(QObject *context, WorkExecutor &executor);

    template <typename Work, typename Answer>
    void run(Work work, Answer answer)
    {
        using Result = std::invoke_result_t<Work &>;
        const quint64 number = ++m_started;
        m_waiting = true;
        Background::runThen(m_executor, m_context, std::move(work),
                            [this, number, answer = std::move(answer)](QFuture<Result> done) mutable {
                                if (number != m_started)
                                    return;
                                m_waiting = false;
                                if (std::optional<Result> result = resultOf(done))
                                    answer(std::move(*result));
                            });
    }

    // The runs started so far answer nothing.
    void drop();
    // The newest run has not answered yet.
    bool isWaiting() const { return m_waiting; }

private:
    template <typename Result>
    static std::optional<Result> resultOf(QFuture<Result> &done)
    {
        try {
            return done.result();
        } catch (...) {
            logFailure(std::current_exception());
            return std::nullopt;
        }
    }
    static void logFailure(std::exception_ptr error);

    QObject *m_context;
    WorkExecutor &m_executor;
    quint64 m_started = 0;
    bool m_waiting = false;
};
