#pragma once

#include <QStringList>

// The tags an editor writes into the memo it saves.
namespace MemoSaveTags {

// The cleaned chips, then the body's inline tags that are not chips, then the memo's
// "_" tags that neither hold, in their old order: a save never loses a reserved tag.
QStringList tagsForSave(const QStringList &chips, const QString &bodyText, const QStringList &originalTags);

} // namespace MemoSaveTags
