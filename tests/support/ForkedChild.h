#pragma once

#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

// Runs `body` in a forked child once `setUp` has prepared the child (namespaces, mounts)
// and returns the body's exit code (128 + the signal for a child killed by one). Nothing
// when the fork fails, `setUp` fails, or the body exits with notPossible: this machine
// cannot give the test what it needs. The child reports through its exit code (and
// standard error), not through test assertions.
namespace ForkedChild {

inline constexpr int notPossible = 77;

inline std::optional<int> run(const std::function<bool()> &setUp, const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0)
        ::_exit(setUp() ? body() : notPossible);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return std::nullopt;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    if (WEXITSTATUS(status) == notPossible)
        return std::nullopt;
    return WEXITSTATUS(status);
}

} // namespace ForkedChild
