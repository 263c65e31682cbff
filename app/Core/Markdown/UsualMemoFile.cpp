#include "Core/Markdown/UsualMemoFile.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Markdown/LineCursor.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace UsualMemoFile {

namespace {

constexpr QByteArrayView fence("---");
constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");
constexpr QByteArrayView itemMarker("- ");

// The code point of the UTF-8 sequence at `at`, moving `at` past it; nothing when the bytes
// there are no well-formed sequence.
std::optional<char32_t> takeCodePoint(QByteArrayView bytes, qsizetype &at)
{
    const uchar lead = uchar(bytes[at]);
    const qsizetype length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (at + length > bytes.size() || !bytes.sliced(at, length).isValidUtf8())
        return std::nullopt;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (qsizetype i = 1; i < length; ++i)
        c = c << 6 | (uchar(bytes[at + i]) & 0x3F);
    at += length;
    return c;
}

// Whether the general parser takes the line for blank, by the same test of each character;
// nothing when its bytes are no UTF-8.
std::optional<bool> isBlankLine(QByteArrayView line)
{
    for (qsizetype at = 0; at < line.size();) {
        const std::optional<char32_t> c = takeCodePoint(line, at);
        if (!c)
            return std::nullopt;
        if (!TextKit::isSpaceOrTab(*c))
            return false;
    }
    return true;
}

// Moves `at` past the character there when it stands in a one-line scalar as itself: a
// printable character that YAML takes for no tab, line break or byte order mark. The
// bytes are UTF-8.
bool takeCharacter(QByteArrayView bytes, qsizetype &at)
{
    const uchar lead = uchar(bytes[at]);
    if (lead < 0x80) {
        ++at;
        return lead >= 0x20 && lead < 0x7F;
    }
    const std::optional<char32_t> c = takeCodePoint(bytes, at);
    // Below U+00A0: the C1 controls and NEL, a line break. Beyond: the line and paragraph
    // separators, the byte order mark and the two non-characters YAML refuses.
    return c && *c >= 0xA0 && *c != 0x2028 && *c != 0x2029 && *c != 0xFEFF && *c != 0xFFFE && *c != 0xFFFF;
}

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The bytes of a scalar's text, the scalar being of a usual form: a plain scalar is its own
// text, a quoted one what lies between its quotes, each quote inside doubled.
struct ScalarText {
    QByteArrayView bytes;
    bool doubledQuotes = false;

