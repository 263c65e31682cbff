/*
 * Converts raw fuzzer bytes into the forms the targets need, with yamlDocument building on the
 * strict decoding of fileText.
 */
#include "FuzzInput.h"

#include "Core/Yaml/YamlError.h"
#include "Core/Yaml/YamlNode.h"
#include "Core/Yaml/YamlReader.h"

#include <QStringDecoder>

namespace FuzzInput {

QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

std::optional<QString> fileText(const uint8_t *data, size_t size)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for more
    // input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes(data, size));
    // Meaningful only after the decoded text has been stored in a QString, which runs the
    // conversion.
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

std::optional<YamlNode> yamlDocument(const uint8_t *data, size_t size)
{
    const std::optional<QString> decoded = fileText(data, size);
    if (!decoded)
        return std::nullopt;
    try {
        return YamlReader::read(*decoded);
    } catch (const YamlError &) {
        return std::nullopt;
    }
}

QString text(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

std::pair<QString, QString> splitAtFirstLine(const QString &text)
{
    const qsizetype feed = text.indexOf(QLatin1Char('\n'));
    if (feed < 0)
        return {text, QString()};
    // "a\nb\nc" gives "a" and "b\nc"; the feed itself is dropped.
    return {text.left(feed), text.mid(feed + 1)};
}

} // namespace FuzzInput
