/*
 * Turns a YAML text into a YamlNode tree by pulling events from libyaml. readStream() follows the
 * stream from start to end and lets readNode() build the root, which calls itself for nested
 * items, keys and values. A finished anchored node is stored, and an alias receives a copy of it,
 * so the tree holds no references. Nesting depth and a running node count limit the growth;
 * passing a limit ends the read with YamlError, as a syntax error does.
 */
#include "Core/Yaml/YamlReader.h"

#include "Core/Yaml/YamlError.h"

#include <QByteArray>
#include <QStringDecoder>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>
#include <yaml.h>

namespace {

// Guards against documents that would exhaust the stack or the memory: nesting this
// deep or this many nodes after alias expansion are not something a person writes.
constexpr int maxDepth = 512;
constexpr qsizetype maxNodes = 250'000;

// QString::fromUtf8 takes a leading U+FEFF for a byte-order mark and drops it; in a scalar
// it is part of the text. The decoder that keeps it runs only for such texts.
QString fromUtf8(const yaml_char_t *text, size_t length)
{
    // The length is passed along because a double-quoted scalar may contain a NUL through an
    // escape, where strlen() would cut it off.
    const QByteArrayView utf8(reinterpret_cast<const char *>(text), static_cast<qsizetype>(length));
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

QString fromUtf8(const yaml_char_t *text)
{
    // libyaml gives a null pointer for an absent tag. It becomes an empty string, which YamlNode
    // takes as "no tag".
    return text ? fromUtf8(text, std::strlen(reinterpret_cast<const char *>(text))) : QString();
}

YamlNode::ScalarStyle styleOf(yaml_scalar_style_t style)
{
    switch (style) {
    case YAML_SINGLE_QUOTED_SCALAR_STYLE:
        return YamlNode::ScalarStyle::singleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE:
        return YamlNode::ScalarStyle::doubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE:
        return YamlNode::ScalarStyle::literal;
    case YAML_FOLDED_SCALAR_STYLE:
        return YamlNode::ScalarStyle::folded;
    default:
        return YamlNode::ScalarStyle::plain;
    }
}

// Every memo header repeats the same keys: each thread keeps the texts of the plain keys
// it read last and hands out shared copies instead of decoding and allocating them again.
class RecentKeys {
public:
    QString text(const yaml_char_t *utf8, size_t length)
    {
        // Long keys bypass the store in both directions, which bounds the memory a thread keeps
        // and the cost of the comparisons. The limit is in UTF-8 bytes, not characters.
        if (length > maxLength)
            return fromUtf8(utf8, length);
        const std::string_view key(reinterpret_cast<const char *>(utf8), length);
        for (const Entry &entry : m_entries) {
            if (entry.utf8 == key)
                return entry.text;
        }
        QString text = fromUtf8(utf8, length);
        // Once 32 keys are held, the slots are overwritten in turn: the 33rd new key replaces slot
        // 0, the 34th slot 1, and after slot 31 it starts over. A hit does not move a key back in
        // that order.
        if (m_entries.size() < capacity)
            m_entries.push_back({std::string(key), text});
        else
            m_entries[m_next++ % capacity] = {std::string(key), text};
        return text;
    }

private:
    static constexpr size_t maxLength = 32;
    static constexpr size_t capacity = 32;
    struct Entry {
        std::string utf8;
        QString text;
    };
    std::vector<Entry> m_entries;
    size_t m_next = 0;
};

// One store per thread needs no lock, and it outlives a single read, so later texts on the same
// thread profit from it.
RecentKeys &recentKeys()
{
    thread_local RecentKeys keys;
    return keys;
}

// Guards the shortcut in readKey(), which records no anchor and assumes an empty tag and the plain
// style. A key with any of these would lose it there.
bool isPlainUntaggedScalar(const yaml_event_t &event)
{
    return event.type == YAML_SCALAR_EVENT && !event.data.scalar.anchor && !event.data.scalar.tag
        && event.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
}

// Owns the memory libyaml allocates for one event and frees it when the scope is left, also by an
// exception. Copying is forbidden because two owners would free the same memory.
class Event {
public:
    Event() = default;
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;
    ~Event() { yaml_event_delete(&event); }

    // Zeroed, so that deleting an event that was never filled does nothing.
    yaml_event_t event{};
};

// One pass of libyaml's parser over one text.
class EventParser {
public:
    explicit EventParser(const QString &text) : m_utf8(text.toUtf8())
    {
        // A throw here means the destructor does not run, so yaml_parser_delete() meets only a
        // parser that was initialized.
        if (!yaml_parser_initialize(&m_parser))
            throw YamlError(QStringLiteral("无法启动 YAML 解析器"));
        yaml_parser_set_input_string(&m_parser, reinterpret_cast<const unsigned char *>(m_utf8.constData()),
                                     static_cast<size_t>(m_utf8.size()));
    }
    EventParser(const EventParser &) = delete;
    EventParser &operator=(const EventParser &) = delete;
    ~EventParser() { yaml_parser_delete(&m_parser); }

    YamlNode readStream()
    {
        expect(YAML_STREAM_START_EVENT);
        // Stays a null scalar if the stream ends without a document, so an empty text reads as
        // null.
        YamlNode document;
        bool haveDocument = false;
        for (;;) {
            Event event;
            next(event);
            if (event.event.type == YAML_STREAM_END_EVENT)
                return document;
            // The event just read opens another document, since the stream's end was handled
            // above.
            if (haveDocument)
                throw YamlError(QStringLiteral("YAML 文本只能包含一个文档"));
            Event root;
            next(root);
            document = readNode(root, 0);
            expect(YAML_DOCUMENT_END_EVENT);
            haveDocument = true;
        }
    }

private:
    // Needs an unused Event for each call: libyaml overwrites the struct without freeing what it
    // held. That is why the loops declare theirs inside the body.
    void next(Event &event)
    {
        if (!yaml_parser_parse(&m_parser, &event.event))
            throw syntaxError();
    }

    void expect(yaml_event_type_t type)
    {
        Event event;
        next(event);
        if (event.event.type != type)
            throw YamlError(QStringLiteral("YAML 文本结构异常"));
    }

    YamlError syntaxError() const
    {
        QString problem = QString::fromUtf8(m_parser.problem ? m_parser.problem : "unknown problem");
        if (m_parser.context)
            problem = QString::fromUtf8(m_parser.context) + QStringLiteral(", ") + problem;
        return YamlError(QStringLiteral("YAML 格式错误（第 %1 行，第 %2 列）：%3")
                             .arg(m_parser.problem_mark.line + 1)
                             .arg(m_parser.problem_mark.column + 1)
                             .arg(problem));
    }

    void count(qsizetype nodes)
    {
        m_nodeCount += nodes;
        if (m_nodeCount > maxNodes)
            throw YamlError(QStringLiteral("YAML 文档展开后过大"));
    }

    // Expects the node's first event already fetched, and consumes the rest up to the matching end
    // event. The root has depth 0, so depth 512 still passes and 513 throws.
    YamlNode readNode(Event &event, int depth)
    {
        if (depth > maxDepth)
            throw YamlError(QStringLiteral("YAML 嵌套层数过多"));
        // The difference to the count at the end is the node's expanded size: a list of two
        // scalars gives 1 + 2 = 3.
        const qsizetype countBefore = m_nodeCount;
        // Points into the caller's event, which stays alive until this call returns.
        const yaml_char_t *anchor = nullptr;
        YamlNode node;
        switch (event.event.type) {
        case YAML_ALIAS_EVENT: {
            const QByteArray name(reinterpret_cast<const char *>(event.event.data.alias.anchor));
            const auto found = m_anchors.find(name);
            // Also met when a node refers to itself, as in `&a [*a]`: its anchor is not recorded
            // until the list is complete.
            if (found == m_anchors.end())
                throw YamlError(QStringLiteral("YAML 别名“%1”没有对应的锚点").arg(QString::fromUtf8(name)));
            // Charged before the copy is made, so an oversized expansion throws without being
            // built.
            count(found->second.size);
            return found->second.node;
        }
        case YAML_SCALAR_EVENT: {
            const auto &scalar = event.event.data.scalar;
            anchor = scalar.anchor;
            count(1);
            node = YamlNode::scalar(fromUtf8(scalar.value, scalar.length), fromUtf8(scalar.tag), styleOf(scalar.style));
            break;
        }
        case YAML_SEQUENCE_START_EVENT: {
            anchor = event.event.data.sequence_start.anchor;
            count(1);
            node = YamlNode::sequence();
            for (;;) {
                Event item;
                next(item);
                if (item.event.type == YAML_SEQUENCE_END_EVENT)
                    break;
                node.append(readNode(item, depth + 1));
            }
            break;
        }
        case YAML_MAPPING_START_EVENT: {
            anchor = event.event.data.mapping_start.anchor;
            count(1);
            node = YamlNode::mapping();
            for (;;) {
                Event key;
                next(key);
                if (key.event.type == YAML_MAPPING_END_EVENT)
                    break;
                // The shortcut omits the depth check, but the value that follows is read at the
                // same depth and makes it.
                YamlNode keyNode = isPlainUntaggedScalar(key.event) ? readKey(key) : readNode(key, depth + 1);
                // libyaml reports an omitted value as an empty plain scalar, so each key is
                // followed by a value event, and `a:` reads as null.
                Event value;
                next(value);
                node.insert(std::move(keyNode), readNode(value, depth + 1));
            }
            break;
        }
        default:
            throw YamlError(QStringLiteral("YAML 文本结构异常"));
        }
        // The anchor is recorded after its node is complete, as YAML requires.
        if (anchor)
            m_anchors[QByteArray(reinterpret_cast<const char *>(anchor))] = {node, m_nodeCount - countBefore};
        return node;
    }

    // A plain mapping key without tag or anchor, read as readNode() would.
    YamlNode readKey(Event &event)
    {
        count(1);
        const auto &scalar = event.event.data.scalar;
        return YamlNode::scalar(recentKeys().text(scalar.value, scalar.length), QString(),
                                YamlNode::ScalarStyle::plain);
    }

    struct Anchored {
        YamlNode node;
        // Nodes with nested aliases expanded. If `a` is a list of 9 scalars, its size is 10; a
        // list of 9 aliases to `a` then has 1 + 9 * 10 = 91.
        qsizetype size = 0;
    };

    // libyaml reads from this buffer without copying it, so it must live, unchanged, as long as
    // the parser.
    QByteArray m_utf8;
    yaml_parser_t m_parser;
    // Keys are copies of the names, since the events that carry them are freed early. A reused
    // anchor name replaces the stored node, so an alias gets the latest one before it.
    std::map<QByteArray, Anchored> m_anchors;
    qsizetype m_nodeCount = 0;
};

} // namespace

YamlNode YamlReader::read(const QString &text)
{
    // A new parser per call starts with no anchors and a node count of zero.
    EventParser parser(text);
    return parser.readStream();
}