    QString decoded() const
    {
        return doubledQuotes ? QString::fromUtf8(bytes.toByteArray().replace("''", "'")) : QString::fromUtf8(bytes);
    }
};

// A plain scalar that starts with no indicator, holds no ": " (a mapping), no " #" (a
// comment) and no final ":", and does not read as null.
std::optional<ScalarText> plainScalar(QByteArrayView scalar)
{
    const char first = scalar.front();
    if (uchar(first) < 0x80 && !isAsciiLetterOrDigit(first) && first != '_' && first != '.' && first != '/')
        return std::nullopt;
    if (scalar.back() == ':' || scalar.back() == ' ')
        return std::nullopt;
    for (qsizetype at = 0; at < scalar.size();) {
        const char c = scalar[at];
        if ((c == ':' || c == ' ') && at + 1 < scalar.size() && scalar[at + 1] == (c == ':' ? ' ' : '#'))
            return std::nullopt;
        if (!takeCharacter(scalar, at))
            return std::nullopt;
    }
    if (scalar == "null" || scalar == "Null" || scalar == "NULL")
        return std::nullopt;
    return ScalarText{scalar};
}

// A scalar in single quotes that ends its line.
std::optional<ScalarText> quotedScalar(QByteArrayView scalar)
{
    if (scalar.size() < 2 || scalar.back() != '\'')
        return std::nullopt;
    ScalarText text{scalar.sliced(1, scalar.size() - 2)};
    for (qsizetype at = 0; at < text.bytes.size();) {
        if (text.bytes[at] == '\'') {
            if (at + 1 == text.bytes.size() || text.bytes[at + 1] != '\'')
                return std::nullopt;
            text.doubledQuotes = true;
            at += 2;
        } else if (!takeCharacter(text.bytes, at)) {
            return std::nullopt;
        }
    }
    return text;
}

std::optional<ScalarText> scalarText(QByteArrayView scalar)
{
    return scalar.front() == '\'' ? quotedScalar(scalar) : plainScalar(scalar);
}

std::optional<QString> text(QByteArrayView scalar)
{
    const std::optional<ScalarText> text = scalarText(scalar);
    if (!text)
        return std::nullopt;
    return text->decoded();
}

// Ids and timestamps of the application's own forms are packed straight from their ASCII
// bytes, without a string made for them first.
std::optional<HeaderText> headerText(QByteArrayView scalar)
{
    const std::optional<ScalarText> text = scalarText(scalar);
    if (!text)
        return std::nullopt;
    std::array<char16_t, 64> wide;
    const QByteArrayView bytes = text->bytes;
    if (text->doubledQuotes || bytes.size() > qsizetype(wide.size())
        || !std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return HeaderText(text->decoded());
    std::copy(bytes.begin(), bytes.end(), wide.begin());
    return HeaderText(QStringView(wide.data(), bytes.size()));
}

// A plain decimal whole number without sign or leading zero, or a negative one, short
// enough to fit.
std::optional<qint64> wholeNumber(QByteArrayView scalar)
{
    const QByteArrayView digits = scalar.startsWith('-') ? scalar.sliced(1) : scalar;
    if (digits.isEmpty() || digits.size() > 18 || (digits.front() == '0' && scalar.size() > 1))
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return scalar.startsWith('-') ? -value : value;
}

std::optional<bool> flag(QByteArrayView scalar)
{
    if (scalar == "true")
        return true;
    if (scalar == "false")
        return false;
    return std::nullopt;
}

enum class Field {
    schemaVersion,
    memoId,
    createdAt,
    updatedAt,
    source,
    sourceId,
    time,
    tags,
    mood,
    pinned,
    lockedOnTop,
    attachments,
    attachmentDescriptions,
    originalNames,
};

struct Key {
    QByteArrayView name;
    Field field;
};

constexpr std::array<Key, 14> keys = {{
    {"schema_version", Field::schemaVersion},
    {"id", Field::memoId},
    {"created_at", Field::createdAt},
    {"updated_at", Field::updatedAt},
    {"source", Field::source},
    {"source_id", Field::sourceId},
    {"time", Field::time},
    {"tags", Field::tags},
    {"mood", Field::mood},
    {"pinned", Field::pinned},
    {"lock_on_top", Field::lockedOnTop},
    {"attachments", Field::attachments},
    {"attachment_descriptions", Field::attachmentDescriptions},
    {"original_names", Field::originalNames},
}};

// Where a key of a nested map ends: at the first ": " of a plain key, after the closing
// quote of a quoted one; nothing when the line holds no such key.
std::optional<qsizetype> mapKeyEnd(QByteArrayView entry)
{
    if (!entry.startsWith('\'')) {
        const qsizetype colon = entry.indexOf(": ");
        return colon > 0 ? std::optional<qsizetype>(colon) : std::nullopt;
    }
    for (qsizetype at = 1; at < entry.size(); ++at) {
        if (entry[at] != '\'')
            continue;
        if (at + 1 < entry.size() && entry[at + 1] == '\'') {
            ++at;
            continue;
        }
        return at + 1;
    }
    return std::nullopt;
}

// Reads the header's lines into the memo, key by key. A list's items follow its key as
// "- item" lines, a map's entries as "  key: text" lines.
class HeaderReader {
public:
    explicit HeaderReader(Memo &memo) : m_memo(memo) {}

    bool read(QByteArrayView header)
    {
        if (!header.isValidUtf8())
            return false;
        for (LineCursor<QByteArrayView> lines(header); !lines.atEnd(); lines.next()) {
            const QByteArrayView line = lines.line();
            if (line.startsWith(itemMarker)) {
                if (!m_list || !readItem(line.sliced(itemMarker.size())))
                    return false;
            } else if (line.startsWith(entryIndent)) {
                if (!m_map || !readEntry(line.sliced(entryIndent.size())))
                    return false;
            } else if (!closeBlock() || !readKeyLine(line)) {
                return false;
            }
        }
        return closeBlock() && m_seen != 0;
    }

private:
    static constexpr QByteArrayView entryIndent = "  ";
    // YAML allows a plain key of a map up to 1024 characters; long ones go the general way.
    static constexpr qsizetype longestMapKey = 256;

    bool readKeyLine(QByteArrayView line)
    {
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArrayView name = line.first(colon);
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const Key &k) { return k.name == name; });
        if (key == keys.end())
            return false;
        const quint32 bit = quint32(1) << int(key->field);
        if (m_seen & bit)
            return false; // given twice: the general parser names it
        m_seen |= bit;

        const QByteArrayView rest = line.sliced(colon + 1);
        switch (key->field) {
        case Field::tags:
        case Field::attachments:
            m_list = key->field == Field::tags ? &m_memo.tags : &m_attachments;
            return rest.isEmpty();
        case Field::attachmentDescriptions:
        case Field::originalNames:
            m_map = key->field == Field::attachmentDescriptions ? &m_descriptions : &m_originalNames;
            return rest.isEmpty();
        default:
            if (rest.size() < 2 || rest[0] != ' ' || rest[1] == ' ')
                return false;
            return readValue(key->field, rest.sliced(1));
        }
    }

