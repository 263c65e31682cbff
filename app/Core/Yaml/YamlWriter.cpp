#include "Core/Yaml/YamlWriter.h"

#include "Core/Yaml/YamlError.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <map>
#include <yaml.h>

using YamlScalarKit::ScalarType;

namespace {

// libyaml 0.2.5 counts only the Basic Multilingual Plane as printable, so it would write
// every character above U+FFFF (emoji and the like) as a "\U0001F600" escape inside
// double quotes. The files carry those characters as they are: each distinct one is
// written as an otherwise unused private-use character and put back afterwards.
//
// The stand-in does not change what the emitter decides: libyaml classifies both a
// stand-in and a supplementary character as one printable, non-ASCII, non-space,
// non-break character of width one column, so the quoting style and the folding points
// are those the emitter would choose if it knew supplementary characters were printable.
class SupplementaryStandIns {
public:
    explicit SupplementaryStandIns(const YamlNode &document)
    {
        std::map<char32_t, bool> supplementary;
        QSet<char32_t> used;
        document.visitScalars([&](const YamlNode &scalar) {
            for (const char32_t c : scalar.scalarValue().toUcs4()) {
                if (c > 0xFFFF)
                    supplementary[c] = true;
                else if (isPrivateUse(c))
                    used.insert(c);
            }
        });
        char32_t candidate = firstPrivateUse;
        for (const auto &entry : supplementary) {
            while (candidate <= lastPrivateUse && used.contains(candidate))
                ++candidate;
            if (candidate > lastPrivateUse)
                break; // more distinct characters than free stand-ins: the rest stay escaped
            m_standInFor.insert(entry.first, candidate);
            m_original.insert(static_cast<char16_t>(candidate), entry.first);
            ++candidate;
        }
    }

    // Built pair by pair rather than through QString::fromUcs4, which would take a leading
    // U+FEFF for a byte-order mark and drop it.
    QString substituted(const QString &text) const
    {
        if (m_standInFor.isEmpty())
            return text;
        QString result;
        result.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                const char32_t codePoint = QChar::surrogateToUcs4(c, text.at(i + 1));
                const auto standIn = m_standInFor.constFind(codePoint);
                if (standIn != m_standInFor.constEnd()) {
                    result.append(QChar(static_cast<char16_t>(standIn.value())));
                    ++i;
                    continue;
                }
            }
            result.append(c);
        }
        return result;
    }

    QString restored(const QString &text) const
    {
        if (m_original.isEmpty())
            return text;
        QString result;
        result.reserve(text.size() + m_original.size());
        for (const QChar c : text) {
            const auto found = m_original.constFind(c.unicode());
            if (found == m_original.constEnd()) {
                result.append(c);
            } else {
                const char32_t original = found.value();
                result.append(QChar::highSurrogate(original));
                result.append(QChar::lowSurrogate(original));
            }
        }
        return result;
    }

private:
    static constexpr char32_t firstPrivateUse = 0xE000;
    static constexpr char32_t lastPrivateUse = 0xF8FF;
    static bool isPrivateUse(char32_t c) { return c >= firstPrivateUse && c <= lastPrivateUse; }

    QHash<char32_t, char32_t> m_standInFor;
    QHash<char16_t, char32_t> m_original;
};

yaml_scalar_style_t libyamlStyle(const YamlNode &scalar)
{
    switch (scalar.style()) {
    case YamlNode::ScalarStyle::any:
    case YamlNode::ScalarStyle::plain:
        // Written without a tag, so a plain form must read back as the same type.
        if (YamlScalarKit::resolvePlain(scalar.scalarValue()) != scalar.scalarType())
            return YAML_SINGLE_QUOTED_SCALAR_STYLE;
        return YAML_PLAIN_SCALAR_STYLE;
    case YamlNode::ScalarStyle::singleQuoted:
        return YAML_SINGLE_QUOTED_SCALAR_STYLE;
    case YamlNode::ScalarStyle::doubleQuoted:
        return YAML_DOUBLE_QUOTED_SCALAR_STYLE;
    case YamlNode::ScalarStyle::literal:
        return YAML_LITERAL_SCALAR_STYLE;
    case YamlNode::ScalarStyle::folded:
        return YAML_FOLDED_SCALAR_STYLE;
    }
    return YAML_ANY_SCALAR_STYLE;
}

class EventEmitter {
public:
    explicit EventEmitter(const YamlNode &document) : m_standIns(document)
    {
        if (!yaml_emitter_initialize(&m_emitter))
            throw YamlError(QStringLiteral("无法启动 YAML 写入器"));
        yaml_emitter_set_output(&m_emitter, &EventEmitter::append, &m_output);
        yaml_emitter_set_unicode(&m_emitter, 1);
    }
    EventEmitter(const EventEmitter &) = delete;
    EventEmitter &operator=(const EventEmitter &) = delete;
    ~EventEmitter() { yaml_emitter_delete(&m_emitter); }

    QString write(const YamlNode &document)
    {
        yaml_event_t event;
        yaml_stream_start_event_initialize(&event, YAML_UTF8_ENCODING);
        send(event);
        yaml_document_start_event_initialize(&event, nullptr, nullptr, nullptr, 1);
        send(event);
        emitNode(document);
        yaml_document_end_event_initialize(&event, 1);
        send(event);
        yaml_stream_end_event_initialize(&event);
        send(event);
        return m_standIns.restored(QString::fromUtf8(m_output));
    }

private:
    static int append(void *output, unsigned char *buffer, size_t size)
    {
        static_cast<QByteArray *>(output)->append(reinterpret_cast<const char *>(buffer),
                                                  static_cast<qsizetype>(size));
        return 1;
    }

    void send(yaml_event_t &event)
    {
        // yaml_emitter_emit takes ownership of the event, also when it fails.
        if (!yaml_emitter_emit(&m_emitter, &event))
            throw YamlError(QStringLiteral("YAML 写入失败：%1")
                                .arg(QString::fromUtf8(m_emitter.problem ? m_emitter.problem : "unknown problem")));
    }

    void emitNode(const YamlNode &node)
    {
        yaml_event_t event;
        switch (node.kind()) {
        case YamlNode::Kind::scalar: {
            const QByteArray value = m_standIns.substituted(node.scalarValue()).toUtf8();
            if (!yaml_scalar_event_initialize(&event, nullptr, nullptr,
                                              reinterpret_cast<const yaml_char_t *>(value.constData()),
                                              static_cast<int>(value.size()), 1, 1, libyamlStyle(node)))
                throw YamlError(QStringLiteral("YAML 写入失败：无效的文本"));
            send(event);
            break;
        }
        case YamlNode::Kind::sequence:
            yaml_sequence_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE);
            send(event);
            for (const YamlNode &item : node.items())
                emitNode(item);
            yaml_sequence_end_event_initialize(&event);
            send(event);
            break;
        case YamlNode::Kind::mapping:
            yaml_mapping_start_event_initialize(&event, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE);
            send(event);
            for (const YamlNode::Entry &entry : node.entries()) {
                emitNode(entry.first);
                emitNode(entry.second);
            }
            yaml_mapping_end_event_initialize(&event);
            send(event);
            break;
        }
    }

    SupplementaryStandIns m_standIns;
    yaml_emitter_t m_emitter;
    QByteArray m_output;
};

} // namespace

QString YamlWriter::write(const YamlNode &document)
{
    EventEmitter emitter(document);
    return emitter.write(document);
}
