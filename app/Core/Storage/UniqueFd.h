#pragma once

#include <utility>

// Owns one open file descriptor and closes it when it goes out of scope.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    UniqueFd(UniqueFd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

    // Hands the descriptor to the caller, who closes it from now on.
    int release() { return std::exchange(m_fd, -1); }

    // Closes now and gives close(2)'s result: its error can be the first sign of a
    // failed write.
    int close();

private:
    int m_fd;
};
