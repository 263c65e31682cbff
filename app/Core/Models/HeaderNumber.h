#pragma once

#include <QtGlobal>
#include <optional>

// An optional whole number of a memo's header (its schema version, its mood) in eight
// bytes: any number up to 2^62 in size is kept in the word itself, a larger one apart.
// Reads like std::optional<qint64>.
class HeaderNumber {
public:
    HeaderNumber() noexcept {}
    HeaderNumber(std::nullopt_t) noexcept {}
    HeaderNumber(qint64 value);
    HeaderNumber(const std::optional<qint64> &value);
    HeaderNumber(const HeaderNumber &other);
    HeaderNumber(HeaderNumber &&other) noexcept;
    HeaderNumber &operator=(const HeaderNumber &other);
    HeaderNumber &operator=(HeaderNumber &&other) noexcept;
    ~HeaderNumber();

    bool has_value() const { return m_word != 0; }
    explicit operator bool() const { return has_value(); }
    void reset();

    qint64 operator*() const;
    qint64 value() const; // throws std::bad_optional_access when absent
    qint64 value_or(qint64 fallback) const { return has_value() ? **this : fallback; }
    std::optional<qint64> toOptional() const;
    operator std::optional<qint64>() const { return toOptional(); }

    friend bool operator==(const HeaderNumber &a, const HeaderNumber &b) { return a.toOptional() == b.toOptional(); }
    friend bool operator==(const HeaderNumber &a, qint64 b) { return a.toOptional() == b; }
    friend bool operator==(const HeaderNumber &a, const std::optional<qint64> &b) { return a.toOptional() == b; }
    friend bool operator==(const HeaderNumber &a, std::nullopt_t) { return !a.has_value(); }

private:
    // 0: absent; lowest bit set: the number in the other 63 bits; otherwise the address of
    // an owned qint64.
    quint64 m_word = 0;
};

Q_DECLARE_TYPEINFO(HeaderNumber, Q_RELOCATABLE_TYPE);
