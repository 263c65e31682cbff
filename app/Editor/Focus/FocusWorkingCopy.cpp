/*
 * Splits a stored memo into the fields the focus editor shows and puts them together again on
 * saving. Opening drops the kept original text and the "_" tags, and the change check opens the
 * memo again to compare like with like. Saving starts from a copy of the stored memo and reads the
 * dropped parts from it.
 */
#include "Editor/Focus/FocusWorkingCopy.h"

#include "Core/MemoSaveTags.h"
#include "Core/MemoTextUtilities.h"
#include "Core/PendingMemoAttachments.h"

namespace {

QStringList visibleTags(const QStringList &tags)
{
    QStringList visible;
    for (const QString &tag : tags) {
        if (!tag.startsWith(QLatin1Char('_')))
            visible.append(tag);
    }
    return visible;
}

template <typename Map>
Map restrictedTo(const Map &map, const QStringList &names)
{
    Map kept;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (names.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

} // namespace

FocusWorkingCopy FocusWorkingCopy::fromMemo(const Memo &memo)
{
    return {MemoTextUtilities::stripOriginalComment(memo.body),
            visibleTags(memo.tags),
            memo.mood,
            memo.attachments(),
            memo.audioTranscripts(),
            memo.originalNames()};
}

bool FocusWorkingCopy::differsFrom(const Memo &memo) const
{
    // Comparing with a freshly opened copy keeps the hidden parts out of the result: tags "_x" and
    // "a" open as "a", which is no edit.
    return *this != fromMemo(memo);
}

Memo FocusWorkingCopy::appliedTo(const Memo &memo) const
{
    Memo updated = memo;
    // Only a comment that ends the stored body is kept text; one typed inside the body is
    // part of bodyText already and must not be appended a second time.
    const std::optional<QString> kept = MemoTextUtilities::trailingOriginal(memo.body);
    updated.body = kept ? MemoTextUtilities::appendOriginal(*kept, bodyText) : bodyText;
    updated.tags = MemoSaveTags::tagsForSave(tags, bodyText, memo.tags);
    updated.mood = mood;
    updated.setAttachments(PendingMemoAttachments::merged(attachments, audioTranscripts));
    // Both maps are cut by the list set just above; cut earlier, they would lose the entries of
    // newly added attachments.
    updated.setAudioTranscripts(restrictedTo(audioTranscripts, updated.attachments()));
    updated.setOriginalNames(restrictedTo(originalNames, updated.attachments()));
    return updated;
}
