#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The container of an audio file, told from its first bytes, as the name of the ffmpeg
// demuxer that reads it. The tools are always told the container: left to guess, ffmpeg
// also takes playlists and concat lists, which name other files (local ones included) to
// read in place of the file itself.
namespace AudioContainer {

// Enough leading bytes to tell every known container.
inline constexpr qsizetype leadingBytes = 12;

// "ogg", "wav", "flac", "mp3", "aac" (ADTS), "mov" (MP4 and M4A), "amr", "caf", "aiff" or
// "matroska" (also WebM); nothing for anything else, text of any kind included.
std::optional<QString> demuxerOf(const QByteArray &leading);

// The demuxer for the file's first bytes; nothing when it cannot be read or is unknown.
std::optional<QString> demuxerOfFile(const QString &path);

} // namespace AudioContainer
