#pragma once

#include "Core/Yaml/YamlScalarKit.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

// One node of a YAML document: a scalar (its text, explicit tag and style), a sequence,
// or a mapping that keeps its keys in the order they were added or read. A plain value:
// copies share nothing.
//
// Records encode themselves by building a mapping key by key (the writer keeps that
// order) and decode themselves through YamlDecoder.
class YamlNode {
public:
    enum class Kind { scalar, sequence, mapping };
    // `any` lets the writer choose: plain unless the plain form would read back as
    // another type; the other styles are kept where YAML allows them.
    enum class ScalarStyle { any, plain, singleQuoted, doubleQuoted, literal, folded };
    using Entry = std::pair<YamlNode, YamlNode>;

    // A null scalar.
    YamlNode();

    // A text: read back as this text whatever it looks like.
    static YamlNode text(const QString &value);
    static YamlNode integer(qint64 value);
    static YamlNode boolean(bool value);
    static YamlNode real(double value);
    static YamlNode null();
    // A scalar as a document holds it; `tag` is empty when the document gives none.
    static YamlNode scalar(const QString &value, const QString &tag, ScalarStyle style);
    static YamlNode sequence();
    static YamlNode mapping();

    Kind kind() const { return m_kind; }
    bool isScalar() const { return m_kind == Kind::scalar; }
    bool isSequence() const { return m_kind == Kind::sequence; }
    bool isMapping() const { return m_kind == Kind::mapping; }
    // A scalar whose type is null (~, null, an empty plain value).
    bool isNull() const;

    // Scalars.
    const QString &scalarValue() const { return m_value; }
    const QString &tag() const { return m_tag; }
    ScalarStyle style() const { return m_style; }
    void setStyle(ScalarStyle style) { m_style = style; }
    // The type by the explicit tag, else text when quoted or in block style, else by the
    // YAML 1.1 resolver.
    YamlScalarKit::ScalarType scalarType() const;

    // Sequences.
    const std::vector<YamlNode> &items() const { return m_items; }
    void append(YamlNode item);

    // Mappings.
    const std::vector<Entry> &entries() const { return m_entries; }
    void insert(const QString &key, YamlNode value);
    void insert(YamlNode key, YamlNode value);
    // The value of the last entry whose key is a scalar with this text, or null.
    const YamlNode *value(const QString &key) const;

    // Calls `visitor` for every scalar below and including this node, mapping keys too.
    void visitScalars(const std::function<void(YamlNode &)> &visitor);
    void visitScalars(const std::function<void(const YamlNode &)> &visitor) const;

    // Same kinds, texts, tags, styles, items and entries in order.
    bool operator==(const YamlNode &other) const;

private:
    // A scalar without a tag whose style leaves its type to the YAML 1.1 resolver.
    bool isResolvedByForm() const;
    // A sequence or a mapping without items; no text and no tag.
    static YamlNode emptyCollection(Kind kind);

    template<typename Node, typename Visitor>
    static void visit(Node &node, const Visitor &visitor);

    Kind m_kind = Kind::scalar;
    QString m_value;
    QString m_tag;
    ScalarStyle m_style = ScalarStyle::plain;
    std::vector<YamlNode> m_items;
    std::vector<Entry> m_entries;
};
