/*
 * Builds, queries and compares the nodes of a YAML tree. The factories start from the default null
 * scalar and overwrite what differs; append() and insert() then fill the collections. A scalar's
 * type is not stored but worked out on demand from its tag, style and text.
 */
#include "Core/Yaml/YamlNode.h"

using YamlScalarKit::ScalarType;

YamlNode::YamlNode() : m_value(QStringLiteral("null")), m_tag(YamlScalarKit::nullTag) {}

YamlNode YamlNode::text(const QString &value)
{
    // The explicit tag fixes the type, so a text such as "12" or "null" does not go through the
    // plain resolver.
    return scalar(value, YamlScalarKit::strTag, ScalarStyle::any);
}

YamlNode YamlNode::integer(qint64 value)
{
    return scalar(YamlScalarKit::formatInteger(value), YamlScalarKit::intTag, ScalarStyle::plain);
}

YamlNode YamlNode::boolean(bool value)
{
    return scalar(YamlScalarKit::formatBoolean(value), YamlScalarKit::boolTag, ScalarStyle::plain);
}

YamlNode YamlNode::real(double value)
{
    return scalar(YamlScalarKit::formatReal(value), YamlScalarKit::floatTag, ScalarStyle::plain);
}

YamlNode YamlNode::null()
{
    return YamlNode();
}

YamlNode YamlNode::scalar(const QString &value, const QString &tag, ScalarStyle style)
{
    YamlNode node;
    node.m_value = value;
    node.m_tag = tag;
    node.m_style = style;
    return node;
}

YamlNode YamlNode::sequence()
{
    return emptyCollection(Kind::sequence);
}

YamlNode YamlNode::mapping()
{
    return emptyCollection(Kind::mapping);
}

YamlNode YamlNode::emptyCollection(Kind kind)
{
    YamlNode node;
    node.m_kind = kind;
    // A fresh node carries the text and tag of null. Left in place, they would make this
    // collection differ in operator== from one without them.
    node.m_value.clear();
    node.m_tag.clear();
    return node;
}

bool YamlNode::isNull() const
{
    // An empty collection has no text, no tag and the plain style, so without this check it would
    // pass for an empty plain scalar, which is null.
    if (!isScalar())
        return false;
    // Decoders ask this of every value they read: only the null form is tried.
    if (isResolvedByForm())
        return YamlScalarKit::isPlainNull(m_value);
    return scalarType() == ScalarType::null;
}

bool YamlNode::isResolvedByForm() const
{
    return m_tag.isEmpty() && (m_style == ScalarStyle::plain || m_style == ScalarStyle::any);
}

YamlScalarKit::ScalarType YamlNode::scalarType() const
{
    // The tag outranks the style: a quoted "5" tagged as an integer is an integer, and without the
    // tag it is text.
    if (!m_tag.isEmpty())
        return YamlScalarKit::typeOfTag(m_tag);
    if (isResolvedByForm())
        return YamlScalarKit::resolvePlain(m_value);
    return ScalarType::text;
}

void YamlNode::append(YamlNode item)
{
    m_items.push_back(std::move(item));
}

void YamlNode::insert(const QString &key, YamlNode value)
{
    insert(text(key), std::move(value));
}

void YamlNode::insert(YamlNode key, YamlNode value)
{
    // Duplicate keys are not looked for, and growth of the vector can invalidate pointers that
    // value() returned earlier.
    m_entries.emplace_back(std::move(key), std::move(value));
}

const YamlNode *YamlNode::value(const QString &key) const
{
    // The search runs from the back so that the last duplicate wins: {a: 1, a: 2} gives 2 for `a`.
    // Only the key's text counts, not its tag or style.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->first.isScalar() && entry->first.m_value == key)
            return &entry->second;
    }
    return nullptr;
}

// Node is deduced as const or not, so one walk serves both visitScalars() overloads. A key is
// visited before its value.
template<typename Node, typename Visitor>
void YamlNode::visit(Node &node, const Visitor &visitor)
{
    switch (node.m_kind) {
    case Kind::scalar:
        visitor(node);
        break;
    case Kind::sequence:
        for (auto &item : node.m_items)
            visit(item, visitor);
        break;
    case Kind::mapping:
        for (auto &entry : node.m_entries) {
            visit(entry.first, visitor);
            visit(entry.second, visitor);
        }
        break;
    }
}

void YamlNode::visitScalars(const std::function<void(YamlNode &)> &visitor)
{
    visit(*this, visitor);
}

void YamlNode::visitScalars(const std::function<void(const YamlNode &)> &visitor) const
{
    visit(*this, visitor);
}

bool YamlNode::operator==(const YamlNode &other) const
{
    // Style and tag count, so plain 5 and quoted "5" differ, as do two mappings with the same
    // entries in another order.
    return m_kind == other.m_kind && m_value == other.m_value && m_tag == other.m_tag
        && m_style == other.m_style && m_items == other.m_items && m_entries == other.m_entries;
}
