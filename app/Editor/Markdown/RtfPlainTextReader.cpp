#include "Editor/Markdown/RtfPlainTextReader.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringDecoder>
#include <memory>

namespace {

constexpr int maximumControlWordLetters = 32;
constexpr int maximumParameterDigits = 10;

// Destinations whose content is no text of the document.
const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "objdata", "header", "headerl", "headerr",
        "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "themedata",
        "colorschememapping", "datastore", "latentstyles", "xmlnstbl", "listtable", "listoverridetable", "rsidtbl",
        "generator", "filetbl", "revtbl", "pgdsctbl", "mmathPr", "bkmkstart", "bkmkend", "xe", "tc", "txe",
        "nonshppict", "shppict", "shpinst", "userprops", "docvar", "private", "atnid", "atnauthor", "annotation",
        "wgrffmtfilter", "pnseclvl", "ftnsep", "ftnsepc", "aftnsep", "aftnsepc", "template"};
    return names;
}

// Control words that stand for one character.
const QHash<QByteArray, QString> &characterWords()
{
    static const QHash<QByteArray, QString> words = {
        {"par", QStringLiteral("\n")},       {"line", QStringLiteral("\n")},   {"sect", QStringLiteral("\n")},
        {"page", QStringLiteral("\n")},      {"row", QStringLiteral("\n")},    {"tab", QStringLiteral("\t")},
        {"cell", QStringLiteral("\t")},      {"emdash", QStringLiteral("—")}, {"endash", QStringLiteral("–")},
        {"bullet", QStringLiteral("•")},     {"lquote", QStringLiteral("‘")}, {"rquote", QStringLiteral("’")},
        {"ldblquote", QStringLiteral("“")},  {"rdblquote", QStringLiteral("”")},
        {"emspace", QStringLiteral("\u2003")}, {"enspace", QStringLiteral("\u2002")},
        {"qmspace", QStringLiteral("\u2005")}, {"zwj", QStringLiteral("\u200D")}, {"zwnj", QStringLiteral("\u200C")},
    };
    return words;
}

