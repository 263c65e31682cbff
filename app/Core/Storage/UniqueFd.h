#pragma once

// Owns one open file descriptor and closes it when it goes out of scope.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }

    // Closes now and gives close(2)'s result: its error can be the first sign of a
    // failed write.
    int close();

private:
    int m_fd;
};
