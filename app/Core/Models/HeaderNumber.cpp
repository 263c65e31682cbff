/*
 * Keeps an optional 64-bit number in one tagged word and reads it back. The constructors choose
 * between the word itself and an allocation that the object owns. Copies go through toOptional()
 * and so allocate anew, while moves take the address and clear the source.
 */
#include "Core/Models/HeaderNumber.h"

namespace {
constexpr qint64 inlineLimit = qint64(1) << 62;
} // namespace

HeaderNumber::HeaderNumber(qint64 value)
{
    // The tag bit keeps 0 apart from absence: 0 is stored as 1, and 5 as 11, which reads back as
    // 11 >> 1.
    if (value >= -inlineLimit && value < inlineLimit)
        m_word = quint64(value) << 1 | 1;
    else
        m_word = reinterpret_cast<quintptr>(new qint64(value));
}

HeaderNumber::HeaderNumber(const std::optional<qint64> &value)
{
    if (value)
        *this = HeaderNumber(*value);
}

HeaderNumber::HeaderNumber(const HeaderNumber &other) : HeaderNumber(other.toOptional()) {}

HeaderNumber::HeaderNumber(HeaderNumber &&other) noexcept : m_word(other.m_word)
{
    other.m_word = 0;
}

HeaderNumber &HeaderNumber::operator=(const HeaderNumber &other)
{
    if (this != &other)
        *this = HeaderNumber(other);
    return *this;
}

HeaderNumber &HeaderNumber::operator=(HeaderNumber &&other) noexcept
{
    if (this != &other) {
        reset();
        m_word = other.m_word;
        other.m_word = 0;
    }
    return *this;
}

HeaderNumber::~HeaderNumber()
{
    reset();
}

void HeaderNumber::reset()
{
    // An allocated qint64 has an even address, so just a non-zero even word is deleted.
    if (m_word != 0 && !(m_word & 1))
        delete reinterpret_cast<qint64 *>(m_word);
    m_word = 0;
}

qint64 HeaderNumber::operator*() const
{
    if (m_word & 1)
        return qint64(m_word) >> 1;
    return m_word != 0 ? *reinterpret_cast<const qint64 *>(m_word) : 0;
}

qint64 HeaderNumber::value() const
{
    if (!has_value())
        throw std::bad_optional_access();
    return **this;
}

std::optional<qint64> HeaderNumber::toOptional() const
{
    if (!has_value())
        return std::nullopt;
    return **this;
}
