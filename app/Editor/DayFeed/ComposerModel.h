#pragma once

#include "Core/Concurrency/NewestBackgroundRun.h"
#include "Core/Extensions/TimerKit.h"
#include "Core/Models/Memo.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/Drafts/AttachmentsSnapshot.h"
#include "Core/Storage/Drafts/QuickInputDraft.h"
#include "Core/Storage/Drafts/SendsOnTheirWay.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/StorageClock.h"
#include "Editor/DayFeed/ComposerAIAction.h"
#include "Editor/DayFeed/ComposerContent.h"
#include "Editor/DayFeed/ComposerEditContext.h"
#include "Editor/DayFeed/ComposerSeams.h"
#include "Editor/DayFeed/ComposerSendLines.h"
#include "Editor/DayFeed/ComposerSubmission.h"
#include "Editor/DayFeed/QuickInputDraftSaver.h"
#include "Editor/DayFeed/ReturnedSend.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The composer at the top of the day feed, without a widget: what is being written (text,
// pending attachments and transcripts, mood, the text kept from before an AI action, the
// memo edited in place), its typing aids, its AI actions, its draft on disk and the send.
// The widgets show these fields and call these operations; tests drive it alone on a
// manual clock.
//
// Main thread only. A field's change handlers (the debounced draft save, count and tag
// suggestion, the list numbering, the switch to focus writing) run once the operation that
// changed it has made all its changes, just before it returns, in the order of the
// changes; a change a handler makes runs its own handlers after that handler. So the
// numbering's own edit sees the first pass finished, and a restore's changes schedule
// their saves after its guard is lifted. What takes time with a long text (the count, the
// tag suggestion, reading and decoding the draft) runs on a worker and is applied when it
// answers, the newest answer of each kind only.
class ComposerModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds draftSaveDelay = QuickInputDraftSaver::delay;
    static constexpr std::chrono::milliseconds charCountDelay{220};
    static constexpr std::chrono::milliseconds tagSuggestionDelay{180};
    static constexpr std::chrono::milliseconds newMemoKeyHold{900};

    // `viewModel` must outlive the composer. `clock` is "now" for new memos, attachment
    // days and drafts. `executor` runs the background work (the process's worker pool when
    // none) and must outlive the composer.
    explicit ComposerModel(DayViewModel &viewModel, ComposerSeams seams = ComposerSeams::registered(),
                           TimerKit::Scheduler scheduler = TimerKit::mainThreadScheduler(),
                           StorageClock clock = systemClock(), WorkExecutor *executor = nullptr,
                           QObject *parent = nullptr);
    ~ComposerModel() override;

    DayViewModel &viewModel() const { return m_viewModel; }

    // ---- Text and typing aids ---------------------------------------------------------
    const QString &inputText() const { return m_inputText; }
    // What the editor reports after every change of its text.
    void setInputText(const QString &text);
    // How the text last changed: what the editor makes of a text it does not show yet.
    enum class TextChange {
        // Written or arrived while the user writes (a transcript, an AI answer).
        Edit,
        // What the composer holds put in or taken out as a whole: a draft restored, a memo
        // to edit, a send that came back, the composer emptied.
        Fill,
        // The list numbering finishing the line just typed.
        Numbering,
    };
    TextChange lastTextChange() const { return m_lastTextChange; }
    // Meaningful characters and words, 220 ms behind the text and counted on a worker.
    int inputCharCount() const { return m_inputCharCount; }
    // The tag a memo without inline tags gets: empty or one tag, 180 ms behind the text and
    // ranked on a worker.
    const QStringList &quietTagSuggestions() const { return m_quietTagSuggestions; }
    // The number the next numbered-list line would take.
    int nextLineNumber() const { return m_nextLineNumber; }
    // The text holds more than white space.
    bool isInputExpanded() const { return m_isInputExpanded; }
    // Tags in use, for the suggestion ("_" tags already left out).
    const QList<SearchIndex::TagStatistic> &allTags() const { return m_allTags; }
    void setAllTags(QList<SearchIndex::TagStatistic> tags);

    bool isFocusWritingMode() const { return m_isFocusWritingMode; }
    void setFocusWritingMode(bool on);

    // ---- Pending attachments and mood -------------------------------------------------
    const QStringList &pendingAttachments() const { return m_pendingAttachments; }
    const QMap<QString, QDateTime> &pendingAttachmentDates() const { return m_pendingAttachmentDates; }
    const QDateTime &pendingAttachmentDateFallback() const { return m_pendingAttachmentDateFallback; }
    const TranscriptMap &pendingAudioTranscripts() const { return m_pendingAudioTranscripts; }
    const TextMap &pendingOriginalNames() const { return m_pendingOriginalNames; }
    // The day an attachment added now is stored under: the edited memo's day (one still read
    // for its edit too), else now.
    QDateTime activeInputAttachmentDate() const;
    // Takes an imported file as pending attachment (ignored when already pending), stored
    // under `day` (by default activeInputAttachmentDate()): the day the import put it in.
    void adoptAttachment(const AttachmentManager::ImportResult &imported,
                         const std::optional<QDateTime> &day = std::nullopt);
    // What a file added now is copied in for, and where to.
    struct CopyTarget {
        // The composer's content it was added to: each emptying, by a send or a cancel,
        // begins another.
        quint64 generation = 0;
        // The memo edited, by its day and number; nothing for a new memo.
        std::optional<std::pair<QDate, int>> editedMemo;
        // The day whose folder it is copied into.
        QDateTime day;

        bool operator==(const CopyTarget &) const = default;
    };
    CopyTarget copyTarget() const;
    // Whether files copied for `target` still go into the composer: the edit they were added
    // to is still the one in it, or, added to a new memo, it holds a new memo.
    bool takesCopiesFor(const CopyTarget &target) const;
    // Copies the files into the target's day one after another on a background thread and,
    // as each is stored, adopts it when the composer takes copies for the target; else it
    // goes to the attachment trash of that day, never into the composer or its draft, and
    // the files after it are not copied. Answers how many were adopted (a failed copy is in
    // the error alert). Until the last one lands, a copy for a new memo is content of the
    // composer, which an edit of another memo would replace, and the content they were
    // added to is not sent without them.
    QFuture<int> copyAttachmentsIn(const QStringList &paths, const CopyTarget &target);
    // Drops every occurrence and its transcript; the file stays. The last one removed also
    // drops the pre-AI attachment snapshot.
    void removePendingAttachment(const QString &storedName);
    void setPendingAudioTranscript(const QString &storedName, const AudioTranscript &transcript);
    const std::optional<qint64> &selectedMood() const { return m_selectedMood; }
    void setSelectedMood(const std::optional<qint64> &mood);

    // ---- AI ---------------------------------------------------------------------------
    // The AI button exists: an assistant is registered, a key is set and the writing
    // assistant is switched on in the settings.
    bool isAIAvailable() const;
    bool isAIProcessing() const { return m_isAIProcessing; }
    // "AI 整理" with text in the composer, "每日问候" without.
    QString aiButtonHelp() const;
    // The button's click: clears the texts, then asks for the popover (aiPopoverRequested)
    // when there is text, else runs the greeting.
    void clickAIButton();
    // Starts the action; a text action on a blank composer does nothing.
    void performAI(ComposerAIAction action);
    const std::optional<QString> &originalTextBeforeAI() const { return m_originalTextBeforeAI; }
    const std::optional<DraftStore::AttachmentsSnapshot> &attachmentsSnapshotBeforeAI() const
    {
        return m_attachmentsSnapshotBeforeAI;
    }
    bool showOriginalText() const { return m_showOriginalText; }
    void toggleOriginalText();
    // The remove button of the kept text: drops it and its snapshot, folds the row.
    void removeOriginalText();

    // ---- Texts under the editor -------------------------------------------------------
    // Errors of AI, recording, paste and send, shown in the error colour.
    const std::optional<QString> &aiError() const { return m_aiError; }
    void setAiError(const std::optional<QString> &text);
    // Status with a check mark.
    const std::optional<QString> &aiStatusMessage() const { return m_aiStatusMessage; }
    void setAiStatusMessage(const std::optional<QString> &text);

    // ---- Send -------------------------------------------------------------------------
    // Cleaned text (placeholders removed) or attachments to send.
    bool isReadyToSend() const;
    // Ready, and no recording, transcription or AI action running. A send still on its way
    // does not stop the next one.
    bool canSubmit() const;
    // A send is on its way: taken out of the composer, its memo not yet written.
    bool isSubmitting() const { return !m_sends.empty(); }
    // The editor takes typing: not while an AI action runs.
    bool isEditable() const { return !m_isAIProcessing; }
    // The send button and Ctrl+Return. The content goes out of the composer at once, so
    // typing goes on in an empty composer; sends are written one after another in the order
    // they were made, each once the draft naming it is on the disk (one made while the draft
    // on disk is read, once it is in and saved again). One that fails comes back on its own
    // (see heldSends()), and those behind it go on: none depends on another.
    void submitMemo();
    // Row key of the memo just written, for 0.9 s.
    const std::optional<QString> &newlyInsertedMemoKey() const { return m_newlyInsertedMemoKey; }
    // Anything an edit of another memo would overwrite, a draft or a copy for a new memo
    // still on its way included.
    bool hasActiveInputContent() const;

    // ---- Sends that came back ---------------------------------------------------------
    // A send that failed, or whose memo a start did not find, comes back whole, with its own
    // target, and never joins other content: into the composer when it is free, else it
    // waits here, oldest first. The oldest comes in when the composer is free after a send
    // took its content, a cancel, the end of a send, and a restore; not merely because the
    // last character was deleted (the keys typed next would land in it).
    const QList<ReturnedSend> &heldSends() const { return m_heldSends; }
    // Nothing in the composer a send coming back would join: no content, no memo edited, no
    // draft or memo on its way in, no AI action running.
    bool isFree() const;
    // "放回输入框": the held send at `index` comes into the composer, when it is free.
    void putHeldSendBack(qsizetype index);
    // The composer holds a send that came back, as it came or changed since, until a send or
    // a cancel empties it: cancelling its edit would drop what the user sent.
    bool holdsReturnedSend() const { return m_holdsReturnedSend; }

    // ---- Editing an existing memo -----------------------------------------------------
    const std::optional<ComposerEditContext> &inputEditContext() const { return m_inputEditContext; }
    // The card's edit-in-input: true when the composer takes the memo (or already holds it).
    // Focus writing comes on at once; the memo goes in once its file, what a save expects on
    // disk, is read on a worker. A held edit of the memo comes back instead.
    bool beginInputMemoEditing(const Memo &memo, const QDate &date);
    // The banner's cancel: empties the composer, the memo stays as it is, and the files the
    // edit copied into the day that no memo lists go to the attachment trash, a copy still on
    // its way once it lands; a transcript of one of them that arrives later is dropped. A
    // recording still taken back or saved stays: it comes into the emptied composer. Drops a
    // send that came back without asking: the view asks first (holdsReturnedSend()).
    void cancelInputMemoEditing();

    // ---- Draft ------------------------------------------------------------------------
    // 700 ms after the last change, written in the background.
    void scheduleQuickInputDraftSave();
    // Queued now, in the background: a load sees it at once, the disk a moment later.
    void saveQuickInputDraft();
    // Written now, returning once it is on the disk: before the process ends or the data is
    // replaced (quit, maintenance).
    void writeQuickInputDraftToDisk();
    // When the composer is empty and no send of its own is on its way or held: reads the
    // draft on disk on a worker and applies it when it arrives; each send of an earlier run
    // whose memo is not on disk comes back on its own, after what the composer held. Until
    // then no save touches the draft file, and what is done meanwhile stays, after the
    // draft's content when both are for one target, else instead of it while the draft's
    // content waits on its own; hiding, a quit or maintenance then reads the draft at once
    // and saves both. When the composer names a recording it holds the draft already: the
    // recording is taken back again only when its take-back failed, never while one runs.
    void restoreQuickInputDraftIfNeeded();
    bool isRestoringDraft() const { return m_isRestoringDraft; }
    // The draft record of the current state, "now" as its time. Every send whose memo is not
    // known to be written, held or on its way, is named in its record of sends, and joined
    // into its merged fields with the composer's content, as older readers take them.
    DraftStore::QuickInputDraft currentDraft() const;

    // ---- Recording --------------------------------------------------------------------
    // Null when no recorder is registered (the record button is hidden).
    RecordingController *recordingController() const { return m_recording; }

    // ---- Lifecycle --------------------------------------------------------------------
    // The feed is shown: loads the tags for the suggestion, restores the draft.
    void viewShown();
    // The feed is hidden: pending debounces are dropped, the draft is queued now.
    void viewHidden();
    // The feed left for another page comes back as a new one shows its draft: the content
    // and the work on it stay; the kept text folds, and focus writing is on only when the
    // text reaches a sixth line.
    void startViewAfresh();
    // Data maintenance begins: a running recording is paused, the draft written to the disk.
    void prepareForDataMaintenance();
    // Saves the draft at once on quit, deactivation and "ZaveloDataMaintenance".
    void installLifecycleSaves();

