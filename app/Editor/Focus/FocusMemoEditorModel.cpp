/*
 * Holds the edit of one memo: a working copy beside the memo as it was opened, and the rules for
 * saving, discarding or handing over the difference. The edits change the copy, emit a signal and
 * ask for a draft, so a broken-off edit can be restored by open(), which belongs after the views
 * are connected. Files and recordings arrive asynchronously and are counted in pendingImports; a
 * save waits for them and a hand-over is refused meanwhile. Saving, discarding and handing over
 * clear the draft, while a failed save keeps it. Closing may destroy the model from inside a
 * callback, so the steps after one are guarded.
 */
#include "Editor/Focus/FocusMemoEditorModel.h"

#include "Core/AttachmentNamingKit.h"
#include "Core/Concurrency/Background.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/LinkDetector.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/VersionStore.h"
#include "Core/TagUtilities.h"
#include "Core/TextStats.h"
#include "Editor/Card/AttachmentDownloader.h"
#include "Editor/Card/MemoCardText.h"
#include "Editor/DayFeed/RecordingController.h"
#include "Editor/Focus/FocusAttachmentImporter.h"
#include "Editor/Focus/FocusAudioPlayer.h"
#include "Editor/Focus/FocusDraftKeeper.h"
#include "Editor/Focus/FocusLinkInput.h"
#include "Editor/Focus/FocusWorkingCopy.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Editor/Media/AudioPlaybackEngine.h"
#include "Editor/Media/MediaFileGate.h"
#include "Editor/Sharing/SaveTarget.h"
#include "Editor/ViewModel/UnsavedAttachmentCopies.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPromise>
#include <chrono>
#include <functional>
#include <memory>

namespace {

// The wait after the latest change of the body before it is counted and searched for links.
constexpr std::chrono::milliseconds textMetricsDelay{220};
// A text longer than this is counted and searched for links on the worker pool.
constexpr qsizetype longText = 32 * 1024;

const QString recordingBusyMessage = QStringLiteral("请先结束录音并等待转写完成。");
const QString handOverWhileTakingBack = QStringLiteral("录音还在恢复，请稍候再回到输入框。");
const QString handOverWhileImporting = QStringLiteral("附件还在导入，请稍候再回到输入框。");

// Calls `handler` with the finished future through the context's event queue, never
// inside the caller.
template <typename T, typename Handler>
QFuture<void> whenFinished(QFuture<T> future, QObject *context, Handler handler)
{
    // The handler gets the future and not its value, so it also runs after a failure and meets the
    // exception when it reads the result. The returned future finishes only after the handler has
    // run, which is what a waiting save relies on.
    return future.then(context, [handler = std::move(handler)](QFuture<T> finished) mutable { handler(finished); });
}

bool sameApartFromUpdateTime(const Memo &a, const Memo &b)
{
    // Gives the copy the other's update time before comparing, so two memos that differ in nothing
    // else count as equal.
    Memo other = b;
    other.updatedAt = a.updatedAt;
    return a == other;
}

} // namespace

// Members are initialised in the order they are declared: attachmentManager reads request and
// environment, and copies reads attachmentManager, so this order must stay.
struct FocusMemoEditorModel::State {
    FocusEditorRequest request;
    FocusEditorEnvironment environment;
    AttachmentManager attachmentManager;
    FocusWorkingCopy copy;
    // Set only by a restored draft: the memo from which that edit started. While it is empty, the
    // request's memo takes its place, see saveBaseline().
    std::optional<Memo> baseline;
    QString newTagText;
    FocusLinkInput linkInput;
    int bodyWordCount = 0;
    QList<DetectedLink> detectedLinks;
    // Holds a function only while a wait is running; it is emptied when the wait ends, so nothing
    // that is over gets cancelled.
    TimerKit::CancelAction cancelTextMetrics;
    // Raised by every measuring of the text; an older one's answer is dropped.
    quint64 metricsGeneration = 0;
    bool previewMode = false;
    // The status line's message. It carries notices as well as errors, such as the number of
    // images pasted.
    std::optional<QString> focusError;
    bool saving = false;
    std::optional<ImagePreviewItem> previewImage;
    // Null when the environment has no factory for one, so code that can run without a recorder
    // has to check it.
    RecordingController *recorder = nullptr;
    std::unique_ptr<FocusDraftKeeper> drafts;
    std::unique_ptr<FocusAttachmentImporter> importer;
    FocusAudioPlayer *player = nullptr;
    // The files this edit copied into the day, a discard takes them back.
    UnsavedAttachmentCopies copies;
    // Imports picked or pasted but not yet applied, and the last one's applied future.
    int pendingImports = 0;
    QFuture<void> lastImportApplied;

    // The request's own attachment manager is used when there is one; otherwise one is made from
    // the draft store's paths.
    State(FocusEditorRequest r, FocusEditorEnvironment e)
        : request(std::move(r)), environment(std::move(e)),
          attachmentManager(request.attachmentManager ? *request.attachmentManager
                                                      : AttachmentManager(environment.draftStore.paths())),
          copies(attachmentManager)
    {
    }
};

