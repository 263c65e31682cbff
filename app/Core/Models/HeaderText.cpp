/*
 * Turns header texts into two words and back, without allocating for the two compact forms. A
 * constructor calls pack(), which tries the memo id and then the timestamp; text that fits neither
 * goes to keepOther(), which allocates a string. From then on the top two bits of the second word
 * decide how operator* rebuilds the text, how equality compares and whether reset() has a string
 * to delete. Copying gives the new object a string of its own, while moving hands the address over
 * and leaves the source absent.
 */
#include "Core/Models/HeaderText.h"

#include <cstring>

namespace {

constexpr QStringView memoIdPrefix = u"memo_";
constexpr qsizetype memoIdLength = 5 + 32;
// "2024-03-05T09:30:00" then "Z" or "+08:00" / "-05:00".
constexpr qsizetype timestampLength = 19;
constexpr char16_t timestampPattern[] = u"0000-00-00T00:00:00";
constexpr quint64 formShift = 62;
constexpr quint64 payloadMask = (quint64(1) << formShift) - 1;
constexpr quint64 zoneBits = 15;

// The value of a lower-case hexadecimal digit, or -1.
int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// The 32 digits as two words; the second's top bits are 10 exactly when the 17th digit is
// 8, 9, a or b.
bool packMemoId(QStringView text, quint64 (&words)[2])
{
    // The length has to be settled before the loop, which reads 32 characters past the prefix
    // without checking again.
    if (text.size() != memoIdLength || !text.startsWith(memoIdPrefix))
        return false;
    quint64 digits[2] = {0, 0};
    for (qsizetype i = 0; i < 32; ++i) {
        const int digit = hexDigit(text[memoIdPrefix.size() + i].unicode());
        if (digit < 0)
            return false;
        // Each digit pushes the earlier ones up four bits, so digits 0 to 15 fill the first word
        // and 16 to 31 the second, the first of each ending in the top four bits.
        digits[i / 16] = digits[i / 16] << 4 | quint64(digit);
    }
    // These two bits double as the form mark and must equal Form::memoId; an id whose 17th digit
    // is 7 (0111) fails here and is kept as a string.
    if (digits[1] >> formShift != 2)
        return false;
    words[0] = digits[0];
    words[1] = digits[1];
    return true;
}

QString unpackMemoId(const quint64 (&words)[2])
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    QString text(memoIdLength, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    std::memcpy(out, memoIdPrefix.utf16(), memoIdPrefix.size() * sizeof(char16_t));
    out += memoIdPrefix.size();
    // Digits come out from the top down: i = 0 shifts by 60, i = 15 by 0, and i = 16 starts again
    // at 60 in the second word.
    for (qsizetype i = 0; i < 32; ++i)
        out[i] = digits[words[i / 16] >> (60 - 4 * (i % 16)) & 0xf];
    return text;
}

// The fourteen digits of the date and time as one decimal number (below 2^47), then the
// offset as its kind (0 "Z", 1 "+", 2 "-") times 10000 plus its four digits (below 2^15).
bool packTimestamp(QStringView text, quint64 (&words)[2])
{
    // A match has 20 characters with Z or 25 with a signed offset; this also keeps the indexes
    // used below inside the text.
    if (text.size() != timestampLength + 1 && text.size() != timestampLength + 6)
        return false;
    quint64 number = 0;
    const auto takeDigits = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            number = number * 10 + (c - u'0');
        }
        return true;
    };
    // Characters are tested for being digits, not for forming a possible date, so
    // 2024-99-99T00:00:00Z packs as well and reads back unchanged.
    for (qsizetype i = 0; i < timestampLength; ++i) {
        const bool digitWanted = timestampPattern[i] == u'0';
        if (digitWanted ? !takeDigits(i, i + 1) : text[i] != timestampPattern[i])
            return false;
    }
    const quint64 dateTime = number;
    // takeDigits() adds to this same variable, so the offset has to start again from zero.
    number = 0;
    const char16_t zone = text[timestampLength].unicode();
    if (text.size() == timestampLength + 1) {
        if (zone != u'Z')
            return false;
    } else {
        if ((zone != u'+' && zone != u'-') || text[timestampLength + 3] != u':'
            || !takeDigits(timestampLength + 1, timestampLength + 3)
            || !takeDigits(timestampLength + 4, timestampLength + 6))
            return false;
        // +08:00 gives 800 + 10000 = 10800 and -05:00 gives 500 + 20000 = 20500. The kind keeps
        // +00:00 (10000) apart from Z (0), so each reads back as written.
        number += (zone == u'+' ? 1 : 2) * 10000;
    }
    words[0] = 0;
    // 47 bits of date and time and 15 of offset fill the 62 bits below the form mark, which stays
    // 0 here for pack() to set.
    words[1] = dateTime << zoneBits | number;
    return true;
}

