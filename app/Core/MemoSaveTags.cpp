#include "Core/MemoSaveTags.h"

#include "Core/TagParser.h"
#include "Core/TagUtilities.h"

namespace MemoSaveTags {

QStringList tagsForSave(const QStringList &chips, const QString &bodyText, const QStringList &originalTags)
{
    QStringList cleanedChips;
    for (const QString &chip : chips) {
        if (const auto tag = TagUtilities::cleanTag(chip))
            cleanedChips.append(*tag);
    }
    QStringList result = TagUtilities::uniqueTags(cleanedChips + TagParser::tags(bodyText));
    // A body may hold a reserved tag inline too; it is kept once, where it already stands.
    for (const QString &tag : originalTags) {
        if (tag.startsWith(u'_') && !chips.contains(tag) && !result.contains(tag))
            result.append(tag);
    }
    return result;
}

} // namespace MemoSaveTags