FocusMemoEditorModel::FocusMemoEditorModel(FocusEditorRequest request, FocusEditorEnvironment environment,
                                           QObject *parent)
    : QObject(parent), d(std::make_unique<State>(std::move(request), std::move(environment)))
{
    const Memo &memo = d->request.memo;
    d->copy = FocusWorkingCopy::fromMemo(memo);
    // A memo with text opens to be read, a blank one opens ready for writing.
    d->previewMode = !TextKit::isBlank(d->copy.bodyText);
    // A short text is measured before this returns, so the first counts are there when the views
    // ask for them; a long one reports later through textMetricsChanged.
    measureText(d->copy.bodyText);
    if (d->environment.recordingController)
        d->recorder = d->environment.recordingController(this);
    // The keeper calls back for the draft instead of being handed one, so what it writes is the
    // state at that moment. With nothing unsaved there is no draft to give.
    d->drafts = std::make_unique<FocusDraftKeeper>(
        d->environment.draftStore, d->environment.scheduler, d->request.date, memo.seqNumber, memo.memoId,
        [this]() -> std::optional<DraftStore::FocusMemoDraft> {
            if (!hasUnsavedChanges())
                return std::nullopt;
            DraftStore::FocusMemoDraft draft;
            draft.memoId = d->request.memo.memoId;
            // The baseline and not the request's memo: a draft that is restored and written again
            // must keep its first starting copy, or the save would be compared with a memo the
            // edit never started from.
            draft.baseMemo = saveBaseline();
            draft.bodyText = d->copy.bodyText;
            draft.tags = d->copy.tags;
            draft.mood = d->copy.mood;
            draft.attachments = d->copy.attachments;
            draft.audioTranscripts = d->copy.audioTranscripts;
            draft.originalNames = d->copy.originalNames;
            // Names a recording that has not reached the memo yet, so the next opening can take it
            // back.
            draft.activeRecordingPath = d->recorder ? d->recorder->activeDraftRecordingPath() : std::nullopt;
            draft.updatedAt = QDateTime::currentDateTime();
            return draft;
        });
    // The importer shares d->copies with this model, so a discard can find the files it brought
    // into the day.
    d->importer = std::make_unique<FocusAttachmentImporter>(
        d->attachmentManager, d->environment.draftStore.paths().rootPath(), d->request.date, d->copies);
    // Tests or other callers can supply an engine; without one the application's shared engine
    // plays, and sound from elsewhere may then use it too.
    AudioPlaybackEngine &engine =
        d->environment.playbackEngine ? *d->environment.playbackEngine : AudioPlaybackEngine::shared();
    d->player = new FocusAudioPlayer(engine, d->environment.scheduler, this);
    connect(d->player, &FocusAudioPlayer::changed, this, &FocusMemoEditorModel::playbackChanged);
    connect(d->player, &FocusAudioPlayer::failed, this, [this](const QString &reason) { setFocusError(reason); });

    NotificationCenter::shared().observe(NotificationNames::stopZaveloAudioPlayback, this,
                                         [this](const Notification &) { stopAudioPlayback(); });
    NotificationCenter::shared().observe(NotificationNames::zaveloDataMaintenance, this, [this](const Notification &) {
        // The recording is paused before the draft is written, and the write is a synchronous one,
        // so both are done when this handler returns to the sender of the notice.
        if (d->recorder && d->recorder->isRecording())
            d->recorder->pauseRecording();
        d->drafts->saveSynchronously();
    });
    // Synchronous again, as the event loop is about to end and a delayed write might not get its
    // turn. There may be no application object at all, hence the check.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                [this] { d->drafts->saveSynchronously(); });
}

FocusMemoEditorModel::~FocusMemoEditorModel()
{
    if (d->cancelTextMetrics)
        d->cancelTextMetrics();
    // Leaving waits for no copy: the one under way stops. A copy that lands all the same, or
    // landed but was never listed, goes to the attachment trash, as nothing will list it.
    d->importer.reset();
    // Unlike a discard, leaving also spares what the working copy lists, because the draft may
    // name it. A file this edit copied in and then dropped from the list is on neither side and
    // goes.
    QSet<QString> listed = keptAttachments();
    for (const QString &name : std::as_const(d->copy.attachments))
        listed.insert(name);
    d->copies.discard(listed);
    // Their callbacks reach into the state: they go before it does.
    delete d->recorder;
    delete d->player;
}

// ---- Lifecycle ---------------------------------------------------------------------------

void FocusMemoEditorModel::open()
{
    // The callbacks have to be in place first: restoring a draft may at once ask the recorder to
    // take back a recording.
    setupRecordingController();
    restoreFocusDraftIfNeeded();
}

void FocusMemoEditorModel::editorClosing()
{
    // Written now rather than after the scheduled wait, since the dialog is on its way out and
    // this model may soon be gone.
    d->drafts->saveNow();
    // Nobody will look at the counts any more, so the pending measuring is dropped.
    if (d->cancelTextMetrics) {
        d->cancelTextMetrics();
        d->cancelTextMetrics = nullptr;
    }
    stopAudioPlayback();
}

// ---- Inputs ------------------------------------------------------------------------------

const Memo &FocusMemoEditorModel::memo() const
{
    return d->request.memo;
}

const QDate &FocusMemoEditorModel::date() const
{
    return d->request.date;
}

const QMap<QString, QString> &FocusMemoEditorModel::tagColors() const
{
    return d->request.tagColors;
}

const DisplayConfig &FocusMemoEditorModel::displayConfig() const
{
    return d->request.displayConfig;
}

bool FocusMemoEditorModel::hasAiConfig() const
{
    return d->request.aiConfig.has_value();
}

const std::optional<AIConfig> &FocusMemoEditorModel::aiConfig() const
{
    return d->request.aiConfig;
}

bool FocusMemoEditorModel::canContinueInInput() const
{
    return static_cast<bool>(d->request.onContinueInInput);
}

QString FocusMemoEditorModel::headerDateText() const
{
    return MemoCardText::headerDateText(d->request.date, d->request.memo.time);
}

// ---- Working copy ------------------------------------------------------------------------

const QString &FocusMemoEditorModel::bodyText() const
{
    return d->copy.bodyText;
}

void FocusMemoEditorModel::setBodyText(const QString &text)
{
    // Typing, link edits, rewrites and transcripts all come through here. Returning on an equal
    // text ends the round from this model to the pane and back, and keeps an unchanged text from
    // scheduling a draft.
    if (text == d->copy.bodyText)
        return;
    d->copy.bodyText = text;
    Q_EMIT bodyTextChanged(text);
    d->drafts->schedule();
    scheduleTextMetricsRefresh(text);
}

const QStringList &FocusMemoEditorModel::tags() const
{
    return d->copy.tags;
}

std::optional<qint64> FocusMemoEditorModel::mood() const
{
    return d->copy.mood;
}

void FocusMemoEditorModel::setMood(std::optional<qint64> mood)
{
    if (mood == d->copy.mood)
        return;
    d->copy.mood = mood;
    Q_EMIT moodChanged();
    d->drafts->schedule();
}

const QStringList &FocusMemoEditorModel::attachments() const
{
    return d->copy.attachments;
}

