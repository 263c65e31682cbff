/*
 * Turns the values of one YAML mapping into C++ types, with errors that carry the path to the bad
 * value. A reader such as integer() hands its key and a converter to requiredValue() or
 * optionalValue(), which looks the key up and calls the converter with the value and its path. The
 * converter checks the node's kind and throws a type mismatch when it does not fit. Nested records
 * become further decoders over the same tree, so the path grows with the nesting.
 */
#include "Core/Yaml/YamlDecoder.h"

using Expected = DecodingError::Expected;

namespace {

QString itemPath(const QString &path, qsizetype index)
{
    return QStringLiteral("%1[%2]").arg(path).arg(index);
}

// The node's text, or nothing when it holds no text. Callers build the path for their
// message only when it is needed: lists and maps would otherwise format one per item.
const QString *textOf(const YamlNode &node)
{
    // Null is refused although it is a scalar, so a bare `-` in a list of texts is a type
    // mismatch, while a quoted "" passes as an empty text.
    if (!node.isScalar() || node.isNull())
        return nullptr;
    return &node.scalarValue();
}

QString toText(const YamlNode &node, const QString &path)
{
    const QString *text = textOf(node);
    if (!text)
        throw DecodingError::typeMismatch(path, Expected::text);
    return *text;
}

qint64 toInteger(const YamlNode &node, const QString &path)
{
    // Neither style nor tag is looked at, so a quoted "5" goes through the same conversion as a
    // plain 5. A list or mapping skips the conversion and fails as a mismatch.
    const std::optional<qint64> value =
        node.isScalar() ? YamlScalarKit::toInteger(node.scalarValue()) : std::nullopt;
    if (!value)
        throw DecodingError::typeMismatch(path, Expected::integer);
    return *value;
}

double toReal(const YamlNode &node, const QString &path)
{
    const std::optional<double> value = node.isScalar() ? YamlScalarKit::toReal(node.scalarValue()) : std::nullopt;
    if (!value)
        throw DecodingError::typeMismatch(path, Expected::number);
    return *value;
}

bool toBoolean(const YamlNode &node, const QString &path)
{
    const std::optional<bool> value = node.isScalar() ? YamlScalarKit::toBoolean(node.scalarValue()) : std::nullopt;
    if (!value)
        throw DecodingError::typeMismatch(path, Expected::boolean);
    return *value;
}

QStringList toTextList(const YamlNode &node, const QString &path)
{
    if (!node.isSequence())
        throw DecodingError::typeMismatch(path, Expected::list);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(node.items().size()));
    for (const YamlNode &item : node.items()) {
        // One text is appended per item passed, so texts.size() is the index of the item at hand:
        // if the third item of `tags` is a list, the error names tags[2].
        const QString *text = textOf(item);
        if (!text)
            throw DecodingError::typeMismatch(itemPath(path, texts.size()), Expected::text);
        texts.append(*text);
    }
    return texts;
}

// Pairs each key's text with a pointer into `node`, in document order and with duplicate keys
// kept. The pointers hold only while the node lives and its entries are not changed.
QList<std::pair<QString, const YamlNode *>> toEntries(const YamlNode &node, const QString &path)
{
    if (!node.isMapping())
        throw DecodingError::typeMismatch(path, Expected::mapping);
    QList<std::pair<QString, const YamlNode *>> entries;
    for (const YamlNode::Entry &entry : node.entries()) {
        // A list or mapping used as a key has no text to extend the path with, so the error names
        // the mapping itself.
        if (!entry.first.isScalar())
            throw DecodingError::typeMismatch(path, Expected::mapping);
        entries.append({entry.first.scalarValue(), &entry.second});
    }
    return entries;
}

QMap<QString, QString> toTextMap(const YamlNode &node, const QString &path)
{
    QMap<QString, QString> map;
    for (const auto &[key, value] : toEntries(node, path)) {
        const QString *text = textOf(*value);
        if (!text)
            throw DecodingError::typeMismatch(path + QLatin1Char('.') + key, Expected::text);
        // A repeated key replaces the earlier text, which agrees with YamlNode::value(), where the
        // last entry wins too.
        map.insert(key, *text);
    }
    return map;
}

QList<YamlDecoder> toMappingList(const YamlNode &node, const QString &path)
{
    if (!node.isSequence())
        throw DecodingError::typeMismatch(path, Expected::list);
    QList<YamlDecoder> records;
    // The YamlDecoder constructor does the kind check, so one item that is no mapping, null
    // included, fails the whole list. The list's size before the append is the item's index.
    for (const YamlNode &item : node.items())
        records.append(YamlDecoder(item, itemPath(path, records.size())));
    return records;
}

