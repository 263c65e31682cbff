#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// An optional text of a memo's header that costs no string of its own when it has one of
// the forms this application writes: a memo id ("memo_" and 32 lower-case hexadecimal
// digits of a random UUID, whose 17th digit is 8, 9, a or b) is kept as its 16 bytes, a
// timestamp ("2024-03-05T09:30:00+08:00", or "Z" for the offset) as its packed numbers.
// Any other text is kept as it is. Either way the text read back is exactly the one
// stored, so a header read and written again is unchanged. Sixteen bytes in every form.
//
// Reads like std::optional<QString>, except that the text is made when asked for: `*`,
// value() and value_or() give a QString by value.
class HeaderText {
public:
    HeaderText() noexcept {}
    HeaderText(std::nullopt_t) noexcept {}
    HeaderText(const QString &text);
    // The same from a view, which is copied only when it has no compact form.
    explicit HeaderText(QStringView text);
    HeaderText(const std::optional<QString> &text);
    HeaderText(const HeaderText &other);
    HeaderText(HeaderText &&other) noexcept;
    HeaderText &operator=(const HeaderText &other);
    HeaderText &operator=(HeaderText &&other) noexcept;
    ~HeaderText();

    bool has_value() const { return form() != Form::absent; }
    explicit operator bool() const { return has_value(); }
    void reset();

    QString operator*() const;
    // Lets `text->isEmpty()` read as it does on an optional string.
    struct Arrow {
        QString text;
        const QString *operator->() const { return &text; }
    };
    Arrow operator->() const { return {**this}; }
    QString value() const; // throws std::bad_optional_access when absent
    QString value_or(const QString &fallback) const;
    std::optional<QString> toOptional() const;
    operator std::optional<QString>() const { return toOptional(); }

    // Whether the text has no string of its own.
    bool isCompact() const { return form() == Form::memoId || form() == Form::timestamp; }

    // Exact comparison of the texts (as on std::optional<QString>), without making them.
    friend bool operator==(const HeaderText &a, const HeaderText &b);
    friend bool operator==(const HeaderText &a, const QString &b);
    friend bool operator==(const HeaderText &a, const std::optional<QString> &b);
    friend bool operator==(const HeaderText &a, std::nullopt_t) { return !a.has_value(); }

private:
    // Kept in the top two bits of the second word: those of a memo id are always 10 (the
    // UUID variant), which leaves the other three values for the other forms.
    enum class Form : quint8 { absent = 0, timestamp = 1, memoId = 2, other = 3 };

    Form form() const { return Form(m_words[1] >> 62); }
    const QString &otherText() const { return *reinterpret_cast<const QString *>(m_words[0]); }
    // The compact form of `text` into `words`, or Form::other.
    static Form pack(QStringView text, quint64 (&words)[2]);
    // Keeps `text`, which has no compact form, as it is.
    void keepOther(QString text);
    void copyFrom(const HeaderText &other);

    // Memo id: its digits, 64 bits a word. Timestamp: its packed numbers in the second
    // word. Other: an owned QString's address in the first word.
    quint64 m_words[2] = {0, 0};
};

Q_DECLARE_TYPEINFO(HeaderText, Q_RELOCATABLE_TYPE);
