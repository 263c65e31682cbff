/*
 * Builds the rows for a card's recordings and runs the actions on them: copying a transcript,
 * removal and transcription. A run is tracked twice. m_transcribing is what the current card shows
 * as busy, and m_transcribers owns the objects doing the work. reset() clears only the first and
 * raises the generation, so a run begun for an earlier memo still saves its transcript there
 * without changing the rows now shown. removeAudio() drops the owner as well, after which the
 * run's answer is discarded.
 */
#include "Editor/Card/MemoCardAudioActions.h"

#include "Core/AttachmentNamingKit.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/VersionStore.h"
#include "Editor/Card/FutureFailure.h"
#include "Editor/Card/MemoCardAttachmentActions.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/SpeechSeams.h"
#include "Editor/Media/AudioPlayerViewModel.h"
#include "Editor/Media/MediaFileGate.h"
#include "Editor/Sharing/ClipboardWriter.h"

#include <QTextDocument>

MemoCardAudioActions::MemoCardAudioActions(MemoCardModel &card, AudioPlayerViewModel &player, QObject *parent)
    : QObject(parent), m_card(card), m_player(player)
{
}

// The attachment actions and grid use this for images and other files too. A missing manager also
// gives an empty path, which callers treat as a missing file.
QString MemoCardAudioActions::filePath(const MemoCardInputs &inputs, const QString &storedName)
{
    if (!inputs.attachmentManager || !VersionStore::isSafeFilename(storedName))
        return {};
    return inputs.attachmentManager->filePath(storedName, inputs.date);
}

AudioPlayerView::Content MemoCardAudioActions::rowContent(const QString &storedName) const
{
    const Memo &memo = m_card.memo();
    AudioPlayerView::Content content;
    content.filename = storedName;
    content.filePath = filePath(m_card.inputs(), storedName);
    const auto transcript = memo.audioTranscripts().find(storedName);
    if (transcript != memo.audioTranscripts().end())
        content.transcript = transcript.value();
    const auto description = memo.attachmentDescriptions().find(storedName);
    const auto original = memo.originalNames().find(storedName);
    // Absent entries are passed as nullopt rather than as empty texts, so the naming can tell the
    // two apart.
    content.displayName = AttachmentNamingKit::audioDisplayName(
        storedName,
        description != memo.attachmentDescriptions().end() ? std::optional(description.value()) : std::nullopt,
        content.transcript.has_value(),
        original != memo.originalNames().end() ? std::optional(original.value()) : std::nullopt);
    if (!content.filePath.isEmpty())
        content.fileSizeLabel = sizeLabel(content.filePath);
    content.isTranscribing = isTranscribing(storedName);
    return content;
}

std::optional<QString> MemoCardAudioActions::sizeLabel(const QString &filePath) const
{
    // A stored name always names the same bytes, so a size once read holds; the card
    // refreshes its rows on every hover and must not read the disk each time.
    if (const auto known = m_sizeLabels.constFind(filePath); known != m_sizeLabels.cend())
        return known.value();
    // An unreadable size counts as 0 bytes. When no label comes back nothing is stored, so the
    // next call asks the gate again.
    const std::optional<QString> label =
        AttachmentNamingKit::fileSizeLabel(MediaFileGate::shared().size(filePath).value_or(0));
    if (label)
        m_sizeLabels.insert(filePath, *label);
    return label;
}

bool MemoCardAudioActions::offersTranscription() const
{
    // Tests only that a transcriber factory is registered. Calling it may still give null, which
    // retranscribe() handles.
    return SpeechSeams::registered().transcriber && m_card.inputs().callbacks.onSave;
}

void MemoCardAudioActions::copyTranscript(const QString &storedName)
{
    const auto transcript = m_card.memo().audioTranscripts().find(storedName);
    if (transcript == m_card.memo().audioTranscripts().end() || transcript->text.isEmpty())
        return;
    const QString &text = transcript->text;
    // The HTML form is made by Qt::convertFromPlainText, which escapes markup characters in the
    // transcript. copied() is sent only when the clipboard took the text.
    if (ClipboardWriter::shared().writeTextAndHtml(text, Qt::convertFromPlainText(text)))
        Q_EMIT copied();
}

void MemoCardAudioActions::removeAudio(const QString &storedName)
{
    const MemoCardInputs &inputs = m_card.inputs();
    if (m_player.activeFilename() == storedName)
        m_player.stop();
    // Its transcription stops, and nothing of it is saved or told: the transcript has no
    // recording to go with, and its save would only fail against the memo without it.
    if (m_transcribers.erase(storedName) > 0)
        finishTranscribing(storedName, m_generation);
    Memo updated = MemoCardAttachmentActions::withoutAttachment(inputs.memo, storedName);
    // withoutAttachment() leaves these two entries in place; for a recording they go with the
    // file.
    updated.editAudioTranscripts().remove(storedName);
    updated.editAttachmentDescriptions().remove(storedName);
    MemoCardAttachmentActions::saveRemoval(inputs, updated, storedName, this);
}