// Returns a list of pairs and not a map, since a QMap would sort the records by key and drop
// repeated ones.
QList<std::pair<QString, YamlDecoder>> toMappingEntries(const YamlNode &node, const QString &path)
{
    QList<std::pair<QString, YamlDecoder>> records;
    for (const auto &[key, value] : toEntries(node, path))
        records.append({key, YamlDecoder(*value, path + QLatin1Char('.') + key)});
    return records;
}

} // namespace

YamlDecoder::YamlDecoder(const YamlNode &node, QString path) : m_node(&node), m_path(std::move(path))
{
    // The check reads m_path because `path` has already been moved from.
    if (!node.isMapping())
        throw DecodingError::typeMismatch(m_path, Expected::mapping);
}

QString YamlDecoder::pathOf(const QString &key) const
{
    // At the document's root there is no prefix: the key `start` gives "start" and not ".start".
    return m_path.isEmpty() ? key : m_path + QLatin1Char('.') + key;
}

bool YamlDecoder::contains(const QString &key) const
{
    const YamlNode *value = m_node->value(key);
    // Same test as in optionalValue(), so true means that the optional reader of this key returns
    // a value or throws, but not nullopt.
    return value && !value->isNull();
}

// Absence and a wrong kind stay apart: a missing or null value gives nullopt, while a value the
// converter refuses throws even here. T is named by the caller because it cannot be deduced from
// the converter.
template<typename T, typename Convert>
std::optional<T> YamlDecoder::optionalValue(const QString &key, Convert convert) const
{
    const YamlNode *value = m_node->value(key);
    if (!value || value->isNull())
        return std::nullopt;
    return convert(*value, pathOf(key));
}

template<typename T, typename Convert>
T YamlDecoder::requiredValue(const QString &key, Convert convert) const
{
    // Going through optionalValue() makes null count as missing here too: `start:` without a value
    // reports a missing key, not a type mismatch.
    std::optional<T> value = optionalValue<T>(key, convert);
    if (!value)
        throw DecodingError::missingKey(pathOf(key));
    // The value is part of the optional, so without the move it would be copied, lists and nested
    // decoders included.
    return std::move(*value);
}

QString YamlDecoder::text(const QString &key) const
{
    return requiredValue<QString>(key, toText);
}

std::optional<QString> YamlDecoder::optionalText(const QString &key) const
{
    return optionalValue<QString>(key, toText);
}

qint64 YamlDecoder::integer(const QString &key) const
{
    return requiredValue<qint64>(key, toInteger);
}

std::optional<qint64> YamlDecoder::optionalInteger(const QString &key) const
{
    return optionalValue<qint64>(key, toInteger);
}

double YamlDecoder::real(const QString &key) const
{
    return requiredValue<double>(key, toReal);
}

std::optional<double> YamlDecoder::optionalReal(const QString &key) const
{
    return optionalValue<double>(key, toReal);
}

bool YamlDecoder::boolean(const QString &key) const
{
    return requiredValue<bool>(key, toBoolean);
}

std::optional<bool> YamlDecoder::optionalBoolean(const QString &key) const
{
    return optionalValue<bool>(key, toBoolean);
}

std::optional<QStringList> YamlDecoder::optionalTextList(const QString &key) const
{
    return optionalValue<QStringList>(key, toTextList);
}

std::optional<QMap<QString, QString>> YamlDecoder::optionalTextMap(const QString &key) const
{
    return optionalValue<QMap<QString, QString>>(key, toTextMap);
}

YamlDecoder YamlDecoder::mapping(const QString &key) const
{
    // A constructor cannot be passed as a callable, hence the lambda. The constructor's own check
    // rejects a value that is no mapping, with the path of this key.
    return requiredValue<YamlDecoder>(key, [](const YamlNode &node, const QString &path) { return YamlDecoder(node, path); });
}

std::optional<YamlDecoder> YamlDecoder::optionalMapping(const QString &key) const
{
    return optionalValue<YamlDecoder>(key, [](const YamlNode &node, const QString &path) { return YamlDecoder(node, path); });
}

QList<YamlDecoder> YamlDecoder::mappingList(const QString &key) const
{
    return requiredValue<QList<YamlDecoder>>(key, toMappingList);
}

std::optional<QList<YamlDecoder>> YamlDecoder::optionalMappingList(const QString &key) const
{
    // An empty sequence gives an empty list, while nullopt is kept for a missing or null key.
    return optionalValue<QList<YamlDecoder>>(key, toMappingList);
}

std::optional<QList<std::pair<QString, YamlDecoder>>> YamlDecoder::optionalMappingEntries(const QString &key) const
{
    return optionalValue<QList<std::pair<QString, YamlDecoder>>>(key, toMappingEntries);
}