// The code page of a font's character set (\fcharsetN); 0 for the document's own.
int codePageForCharset(int charset)
{
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// Gives a name only; whether a converter exists for it is settled in decoder(). Pages without a
// case of their own follow the "windows-N" form, such as 1251 to "windows-1251".
QByteArray encodingName(int codePage)
{
    switch (codePage) {
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 10000: return "macintosh";
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 65001: return "UTF-8";
    case 54936: return "GB18030";
    default: return "windows-" + QByteArray::number(codePage);
    }
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The settings that "{" saves and "}" restores. A nested group starts with a copy, so everything
// inside a skipped group is skipped as well.
struct GroupState {
    bool skip = false;
    bool inFontTable = false;
    int unicodeSkip = 1;
    // The current font number. While it is -1 and the font table has no such entry, the document's
    // code page applies.
    int font = -1;
};

class RtfScanner {
public:
    RtfScanner(const QByteArray &data, const RtfPlainTextReader::Limits &limits) : m_data(data), m_limits(limits) {}

    std::optional<QString> run()
    {
        while (m_pos < m_data.size()) {
            const char c = m_data.at(m_pos);
            if (c == '{') {
                ++m_pos;
                // A fallback does not reach across a brace, so units still owed are forgotten at
                // either end of a group.
                m_pendingUnicodeSkip = 0;
                flushBytes();
                // The document's own brace was removed beforehand and does not count: a limit of 2
                // allows two nested levels inside it. Going deeper gives up the whole result, not
                // just the group.
                if (m_stack.size() >= m_limits.maximumGroupDepth)
                    return std::nullopt;
                m_stack.append(m_state);
            } else if (c == '}') {
                ++m_pos;
                m_pendingUnicodeSkip = 0;
                flushBytes();
                if (m_stack.isEmpty())
                    break; // the document's closing brace
                m_state = m_stack.takeLast();
            } else if (c == '\\') {
                controlSequence();
            } else if (c == '\r' || c == '\n') {
                ++m_pos; // line breaks of the file are no text
            } else {
                ++m_pos;
                // Asked before the skip flag, so that fallback units are counted off in skipped
                // groups too.
                if (consumeUnicodeFallback())
                    continue;
                if (!m_state.skip)
                    addByte(c);
            }
        }
        // Input that ends before its closing brace still yields the text read so far.
        flushBytes();
        return m_text;
    }

private:
    // True when the character unit just read is part of a "\uN" fallback and is dropped.
    bool consumeUnicodeFallback()
    {
        if (m_pendingUnicodeSkip <= 0)
            return false;
        --m_pendingUnicodeSkip;
        return true;
    }

    void controlSequence()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_data.size())
            return;
        const char first = m_data.at(m_pos);
        if (!std::isalpha(static_cast<unsigned char>(first))) {
            controlSymbol(first);
            return;
        }
        const qsizetype start = m_pos;
        // Letters beyond the 32nd are not part of the word and are read as ordinary text
        // afterwards.
        while (m_pos < m_data.size() && m_pos - start < maximumControlWordLetters
               && std::isalpha(static_cast<unsigned char>(m_data.at(m_pos))))
            ++m_pos;
        const QByteArray word = m_data.mid(start, m_pos - start);
        std::optional<qint64> parameter;
        bool negative = false;
        // A "-" is a sign only when a digit follows; otherwise it stays in place as text, as in
        // "\par-".
        if (m_pos < m_data.size() && m_data.at(m_pos) == '-' && m_pos + 1 < m_data.size()
            && std::isdigit(static_cast<unsigned char>(m_data.at(m_pos + 1)))) {
            negative = true;
            ++m_pos;
        }
        qint64 value = 0;
        int digits = 0;
        while (m_pos < m_data.size() && std::isdigit(static_cast<unsigned char>(m_data.at(m_pos)))) {
            // Digits after the tenth are passed over without being added. The value thus stays
            // below 10^10 and cannot overflow 64 bits.
            if (digits < maximumParameterDigits)
                value = value * 10 + (m_data.at(m_pos) - '0');
            ++digits;
            ++m_pos;
        }
        if (digits > 0)
            parameter = negative ? -value : value;
        if (m_pos < m_data.size() && m_data.at(m_pos) == ' ')
            ++m_pos; // the delimiter belongs to the word
        // Handled before any other word, since the data may contain braces and backslashes that
        // would upset the group stack. The length is held between 0 and the bytes left, so a false
        // one cannot move the position out of the input.
        if (word == "bin") {
            // Binary data, whatever it holds, is skipped byte for byte.
            m_pos += std::clamp<qint64>(parameter.value_or(0), 0, m_data.size() - m_pos);
            return;
        }
        // A whole control word counts as one fallback unit, and its effect is dropped with it.
        if (consumeUnicodeFallback())
            return;
        controlWord(word, parameter);
    }

    void controlSymbol(char symbol)
    {
        ++m_pos;
        if (symbol == '\'') {
            const int high = m_pos + 1 < m_data.size() ? hexDigit(m_data.at(m_pos)) : -1;
            const int low = high >= 0 ? hexDigit(m_data.at(m_pos + 1)) : -1;
            // "\'e9" gives 14 * 16 + 9 = 233, which goes through addByte because it may be half of
            // a double-byte character. Without two hex digits only the "\'" is dropped, and what
            // follows is read as ordinary text.
            if (low >= 0) {
                m_pos += 2;
                if (!consumeUnicodeFallback() && !m_state.skip)
                    addByte(char(high * 16 + low));
            }
            return;
        }
        if (consumeUnicodeFallback())
            return;
        switch (symbol) {
        case '*':
            // Marks a destination that readers may ignore if they do not know it. All of them are
            // skipped here, up to the end of the group.
            m_state.skip = true;
            return;
        case '\\':
        case '{':
        case '}':
            if (!m_state.skip)
                addByte(symbol);
            return;
        case '~':
            addText(QStringLiteral("\u00A0"));
            return;
        case '_':
            addText(QStringLiteral("\u2011"));
            return;
        case '\r':
        case '\n':
            // A backslash at a line end is a paragraph break. After CR LF the LF is left for
            // run(), which drops it, so only one line break results.
            addText(QStringLiteral("\n"));
            return;
        default:
            return; // "\-" (optional hyphen) and unknown symbols show nothing
        }
    }

    void controlWord(const QByteArray &word, std::optional<qint64> parameter)
    {
        const int value = int(std::clamp<qint64>(parameter.value_or(0), INT_MIN, INT_MAX));
        // Inside the font table words describe fonts instead of setting the text's state, so "\f1"
        // there must not switch the current font.
        if (m_state.inFontTable) {
            fontTableWord(word, value);
            return;
        }
        // Tested before the skipped destinations, which also list this word, because the table's
        // text is dropped but its words still have to be read.
        if (word == "fonttbl") {
            m_state.inFontTable = true;
            m_state.skip = true;
        } else if (skippedDestinations().contains(word)) {
            m_state.skip = true;
        } else if (word == "u" && parameter) {
            // The parameter is a signed 16-bit number, so values from 32768 up are written
            // negative: -10179 + 65536 is 55357, or 0xD83D. A character beyond U+FFFF comes as two
            // such words, whose surrogates join in the UTF-16 text.
            addText(QString(QChar(char16_t(value < 0 ? value + 65536 : value))));
            m_pendingUnicodeSkip = m_state.unicodeSkip;
        } else if (word == "uc") {
            m_state.unicodeSkip = std::clamp(value, 0, 16);
        } else if (word == "ansicpg" && parameter) {
            switchEncoding([&] { m_defaultCodePage = value; });
        } else if (word == "ansi") {
            switchEncoding([&] { m_defaultCodePage = 1252; });
        } else if (word == "mac") {
            switchEncoding([&] { m_defaultCodePage = 10000; });
        } else if (word == "pc") {
            switchEncoding([&] { m_defaultCodePage = 437; });
        } else if (word == "pca") {
            switchEncoding([&] { m_defaultCodePage = 850; });
        } else if (word == "deff" && parameter) {
            m_defaultFont = value;
            // Also made the current font, so that text before the first "\f" uses the default
            // font's code page. The table may come later, as the page is looked up only when a
            // byte arrives.
            switchEncoding([&] { m_state.font = value; });
        } else if (word == "f" && parameter) {
            switchEncoding([&] { m_state.font = value; });
        } else if (word == "plain") {
            switchEncoding([&] { m_state.font = m_defaultFont; });
        } else if (const auto found = characterWords().constFind(word); found != characterWords().constEnd()) {
            addText(*found);
        }
    }

    void fontTableWord(const QByteArray &word, int value)
    {
        if (word == "f") {
            m_fontTableEntry = value;
        } else if (word == "fcharset") {
            // Character sets without a page of their own add no entry, so their fonts use the
            // document's code page. For charset 204 the entry is 1251.
            if (const int codePage = codePageForCharset(value))
                m_fontCodePages.insert(m_fontTableEntry, codePage);
        } else if (word == "cpg") {
            m_fontCodePages.insert(m_fontTableEntry, value);
        }
    }

    template<typename Change>
    void switchEncoding(Change change)
    {
        // Flushed even if the page turns out the same, so a lead byte before the switch cannot
        // pair with a byte after it.
        flushBytes();
        change();
    }

    int currentCodePage() const
    {
        return m_fontCodePages.value(m_state.font, m_defaultCodePage);
    }

    void addByte(char byte)
    {
        const int codePage = currentCodePage();
        // Keeps each run in a single code page, the one noted in m_bytesCodePage; flushBytes()
        // decodes with that and not with the font current by then.
        if (!m_bytes.isEmpty() && codePage != m_bytesCodePage)
            flushBytes();
        m_bytesCodePage = codePage;
        m_bytes.append(byte);
    }

    void addText(const QString &text)
    {
        if (m_state.skip)
            return;
        flushBytes();
        m_text += text;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_text += decoder(m_bytesCodePage).decode(m_bytes);
        m_bytes.clear();
    }

    QStringDecoder &decoder(int codePage)
    {
        auto found = m_decoders.find(codePage);
        if (found == m_decoders.end()) {
            auto decoder = std::make_shared<QStringDecoder>(encodingName(codePage).constData());
            // An encoding this Qt build does not support falls back to windows-1252, and if that
            // is missing too, to Latin-1, which Qt has built in. The fallback is stored under the
            // requested page, so the search happens once.
            if (!decoder->isValid())
                decoder = std::make_shared<QStringDecoder>("windows-1252");
            if (!decoder->isValid())
                decoder = std::make_shared<QStringDecoder>(QStringConverter::Latin1);
            found = m_decoders.insert(codePage, decoder);
        }
        (*found)->resetState();
        // Reset before each use, since the decoder is shared by all runs of its page and an
        // incomplete character at the end of one must not spill into the next.
        return **found;
    }

    // Only a reference: the bytes must stay alive until run() returns.
    const QByteArray &m_data;
    const RtfPlainTextReader::Limits m_limits;
    qsizetype m_pos = 0;
    GroupState m_state;
    QList<GroupState> m_stack;
    int m_pendingUnicodeSkip = 0;
    // Document-wide, unlike the font: a "}" does not bring back an earlier value.
    int m_defaultCodePage = 1252;
    int m_defaultFont = -1;
    int m_fontTableEntry = -1;
    QHash<int, int> m_fontCodePages;
    QHash<int, std::shared_ptr<QStringDecoder>> m_decoders;
    QByteArray m_bytes;
    int m_bytesCodePage = 1252;
    QString m_text;
};

} // namespace

std::optional<QString> RtfPlainTextReader::plainText(const QByteArray &rtf)
{
    return plainText(rtf, Limits());
}

std::optional<QString> RtfPlainTextReader::plainText(const QByteArray &rtf, const Limits &limits)
{
    // The limit applies to the input as handed in, surrounding white space included.
    if (rtf.size() > limits.maximumBytes)
        return std::nullopt;
    const QByteArray trimmed = rtf.trimmed();
    // Nothing is returned for input that is not RTF, while an RTF document without text gives an
    // empty string.
    if (!trimmed.startsWith("{\\rtf"))
        return std::nullopt;
    // The document group itself is the first brace; the scanner starts inside it.
    return RtfScanner(trimmed.mid(1), limits).run();
}