Q_SIGNALS:
    void inputTextChanged();
    void inputCharCountChanged();
    void quietTagSuggestionsChanged();
    void nextLineNumberChanged();
    void isInputExpandedChanged();
    void focusWritingModeChanged();
    void pendingAttachmentsChanged();
    void pendingAudioTranscriptsChanged();
    void pendingOriginalNamesChanged();
    void selectedMoodChanged();
    void originalTextChanged(); // the kept text, its snapshot or its unfolding
    void aiProcessingChanged();
    void aiErrorChanged();
    void aiStatusMessageChanged();
    void aiAvailabilityChanged();
    void submittingChanged();
    void heldSendsChanged();
    void editContextChanged();
    void newlyInsertedMemoKeyChanged();
    // The editor should take the keyboard focus.
    void focusRequested();
    // The AI button's popover should open.
    void aiPopoverRequested();
    // After any of the above.
    void changed();

private:
    // Handlers of field changes queue up while an operation runs and run, in order, when
    // the outermost one ends.
    void beginBatch();
    void endBatch();
    void afterOperation(std::function<void()> handler);
    void textChanged(const QString &oldText, const QString &newText);
    void fillPendingAttachmentDates();

    void assignText(const QString &text, TextChange change);
    void assignOriginal(const std::optional<QString> &text,
                        const std::optional<DraftStore::AttachmentsSnapshot> &snapshot);
    void assignPendingAttachments(const QStringList &names);
    void assignTranscripts(const TranscriptMap &transcripts);
    void assignOriginalNames(const TextMap &names);
    void assignMood(const std::optional<qint64> &mood);
    void setCharCount(int count);
    void setQuietTagSuggestions(const QStringList &tags);
    void setNextLineNumber(int number);
    void setIsInputExpanded(bool expanded);
    void setAIProcessing(bool processing);
    void setEditContext(const std::optional<ComposerEditContext> &context);
    void setNewlyInsertedMemoKey(const std::optional<QString> &key);

    void scheduleInputCharCount(const QString &text);
    void countInBackground(const QString &text);
    // The count of a text put in: known already, or counted now.
    void takeCount(std::optional<int> count);
    void scheduleQuietTagSuggestions(const QString &text);
    void updateQuietTagSuggestions(const QString &text);
    void clearQuietTagSuggestions();
    void handleAutoNumbering(const QString &oldText, const QString &newText);
    void cancelDebounces();
    void loadAllTags();

    QFuture<QString> startAI(WritingAssistant &assistant, ComposerAIAction action, const QString &captured) const;
    void finishAI(quint64 generation, ComposerAIAction action, const std::optional<QString> &answer,
                  const QString &error, const QString &captured);

    // One send on its way: what it took out of the composer, the memo to create or the
    // edited memo to save, and the draft save that first names it.
    struct PendingSend {
        ComposerContent taken;
        std::optional<DayViewModel::CompleteMemo> creation;
        std::optional<Memo> edited;
        QFuture<void> named;
        // The error line shown when it was sent, when it was a send that came back.
        std::optional<QString> returnedLine;
    };

    ComposerContent currentContent() const;
    // The refusal's line, promising the draft only while one on the disk holds the content.
    void refuseSend(ComposerSendLines::Refusal why);
    // Whether the draft on the disk holds what `send` took.
    bool draftHolds(const PendingSend &send) const;
    // The send a submit makes of `content` and what it prepared of it: a new memo of today,
    // or the edited memo.
    PendingSend sendOf(const ComposerContent &content, const ComposerSubmission::Output &output) const;
    // What the draft's record keeps of a send, by which a start tells whether it landed.
    static DraftStore::SendsOnTheirWay::Send recordOf(const PendingSend &send);
    // Every send whose memo is not known to be written, oldest first: held, then on its way.
    QList<DraftStore::SendsOnTheirWay::Send> unwrittenSends() const;
    // Every stored file those sends name: none of them may go to the attachment trash.
    QSet<QString> attachmentsOfUnwrittenSends() const;
    // The draft's record of those sends, by which a start tells those that landed.
    DraftStore::SendsOnTheirWay sendsOnTheirWay() const;
    void assignContent(const ComposerContent &content);
    // A send that came back goes into the composer when it is free, after those held before it.
    void takeBack(const ReturnedSend &returned);
    // The oldest held send comes into the composer, when it is free.
    void bringHeldSendIn();
    void putIntoComposer(const ReturnedSend &returned);
    // The held edit of the memo of `day` and `seqNumber`; -1 when there is none.
    qsizetype heldEditOf(const QDate &day, int seqNumber) const;
    // Writes the first send once the draft naming it is on the disk.
    void startNextSend();
    void writeFirstSend();
    PendingSend takeFirstSend();
    void sendSucceeded(const PendingSend &send, const QDate &date, int seqNumber);
    // The pending files a new memo of `date` copied from another day go to the attachment
    // trash there, unless a memo of that day lists them.
    void trashCopiesLeftBehind(const DayViewModel::CompleteMemo &sent, const QDate &date) const;
    // The send comes back on its own; those behind it go on.
    void sendFailed(const PendingSend &send, const QString &message);
    // A draft save reached the disk: every send that came back is in it, and its line says so.
    void draftReachedDisk();
    void sendFinished();
    void emptyComposer();
    // The banner's cancel: the files the edit copied into the day go to the attachment trash,
    // and the recorder's work on them ends.
    void discardEditCopies() const;
    // A draft read on a worker: what the composer held, with the count of its text, each send
    // of an earlier run whose memo is not on disk, the copies those that landed left in other
    // days, and the draft as the file holds it.
    struct RestoredDraft {
        DraftStore::QuickInputDraft draft;
        int charCount = 0;
        QList<ReturnedSend> unlanded;
        bool composerIsReturnedSend = false;
        QList<std::pair<QString, QDate>> copiesLeftBehind;
        DraftStore::QuickInputDraft asRead;
    };
    static std::optional<RestoredDraft> readDraft(const DraftStore &store, const DayStore &days);
    void landRestoredDraft(const std::optional<RestoredDraft> &restored);
    void applyLandingDraft();
    // As the composer hides or the process ends, with something done while the draft is on
    // its way: the draft is read here and put in at once, so what is saved holds both.
    void takeDraftOnItsWayBeforeLeaving();
    void applyRestoredDraft(const std::optional<RestoredDraft> &restored);
    // What the composer held comes back, joined with what was typed while it was read when
    // both are for one target; `dates` are the days of the pending files.
    void restoreComposer(const RestoredDraft &restored, QMap<QString, QDateTime> dates);
    // A memo to edit in the composer, with its file as read when the edit began.
    struct EditedMemo {
        Memo memo;
        QDate date;
        Memo baseline;
        int charCount = 0;
    };
    void fillWithMemo(const EditedMemo &edited);
    // The draft on disk is being read, or goes in on the next turn: not yet in the composer.
    bool isDraftOnItsWay() const;
    // That, or a memo to edit being read.
    bool isFillOnItsWay() const;
    // The memo edited in the composer, or being read to be.
    const std::optional<ComposerEditContext> &editTaken() const;
    // Whether a file added to what the composer holds now is still being copied in.
    bool copiesOnTheirWayForContent() const;
    void copyInTurn(QStringList paths, const CopyTarget &target, int adopted,
                    const std::shared_ptr<QPromise<int>> &promise);
    // Takes a stored copy for `target` as copyAttachmentsIn() says; answers whether adopted.
    bool adoptCopy(const AttachmentManager::ImportResult &imported, const CopyTarget &target);
    void saveQuickInputDraftNextTurn();
    // Queues the draft that names the send just made; the future finishes once it is on the
    // disk.
    QFuture<void> saveDraftNamingSends();
    // The sends made while the draft on disk was read are named by the save `saved`.
    void sendsMeanwhileNamedBy(QFuture<void> saved);
    // Whether a save must wait: while a restore fills the composer (it saves at its end), and
    // while a draft is on its way, when the save runs once it has landed.
    bool holdDraftSave();
    void recoverDraftRecording(const QString &path, const QDateTime &day);
    void storeRecoveredRecording(const QString &path, const QString &m4a, const QDateTime &day);
    // The take-back of `path` has ended (see RecordingController::takeBackEnded()).
    void endTakeBack(const QString &path, bool settled);
    void setupRecordingController();
    void recordingStateChanged();
    std::optional<QString> activeRecordingPath() const;
    void setActiveRecordingPath(const std::optional<QString> &path);

    DayViewModel &m_viewModel;
    ComposerSeams m_seams;
    TimerKit::Scheduler m_scheduler;
    StorageClock m_clock;
    WorkExecutor &m_executor;
    QPointer<RecordingController> m_recording;

    QString m_inputText;
    TextChange m_lastTextChange = TextChange::Fill;
    // Whether the text alone could be sent, found once per text: every refresh asks.
    mutable std::optional<bool> m_textIsSendable;
    int m_inputCharCount = 0;
    QStringList m_quietTagSuggestions;
    int m_nextLineNumber = 1;
    bool m_isAutoNumbering = false;
    bool m_isInputExpanded = false;
    QList<SearchIndex::TagStatistic> m_allTags;
    bool m_isFocusWritingMode = false;

    QStringList m_pendingAttachments;
    QMap<QString, QDateTime> m_pendingAttachmentDates;
    QDateTime m_pendingAttachmentDateFallback;
    TranscriptMap m_pendingAudioTranscripts;
    TextMap m_pendingOriginalNames;
    std::optional<qint64> m_selectedMood;

    bool m_isAIProcessing = false;
    std::optional<QString> m_originalTextBeforeAI;
    std::optional<DraftStore::AttachmentsSnapshot> m_attachmentsSnapshotBeforeAI;
    bool m_showOriginalText = false;
    std::optional<QString> m_aiError;
    std::optional<QString> m_aiStatusMessage;

    // Oldest first; the first one is being written.
    std::deque<PendingSend> m_sends;
    QList<ReturnedSend> m_heldSends;
    bool m_holdsReturnedSend = false;
    std::optional<QString> m_newlyInsertedMemoKey;
    std::optional<ComposerEditContext> m_inputEditContext;
    bool m_isRestoringDraft = false;
    // A draft read and waiting for the next turn to go in, focus writing switched on first.
    std::optional<RestoredDraft> m_landingDraft;
    bool m_saveAskedWhileRestoring = false;
    // Finished once a draft naming the sends made while the draft on disk was read is on the
    // disk: their memos wait for it.
    std::shared_ptr<QPromise<void>> m_draftForSendsMeanwhile;
    // The view model's timeline choices when the draft began to be read.
    quint64 m_timelineChoicesAtRestore = 0;
    // Counts the times the composer was emptied; an AI answer for an earlier one is dropped.
    quint64 m_generation = 0;
    QuickInputDraftSaver m_draftSaver;

    TimerKit::CancelAction m_cancelCharCount;
    TimerKit::CancelAction m_cancelTagSuggestion;
    NewestBackgroundRun m_charCount;
    NewestBackgroundRun m_tagSuggestion;
    NewestBackgroundRun m_draftRestore;
    NewestBackgroundRun m_memoFill;
    // The memo whose edit waits for its file to be read.
    std::optional<ComposerEditContext> m_memoOnItsWay;
    // Files being copied in, by what they were added to.
    QList<CopyTarget> m_copiesOnTheirWay;

    // A recording path kept while no recorder is registered (a draft from elsewhere).
    std::optional<QString> m_recordingPathWithoutRecorder;
    bool m_wasRecording = false;
    bool m_wasTranscribing = false;

    int m_batchDepth = 0;
    bool m_runningHandlers = false;
    std::deque<std::function<void()>> m_handlers;
};
