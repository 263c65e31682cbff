#pragma once

#include "Core/Extensions/DecodingError.h"
#include "Core/Yaml/YamlNode.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Typed reading of a record from a YAML mapping. A key whose value is null counts as
// missing. Any scalar reads as text, whatever type it resolves to (a plain 10:00 read as
// text is "10:00"); numbers and flags are read from the scalar's text by the YAML 1.1
// rules. A missing required key or a value of another kind throws DecodingError naming
// the key's path, such as "audio_transcripts.a.m4a.segments[0].start".
//
// A decoder refers to its node: the tree must outlive it.
class YamlDecoder {
public:
    // Throws DecodingError unless `node` is a mapping. `path` names the node in messages
    // (empty for the document itself).
    explicit YamlDecoder(const YamlNode &node, QString path = QString());

    const YamlNode &node() const { return *m_node; }
    const QString &path() const { return m_path; }

    // The key is there with a value other than null.
    bool contains(const QString &key) const;

    QString text(const QString &key) const;
    std::optional<QString> optionalText(const QString &key) const;
    qint64 integer(const QString &key) const;
    std::optional<qint64> optionalInteger(const QString &key) const;
    // Any YAML number.
    double real(const QString &key) const;
    std::optional<double> optionalReal(const QString &key) const;
    bool boolean(const QString &key) const;
    std::optional<bool> optionalBoolean(const QString &key) const;
    // A sequence of texts.
    std::optional<QStringList> optionalTextList(const QString &key) const;
    // A mapping of texts to texts.
    std::optional<QMap<QString, QString>> optionalTextMap(const QString &key) const;
    // A nested record.
    YamlDecoder mapping(const QString &key) const;
    std::optional<YamlDecoder> optionalMapping(const QString &key) const;
    // A sequence of records.
    QList<YamlDecoder> mappingList(const QString &key) const;
    std::optional<QList<YamlDecoder>> optionalMappingList(const QString &key) const;
    // A mapping of texts to records, in document order.
    std::optional<QList<std::pair<QString, YamlDecoder>>> optionalMappingEntries(const QString &key) const;

private:
    template<typename T, typename Convert>
    std::optional<T> optionalValue(const QString &key, Convert convert) const;
    template<typename T, typename Convert>
    T requiredValue(const QString &key, Convert convert) const;
    QString pathOf(const QString &key) const;

    const YamlNode *m_node;
    QString m_path;
};
