#include "Core/Models/HeaderText.h"

#include <array>
#include <cstring>

namespace {

constexpr QStringView memoIdPrefix = u"memo_";
constexpr qsizetype memoIdLength = 5 + 32;
// "2024-03-05T09:30:00" then "Z" or "+08:00" / "-05:00".
constexpr qsizetype timestampLength = 19;
constexpr char16_t timestampPattern[] = u"0000-00-00T00:00:00";

// The value of a lower-case hexadecimal digit, or -1.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

bool packMemoId(QStringView text, quint64 (&bits)[2])
{
    if (text.size() != memoIdLength || !text.startsWith(memoIdPrefix))
        return false;
    bits[0] = bits[1] = 0;
    for (qsizetype i = 0; i < 32; ++i) {
        const int digit = hexDigit(text[memoIdPrefix.size() + i].unicode());
        if (digit < 0)
            return false;
        bits[i / 16] = bits[i / 16] << 4 | quint64(digit);
    }
    return true;
}

QString unpackMemoId(const quint64 (&bits)[2])
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString text(memoIdLength, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    std::memcpy(out, memoIdPrefix.utf16(), memoIdPrefix.size() * sizeof(char16_t));
    out += memoIdPrefix.size();
    for (qsizetype i = 0; i < 32; ++i)
        out[i] = digits[bits[i / 16] >> (60 - 4 * (i % 16)) & 0xf];
    return text;
}

// The digits of a timestamp, seven bits a pair (the year takes two pairs), in the first
// word; the offset's kind (0 "Z", 1 "+", 2 "-") and its two pairs in the second.
bool packTimestamp(QStringView text, quint64 (&bits)[2])
{
    quint64 digits = 0;
    const auto takeDigits = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; i += 2) {
            const char16_t high = text[i].unicode();
            const char16_t low = text[i + 1].unicode();
            if (high < u'0' || high > u'9' || low < u'0' || low > u'9')
                return false;
            digits = digits << 7 | quint64((high - u'0') * 10 + (low - u'0'));
        }
        return true;
    };
    if (text.size() != timestampLength + 1 && text.size() != timestampLength + 6)
        return false;
    for (qsizetype i = 0; i < timestampLength; ++i) {
        if (timestampPattern[i] != u'0' && text[i] != timestampPattern[i])
            return false;
    }
    if (!takeDigits(0, 4) || !takeDigits(5, 7) || !takeDigits(8, 10) || !takeDigits(11, 13) || !takeDigits(14, 16)
        || !takeDigits(17, 19))
        return false;
    bits[0] = digits;
    const char16_t zone = text[timestampLength].unicode();
    if (text.size() == timestampLength + 1) {
        bits[1] = 0;
        return zone == u'Z';
    }
    if ((zone != u'+' && zone != u'-') || text[timestampLength + 3] != u':')
        return false;
    digits = zone == u'+' ? 1 : 2;
    if (!takeDigits(timestampLength + 1, timestampLength + 3) || !takeDigits(timestampLength + 4, timestampLength + 6))
        return false;
    bits[1] = digits;
    return true;
}

QString unpackTimestamp(const quint64 (&bits)[2])
{
    const quint64 zone = bits[1] >> 14;
    QString text(zone == 0 ? timestampLength + 1 : timestampLength + 6, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    std::memcpy(out, timestampPattern, timestampLength * sizeof(char16_t));
    const auto putPair = [](char16_t *at, quint64 pair) {
        at[0] = char16_t(u'0' + pair / 10);
        at[1] = char16_t(u'0' + pair % 10);
    };
    static constexpr std::array<qsizetype, 7> positions = {0, 2, 5, 8, 11, 14, 17};
    for (size_t pair = 0; pair < positions.size(); ++pair)
        putPair(out + positions[pair], bits[0] >> (7 * (positions.size() - 1 - pair)) & 0x7f);
    if (zone == 0) {
        out[timestampLength] = u'Z';
        return text;
    }
    out[timestampLength] = zone == 1 ? u'+' : u'-';
    putPair(out + timestampLength + 1, bits[1] >> 7 & 0x7f);
    out[timestampLength + 3] = u':';
    putPair(out + timestampLength + 4, bits[1] & 0x7f);
    return text;
}

} // namespace

HeaderText::Form HeaderText::pack(QStringView text, quint64 (&bits)[2])
{
    if (packMemoId(text, bits))
        return Form::memoId;
    if (packTimestamp(text, bits))
        return Form::timestamp;
    return Form::other;
}

HeaderText::HeaderText(const QString &text) : m_form(pack(text, m_bits))
{
    if (m_form == Form::other)
        m_other = new QString(text);
}

HeaderText::HeaderText(const std::optional<QString> &text)
{
    if (text)
        *this = HeaderText(*text);
}

HeaderText::HeaderText(const HeaderText &other)
{
    copyFrom(other);
}

HeaderText::HeaderText(HeaderText &&other) noexcept : m_form(other.m_form)
{
    std::memcpy(m_bits, other.m_bits, sizeof m_bits);
    other.m_form = Form::absent;
}

HeaderText &HeaderText::operator=(const HeaderText &other)
{
    if (this != &other) {
        reset();
        copyFrom(other);
    }
    return *this;
}

HeaderText &HeaderText::operator=(HeaderText &&other) noexcept
{
    if (this != &other) {
        reset();
        std::memcpy(m_bits, other.m_bits, sizeof m_bits);
        m_form = other.m_form;
        other.m_form = Form::absent;
    }
    return *this;
}

HeaderText::~HeaderText()
{
    reset();
}

void HeaderText::copyFrom(const HeaderText &other)
{
    if (other.m_form == Form::other)
        m_other = new QString(*other.m_other);
    else
        std::memcpy(m_bits, other.m_bits, sizeof m_bits);
    m_form = other.m_form;
}

void HeaderText::reset()
{
    if (m_form == Form::other)
        delete m_other;
    m_bits[0] = m_bits[1] = 0;
    m_form = Form::absent;
}

QString HeaderText::operator*() const
{
    switch (m_form) {
    case Form::memoId: return unpackMemoId(m_bits);
    case Form::timestamp: return unpackTimestamp(m_bits);
    case Form::other: return *m_other;
    case Form::absent: break;
    }
    return QString();
}

QString HeaderText::value() const
{
    if (!has_value())
        throw std::bad_optional_access();
    return **this;
}

QString HeaderText::value_or(const QString &fallback) const
{
    return has_value() ? **this : fallback;
}

std::optional<QString> HeaderText::toOptional() const
{
    if (!has_value())
        return std::nullopt;
    return **this;
}

bool operator==(const HeaderText &a, const HeaderText &b)
{
    if (a.m_form != b.m_form)
        return false;
    if (a.m_form == HeaderText::Form::other)
        return *a.m_other == *b.m_other;
    return a.m_bits[0] == b.m_bits[0] && a.m_bits[1] == b.m_bits[1];
}

bool operator==(const HeaderText &a, const QString &b)
{
    switch (a.m_form) {
    case HeaderText::Form::absent: return false;
    case HeaderText::Form::other: return *a.m_other == b;
    case HeaderText::Form::memoId:
    case HeaderText::Form::timestamp: break;
    }
    quint64 bits[2] = {0, 0};
    return HeaderText::pack(b, bits) == a.m_form && bits[0] == a.m_bits[0] && bits[1] == a.m_bits[1];
}

bool operator==(const HeaderText &a, const std::optional<QString> &b)
{
    return b ? a == *b : !a.has_value();
}
