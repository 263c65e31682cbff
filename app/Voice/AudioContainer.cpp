#include "Voice/AudioContainer.h"

#include "Core/Storage/FileError.h"
#include "Core/Storage/RootFiles.h"

namespace AudioContainer {

std::optional<QString> demuxerOf(const QByteArray &leading)
{
    const auto at = [&leading](qsizetype offset, QByteArrayView magic) {
        return leading.size() >= offset + magic.size() && QByteArrayView(leading).sliced(offset, magic.size()) == magic;
    };
    if (at(0, "OggS"))
        return QStringLiteral("ogg");
    if (at(0, "RIFF") && at(8, "WAVE"))
        return QStringLiteral("wav");
    if (at(0, "fLaC"))
        return QStringLiteral("flac");
    if (at(0, "ID3"))
        return QStringLiteral("mp3");
    if (at(4, "ftyp"))
        return QStringLiteral("mov");
    if (at(0, "#!AMR"))
        return QStringLiteral("amr");
    if (at(0, "caff"))
        return QStringLiteral("caf");
    if (at(0, "FORM") && (at(8, "AIFF") || at(8, "AIFC")))
        return QStringLiteral("aiff");
    if (at(0, "\x1A\x45\xDF\xA3"))
        return QStringLiteral("matroska");
    // An MPEG audio frame starts with eleven set bits; layer bits of zero mark ADTS AAC.
    if (leading.size() >= 2 && uchar(leading[0]) == 0xFF && (uchar(leading[1]) & 0xE0) == 0xE0)
        return (uchar(leading[1]) & 0x06) == 0 ? QStringLiteral("aac") : QStringLiteral("mp3");
    return std::nullopt;
}

std::optional<QString> demuxerOfFile(const QString &path)
{
    try {
        // A regular file only: a pipe named like a recording would block the read.
        return demuxerOf(RootFiles::readLeadingBytes(path, leadingBytes));
    } catch (const FileError &) {
        return std::nullopt;
    }
}

} // namespace AudioContainer
