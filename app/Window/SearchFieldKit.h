#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// How the window's two search fields (the toolbar field and the search palette) read what
// the user typed and match it against tag names. Tags compare case-insensitively under
// canonical equivalence, the way search compares text.
namespace SearchFieldKit {

// Every full-width number sign "＃" as "#", then spaces and tabs trimmed from both ends.
QString normalisedQuery(const QString &text);

// The terms of a normalised query: split at every space (U+0020) and ideographic space
// (U+3000), empty pieces dropped.
QStringList terms(const QString &query);

// The first of `tags`, in their order, equal to `name` ignoring case; none when no tag is.
std::optional<QString> firstTagEqualTo(const QStringList &tags, const QString &name);

// The tags that contain `key` ignoring case, sorted by plain text comparison; none for an
// empty key.
QStringList tagsContaining(const QStringList &tags, const QString &key);

} // namespace SearchFieldKit
