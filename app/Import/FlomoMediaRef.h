#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The media references of a flomo page (the src of its images and audio) and what they
// name.
namespace FlomoMediaRef {

enum class Kind { image, audio, other };

// The relative path a reference names beside the page: cut at "?", percent-escapes
// decoded (unchanged when they are not valid), leading "/" removed.
QString normalized(const QString &reference);
// By the lower-cased extension of the normalized path.
Kind kind(const QString &reference);
// The stored extension for the bytes: the path's own, lower-cased, unless empty or
// "undefined"; then the one the leading bytes show, or none.
std::optional<QString> storedExtension(const QString &reference, const QByteArray &bytes);
// Whether an archive entry of that name holds the reference, leading "/"s left out: the
// whole name, or a part of it that follows a "/" (so "a.png" never claims "file/ba.png",
// and "/file/a.png" claims "export/file/a.png").
bool namesEntry(const QString &reference, const QString &entryName);
// The longest of the references that names the entry, if any.
std::optional<QString> claimant(const QStringList &references, const QString &entryName);

} // namespace FlomoMediaRef
