/*
 * Checks that a file type is told from its leading bytes, and that a preferred extension comes
 * before that answer. Two helpers build the input, padded with zeros where a case needs length.
 * Some rules depend on length: 11 bytes starting with GIF are a gif, while 12 bytes starting with
 * GIF7 are nothing.
 */
#include "Core/Storage/FileTypeDetector.h"

#include <gtest/gtest.h>

namespace {

// Takes ints because 0xFF would not fit a braced list of signed chars. padTo is a minimum length:
// four bytes with padTo 12 gain eight zeros, and longer data is never cut.
QByteArray bytes(std::initializer_list<int> values, qsizetype padTo = 0)
{
    QByteArray data;
    for (const int value : values)
        data.append(char(value));
    while (data.size() < padTo)
        data.append('\0');
    return data;
}

// Literal bytes, embedded zero bytes included.
template <size_t N>
QByteArray ascii(const char (&text)[N], qsizetype padTo = 0)
{
    // N counts the literal's closing zero, so "OggS" has N = 5 and gives 4 bytes.
    QByteArray data(text, qsizetype(N - 1));
    while (data.size() < padTo)
        data.append('\0');
    return data;
}

TEST(FileTypeDetector, SignaturesOfShortAndLongData)
{
    const struct {
        const char *what;
        QByteArray data;
        std::optional<QString> expected;
    } cases[] = {
        {"empty", QByteArray(), std::nullopt},
        {"three jpeg bytes", bytes({0xFF, 0xD8, 0xFF}), QStringLiteral("jpg")},
        {"long jpeg", bytes({0xFF, 0xD8, 0xFF, 0xE0}, 12), QStringLiteral("jpg")},
        {"short png", bytes({0x89, 0x50, 0x4E, 0x47}), QStringLiteral("png")},
        {"long png", bytes({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A}, 12), QStringLiteral("png")},
        {"11 bytes of GIF", ascii("GIF", 11), QStringLiteral("gif")},
        {"12 bytes of GIF7", ascii("GIF7", 12), std::nullopt},
        {"12 bytes of GIF8", ascii("GIF89a", 12), QStringLiteral("gif")},
        {"webp", ascii("RIFF\x10\0\0\0WEBP", 12), QStringLiteral("webp")},
        {"wave is not webp", ascii("RIFF\x10\0\0\0WAVE", 12), std::nullopt},
        {"ftyp whatever else", ascii("\0\0\0\x20" "ftypheic"), QStringLiteral("m4a")},
        {"long ogg", ascii("OggS", 12), QStringLiteral("ogg")},
        {"short ogg has no short rule", ascii("OggS"), std::nullopt},
        {"plain text", ascii("hello world, this is text"), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileTypeDetector::magicExtension(c.data), c.expected) << c.what;
}

TEST(FileTypeDetector, PreferredExtensionWinsUnlessUndefined)
{
    // The data is a png throughout, so "png" in a result shows that the bytes decided and not the
    // preference.
    const QByteArray png = bytes({0x89, 0x50, 0x4E, 0x47});
    const struct {
        std::optional<QString> preferred;
        std::optional<QString> expected;
    } cases[] = {
        {QStringLiteral("MP3"), QStringLiteral("mp3")},
        {QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("Undefined"), QStringLiteral("png")},
        {QStringLiteral("UNDEFINED"), QStringLiteral("png")},
        {std::nullopt, QStringLiteral("png")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileTypeDetector::extensionName(png, c.preferred), c.expected) << c.preferred.value_or("none").toStdString();
    // With neither a preference nor a known signature there is no extension at all.
    EXPECT_EQ(FileTypeDetector::extensionName(QByteArray("text"), std::nullopt), std::nullopt);
}

} // namespace