const TranscriptMap &FocusMemoEditorModel::audioTranscripts() const
{
    return d->copy.audioTranscripts;
}

const TextMap &FocusMemoEditorModel::originalNames() const
{
    return d->copy.originalNames;
}

const Memo &FocusMemoEditorModel::saveBaseline() const
{
    // Given to onSave beside the new memo, so that a change made elsewhere since the edit began
    // can be noticed. After a restore this is the draft's starting copy, which may be older than
    // the memo that was opened.
    return d->baseline ? *d->baseline : d->request.memo;
}

bool FocusMemoEditorModel::hasUnsavedChanges() const
{
    // Compared with the memo as opened, not with the baseline. A recording that is not in the memo
    // yet counts by itself: without a single typed letter, Escape still asks and a draft is still
    // written.
    return d->copy.differsFrom(d->request.memo) || (d->recorder && d->recorder->activeDraftRecordingPath());
}

Memo FocusMemoEditorModel::makeUpdatedMemo() const
{
    // Builds a new memo from the opened one and the working copy; neither of the two is changed,
    // so a failed save can simply be tried again.
    return d->copy.appliedTo(d->request.memo);
}

int FocusMemoEditorModel::bodyWordCount() const
{
    return d->bodyWordCount;
}

const QList<DetectedLink> &FocusMemoEditorModel::detectedLinks() const
{
    return d->detectedLinks;
}

void FocusMemoEditorModel::scheduleTextMetricsRefresh(const QString &text)
{
    // Each change restarts the wait, so a burst of typing is measured once: changes at 0, 100 and
    // 200 ms lead to one measuring at 420 ms.
    if (d->cancelTextMetrics)
        d->cancelTextMetrics();
    // The text as typed now, not as it is when the wait ends.
    d->cancelTextMetrics = d->environment.scheduler(this, textMetricsDelay, [this, text] {
        d->cancelTextMetrics = nullptr;
        measureText(text);
    });
}

void FocusMemoEditorModel::measureText(const QString &text)
{
    // Guards against answers that come late. If a long text takes number 5 and a shorter one then
    // takes number 6 and is measured at once, the answer for 5 finds 6 here and is dropped instead
    // of overwriting the newer counts.
    const quint64 generation = ++d->metricsGeneration;
    // Up to 32768 UTF-16 units are measured right here, with the signal sent before the call
    // returns. Only a longer text leaves the calling thread, so callers must not count on new
    // values being there afterwards.
    if (text.size() <= longText) {
        d->bodyWordCount = TextStats::meaningfulCount(text);
        d->detectedLinks = LinkDetector::links(text);
        Q_EMIT textMetricsChanged();
        return;
    }
    Background::runThen(
        this,
        [text] {
            return std::pair{TextStats::meaningfulCount(text), LinkDetector::links(text)};
        },
        [this, generation](QFuture<std::pair<int, QList<DetectedLink>>> measured) {
            if (generation != d->metricsGeneration)
                return;
            std::tie(d->bodyWordCount, d->detectedLinks) = measured.result();
            Q_EMIT textMetricsChanged();
        });
}

// ---- Panes -------------------------------------------------------------------------------

bool FocusMemoEditorModel::isPreviewMode() const
{
    return d->previewMode;
}

void FocusMemoEditorModel::setPreviewMode(bool preview)
{
    if (preview == d->previewMode)
        return;
    d->previewMode = preview;
    Q_EMIT previewModeChanged(preview);
}

void FocusMemoEditorModel::togglePreviewMode()
{
    setPreviewMode(!d->previewMode);
}

const std::optional<QString> &FocusMemoEditorModel::focusError() const
{
    return d->focusError;
}

void FocusMemoEditorModel::showNotice(const QString &message)
{
    setFocusError(message);
}

void FocusMemoEditorModel::setFocusError(const std::optional<QString> &message)
{
    // Not compared with the previous message, so the same error twice is announced twice. An empty
    // optional clears the line.
    d->focusError = message;
    Q_EMIT focusErrorChanged();
}

// ---- Saving and leaving ------------------------------------------------------------------

bool FocusMemoEditorModel::isSaving() const
{
    return d->saving;
}

void FocusMemoEditorModel::save()
{
    // The flag stays up across every wait of the save until finishSave(), so a second Ctrl+Return
    // starts nothing. Each path through saveAttempt() must therefore either reach finishSave() or
    // start a wait that leads on to it, or the window would stay disabled.
    if (d->saving)
        return;
    d->saving = true;
    Q_EMIT savingChanged(true);
    saveAttempt();
}

bool FocusMemoEditorModel::recordingUnderWay() const
{
    // A recording still starting is running already.
    return d->recorder
           && (d->recorder->isRecording() || d->recorder->isStartingRecording() || d->recorder->isTranscribing());
}

std::optional<QString> FocusMemoEditorModel::leftRecording() const
{
    // A recording that nobody is working on at the moment. While one is being taken back the
    // answer is none, so callers do not start the same take-back twice.
    if (!d->recorder || d->recorder->isTakingBackRecording())
        return std::nullopt;
    return d->recorder->activeDraftRecordingPath();
}