    // Stores a value that reads in `target`; nothing read refuses the line.
    template <typename Value, typename Target>
    static bool take(std::optional<Value> value, Target &target)
    {
        if (!value)
            return false;
        target = std::move(*value);
        return true;
    }

    bool readValue(Field field, QByteArrayView scalar)
    {
        switch (field) {
        case Field::schemaVersion:
            return take(wholeNumber(scalar), m_memo.schemaVersion);
        case Field::mood:
            return take(wholeNumber(scalar), m_memo.mood);
        case Field::pinned:
            return take(flag(scalar), m_memo.pinned);
        case Field::lockedOnTop:
            return take(flag(scalar), m_memo.lockedOnTop);
        case Field::memoId:
            return take(headerText(scalar), m_memo.memoId);
        case Field::createdAt:
            return take(headerText(scalar), m_memo.createdAt);
        case Field::updatedAt:
            return take(headerText(scalar), m_memo.updatedAt);
        case Field::sourceId: {
            std::optional<HeaderText> value = headerText(scalar);
            if (value)
                m_memo.setSourceId(std::move(*value));
            return value.has_value();
        }
        case Field::source:
            return take(text(scalar), m_memo.source);
        case Field::time:
            return take(text(scalar), m_memo.time);
        default:
            return false;
        }
    }

    bool readItem(QByteArrayView scalar)
    {
        const std::optional<QString> item = scalar.isEmpty() ? std::nullopt : text(scalar);
        if (!item)
            return false;
        m_list->append(*item);
        return true;
    }

    bool readEntry(QByteArrayView entry)
    {
        const std::optional<qsizetype> keyEnd = mapKeyEnd(entry);
        if (!keyEnd || *keyEnd > longestMapKey || !entry.sliced(*keyEnd).startsWith(": "))
            return false;
        const QByteArrayView valueScalar = entry.sliced(*keyEnd + 2);
        if (valueScalar.isEmpty() || valueScalar.front() == ' ')
            return false;
        const std::optional<QString> key = text(entry.first(*keyEnd));
        const std::optional<QString> value = text(valueScalar);
        if (!key || !value || m_map->contains(*key))
            return false; // a key given twice is named by the general parser
        m_map->insert(*key, *value);
        return true;
    }

    // Hands the list or map the last lines gave to the memo; either holds at least one item.
    bool closeBlock()
    {
        const bool holdsItems = (!m_list || !m_list->isEmpty()) && (!m_map || !m_map->isEmpty());
        if (m_list == &m_attachments)
            m_memo.setAttachments(std::move(m_attachments));
        else if (m_map == &m_descriptions)
            m_memo.setAttachmentDescriptions(std::move(m_descriptions));
        else if (m_map == &m_originalNames)
            m_memo.setOriginalNames(std::move(m_originalNames));
        m_list = nullptr;
        m_map = nullptr;
        return holdsItems;
    }

    Memo &m_memo;
    QStringList m_attachments;
    TextMap m_descriptions;
    TextMap m_originalNames;
    QStringList *m_list = nullptr; // the list whose items the lines give
    TextMap *m_map = nullptr; // the map whose entries the lines give
    quint32 m_seen = 0;
};

} // namespace

std::optional<Memo> read(QByteArrayView file, int seqNumber)
{
    LineCursor<QByteArrayView> lines(file);
    if (lines.line() != fence)
        return std::nullopt;
    lines.next();
    const qsizetype headerStart = lines.start();
    while (!lines.atEnd() && lines.line() != fence)
        lines.next();
    if (lines.atEnd())
        return std::nullopt;
    const QByteArrayView header = file.sliced(headerStart, std::max<qsizetype>(0, lines.start() - 1 - headerStart));

    lines.next();
    for (; !lines.atEnd(); lines.next()) {
        const std::optional<bool> blank = isBlankLine(lines.line());
        if (!blank)
            return std::nullopt;
        if (!*blank)
            break;
    }
    const QByteArrayView body = lines.atEnd() ? QByteArrayView() : file.sliced(lines.start());
    if (body.startsWith(byteOrderMark))
        return std::nullopt; // kept by the general parser, dropped by a decoder starting there

    Memo memo;
    memo.seqNumber = seqNumber;
    memo.time = QStringLiteral("00:00");
    if (!HeaderReader(memo).read(header))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    memo.body = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    // The decoder makes room for a character per byte; Chinese takes three bytes a character,
    // and the index keeps every body for as long as it lives.
    memo.body.squeeze();
    return memo;
}

} // namespace UsualMemoFile