QString unpackTimestamp(quint64 packed)
{
    const quint64 zone = packed & ((quint64(1) << zoneBits) - 1);
    quint64 dateTime = packed >> zoneBits;
    const quint64 zoneKind = zone / 10000;
    QString text(zoneKind == 0 ? timestampLength + 1 : timestampLength + 6, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    // Going backwards, each remainder by 10 is the last digit not yet written, and leading zeros
    // come out by themselves.
    for (qsizetype i = timestampLength - 1; i >= 0; --i) {
        if (timestampPattern[i] == u'0') {
            out[i] = char16_t(u'0' + dateTime % 10);
            dateTime /= 10;
        } else {
            out[i] = timestampPattern[i];
        }
    }
    if (zoneKind == 0) {
        out[timestampLength] = u'Z';
        return text;
    }
    const quint64 offset = zone % 10000;
    out[timestampLength] = zoneKind == 1 ? u'+' : u'-';
    out[timestampLength + 1] = char16_t(u'0' + offset / 1000);
    out[timestampLength + 2] = char16_t(u'0' + offset / 100 % 10);
    out[timestampLength + 3] = u':';
    out[timestampLength + 4] = char16_t(u'0' + offset / 10 % 10);
    out[timestampLength + 5] = char16_t(u'0' + offset % 10);
    return text;
}

} // namespace

HeaderText::Form HeaderText::pack(QStringView text, quint64 (&words)[2])
{
    // A memo id needs no mark added, since its own top bits already are the mark. The two forms
    // differ in length, so the order of the attempts does not affect the result.
    if (packMemoId(text, words))
        return Form::memoId;
    if (packTimestamp(text, words)) {
        words[1] |= quint64(Form::timestamp) << formShift;
        return Form::timestamp;
    }
    return Form::other;
}

HeaderText::HeaderText(const QString &text)
{
    if (pack(text, m_words) == Form::other)
        keepOther(text);
}

HeaderText::HeaderText(QStringView text)
{
    if (pack(text, m_words) == Form::other)
        keepOther(text.toString());
}

void HeaderText::keepOther(QString text)
{
    // The object must not own a string yet, because the first word is overwritten without freeing
    // anything.
    m_words[0] = reinterpret_cast<quintptr>(new QString(std::move(text)));
    m_words[1] = quint64(Form::other) << formShift;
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

HeaderText::HeaderText(HeaderText &&other) noexcept
{
    std::memcpy(m_words, other.m_words, sizeof m_words);
    other.m_words[0] = other.m_words[1] = 0;
}

HeaderText &HeaderText::operator=(const HeaderText &other)
{
    // reset() has to run before the words are overwritten, or an owned string would leak. On
    // self-assignment it would delete the very string about to be copied, hence the test.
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
        std::memcpy(m_words, other.m_words, sizeof m_words);
        // Clearing the source makes it absent; otherwise its destructor would delete the string
        // that now belongs here.
        other.m_words[0] = other.m_words[1] = 0;
    }
    return *this;
}

HeaderText::~HeaderText()
{
    reset();
}

void HeaderText::copyFrom(const HeaderText &other)
{
    std::memcpy(m_words, other.m_words, sizeof m_words);
    // The address just copied still belongs to the other object; without a new string both
    // destructors would delete the same one.
    if (other.form() == Form::other)
        m_words[0] = reinterpret_cast<quintptr>(new QString(other.otherText()));
}

void HeaderText::reset()
{
    if (form() == Form::other)
        delete &otherText();
    m_words[0] = m_words[1] = 0;
}

QString HeaderText::operator*() const
{
    switch (form()) {
    case Form::memoId: return unpackMemoId(m_words);
    // The mask drops the form bits, which would otherwise be read as part of the date number.
    case Form::timestamp: return unpackTimestamp(m_words[1] & payloadMask);
    case Form::other: return otherText();
    case Form::absent: break;
    }
    // An absent text reads as a null string here, whereas value() throws.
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
    if (a.form() == HeaderText::Form::other && b.form() == HeaderText::Form::other)
        return a.otherText() == b.otherText();
    // Other texts never have a compact form, so the forms differ or the words tell.
    return a.m_words[0] == b.m_words[0] && a.m_words[1] == b.m_words[1];
}

bool operator==(const HeaderText &a, const QString &b)
{
    switch (a.form()) {
    case HeaderText::Form::absent: return false;
    case HeaderText::Form::other: return a.otherText() == b;
    case HeaderText::Form::memoId:
    case HeaderText::Form::timestamp: break;
    }
    // Packing the string is enough: equal texts of a compact form give equal words, and a string
    // without one yields Form::other, which cannot match the form at this point.
    quint64 words[2] = {0, 0};
    return HeaderText::pack(b, words) == a.form() && words[0] == a.m_words[0] && words[1] == a.m_words[1];
}

bool operator==(const HeaderText &a, const std::optional<QString> &b)
{
    // Absence equals nullopt but not a present empty string.
    return b ? a == *b : !a.has_value();
}
