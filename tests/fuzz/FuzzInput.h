#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>

class YamlNode;

// Turns a fuzzer's bytes into the inputs the parsers take.
namespace FuzzInput {

QByteArray bytes(const uint8_t *data, size_t size);

// The text of a file as the storage reads it: strict UTF-8, an initial byte order mark
// dropped; nothing for bytes the storage would refuse before any parser sees them.
std::optional<QString> fileText(const uint8_t *data, size_t size);

// The YAML document of a file's text; nothing for bytes the storage refuses or text that
// is no YAML.
std::optional<YamlNode> yamlDocument(const uint8_t *data, size_t size);

// Text that arrives already decoded (typed, pasted, searched): invalid UTF-8 becomes
// replacement characters, so every input reaches the parser.
QString text(const uint8_t *data, size_t size);

// The text cut at its first line feed: the line before it and everything after it.
std::pair<QString, QString> splitAtFirstLine(const QString &text);

} // namespace FuzzInput
