#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Clean-up of tag lists and of tags the user types.
namespace TagUtilities {

// Each tag trimmed of white space and line breaks; empty ones and repeats (canonically
// equal, letter case counting) dropped; "#" and case left alone.
QStringList uniqueTags(const QStringList &tags);

// A typed tag ready to store: trimmed, "#" and commas (ASCII and full-width) stripped from
// both ends, "／" made "/". Nothing when what is left is empty, starts or ends with "/" or
// holds "//".
std::optional<QString> cleanTag(const QString &tag);

} // namespace TagUtilities