void FocusMemoEditorModel::saveAttempt(bool afterTakeBack)
{
    // One pass of a save, repeated after every wait, so all conditions are checked afresh.
    // `afterTakeBack` says that the previous pass waited for a recording: if its path is still
    // there now, the take-back failed, and trying again from here would never end.
    if (recordingUnderWay()) {
        setFocusError(recordingBusyMessage);
        finishSave();
        return;
    }
    if (const std::optional<QString> left = leftRecording()) {
        // Its take-back failed (the status line says why): the draft keeps it for another try.
        if (afterTakeBack) {
            finishSave();
            return;
        }
        // A recording the draft names and whose saving failed goes into the memo with the
        // rest, or the save waits: saved without it, nothing would name it any more.
        recoverFocusDraftRecording(*left);
    }
    // Starting a take-back above has raised this count, so the same pass goes on to wait here:
    // from 0 it becomes 1, and the next pass runs when the recording has been applied or has
    // failed.
    if (d->pendingImports > 0) {
        // Files still being copied, and a recording being taken back, belong to this save.
        const bool takingBack = afterTakeBack || (d->recorder && d->recorder->isTakingBackRecording());
        // Waits for the latest import only. The next pass looks at the count again, in case an
        // earlier one is still running.
        whenFinished(d->lastImportApplied, this, [this, takingBack](QFuture<void>) { saveAttempt(takingBack); });
        return;
    }
    // A tag typed into the field but not yet added belongs to the save too, so it is taken before
    // the memo is built.
    addTag();
    const Memo updated = makeUpdatedMemo();
    if (!hasUnsavedChanges() || sameApartFromUpdateTime(updated, d->request.memo)) {
        // Nothing was changed, or the memo the save would write is the one on disk. Writing it
        // would only put the user's file into the save's own form (a trimmed body, kept text
        // re-encoded, inline tags added to the header, times quoted) and keep the same memo
        // again as a version, pushing real history out of the ones kept.
        d->drafts->suppress();
        d->drafts->clear();
        // The saving state ends before close(), because closing may destroy this model.
        finishSave();
        close();
        return;
    }
    // Asked for before the save starts, so that an edit whose save fails or is cut off can still
    // be restored.
    d->drafts->saveNow();
    const Memo baseline = saveBaseline();
    QFuture<void> saved;
    // A request without onSave and an onSave that throws before it returns a future both become a
    // failed future. The handler below is then the single place where a save's errors are dealt
    // with.
    try {
        saved = d->request.onSave
            ? d->request.onSave(updated, baseline)
            : QtFuture::makeExceptionalFuture(std::make_exception_ptr(ZaveloError(QStringLiteral("无法保存笔记"))));
    } catch (...) {
        saved = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    whenFinished(saved, this, [this, updated](QFuture<void> finished) {
        try {
            // The future has finished already, so this does not block; it only throws the
            // exception the save ended with.
            finished.waitForFinished();
        } catch (...) {
            // The editor stays open with its state and its draft; saving again retries.
            setFocusError(ZaveloError::describe(std::current_exception()));
            finishSave();
            return;
        }
        // Suppressed before clearing: the copy still differs from the opened memo, and closing may
        // lead to editorClosing(), which asks for the draft to be written again.
        d->drafts->suppress();
        d->drafts->clear();
        // Files the user took off the memo are dealt with only now that the new memo is stored;
        // earlier, a failed save would leave a memo naming files that had gone. With a.jpg and
        // b.jpg in the opened memo and only b.jpg in the updated one, a.jpg is handed on.
        QStringList removed;
        for (const QString &name : d->request.memo.attachments()) {
            if (!updated.attachments().contains(name))
                removed.append(name);
        }
        UnsavedAttachmentCopies::trashUnlisted(d->attachmentManager, removed, d->request.date);
        finishSave();
        close();
    });
}

void FocusMemoEditorModel::finishSave()
{
    d->saving = false;
    Q_EMIT savingChanged(false);
}

void FocusMemoEditorModel::close()
{
    // The common end of a save and of a discard. Despite its name, onCancel is called after a
    // successful save as well: it tells the card that the editor is done, and finished tells the
    // dialog.
    stopAudioPlayback();
    // The card may close the dialog, and this model with it, from inside onCancel.
    const QPointer<FocusMemoEditorModel> alive(this);
    if (d->request.onCancel)
        d->request.onCancel();
    if (alive)
        Q_EMIT finished();
}

void FocusMemoEditorModel::cancelEdit()
{
    // With nothing unsaved there is nothing to ask, and the editor closes at once.
    if (hasUnsavedChanges())
        Q_EMIT discardConfirmationRequested();
    else
        discardAndClose();
}

void FocusMemoEditorModel::discardAndClose()
{
    // Must come before close(): onCancel may hide the dialog, which then calls editorClosing() and
    // so saveNow(), while the copy still holds the very changes being thrown away.
    d->drafts->suppress();
    d->drafts->clear();
    // Every recording of the editor not yet in the memo goes too: no draft will name it.
    if (d->recorder)
        d->recorder->abandonRecordings();
    // The files the edit copied into the day go with it, those still on their way too: left
    // there, the next start would take a recording among them for one that lost its memo.
    d->copies.discard(keptAttachments());
    close();
}

QSet<QString> FocusMemoEditorModel::keptAttachments() const
{
    // Files that a discard must leave alone because a memo may still name them: those of the memo
    // as opened and those of the edit's starting copy. The two differ only after a restored draft.
    // If the memo now lists a.jpg and the baseline a.jpg and b.jpg, both files are kept.
    QSet<QString> kept(d->request.memo.attachments().cbegin(), d->request.memo.attachments().cend());
    for (const QString &name : saveBaseline().attachments())
        kept.insert(name);
    return kept;
}

void FocusMemoEditorModel::quitApplication()
{
    // Without a function that quits, the shortcut does nothing. With one, unsaved changes lead to
    // the question first, and discardAndQuit() goes on from its answer.
    if (!d->environment.quitApplication)
        return;
    // A running save is the user's own answer; the draft is written on the way out.
    if (hasUnsavedChanges() && !d->saving) {
        Q_EMIT quitConfirmationRequested();
        return;
    }
    d->environment.quitApplication();
}

void FocusMemoEditorModel::discardAndQuit()
{
    // Closing may end this model (the card deletes its editor): keep what quits.
    const std::function<void()> quit = d->environment.quitApplication;
    // Discarding comes first, so the draft is suppressed and cleared before the application starts
    // to go and asks for a last synchronous write.
    discardAndClose();
    if (quit)
        quit();
}

void FocusMemoEditorModel::continueInInput()
{
    // Each refusal from here on leaves the editor open with a message and the edit untouched, so
    // the user can try again a little later.
    if (recordingUnderWay()) {
        setFocusError(recordingBusyMessage);
        return;
    }
    // The composer takes the memo as it is now: a recording or file still on its way would
    // be left behind, named by nothing once this draft goes.
    if (d->recorder && (d->recorder->isTakingBackRecording() || d->recorder->activeDraftRecordingPath())) {
        // A recording that lies idle is sent on its way here, so that a later attempt can succeed.
        // One already being taken back only needs the wait.
        if (const std::optional<QString> left = leftRecording())
            recoverFocusDraftRecording(*left);
        setFocusError(handOverWhileTakingBack);
        return;
    }
    if (d->pendingImports > 0) {
        setFocusError(handOverWhileImporting);
        return;
    }
    // As in a save, a tag still in the field goes along.
    addTag();
    const Memo updated = makeUpdatedMemo();
    // With nobody to take the memo the edit stays here, and its draft is written at once.
    if (!d->request.onContinueInInput) {
        d->drafts->saveNow();
        return;
    }
    // The card closes the dialog, and may destroy this model, when the composer takes
    // the memo; the draft is removed even then.
    const QPointer<FocusMemoEditorModel> alive(this);
    // Copied before the call, because the state these come from is gone if the call destroys this
    // model.
    const DraftStore store = d->environment.draftStore;
    const QDate day = d->request.date;
    const int seqNumber = d->request.memo.seqNumber;
    const std::optional<QString> memoId = d->request.memo.memoId;
    // The answer says whether the composer took the memo. Only then is the draft cleared; a
    // refusal keeps it, and the editor goes on.
    const bool taken = d->request.onContinueInInput(updated);
    if (!alive) {
        if (taken)
            store.clearFocusDraftInBackground(day, seqNumber, memoId);
        return;
    }
    if (!taken) {
        d->drafts->saveNow();
        return;
    }
    // There is no close() after this: the card closes the dialog itself once the memo is taken.
    // Suppressing keeps that closing from asking for another draft.
    d->drafts->suppress();
    d->drafts->clear();
}

// ---- Tags --------------------------------------------------------------------------------

const QString &FocusMemoEditorModel::newTagText() const
{
    return d->newTagText;
}

void FocusMemoEditorModel::setNewTagText(const QString &text)
{
    if (text == d->newTagText)
        return;
    d->newTagText = text;
    Q_EMIT newTagTextChanged();
}

bool FocusMemoEditorModel::canAddTag() const
{
    // Looks only at whether the text makes a tag. One the memo already has passes here, and
    // addTag() then leaves it out.
    return TagUtilities::cleanTag(d->newTagText).has_value();
}

void FocusMemoEditorModel::addTag()
{
    const std::optional<QString> tag = TagUtilities::cleanTag(d->newTagText);
    // A text that makes no tag, or one already listed, stays in the field and causes no signal.
    // Saving and handing over call this without looking at the field first, so having nothing to
    // add must be harmless.
    if (!tag || d->copy.tags.contains(*tag))
        return;
    d->copy.tags.append(*tag);
    setNewTagText(QString());
    Q_EMIT tagsChanged();
    d->drafts->schedule();
}

void FocusMemoEditorModel::removeTag(const QString &tag)
{
    // Removing a tag that is not there changes nothing and schedules no draft.
    if (d->copy.tags.removeAll(tag) == 0)
        return;
    Q_EMIT tagsChanged();
    d->drafts->schedule();
}

// ---- Links -------------------------------------------------------------------------------

const QString &FocusMemoEditorModel::linkInputText() const
{
    return d->linkInput.text();
}

void FocusMemoEditorModel::setLinkInputText(const QString &text)
{
    if (text == d->linkInput.text())
        return;
    d->linkInput.setText(text);
    Q_EMIT linkInputChanged();
}

const std::optional<QString> &FocusMemoEditorModel::editingLinkSourceText() const
{
    return d->linkInput.editingSourceText();
}

bool FocusMemoEditorModel::showLinkInput() const
{
    return d->linkInput.isOpen();
}

void FocusMemoEditorModel::toggleLinkInput()
{
    d->linkInput.toggleOpen();
    Q_EMIT linkInputChanged();
}

bool FocusMemoEditorModel::canSaveLinkInput() const
{
    return d->linkInput.canSave();
}

void FocusMemoEditorModel::saveLinkInput()
{
    // Answers with the new body, or with nothing when the input cannot be saved, and then no
    // signal is sent.
    const std::optional<QString> body = d->linkInput.saveInto(d->copy.bodyText);
    if (!body)
        return;
    Q_EMIT linkInputChanged();
    // Goes the same way as typing, so the link list follows after the usual wait and not at once.
    setBodyText(*body);
}

void FocusMemoEditorModel::beginEditingLink(const DetectedLink &link)
{
    d->linkInput.beginEditing(link);
    Q_EMIT linkInputChanged();
}

void FocusMemoEditorModel::resetLinkInput()
{
    d->linkInput.reset();
    Q_EMIT linkInputChanged();
}

std::optional<QString> FocusMemoEditorModel::normalizedLinkText(const QString &typed)
{
    return FocusLinkInput::normalizedLinkText(typed);
}

QString FocusMemoEditorModel::linkIcon(const QUrl &url)
{
    return AttachmentNamingKit::linkIcon(url);
}

// ---- Attachments -------------------------------------------------------------------------

bool FocusMemoEditorModel::isAudioAttachment(const QString &name)
{
    return AttachmentNamingKit::isAudioFile(name);
}

QStringList FocusMemoEditorModel::audioAttachments() const
{
    // This list and fileAttachments() divide the attachments by the same test, so each listed name
    // is in exactly one of the two, in the order of the working copy.
    QStringList audio;
    for (const QString &name : d->copy.attachments) {
        if (isAudioAttachment(name))
            audio.append(name);
    }
    return audio;
}

QStringList FocusMemoEditorModel::fileAttachments() const
{
    QStringList files;
    for (const QString &name : d->copy.attachments) {
        if (!isAudioAttachment(name))
            files.append(name);
    }
    return files;
}

std::optional<QString> FocusMemoEditorModel::attachmentFilePath(const QString &name) const
{
    // A memo file edited elsewhere may list "../x": such a name counts as missing.
    if (!VersionStore::isSafeFilename(name))
        return std::nullopt;
    return d->attachmentManager.filePath(name, d->request.date);
}

std::optional<QString> FocusMemoEditorModel::attachmentDescription(const QString &name) const
{
    // Read from the memo as opened, not from the working copy.
    const auto it = d->request.memo.attachmentDescriptions().constFind(name);
    if (it == d->request.memo.attachmentDescriptions().cend())
        return std::nullopt;
    return *it;
}

QString FocusMemoEditorModel::audioRowTitle(const QString &name) const
{
    const QString title = AttachmentNamingKit::audioDisplayName(
        name, attachmentDescription(name), d->copy.audioTranscripts.contains(name), d->copy.originalNames.value(name));
    // Without a path there is no size label, and the row shows the title alone; a size that is not
    // known is passed on as 0. Title A with label B becomes "A · B".
    const std::optional<QString> path = attachmentFilePath(name);
    const std::optional<QString> size =
        path ? AttachmentNamingKit::fileSizeLabel(MediaFileGate::shared().size(*path).value_or(0)) : std::nullopt;
    return size ? title + QStringLiteral(" · ") + *size : title;
}

QString FocusMemoEditorModel::suggestedDownloadName(const QString &name) const
{
    // A file without a recorded original name is passed on as having none, which is kept apart
    // from an empty name.
    const std::optional<QString> original =
        d->copy.originalNames.contains(name) ? std::optional<QString>(d->copy.originalNames.value(name)) : std::nullopt;
    const QString title = AttachmentNamingKit::audioDisplayName(name, attachmentDescription(name),
                                                                d->copy.audioTranscripts.contains(name), original);
    return AttachmentNamingKit::suggestedDownloadName(name, title);
}

void FocusMemoEditorModel::appendAttachment(const QString &filename, const std::optional<QString> &originalName)
{
    // A file reported twice is listed once and keeps the original name it came with first; no
    // signal is sent and no draft is scheduled for the second report.
    if (d->copy.attachments.contains(filename))
        return;
    d->copy.attachments.append(filename);
    if (originalName)
        d->copy.originalNames.insert(filename, *originalName);
    Q_EMIT attachmentsChanged();
    d->drafts->schedule();
}

void FocusMemoEditorModel::trackImport(QFuture<void> applied)
{
    // Every tracked import must lower this count exactly once, on failure too, or a save would
    // wait for good. The handlers run through the event queue and never inside the call, so none
    // can lower it before it is raised here.
    ++d->pendingImports;
    d->lastImportApplied = applied;
}

void FocusMemoEditorModel::importAttachments(const QStringList &filePaths)
{
    if (filePaths.isEmpty())
        return;
    // What is tracked is the handler's future and not that of the copying: a waiting save goes on
    // only when the new names are in the working copy.
    trackImport(whenFinished(d->importer->importFiles(filePaths), this,
                             [this](QFuture<QList<FocusAttachmentImporter::Outcome>> finished) {
                                 --d->pendingImports;
                                 // A file that could not be copied, or can never be an
                                 // attachment (a folder, pipe, device or socket), is left out
                                 // without a word.
                                 for (const auto &outcome : finished.result()) {
                                     if (outcome.imported)
                                         appendAttachment(outcome.imported->filename, outcome.imported->originalName);
                                 }
                             }));
}

void FocusMemoEditorModel::importPastedImages(const QList<PastedImageAttachment> &images)
{
    if (images.isEmpty())
        return;
    trackImport(whenFinished(d->importer->importPastedImages(images), this,
                             [this](QFuture<QList<FocusAttachmentImporter::Outcome>> finished) {
                                 // The import is over whatever became of the single images, so the
                                 // count goes down before the results are looked at.
                                 --d->pendingImports;
                                 int added = 0;
                                 for (const auto &outcome : finished.result()) {
                                     if (outcome.writeError)
                                         setFocusError(QStringLiteral("粘贴图片失败：") + *outcome.writeError);
                                     // Only images new to the list are counted for the notice: of
                                     // three pasted, with one that failed and one already listed,
                                     // it reports 1.
                                     if (!outcome.imported || d->copy.attachments.contains(outcome.imported->filename))
                                         continue;
                                     appendAttachment(outcome.imported->filename, outcome.imported->originalName);
                                     ++added;
                                 }
                                 if (added == 0)
                                     return;
                                 setFocusError(QStringLiteral("已粘贴 %1 张图片").arg(added));
                                 // Written at once, without the usual wait after a change.
                                 saveFocusDraft();
                             }));
}

bool FocusMemoEditorModel::hasPendingImports() const
{
    return d->pendingImports > 0;
}

void FocusMemoEditorModel::removeAttachment(const QString &name)
{
    // Only the working copy forgets the file here. A file of the opened memo stays in the day
    // until a save has succeeded, and one this edit brought in goes when the editor is left or
    // discarded, so a removal can still be undone by discarding.
    const bool listed = d->copy.attachments.removeAll(name) > 0;
    const bool transcribed = d->copy.audioTranscripts.remove(name) > 0;
    d->copy.originalNames.remove(name);
    if (listed)
        Q_EMIT attachmentsChanged();
    if (transcribed)
        Q_EMIT audioTranscriptsChanged();
    // An original name alone is no reason for a new draft; a listed file or a transcript is.
    if (listed || transcribed)
        d->drafts->schedule();
}

std::optional<QString> FocusMemoEditorModel::downloadSource(const QString &name)
{
    const std::optional<QString> path = attachmentFilePath(name);
    // Only an ordinary file can be downloaded: a missing file, a folder or a name that gives no
    // path all end in the same message.
    if (!path || RootFiles::kindAt(*path) != FileKit::EntryKind::file) {
        setFocusError(QStringLiteral("附件不存在：") + name);
        return std::nullopt;
    }
    return path;
}

void FocusMemoEditorModel::downloadAttachment(const QString &name, const SaveTarget &destination)
{
    const std::optional<QString> source = downloadSource(name);
    if (!source)
        return;
    // The source has been checked by now, and the copying runs on the worker pool. The target
    // hears of it through saved() only when the copy ended without an error; otherwise the reason
    // goes to the status line.
    Background::runThen(
        this,
        // Streamed, as a card's copy: a recording of any length, never held whole in memory.
        [source = *source, path = destination.path()] { AttachmentDownloader::copyReplacing(source, path); },
        [this, destination](QFuture<void> copied) {
            try {
                copied.waitForFinished();
                destination.saved();
            } catch (...) {
                setFocusError(QStringLiteral("下载失败：") + ZaveloError::describe(std::current_exception()));
            }
        });
}

// ---- Image viewer ------------------------------------------------------------------------

const std::optional<ImagePreviewItem> &FocusMemoEditorModel::previewImage() const
{
    return d->previewImage;
}

void FocusMemoEditorModel::presentImagePreview(const QString &filePath)
{
    // The viewer gets every image of the memo that can be previewed, in attachment order, and not
    // just the one clicked, so the user can move between them.
    ImagePreviewItem item;
    for (const QString &name : d->copy.attachments) {
        const std::optional<QString> path = attachmentFilePath(name);
        if (path && AttachmentCardView::isPreviewableImage(name))
            item.filePaths.append(*path);
    }
    // The position of the clicked image: the third of three gives 2. A path that is not in the
    // list gives -1, which is raised to 0 so that the viewer starts at the first.
    item.startIndex = std::max<qsizetype>(0, item.filePaths.indexOf(filePath));
    d->previewImage = item;
    Q_EMIT previewImageChanged();
}

void FocusMemoEditorModel::dismissImagePreview()
{
    d->previewImage.reset();
    Q_EMIT previewImageChanged();
}

// ---- Share and rewrite -------------------------------------------------------------------

QString FocusMemoEditorModel::effectiveShareText() const
{
    // The text as edited now, saved or not. Only when it is blank does the body of the opened memo
    // stand in for it.
    if (!TextKit::isBlank(d->copy.bodyText))
        return d->copy.bodyText;
    return MemoTextUtilities::stripOriginalComment(d->request.memo.body);
}

FocusSharePayload FocusMemoEditorModel::makeSharePayload(const std::optional<QString> &selectedText) const
{
    FocusSharePayload payload;
    // An empty selection counts as none, so clicking share with just a cursor in the text shares
    // all of it. The tags are the edited ones, while date and time come from the request.
    payload.bodyText = selectedText && !selectedText->isEmpty() ? *selectedText : effectiveShareText();
    payload.date = d->request.date;
    payload.time = d->request.memo.time;
    payload.tags = d->copy.tags;
    return payload;
}

void FocusMemoEditorModel::applyRewrite(const QString &text)
{
    setBodyText(text);
}

// ---- Recording ---------------------------------------------------------------------------

RecordingController *FocusMemoEditorModel::recordingController() const
{
    return d->recorder;
}

void FocusMemoEditorModel::setupRecordingController()
{
    RecordingController *recorder = d->recorder;
    if (!recorder)
        return;
    // The store is captured by value, so this callback does not reach into the model's state,
    // unlike the ones below.
    recorder->setOnRecordingsDir([store = d->environment.draftStore] { return store.ensureRecordingsDir(); });
    recorder->setOnImportFile([this](const QString &path) {
        return d->importer->importFiles({path}).then(
            this, [this](const QList<FocusAttachmentImporter::Outcome> &outcomes) {
                // One path was passed in, so one outcome is read. Throwing makes the returned
                // future fail, and that is how the recorder learns that the file was not stored.
                const FocusAttachmentImporter::Outcome &outcome = outcomes.first();
                if (!outcome.imported)
                    throw ZaveloError(outcome.importError.value_or(QString()));
                // Listed as soon as it is in the day folder, as the composer does: a
                // transcription that fails or is cancelled keeps the recording. The
                // recorder writes the draft next, without its recording path.
                appendAttachment(outcome.imported->filename, std::nullopt);
                return outcome.imported->filename;
            });
    });
    recorder->setOnTranscriptReady(
        [this](const QString &storedName, const std::optional<AudioTranscript> &transcript, const QString &text) {
            // The import callback above has usually listed the file already; it is added here if
            // it is missing. The copy is changed directly because the draft is written once, at
            // the end of this callback.
            if (!d->copy.attachments.contains(storedName)) {
                d->copy.attachments.append(storedName);
                Q_EMIT attachmentsChanged();
            }
            // A result without a transcript also removes an earlier one, so the recording does not
            // keep a transcript from a previous run.
            if (transcript)
                d->copy.audioTranscripts.insert(storedName, *transcript);
            else
                d->copy.audioTranscripts.remove(storedName);
            Q_EMIT audioTranscriptsChanged();
            // Spoken text goes below what is written, after an empty line: body A and text B give
            // A, an empty line, then B. An empty body becomes the text alone, without leading
            // lines.
            if (!text.isEmpty())
                setBodyText(d->copy.bodyText.isEmpty() ? text : d->copy.bodyText + QStringLiteral("\n\n") + text);
            // Takes away the message of an earlier failure, now that the transcription has
            // succeeded.
            setFocusError(std::nullopt);
            saveFocusDraft();
        });
    recorder->setOnError([this](const QString &message) { setFocusError(message); });
    recorder->setOnDraftSaved([this] { saveFocusDraft(); });
}

// ---- Drafts ------------------------------------------------------------------------------

void FocusMemoEditorModel::saveFocusDraft()
{
    d->drafts->saveNow();
}

void FocusMemoEditorModel::restoreFocusDraftIfNeeded()
{
    const std::optional<DraftStore::FocusMemoDraft> draft = d->drafts->load();
    if (!draft)
        return;
    // The draft wins whatever happened to the memo since; its starting copy stays the
    // baseline, so a change made elsewhere meanwhile fails the save instead of being lost.
    d->baseline = draft->baseMemo.value_or(d->request.memo);
    // Assigned directly, as the setters would schedule a new draft of what was just loaded. The
    // signals follow once every field is in place, so no listener sees a half-restored copy.
    d->copy.bodyText = draft->bodyText;
    d->copy.tags = draft->tags;
    d->copy.mood = draft->mood;
    d->copy.attachments = draft->attachments;
    d->copy.audioTranscripts = draft->audioTranscripts;
    d->copy.originalNames = draft->originalNames;
    // What the draft lists beyond the memo, it copied into the day: a recording kept while
    // it was transcribed, a file picked or pasted.
    for (const QString &name : draft->attachments) {
        // If the memo and the baseline list a.jpg and the draft a.jpg and b.m4a, then b.m4a is
        // entered as a copy made by this edit, and a discard takes it back. A file known to the
        // baseline alone was there before the edit and is left out.
        if (!d->request.memo.attachments().contains(name) && !d->baseline->attachments().contains(name))
            d->copies.add(name, d->request.date);
    }
    Q_EMIT bodyTextRestored(d->copy.bodyText);
    Q_EMIT tagsChanged();
    Q_EMIT moodChanged();
    Q_EMIT attachmentsChanged();
    Q_EMIT audioTranscriptsChanged();
    // A long draft is counted on the worker pool like any long text.
    measureText(d->copy.bodyText);
    // The recorder has to know the path before the take-back starts: hasUnsavedChanges() and the
    // next draft read it from there, and would otherwise lose sight of the recording.
    if (d->recorder)
        d->recorder->setActiveDraftRecordingPath(draft->activeRecordingPath);
    if (draft->activeRecordingPath)
        recoverFocusDraftRecording(*draft->activeRecordingPath);
}

void FocusMemoEditorModel::recoverFocusDraftRecording(const QString &path)
{
    // Only the recorder tells a playable recording from a cut one: without one the path
    // stays for an editor that has one.
    if (!d->recorder)
        return;
    // Made playable off the main thread (a recording cut short is converted), then copied
    // into the day; a save waits for both.
    auto applied = std::make_shared<QPromise<void>>();
    // Two futures follow each other here, so a promise stands for both: the import counts as
    // pending from this point until the recording is in the day or has failed.
    applied->start();
    trackImport(applied->future());
    // Has to be the last step of each path, and run once. Finishing the promise lets a waiting
    // save make its next pass, which looks at the recording path and the attachment list, so both
    // must be final by then.
    const auto settle = [this, applied] {
        --d->pendingImports;
        applied->finish();
    };
    whenFinished(d->recorder->takeBackRecording(path), this,
                 [this, path, settle](QFuture<RecordingController::LeftRecording> made) {
                     RecordingController::LeftRecording left;
                     try {
                         left = made.result();
                     } catch (...) {
                         // The files and the path stay: the next opening tries again.
                         d->recorder->takeBackEnded(path, false);
                         setFocusError(QStringLiteral("恢复录音失败：") + ZaveloError::describe(std::current_exception()));
                         settle();
                         return;
                     }
                     if (left.state == RecordingController::LeftRecording::State::playable) {
                         // The settling is handed on with the file, because the import is not over
                         // until the copy into the day has ended.
                         storeRecoveredRecording(path, left.m4aPath, settle);
                         return;
                     }
                     // Nothing can be won from this recording, so its path is let go. The draft is
                     // written without it before the files are removed; the other way round, a
                     // draft could name a recording that no longer exists.
                     d->recorder->takeBackEnded(path, true);
                     if (left.state == RecordingController::LeftRecording::State::unplayable)
                         setFocusError(RecordingController::LeftRecording::unplayableMessage());
                     saveFocusDraft();
                     d->environment.draftStore.removeRecordingInBackground(path);
                     settle();
                 });
}

void FocusMemoEditorModel::storeRecoveredRecording(const QString &path, const QString &m4a,
                                                   const std::function<void()> &settle)
{
    whenFinished(d->importer->importFiles({m4a}), this,
                 [this, path, settle](QFuture<QList<FocusAttachmentImporter::Outcome>> finished) {
                     // One path was passed in, so the first outcome is the one for this recording.
                     const FocusAttachmentImporter::Outcome outcome = finished.result().first();
                     if (!outcome.imported) {
                         // The path stays in the recorder and the draft: the next opening
                         // tries again.
                         d->recorder->takeBackEnded(path, false);
                         setFocusError(QStringLiteral("恢复录音失败：") + outcome.importError.value_or(QString()));
                         settle();
                         return;
                     }
                     // Listed before the recorder lets go of the path, so the recording is named
                     // by the one or the other at every moment and a draft written in between does
                     // not lose it.
                     appendAttachment(outcome.imported->filename, outcome.imported->originalName);
                     d->recorder->takeBackEnded(path, true);
                     setFocusError(QStringLiteral("已恢复上次未完成录音"));
                     saveFocusDraft();
                     // Its copy is held in the day: the recording leaves the drafts, after
                     // the draft that lists the copy.
                     d->environment.draftStore.removeRecordingInBackground(path);
                     settle();
                 });
}

void FocusMemoEditorModel::clearFocusDraft()
{
    // Clears without suppressing, unlike the endings of the editor: a later change may write a
    // draft again.
    d->drafts->clear();
}

// ---- Playback ----------------------------------------------------------------------------

const std::optional<QString> &FocusMemoEditorModel::playingAudio() const
{
    return d->player->playingName();
}

double FocusMemoEditorModel::audioProgress() const
{
    return d->player->progress();
}

double FocusMemoEditorModel::audioCurrentTime() const
{
    return d->player->currentTime();
}

double FocusMemoEditorModel::audioDuration() const
{
    return d->player->duration();
}

QString FocusMemoEditorModel::audioTimeText() const
{
    return d->player->timeText();
}

void FocusMemoEditorModel::toggleAudio(const QString &name)
{
    // A name that gives no path is reported here; trouble while playing arrives later through the
    // player's failed signal and ends in the same status line.
    const std::optional<QString> path = attachmentFilePath(name);
    if (!path) {
        setFocusError(QStringLiteral("附件不存在：") + name);
        return;
    }
    d->player->toggle(name, *path);
}

void FocusMemoEditorModel::seekAudio(double fraction, const QString &name, bool autoPlay)
{
    const std::optional<QString> path = attachmentFilePath(name);
    if (!path) {
        setFocusError(QStringLiteral("附件不存在：") + name);
        return;
    }
    // Name and path go along with the position, since the row being moved need not be the one that
    // is playing.
    d->player->seek(fraction, name, *path, autoPlay);
}

void FocusMemoEditorModel::stopAudioPlayback()
{
    // One ending can come here twice, from close() and again from editorClosing(), so stopping
    // must also work when nothing is playing.
    d->player->stop();
}
