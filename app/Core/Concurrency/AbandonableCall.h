#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// A call that cannot be interrupted once it has begun (a library's last pass over a whole
// recording, say), run so that a stop need not wait for it: the call runs on a thread of its
// own while the calling thread waits, looking every `pollInterval` whether it is asked to
// stop. Asked, the caller goes on at once and the call is abandoned: it ends on its thread,
// which nothing waits for (neither the worker pool's drain nor a teardown), and its answer
// is dropped. The call must therefore own everything it touches (take its inputs by value)
// and touch nothing the process frees on its way out; between its steps it may give up
// early once its Abandonment says so.
class AbandonableCall {
public:
    // Whether the caller has stopped waiting; safe from any thread.
    class Abandonment {
    public:
        explicit Abandonment(std::shared_ptr<const std::atomic<bool>> abandoned) : m_abandoned(std::move(abandoned)) {}
        bool isAbandoned() const { return m_abandoned->load(std::memory_order_acquire); }

    private:
        std::shared_ptr<const std::atomic<bool>> m_abandoned;
    };
    // Asked on the calling thread while it waits.
    using StopRequest = std::function<bool()>;

    static constexpr std::chrono::milliseconds pollInterval{100};

    // The call's value, or none when `stop` answered true before the call had ended. What the
    // call threw is thrown here.
    template <typename Call>
    static auto run(Call call, const StopRequest &stop)
        -> std::optional<std::invoke_result_t<Call &, const Abandonment &>>
    {
        using Result = std::invoke_result_t<Call &, const Abandonment &>;
        static_assert(!std::is_void_v<Result>, "a call gives a value");
        // Shared with the call's thread, which may outlive the wait.
        auto answer = std::make_shared<std::optional<Result>>();
        const bool ended =
            runErased([answer, call = std::move(call)](
                          const Abandonment &abandonment) mutable { answer->emplace(call(abandonment)); },
                      stop);
        if (!ended)
            return std::nullopt;
        return std::move(*answer);
    }

private:
    // True once `call` has ended (rethrowing what it threw), false when `stop` answered true
    // first.
    static bool runErased(std::function<void(const Abandonment &)> call, const StopRequest &stop);
};
