/*
 * Runs a read-aloud as a chain of asynchronous steps: synthesis, import of the audio file in the
 * background, save through the card's callback, then playback. start() copies what the later steps
 * use, because the model may hold another memo's inputs by the time they run. A failure up to and
 * including the save goes through one lambda, which ends the busy state and reports the reason.
 * After a reset() the chain still saves its attachment to the memo it began with, but leaves the
 * card's busy flag and the player alone.
 */
#include "Editor/Card/MemoCardReadAloud.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Storage/AttachmentManager.h"
#include "Editor/Card/FutureFailure.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/SpeechSeams.h"
#include "Editor/Media/AudioPlayerViewModel.h"

#include <QFile>

MemoCardReadAloud::MemoCardReadAloud(MemoCardModel &card, AudioPlayerViewModel &player, QObject *parent)
    : QObject(parent), m_card(card), m_player(player)
{
}

bool MemoCardReadAloud::isOffered(const MemoCardInputs &inputs)
{
    return inputs.ttsConfig && SpeechSeams::registered().speechSynthesizer;
}

QString MemoCardReadAloud::description(const TTSConfig::Voice &voice)
{
    return voice.shortName() + QStringLiteral("：朗读笔记");
}

void MemoCardReadAloud::start()
{
    const MemoCardInputs &inputs = m_card.inputs();
    // isOffered() has to come before isConfigured(), as it establishes that ttsConfig is set
    // before it is dereferenced. Refusals here are silent: onError is not called.
    if (m_card.isTTSSynthesizing() || !isOffered(inputs) || !inputs.ttsConfig->isConfigured()
        || !inputs.callbacks.onSave || !inputs.attachmentManager)
        return;
    const QString text = MemoTextUtilities::stripOriginalComment(inputs.memo.body);
    if (text.isEmpty())
        return;
    m_card.setTTSSynthesizing(true);

    const TTSConfig config = *inputs.ttsConfig;
    const Memo baseline = inputs.memo;
    const MemoCardCallbacks callbacks = inputs.callbacks;
    const AttachmentManager *attachments = inputs.attachmentManager;
    const QDate day = inputs.date;
    // Ties the later steps to this run. If it starts at 0 and reset() raises the member to 1,
    // finish(0) does nothing, so it cannot clear the flag of a read-aloud begun since for another
    // memo.
    const quint64 generation = m_generation;
    // The error is reported even after a reset(); only the busy flag depends on the generation.
    auto fail = [this, generation, onError = callbacks.onError](const QString &reason) {
        finish(generation);
        if (onError)
            onError(QStringLiteral("语音合成失败：") + reason);
    };

    std::shared_ptr<TTSService> service = SpeechSeams::registered().speechSynthesizer(config);
    if (!service) {
        fail(QStringLiteral("语音合成不可用"));
        return;
    }
    service->synthesizeLongText(text).then(this, [=, this](QFuture<QString> synthesized) {
        Q_UNUSED(service); // kept alive until the synthesis has answered
        const QString error = FutureFailure::describe(synthesized);
        if (!error.isEmpty()) {
            fail(error);
            return;
        }
        // The import joins the data root's write queue, which a backup may hold for long. It
        // works on a copy of the manager, which may go with the card meanwhile.
        const QString temporaryPath = synthesized.result();
        Background::runThen(this, [manager = *attachments, temporaryPath, day] {
            AttachmentManager::ImportResult imported = manager.importFile(temporaryPath, day);
            QFile::remove(temporaryPath); // the temporary file stays when the import failed
            return imported;
        }, [=, this](QFuture<AttachmentManager::ImportResult> importedFuture) {
            AttachmentManager::ImportResult imported;
            try {
                // result() rethrows what the import threw on the worker, so it has to be read
                // inside the try.
                imported = importedFuture.result();
            } catch (...) {
                fail(ZaveloError::describe(std::current_exception()));
                return;
            }

            const QString storedName = imported.filename;
            Memo updated = baseline;
            // A stored name the memo already lists is not added twice; its description is replaced
            // either way.
            if (!updated.attachments().contains(storedName))
                updated.editAttachments().append(storedName);
            updated.editAttachmentDescriptions()[storedName] = description(config.effectiveVoice());
            callbacks.onSave(updated, baseline).then(this, [=, this](QFuture<void> saved) {
                const QString saveError = FutureFailure::describe(saved);
                if (!saveError.isEmpty()) {
                    // Nothing lists the imported file now; it goes where removed attachments go.
                    attachments->trashUnlistedFiles({storedName}, day);
                    fail(saveError);
                    return;
                }
                finish(generation);
                if (generation == m_generation)
                    m_player.play(attachments->filePath(storedName, day), storedName);
            });
        });
    });
}

void MemoCardReadAloud::finish(quint64 generation)
{
    if (generation == m_generation)
        m_card.setTTSSynthesizing(false);
}
