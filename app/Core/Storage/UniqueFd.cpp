/*
 * Closes the owned descriptor, with -1 marking none.
 */
#include "Core/Storage/UniqueFd.h"

#include <unistd.h>

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

int UniqueFd::close()
{
    const int result = ::close(m_fd);
    // Cleared even after a failed close, so the destructor won't close a reused number.
    m_fd = -1;
    return result;
}