void MemoCardAudioActions::retranscribe(const QString &storedName)
{
    if (m_transcribing.contains(storedName) || !offersTranscription())
        return;
    // Marked before the path and transcriber checks, so each early failure below ends through
    // `fail`, which takes the mark off again.
    m_transcribing.insert(storedName);
    Q_EMIT changed();

    const MemoCardInputs &inputs = m_card.inputs();
    // Memo, callbacks and generation are copied now because the card may show another memo before
    // the answer comes; the transcript still has to go to the memo the run began with.
    const Memo baseline = inputs.memo;
    const MemoCardCallbacks callbacks = inputs.callbacks;
    const quint64 generation = m_generation;
    auto fail = [this, storedName, generation, onError = callbacks.onError](const QString &reason) {
        finishTranscribing(storedName, generation);
        if (onError)
            onError(QStringLiteral("转写失败：") + reason + QStringLiteral("（录音未受影响）"));
    };

    const QString path = filePath(inputs, storedName);
    if (path.isEmpty()) {
        fail(QStringLiteral("附件不存在"));
        return;
    }
    std::shared_ptr<SpeechTranscriber> transcriber = SpeechSeams::registered().transcriber();
    if (!transcriber) {
        fail(QStringLiteral("语音识别不可用"));
        return;
    }
    // After a reset() an earlier run may still be stored under this name. Replacing it drops the
    // map's hold on that transcriber, and its answer no longer matches in endRun().
    m_transcribers.insert_or_assign(storedName, transcriber);
    // The continuation holds the transcriber weakly. A shared pointer here would keep it alive
    // after the map lets go, and letting go is how a run is stopped.
    transcriber->transcribeWithTimeline(path).then(
        this,
        [this, run = std::weak_ptr(transcriber), baseline, callbacks, storedName, generation,
         fail](QFuture<SpeechTranscriber::TranscriptionResult> finished) {
            // Called off (the upload question closed with "not now"), or given up as its
            // recording was removed: nothing is saved or told.
            if (!endRun(storedName, run) || FutureFailure::wasCancelled(finished)) {
                // endRun() stands first in the condition, so a cancelled run has already left the
                // map. Cancellation is tested before describe(), which would turn it into an error
                // text.
                finishTranscribing(storedName, generation);
                return;
            }
            const QString error = FutureFailure::describe(finished);
            if (!error.isEmpty()) {
                fail(error);
                return;
            }
            // Reached only when the future was neither cancelled nor failed, so a result is there
            // to read.
            const SpeechTranscriber::TranscriptionResult result = finished.result();
            Memo updated = baseline;
            // Adds the transcript, or replaces the one from an earlier run.
            updated.editAudioTranscripts()[storedName] = result.transcript;
            // onSave is known to be set, since offersTranscription() checked it before the
            // callbacks were copied. The file stays marked as transcribing until this save has
            // ended too.
            callbacks.onSave(updated, baseline)
                .then(this,
                      [this, result, storedName, generation, fail, onError = callbacks.onError](QFuture<void> saved) {
                          const QString saveError = FutureFailure::describe(saved);
                          if (!saveError.isEmpty()) {
                              fail(saveError);
                              return;
                          }
                          finishTranscribing(storedName, generation);
                          // A partial transcript is saved all the same, and the notice follows the
                          // save: with 2 of 5 segments failed it says 3/5.
                          if (result.failedSegmentCount >= 1 && onError)
                              onError(QStringLiteral("已完成 %1/%2 段转写，可再次点击重试未完成部分")
                                          .arg(result.totalSegmentCount - result.failedSegmentCount)
                                          .arg(result.totalSegmentCount));
                      });
        });
}

// m_transcribers is left alone on purpose: clearing it would stop the runs that still have a memo
// to save to. changed() is sent only when a mark was really cleared.
void MemoCardAudioActions::reset()
{
    ++m_generation;
    if (m_transcribing.isEmpty())
        return;
    m_transcribing.clear();
    Q_EMIT changed();
}

// Stored transcribers are never null, so a run whose object is already gone locks to null and
// cannot match. A match also removes the entry, so a run is accepted once at most.
bool MemoCardAudioActions::endRun(const QString &storedName, const std::weak_ptr<SpeechTranscriber> &run)
{
    const auto running = m_transcribers.find(storedName);
    if (running == m_transcribers.end() || running->second != run.lock())
        return false;
    m_transcribers.erase(running);
    return true;
}

void MemoCardAudioActions::finishTranscribing(const QString &storedName, quint64 generation)
{
    // A run begun at generation 0 and ending after a reset() to 1 stops here, even when the memo
    // now shown has a file of the same name being transcribed. A name that is not marked sends no
    // signal.
    if (generation != m_generation || !m_transcribing.remove(storedName))
        return;
    Q_EMIT changed();
}
