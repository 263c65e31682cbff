#include "Editor/DayFeed/ComposerModel.h"

#include "Core/Concurrency/Background.h"
#include "Core/Extensions/Logger.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Extensions/ZaveloError.h"
#include "Core/MemoRowKey.h"
#include "Core/MemoTextUtilities.h"
#include "Core/PendingMemoAttachments.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/TextStats.h"
#include "Editor/DayFeed/AutoNumbering.h"
#include "Editor/DayFeed/ComposerLineBreaks.h"
#include "Editor/DayFeed/ComposerSendLines.h"
#include "Editor/DayFeed/ComposerSubmission.h"
#include "Editor/DayFeed/DraftSendsOnDisk.h"
#include "Editor/DayFeed/QuietTagRanking.h"
#include "Editor/ViewModel/UnsavedAttachmentCopies.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QPromise>

#include <algorithm>

namespace {

const QString refusalToEdit = QStringLiteral("输入框里还有未保存内容，先发送或取消后再编辑这条 memo");
constexpr std::chrono::milliseconds refocusDelay{100};

// A sixth line turns focus writing on.
bool turnsFocusWritingOn(const QString &text)
{
    constexpr int breaks = 5;
    return ComposerLineBreaks::countUpTo(text, breaks) == breaks;
}

} // namespace

ComposerModel::ComposerModel(DayViewModel &viewModel, ComposerSeams seams, TimerKit::Scheduler scheduler,
                             StorageClock clock, WorkExecutor *executor, QObject *parent)
    : QObject(parent), m_viewModel(viewModel), m_seams(std::move(seams)), m_scheduler(std::move(scheduler)),
      m_clock(std::move(clock)), m_executor(executor ? *executor : Background::sharedExecutor()),
      m_pendingAttachmentDateFallback(m_clock()),
      m_draftSaver(
          m_viewModel.draftStore(), [this] { return currentDraft(); }, m_scheduler, [this] { draftReachedDisk(); }),
      m_charCount(this, m_executor), m_tagSuggestion(this, m_executor), m_draftRestore(this, m_executor),
      m_memoFill(this, m_executor)
{
    if (m_seams.recordingController) {
        m_recording = m_seams.recordingController(this);
        if (m_recording) {
            setupRecordingController();
            connect(m_recording, &RecordingController::stateChanged, this, &ComposerModel::recordingStateChanged);
        }
    }
    connect(&m_viewModel, &DayViewModel::aiConfigChanged, this, [this] {
        Q_EMIT aiAvailabilityChanged();
        Q_EMIT changed();
    });
}

ComposerModel::~ComposerModel()
{
    cancelDebounces();
}

// ---- Change handlers ------------------------------------------------------------------

void ComposerModel::beginBatch()
{
    ++m_batchDepth;
}

void ComposerModel::endBatch()
{
    if (--m_batchDepth > 0 || m_runningHandlers)
        return;
    m_runningHandlers = true;
    while (!m_handlers.empty()) {
        auto handler = std::move(m_handlers.front());
        m_handlers.pop_front();
        handler();
    }
    m_runningHandlers = false;
}

void ComposerModel::afterOperation(std::function<void()> handler)
{
    m_handlers.push_back(std::move(handler));
}

void ComposerModel::textChanged(const QString &oldText, const QString &newText)
{
    scheduleQuietTagSuggestions(newText);
    handleAutoNumbering(oldText, newText);
    scheduleInputCharCount(newText);
    scheduleQuickInputDraftSave();
    setIsInputExpanded(!TextKit::isBlank(newText));
    if (!m_isFocusWritingMode && turnsFocusWritingOn(newText))
        setFocusWritingMode(true);
}

void ComposerModel::fillPendingAttachmentDates()
{
    for (const QString &name : std::as_const(m_pendingAttachments)) {
        if (!m_pendingAttachmentDates.contains(name))
            m_pendingAttachmentDates.insert(name, activeInputAttachmentDate());
    }
    scheduleQuickInputDraftSave();
}

// ---- Field assignments ----------------------------------------------------------------

void ComposerModel::assignText(const QString &text, TextChange change)
{
    if (text == m_inputText)
        return;
    const QString oldText = std::exchange(m_inputText, text);
    m_lastTextChange = change;
    m_textIsSendable.reset();
    afterOperation([this, oldText, text] { textChanged(oldText, text); });
    Q_EMIT inputTextChanged();
    Q_EMIT changed();
}

void ComposerModel::assignOriginal(const std::optional<QString> &text,
                                   const std::optional<DraftStore::AttachmentsSnapshot> &snapshot)
{
    const bool textChanged = text != m_originalTextBeforeAI;
    if (!textChanged && snapshot == m_attachmentsSnapshotBeforeAI)
        return;
    m_originalTextBeforeAI = text;
    m_attachmentsSnapshotBeforeAI = snapshot;
    if (textChanged)
        afterOperation([this] { scheduleQuickInputDraftSave(); });
    Q_EMIT originalTextChanged();
    Q_EMIT changed();
}

void ComposerModel::assignPendingAttachments(const QStringList &names)
{
    if (names == m_pendingAttachments)
        return;
    m_pendingAttachments = names;
    afterOperation([this] { fillPendingAttachmentDates(); });
    Q_EMIT pendingAttachmentsChanged();
    Q_EMIT changed();
}

void ComposerModel::assignTranscripts(const TranscriptMap &transcripts)
{
    if (transcripts == m_pendingAudioTranscripts)
        return;
    m_pendingAudioTranscripts = transcripts;
    afterOperation([this] { scheduleQuickInputDraftSave(); });
    Q_EMIT pendingAudioTranscriptsChanged();
    Q_EMIT changed();
}

void ComposerModel::assignOriginalNames(const TextMap &names)
{
    if (names == m_pendingOriginalNames)
        return;
    m_pendingOriginalNames = names;
    afterOperation([this] { scheduleQuickInputDraftSave(); });
    Q_EMIT pendingOriginalNamesChanged();
    Q_EMIT changed();
}

void ComposerModel::assignMood(const std::optional<qint64> &mood)
{
    if (mood == m_selectedMood)
        return;
    m_selectedMood = mood;
    afterOperation([this] { scheduleQuickInputDraftSave(); });
    Q_EMIT selectedMoodChanged();
    Q_EMIT changed();
}

void ComposerModel::setCharCount(int count)
{
    if (count == m_inputCharCount)
        return;
    m_inputCharCount = count;
    Q_EMIT inputCharCountChanged();
    Q_EMIT changed();
}

void ComposerModel::setQuietTagSuggestions(const QStringList &tags)
{
    if (tags == m_quietTagSuggestions)
        return;
    m_quietTagSuggestions = tags;
    Q_EMIT quietTagSuggestionsChanged();
    Q_EMIT changed();
}

void ComposerModel::setNextLineNumber(int number)
{
    if (number == m_nextLineNumber)
        return;
    m_nextLineNumber = number;
    Q_EMIT nextLineNumberChanged();
    Q_EMIT changed();
}

void ComposerModel::setIsInputExpanded(bool expanded)
{
    if (expanded == m_isInputExpanded)
        return;
    m_isInputExpanded = expanded;
    Q_EMIT isInputExpandedChanged();
    Q_EMIT changed();
}

void ComposerModel::setAIProcessing(bool processing)
{
    if (processing == m_isAIProcessing)
        return;
    m_isAIProcessing = processing;
    Q_EMIT aiProcessingChanged();
    Q_EMIT changed();
}

void ComposerModel::setEditContext(const std::optional<ComposerEditContext> &context)
{
    m_inputEditContext = context;
    Q_EMIT editContextChanged();
    Q_EMIT changed();
}

void ComposerModel::setNewlyInsertedMemoKey(const std::optional<QString> &key)
{
    if (key == m_newlyInsertedMemoKey)
        return;
    m_newlyInsertedMemoKey = key;
    Q_EMIT newlyInsertedMemoKeyChanged();
    Q_EMIT changed();
}

// ---- Public setters -------------------------------------------------------------------

void ComposerModel::setInputText(const QString &text)
{
    beginBatch();
    assignText(text, TextChange::Edit);
    endBatch();
}

void ComposerModel::setAllTags(QList<SearchIndex::TagStatistic> tags)
{
    m_allTags = std::move(tags);
}

void ComposerModel::setFocusWritingMode(bool on)
{
    if (on == m_isFocusWritingMode)
        return;
    m_isFocusWritingMode = on;
    Q_EMIT focusWritingModeChanged();
    Q_EMIT changed();
}

QDateTime ComposerModel::activeInputAttachmentDate() const
{
    const std::optional<ComposerEditContext> &edit = editTaken();
    return edit ? edit->date.startOfDay() : m_clock();
}

void ComposerModel::adoptAttachment(const AttachmentManager::ImportResult &imported,
                                    const std::optional<QDateTime> &day)
{
    if (m_pendingAttachments.contains(imported.filename))
        return;
    beginBatch();
    m_pendingAttachmentDates.insert(imported.filename, day.value_or(activeInputAttachmentDate()));
    assignPendingAttachments(m_pendingAttachments + QStringList{imported.filename});
    TextMap names = m_pendingOriginalNames;
    names.insert(imported.filename, imported.originalName);
    assignOriginalNames(names);
    endBatch();
}

ComposerModel::CopyTarget ComposerModel::copyTarget() const
{
    CopyTarget target{m_generation, std::nullopt, activeInputAttachmentDate()};
    if (const std::optional<ComposerEditContext> &edit = editTaken())
        target.editedMemo = std::pair(edit->date, edit->memo.seqNumber);
    return target;
}

bool ComposerModel::takesCopiesFor(const CopyTarget &target) const
{
    const std::optional<ComposerEditContext> &edit = editTaken();
    if (!target.editedMemo)
        return !edit;
    return target.generation == m_generation && edit
        && edit->isMemo(target.editedMemo->first, target.editedMemo->second);
}

QFuture<int> ComposerModel::copyAttachmentsIn(const QStringList &paths, const CopyTarget &target)
{
    auto promise = std::make_shared<QPromise<int>>();
    promise->start();
    m_copiesOnTheirWay.append(target);
    copyInTurn(paths, target, 0, promise);
    return promise->future();
}

void ComposerModel::copyInTurn(QStringList paths, const CopyTarget &target, int adopted,
                               const std::shared_ptr<QPromise<int>> &promise)
{
    // Files added to an edit that has gone meanwhile are not copied at all.
    if (paths.isEmpty() || !takesCopiesFor(target)) {
        m_copiesOnTheirWay.removeOne(target);
        // A send refused for the copies may go now.
        if (m_aiError && ComposerSendLines::isRefusal(*m_aiError, ComposerSendLines::Refusal::copying)
            && !copiesOnTheirWayForContent())
            setAiError(std::nullopt);
        promise->addResult(adopted);
        promise->finish();
        return;
    }
    const QString path = paths.takeFirst();
    m_viewModel.importAttachment(path, target.day.date())
        .then(this, [this, paths, target, adopted,
                     promise](const std::optional<AttachmentManager::ImportResult> &imported) {
            const bool taken = imported && adoptCopy(*imported, target);
            copyInTurn(paths, target, adopted + (taken ? 1 : 0), promise);
        });
}

bool ComposerModel::adoptCopy(const AttachmentManager::ImportResult &imported, const CopyTarget &target)
{
    if (!takesCopiesFor(target)) {
        // The edit it was added to is gone: the file goes with it, as the edit's other copies
        // do, and no other content takes it.
        UnsavedAttachmentCopies::trashUnlisted(m_viewModel.attachmentManager(), {imported.filename},
                                               target.day.date());
        return false;
    }
    if (m_pendingAttachments.contains(imported.filename))
        return false;
    adoptAttachment(imported, target.day);
    return true;
}

bool ComposerModel::copiesOnTheirWayForContent() const
{
    return std::any_of(m_copiesOnTheirWay.cbegin(), m_copiesOnTheirWay.cend(),
                       [this](const CopyTarget &target) { return takesCopiesFor(target); });
}

void ComposerModel::removePendingAttachment(const QString &storedName)
{
    beginBatch();
    QStringList names = m_pendingAttachments;
    names.removeAll(storedName);
    assignPendingAttachments(names);
    TranscriptMap transcripts = m_pendingAudioTranscripts;
    transcripts.remove(storedName);
    assignTranscripts(transcripts);
    if (names.isEmpty())
        assignOriginal(m_originalTextBeforeAI, std::nullopt);
    endBatch();
}

void ComposerModel::setPendingAudioTranscript(const QString &storedName, const AudioTranscript &transcript)
{
    beginBatch();
    TranscriptMap transcripts = m_pendingAudioTranscripts;
    transcripts.insert(storedName, transcript);
    assignTranscripts(transcripts);
    endBatch();
}

void ComposerModel::setSelectedMood(const std::optional<qint64> &mood)
{
    beginBatch();
    assignMood(mood);
    endBatch();
}

void ComposerModel::setAiError(const std::optional<QString> &text)
{
    if (text == m_aiError)
        return;
    m_aiError = text;
    Q_EMIT aiErrorChanged();
    Q_EMIT changed();
}

void ComposerModel::setAiStatusMessage(const std::optional<QString> &text)
{
    if (text == m_aiStatusMessage)
        return;
    m_aiStatusMessage = text;
    Q_EMIT aiStatusMessageChanged();
    Q_EMIT changed();
}

// ---- Typing aids ----------------------------------------------------------------------

void ComposerModel::scheduleInputCharCount(const QString &text)
{
    if (m_cancelCharCount)
        m_cancelCharCount();
    m_cancelCharCount = m_scheduler(this, charCountDelay, [this, text] {
        m_cancelCharCount = {};
        countInBackground(text);
    });
}

void ComposerModel::countInBackground(const QString &text)
{
    m_charCount.run([text] { return TextStats::meaningfulCount(text); }, [this](int count) { setCharCount(count); });
}

void ComposerModel::takeCount(std::optional<int> count)
{
    if (!count) {
        countInBackground(m_inputText);
        return;
    }
    // A count still under way is of an earlier text.
    m_charCount.drop();
    setCharCount(*count);
}

void ComposerModel::scheduleQuietTagSuggestions(const QString &text)
{
    if (m_cancelTagSuggestion)
        m_cancelTagSuggestion();
    m_cancelTagSuggestion = m_scheduler(this, tagSuggestionDelay, [this, text] {
        m_cancelTagSuggestion = {};
        updateQuietTagSuggestions(text);
    });
}

void ComposerModel::updateQuietTagSuggestions(const QString &text)
{
    m_tagSuggestion.run([text, tags = m_allTags] { return QuietTagRanking::suggestion(text, tags); },
                        [this](const QStringList &suggestion) { setQuietTagSuggestions(suggestion); });
}

void ComposerModel::clearQuietTagSuggestions()
{
    // A suggestion still being ranked belongs to the text that went.
    m_tagSuggestion.drop();
    setQuietTagSuggestions({});
}

void ComposerModel::handleAutoNumbering(const QString &oldText, const QString &newText)
{
    // The numbering's own edit comes back here as a change of its own, after this one.
    const AutoNumbering::Step step = AutoNumbering::after(oldText, newText);
    setNextLineNumber(step.nextLineNumber);
    if (step.replacement) {
        beginBatch();
        assignText(*step.replacement, TextChange::Numbering);
        endBatch();
    }
}

void ComposerModel::cancelDebounces()
{
    m_draftSaver.cancel();
    for (TimerKit::CancelAction *cancel : {&m_cancelCharCount, &m_cancelTagSuggestion}) {
        if (*cancel)
            (*cancel)();
        *cancel = {};
    }
    m_charCount.drop();
    m_tagSuggestion.drop();
}

void ComposerModel::loadAllTags()
{
    SearchIndex *index = m_viewModel.searchIndex();
    if (!index)
        return;
    Background::runThen(
        m_executor, this,
        [index] {
            QList<SearchIndex::TagStatistic> tags = index->allTags();
            tags.removeIf([](const SearchIndex::TagStatistic &entry) { return entry.tag.startsWith(u'_'); });
            return tags;
        },
        [this](QList<SearchIndex::TagStatistic> tags) { setAllTags(std::move(tags)); });
}

// ---- AI -------------------------------------------------------------------------------

bool ComposerModel::isAIAvailable() const
{
    const AIConfig &config = m_viewModel.aiConfig();
    return bool(m_seams.writingAssistant) && !config.apiKey.isEmpty() && config.features.writingAssistant;
}

QString ComposerModel::aiButtonHelp() const
{
    return TextKit::isBlank(m_inputText) ? QStringLiteral("每日问候") : QStringLiteral("AI 整理");
}

void ComposerModel::clickAIButton()
{
    setAiError(std::nullopt);
    setAiStatusMessage(std::nullopt);
    if (TextKit::isBlank(m_inputText))
        performAI(ComposerAIAction::greeting);
    else
        Q_EMIT aiPopoverRequested();
}

QFuture<QString> ComposerModel::startAI(WritingAssistant &assistant, ComposerAIAction action,
                                        const QString &captured) const
{
    switch (action) {
    case ComposerAIAction::organize: return assistant.organize(captured);
    case ComposerAIAction::polish: return assistant.polish(captured);
    case ComposerAIAction::expand: return assistant.expand(captured);
    case ComposerAIAction::summarize: return assistant.summarize(captured);
    case ComposerAIAction::translate: return assistant.translate(captured);
    case ComposerAIAction::greeting: return assistant.greeting(ComposerAIActions::greetingDateLine(m_clock().date()));
    }
    return {};
}

void ComposerModel::performAI(ComposerAIAction action)
{
    // One action at a time, never during a send, and only on text unless it greets.
    if (m_isAIProcessing || isSubmitting() || !m_seams.writingAssistant)
        return;
    if (action != ComposerAIAction::greeting && TextKit::isBlank(m_inputText))
        return;
    setAIProcessing(true);
    setAiError(std::nullopt);
    setAiStatusMessage(std::nullopt);
    const QString captured = m_inputText;
    const quint64 generation = m_generation;
    std::shared_ptr<WritingAssistant> assistant = m_seams.writingAssistant(m_viewModel.aiConfig());
    if (!assistant) {
        setAIProcessing(false);
        return;
    }
    Background::thenLater(startAI(*assistant, action, captured), this,
                 [this, assistant, generation, action, captured](QFuture<QString> finished) {
                     try {
                         finishAI(generation, action, finished.result(), {}, captured);
                     } catch (...) {
                         finishAI(generation, action, std::nullopt, ZaveloError::describe(std::current_exception()),
                                  captured);
                     }
                 });
}

void ComposerModel::finishAI(quint64 generation, ComposerAIAction action, const std::optional<QString> &answer,
                             const QString &error, const QString &captured)
{
    // The composer was sent or emptied meanwhile: the answer belongs to nothing now.
    if (generation != m_generation) {
        setAIProcessing(false);
        return;
    }
    if (!answer) {
        setAiError(error);
        setAIProcessing(false);
        return;
    }
    const std::optional<QString> text = ComposerAIActions::appliedText(action, *answer, captured);
    beginBatch();
    if (text) {
        if (ComposerAIActions::keepsOriginal(action))
            assignOriginal(captured, DraftStore::AttachmentsSnapshot(m_pendingAttachments, m_pendingAudioTranscripts));
        assignText(*text, TextChange::Edit);
    }
    setAIProcessing(false);
    // A blank answer changed nothing, so nothing is reported done.
    if (text)
        setAiStatusMessage(ComposerAIActions::presentation(action).doneStatus);
    endBatch();
}

void ComposerModel::toggleOriginalText()
{
    m_showOriginalText = !m_showOriginalText;
    Q_EMIT originalTextChanged();
    Q_EMIT changed();
}

void ComposerModel::removeOriginalText()
{
    beginBatch();
    m_showOriginalText = false;
    assignOriginal(std::nullopt, std::nullopt);
    Q_EMIT originalTextChanged();
    endBatch();
}

// ---- Send -----------------------------------------------------------------------------

bool ComposerModel::isReadyToSend() const
{
    if (!m_textIsSendable)
        m_textIsSendable = !ComposerSubmission::cleanedText(m_inputText).isEmpty();
    return *m_textIsSendable
        || !PendingMemoAttachments::merged(m_pendingAttachments, m_pendingAudioTranscripts).isEmpty();
}

bool ComposerModel::canSubmit() const
{
    const bool capturing = m_recording
        && (m_recording->isRecording() || m_recording->isTranscribing() || m_recording->isTakingBackRecording());
    return isReadyToSend() && !m_isAIProcessing && !capturing;
}

bool ComposerModel::hasActiveInputContent() const
{
    return currentContent().hasContent()
        || (m_recording && (m_recording->isRecording() || m_recording->isTranscribing())) || isFillOnItsWay()
        || std::any_of(m_copiesOnTheirWay.cbegin(), m_copiesOnTheirWay.cend(),
                       [](const CopyTarget &target) { return !target.editedMemo; });
}

void ComposerModel::submitMemo()
{
    // An AI answer still to come would land in a composer already sent; what is typed while
    // a memo is read for its edit belongs to that edit.
    if (m_isAIProcessing || m_memoFill.isWaiting())
        return;
    if (m_recording && (m_recording->isRecording() || m_recording->isTranscribing())) {
        refuseSend(ComposerSendLines::Refusal::recording);
        return;
    }
    // Sent now, the memo would go without the recording the draft brought back, and the
    // recording would land in the emptied composer.
    if (m_recording && m_recording->isTakingBackRecording()) {
        refuseSend(ComposerSendLines::Refusal::takingBack);
        return;
    }
    // Sent now, it would go without the files still being copied in for it.
    if (copiesOnTheirWayForContent()) {
        refuseSend(ComposerSendLines::Refusal::copying);
        return;
    }
    const ComposerContent content = currentContent();
    const ComposerSubmission::Output output = ComposerSubmission::prepare(content, m_quietTagSuggestions);
    if (output.isBlank && !(m_inputEditContext && m_originalTextBeforeAI)) {
        // Nothing to write: an edit ends as a cancel does, and placeholders alone make no
        // memo (it would be blank and shown nowhere).
        if (m_inputEditContext)
            cancelInputMemoEditing();
        return;
    }
    PendingSend send = sendOf(content, output);
    // The line of a send that came back speaks of what is sent now, until it lands.
    if (m_holdsReturnedSend)
        send.returnedLine = m_aiError;

    // The composer is free for the next memo at once: what comes next is typed into an empty
    // one, or the oldest held send comes in. The draft keeps the send until the memo is
    // written, and the memo is written only once that draft is on the disk (a draft a kill
    // cut once it was written whole takes its name at the next start), so whatever instant
    // a kill cuts it, the send is in the draft or in its memo, and a start tells which
    // (DraftSendsOnDisk). Focus writing stays until then: a failed send may come back.
    beginBatch();
    emptyComposer();
    Q_EMIT focusRequested();
    const bool wasIdle = m_sends.empty();
    m_sends.push_back(std::move(send));
    bringHeldSendIn();
    m_sends.back().named = saveDraftNamingSends();
    if (wasIdle) {
        Q_EMIT submittingChanged();
        Q_EMIT changed();
        startNextSend();
    }
    endBatch();
}

void ComposerModel::refuseSend(ComposerSendLines::Refusal why)
{
    setAiError(ComposerSendLines::refused(why, m_draftSaver.diskHolds(currentContent().toRecord())));
}

ComposerModel::PendingSend ComposerModel::sendOf(const ComposerContent &content,
                                                 const ComposerSubmission::Output &output) const
{
    PendingSend send;
    send.taken = content;
    if (content.editContext) {
        send.edited = ComposerSubmission::editedMemo(content.editContext->memo, output, content.selectedMood,
                                                     content.pendingOriginalNames);
        return send;
    }
    DayViewModel::CompleteMemo memo;
    memo.body = output.body;
    memo.tags = output.tags;
    memo.mood = content.selectedMood;
    memo.attachments = output.attachments;
    memo.transcripts = output.transcripts;
    memo.originalNames = content.pendingOriginalNames;
    // Today as it is when the user sends, however long the write waits.
    memo.date = m_clock().date();
    for (auto it = m_pendingAttachmentDates.cbegin(); it != m_pendingAttachmentDates.cend(); ++it)
        memo.sourceDates.insert(it.key(), it.value().date());
    memo.fallbackDate = m_pendingAttachmentDateFallback.date();
    // Given now, so the draft can tell whether the memo landed.
    memo.memoId = Memo::makeMemoId();
    send.creation = memo;
    return send;
}

ComposerContent ComposerModel::currentContent() const
{
    ComposerContent content;
    content.text = m_inputText;
    content.originalTextBeforeAI = m_originalTextBeforeAI;
    content.attachmentsSnapshotBeforeAI = m_attachmentsSnapshotBeforeAI;
    content.pendingAttachments = m_pendingAttachments;
    content.pendingAudioTranscripts = m_pendingAudioTranscripts;
    content.pendingOriginalNames = m_pendingOriginalNames;
    content.selectedMood = m_selectedMood;
    content.editContext = m_inputEditContext;
    content.recordingPath = activeRecordingPath();
    return content;
}

void ComposerModel::assignContent(const ComposerContent &content)
{
    assignText(content.text, TextChange::Fill);
    assignOriginal(content.originalTextBeforeAI, content.attachmentsSnapshotBeforeAI);
    assignPendingAttachments(content.pendingAttachments);
    assignTranscripts(content.pendingAudioTranscripts);
    assignOriginalNames(content.pendingOriginalNames);
    assignMood(content.selectedMood);
    setEditContext(content.editContext);
    setActiveRecordingPath(content.recordingPath);
}

DraftStore::SendsOnTheirWay::Send ComposerModel::recordOf(const PendingSend &send)
{
    DraftStore::SendsOnTheirWay::Send record;
    if (send.creation) {
        record.memoId = send.creation->memoId;
        record.day = send.creation->date;
    } else {
        record.editedMemo = send.edited;
        record.day = send.taken.editContext->date;
    }
    record.taken = send.taken.toRecord();
    return record;
}

QList<DraftStore::SendsOnTheirWay::Send> ComposerModel::unwrittenSends() const
{
    // Those held came back from earlier sends than any still on its way.
    QList<DraftStore::SendsOnTheirWay::Send> sends;
    for (const ReturnedSend &held : m_heldSends)
        sends.append(held.sent);
    for (const PendingSend &send : m_sends)
        sends.append(recordOf(send));
    return sends;
}

QSet<QString> ComposerModel::attachmentsOfUnwrittenSends() const
{
    QSet<QString> names;
    for (const DraftStore::SendsOnTheirWay::Send &send : unwrittenSends())
        names.unite(send.taken.attachmentNames());
    return names;
}

DraftStore::SendsOnTheirWay ComposerModel::sendsOnTheirWay() const
{
    DraftStore::SendsOnTheirWay record;
    record.sends = unwrittenSends();
    record.composer = currentContent().toRecord();
    record.composerIsReturnedSend = m_holdsReturnedSend;
    if (m_inputEditContext)
        record.composerEditDay = m_inputEditContext->date;
    return record;
}

void ComposerModel::startNextSend()
{
    Background::thenLater(m_sends.front().named, this, [this](QFuture<void>) { writeFirstSend(); });
}

void ComposerModel::writeFirstSend()
{
    const PendingSend &send = m_sends.front();
    if (send.creation) {
        // Shown by the load of every memo its success starts.
        const QFuture<Memo> written =
            m_viewModel.createCompleteMemo(*send.creation, DayViewModel::NewMemoArrival::reloaded);
        Background::thenLater(written, this, [this](QFuture<Memo> finished) {
            const PendingSend landed = takeFirstSend();
            try {
                const Memo memo = finished.result();
                sendSucceeded(landed, landed.creation->date, memo.seqNumber);
            } catch (...) {
                // On a full disk the draft fails as the memo does: the text is then only here,
                // unless a draft saved before the send holds it.
                sendFailed(landed, ComposerSendLines::newMemoFailed(ZaveloError::describe(std::current_exception()),
                                                                    draftHolds(landed)));
            }
            sendFinished();
        });
        return;
    }
    const ComposerEditContext &context = *send.taken.editContext;
    Background::thenLater(m_viewModel.saveMemoAsync(*send.edited, context.date, context.baseline), this,
                 [this](QFuture<void> finished) {
                     const PendingSend landed = takeFirstSend();
                     try {
                         finished.waitForFinished();
                         sendSucceeded(landed, landed.taken.editContext->date, landed.edited->seqNumber);
                     } catch (const FileError &error) {
                         // The file named would be one the user never sees (the version kept
                         // of the memo, a temporary one): the line names the memo instead.
                         sendFailed(landed, ComposerSendLines::editFailed(landed.taken.editContext->memoName(),
                                                                          error.reason(), draftHolds(landed)));
                     } catch (...) {
                         sendFailed(landed, ZaveloError::describe(std::current_exception()));
                     }
                     sendFinished();
                 });
}

ComposerModel::PendingSend ComposerModel::takeFirstSend()
{
    // Out of the queue before its outcome is handled, so the draft saved then no longer
    // holds it: written, it is in its memo; failed, it comes back on its own.
    PendingSend send = std::move(m_sends.front());
    m_sends.pop_front();
    return send;
}

void ComposerModel::sendSucceeded(const PendingSend &send, const QDate &date, int seqNumber)
{
    beginBatch();
    // The feed shows again before it is asked to scroll to the memo.
    setFocusWritingMode(false);
    const QString key = MemoRowKey::make(date, seqNumber);
    setNewlyInsertedMemoKey(key);
    m_scheduler(this, newMemoKeyHold, [this, key] {
        if (m_newlyInsertedMemoKey == key)
            setNewlyInsertedMemoKey(std::nullopt);
    });
    if (send.creation) {
        trashCopiesLeftBehind(*send.creation, date);
        m_viewModel.loadAllMemos();
    }
    // Its line goes with it, unless another send that came back holds the composer now: the
    // line is that one's.
    if (send.returnedLine && m_aiError == send.returnedLine && !m_holdsReturnedSend)
        setAiError(std::nullopt);
    bringHeldSendIn();
    // The draft without the memo just written; with nothing else in it, the file goes.
    afterOperation([this] { saveQuickInputDraft(); });
    endBatch();
}

void ComposerModel::trashCopiesLeftBehind(const DayViewModel::CompleteMemo &sent, const QDate &date) const
{
    // A pending file stored under another day (a recording taken back for a memo of that day,
    // or made before midnight) was copied into the memo's day: the one it was copied from is
    // listed by nothing now, and the next start would make a memo of a recording.
    UnsavedAttachmentCopies leftBehind(m_viewModel.attachmentManager());
    for (const QString &name : sent.attachments) {
        const QDate source = sent.sourceDates.value(name, sent.fallbackDate);
        if (source != date)
            leftBehind.add(name, source);
    }
    leftBehind.discard(attachmentsOfUnwrittenSends());
}

void ComposerModel::sendFailed(const PendingSend &send, const QString &message)
{
    // Only this send comes back: those behind it go on, as none depends on another (an edit
    // is checked against its own file, a new memo has its own identity).
    beginBatch();
    takeBack(ReturnedSend{recordOf(send), message});
    afterOperation([this] { saveQuickInputDraft(); });
    endBatch();
}

bool ComposerModel::draftHolds(const PendingSend &send) const
{
    return m_draftSaver.diskHolds(send.taken.toRecord());
}

void ComposerModel::draftReachedDisk()
{
    // Each line that said its content was only here says the draft keeps it, once the draft
    // on the disk holds that content.
    const auto kept = [this](std::optional<QString> &line, const DraftStore::QuickInputContent &content) {
        if (!line)
            return false;
        const std::optional<QString> keptLine = ComposerSendLines::keptByDraft(*line);
        if (!keptLine || !m_draftSaver.diskHolds(content))
            return false;
        line = keptLine;
        return true;
    };
    bool heldChanged = false;
    for (ReturnedSend &held : m_heldSends)
        heldChanged = kept(held.failure, held.sent.taken) || heldChanged;
    for (PendingSend &send : m_sends)
        kept(send.returnedLine, send.taken.toRecord());
    std::optional<QString> line = m_aiError;
    if (kept(line, currentContent().toRecord()))
        setAiError(line);
    if (heldChanged)
        Q_EMIT heldSendsChanged();
}

void ComposerModel::takeBack(const ReturnedSend &returned)
{
    m_heldSends.append(returned);
    Q_EMIT heldSendsChanged();
    bringHeldSendIn();
}

void ComposerModel::bringHeldSendIn()
{
    if (m_heldSends.isEmpty() || !isFree())
        return;
    putIntoComposer(m_heldSends.takeFirst());
    Q_EMIT heldSendsChanged();
}

void ComposerModel::putHeldSendBack(qsizetype index)
{
    if (index < 0 || index >= m_heldSends.size() || !isFree())
        return;
    beginBatch();
    putIntoComposer(m_heldSends.takeAt(index));
    Q_EMIT heldSendsChanged();
    saveQuickInputDraft();
    endBatch();
}

void ComposerModel::putIntoComposer(const ReturnedSend &returned)
{
    ComposerContent content = returned.content();
    // The composer's recording is its own, whatever the send took.
    content.recordingPath = activeRecordingPath();
    assignContent(content);
    clearQuietTagSuggestions();
    setAiStatusMessage(std::nullopt);
    setAiError(returned.failure);
    m_holdsReturnedSend = returned.failure.has_value();
    Q_EMIT changed();
}

bool ComposerModel::isFree() const
{
    return !hasActiveInputContent() && !m_inputEditContext && !m_isAIProcessing && !m_isRestoringDraft;
}

qsizetype ComposerModel::heldEditOf(const QDate &day, int seqNumber) const
{
    for (qsizetype i = 0; i < m_heldSends.size(); ++i) {
        const std::optional<ComposerEditContext> context = m_heldSends.at(i).content().editContext;
        if (context && context->isMemo(day, seqNumber))
            return i;
    }
    return -1;
}

void ComposerModel::sendFinished()
{
    if (!m_sends.empty()) {
        startNextSend();
        return;
    }
    Q_EMIT submittingChanged();
    Q_EMIT changed();
}

void ComposerModel::emptyComposer()
{
    assignText(QString(), TextChange::Fill);
    assignOriginal(std::nullopt, std::nullopt);
    setAiStatusMessage(std::nullopt);
    assignMood(std::nullopt);
    setEditContext(std::nullopt);
    clearQuietTagSuggestions();
    assignPendingAttachments({});
    assignTranscripts({});
    assignOriginalNames({});
    // The recording path stays: a recording the draft names is in no memo yet (its copy
    // would be pending instead), being taken back or one whose saving failed, and it stays
    // named until its copy is, so neither a send nor a cancel leaves it behind.

    // A memo still being read for an edit belongs to what was emptied.
    m_memoFill.drop();
    m_memoOnItsWay.reset();
    m_holdsReturnedSend = false;
    ++m_generation;
}

void ComposerModel::discardEditCopies() const
{
    if (!m_inputEditContext)
        return;
    // The files the edit copied into its days go with it: left there, listed by nothing, the
    // next start would take a recording among them for one that lost its memo. What the memo
    // lists on disk, and what a send held or on its way names, stays.
    const QStringList listed = m_inputEditContext->baseline.attachments();
    QSet<QString> kept(listed.cbegin(), listed.cend());
    kept.unite(attachmentsOfUnwrittenSends());
    QStringList names = m_pendingAttachments;
    if (m_attachmentsSnapshotBeforeAI)
        names += m_attachmentsSnapshotBeforeAI->attachments;
    UnsavedAttachmentCopies copies(m_viewModel.attachmentManager());
    QStringList discarded;
    for (const QString &name : std::as_const(names)) {
        copies.add(name, m_pendingAttachmentDates.value(name, m_inputEditContext->date.startOfDay()).date());
        if (!kept.contains(name))
            discarded.append(name);
    }
    copies.discard(kept);
    // A transcription still running on one of them ends, and its answer is dropped: it
    // would put the trashed file back into the emptied composer.
    if (m_recording)
        m_recording->discardCopies(discarded);
}

// ---- Editing an existing memo ---------------------------------------------------------

bool ComposerModel::beginInputMemoEditing(const Memo &memo, const QDate &date)
{
    // While an AI answer is on its way the composer cannot take another memo. A send on its
    // way does not stop it: should that send fail, it waits, held, until the edit is done.
    if (m_isAIProcessing)
        return false;
    const auto isThisMemo = [&](const std::optional<ComposerEditContext> &context) {
        return context && context->isMemo(date, memo.seqNumber);
    };
    if (isThisMemo(m_inputEditContext) || isThisMemo(m_memoOnItsWay)) {
        setFocusWritingMode(true);
        Q_EMIT focusRequested();
        return true;
    }
    // An edit of the memo that came back and waits is the edit: a second one from its file
    // would leave it behind, and saved, find that file changed.
    if (const qsizetype held = heldEditOf(date, memo.seqNumber); held >= 0 && !hasActiveInputContent()) {
        beginBatch();
        setEditContext(std::nullopt);
        putHeldSendBack(held);
        setFocusWritingMode(true);
        Q_EMIT focusRequested();
        endBatch();
        return true;
    }
    if (hasActiveInputContent()) {
        setAiError(refusalToEdit);
        m_viewModel.setLastError(refusalToEdit);
        Q_EMIT focusRequested();
        return false;
    }
    // Focus writing first, its cross-fade pictured before the memo is in. The memo's file,
    // what a save expects on disk, is read on a worker with the count of its text, and the
    // composer takes the memo when that answers: a long text is a step of its own.
    m_memoOnItsWay = ComposerEditContext{date, memo, memo};
    setFocusWritingMode(true);
    Q_EMIT focusRequested();
    m_memoFill.run(
        [store = m_viewModel.dayStore().memoStore(), memo, date] {
            EditedMemo edited{memo, date, memo, 0};
            try {
                edited.baseline = store.read(date, memo.seqNumber).value_or(memo);
            } catch (...) {
                qCWarning(Logger::app) << "Reading the memo to edit failed:"
                                       << ZaveloError::describe(std::current_exception());
            }
            edited.charCount = TextStats::meaningfulCount(MemoTextUtilities::stripOriginalComment(memo.body));
            return edited;
        },
        [this](const EditedMemo &edited) {
            m_memoOnItsWay.reset();
            fillWithMemo(edited);
        });
    return true;
}

void ComposerModel::fillWithMemo(const EditedMemo &edited)
{
    // The fill saves, a save asked for meanwhile included.
    m_saveAskedWhileRestoring = false;
    beginBatch();
    m_isRestoringDraft = true;
    ComposerContent fromMemo;
    fromMemo.text = MemoTextUtilities::stripOriginalComment(edited.memo.body);
    fromMemo.originalTextBeforeAI = MemoTextUtilities::trailingOriginal(edited.memo.body);
    fromMemo.attachmentsSnapshotBeforeAI = m_attachmentsSnapshotBeforeAI;
    fromMemo.pendingAttachments = edited.memo.attachments();
    fromMemo.pendingAudioTranscripts = edited.memo.audioTranscripts();
    fromMemo.selectedMood = edited.memo.mood;
    fromMemo.editContext = ComposerEditContext{edited.date, edited.memo, edited.baseline};
    // What was typed while the memo was read follows it; the memo taken is the one edited.
    ComposerContent content = ComposerContent::joined(fromMemo, currentContent());
    content.editContext = fromMemo.editContext;
    // The memo's files lie in its day: known before its tiles are, which look there.
    for (const QString &name : fromMemo.pendingAttachments) {
        if (!m_pendingAttachments.contains(name))
            m_pendingAttachmentDates.insert(name, edited.date.startOfDay());
    }
    assignContent(content);
    m_holdsReturnedSend = false;
    clearQuietTagSuggestions();
    setAiError(std::nullopt);
    setAiStatusMessage(QStringLiteral("已回到输入框编辑"));
    takeCount(content.text == fromMemo.text ? std::optional<int>(edited.charCount) : std::nullopt);
    m_isRestoringDraft = false;
    saveQuickInputDraftNextTurn();
    endBatch();
}

void ComposerModel::cancelInputMemoEditing()
{
    beginBatch();
    discardEditCopies();
    emptyComposer();
    setAiError(std::nullopt);
    setFocusWritingMode(false);
    Q_EMIT focusRequested();
    bringHeldSendIn();
    // The draft without the edit: gone with nothing left, while a recording not yet in any
    // memo and the sends held or on their way stay named.
    saveQuickInputDraft();
    endBatch();
}

// ---- Draft ----------------------------------------------------------------------------

DraftStore::QuickInputDraft ComposerModel::currentDraft() const
{
    // Every send not yet written joined in, so whatever reads the draft without knowing of
    // sends (another build, the attachment and recording sweeps) takes all of it.
    const ComposerContent current = currentContent();
    // The files the draft names: the composer's and those of each send not yet written.
    QSet<QString> named = current.toRecord().attachmentNames();
    QList<ComposerContent> unwritten;
    for (const DraftStore::SendsOnTheirWay::Send &send : unwrittenSends()) {
        unwritten.append(ComposerContent::fromRecord(send.taken));
        named.unite(send.taken.attachmentNames());
    }
    const ComposerContent content = ComposerContent::joinedInOrder(unwritten, current);
    DraftStore::QuickInputDraft draft;
    draft.setContent(content.toRecord());
    // The days of those files alone: a file sent leaves the draft with its send, while the
    // composer keeps every day it was given (a send that comes back takes its files' days).
    for (auto it = m_pendingAttachmentDates.cbegin(); it != m_pendingAttachmentDates.cend(); ++it) {
        if (named.contains(it.key()))
            draft.pendingAttachmentDates.insert(it.key(), it.value());
    }
    draft.selectedDate = m_viewModel.selectedDate().startOfDay();
    draft.activeRecordingPath = content.recordingPath;
    if (!unwritten.isEmpty() || m_holdsReturnedSend)
        draft.sendsOnTheirWay = sendsOnTheirWay();
    draft.updatedAt = m_clock();
    return draft;
}

bool ComposerModel::holdDraftSave()
{
    if (m_isRestoringDraft)
        return true;
    if (!isDraftOnItsWay())
        return false;
    // The composer has not taken the draft on disk yet: saved now, its content would
    // replace the draft's. A quit meanwhile leaves the file as it is.
    m_saveAskedWhileRestoring = true;
    return true;
}

void ComposerModel::saveQuickInputDraftNextTurn()
{
    // Encoding a long text is a step of its own.
    m_scheduler(this, std::chrono::milliseconds(0), [this] { saveQuickInputDraft(); });
}

void ComposerModel::scheduleQuickInputDraftSave()
{
    if (!holdDraftSave())
        m_draftSaver.schedule();
}

void ComposerModel::saveQuickInputDraft()
{
    if (!holdDraftSave())
        sendsMeanwhileNamedBy(m_draftSaver.saveSoon());
}

void ComposerModel::writeQuickInputDraftToDisk()
{
    takeDraftOnItsWayBeforeLeaving();
    if (holdDraftSave())
        return;
    m_draftSaver.saveNow();
    sendsMeanwhileNamedBy(QtFuture::makeReadyFuture());
}

QFuture<void> ComposerModel::saveDraftNamingSends()
{
    if (!holdDraftSave())
        return m_draftSaver.saveSoon();
    // The draft on disk is still being read, and no save may replace it before it is in: a
    // send made meanwhile is named by the first save after that.
    if (!m_draftForSendsMeanwhile) {
        m_draftForSendsMeanwhile = std::make_shared<QPromise<void>>();
        m_draftForSendsMeanwhile->start();
    }
    return m_draftForSendsMeanwhile->future();
}

void ComposerModel::sendsMeanwhileNamedBy(QFuture<void> saved)
{
    if (!m_draftForSendsMeanwhile)
        return;
    saved.then(QtFuture::Launch::Sync,
               [promise = std::exchange(m_draftForSendsMeanwhile, nullptr)](QFuture<void>) { promise->finish(); });
}

bool ComposerModel::isDraftOnItsWay() const
{
    return m_draftRestore.isWaiting() || m_landingDraft.has_value();
}

bool ComposerModel::isFillOnItsWay() const
{
    // A memo's edit starts from an empty composer and an empty draft: what is typed while
    // its file is read is saved as usual.
    return isDraftOnItsWay() || m_memoFill.isWaiting();
}

const std::optional<ComposerEditContext> &ComposerModel::editTaken() const
{
    return m_inputEditContext ? m_inputEditContext : m_memoOnItsWay;
}

void ComposerModel::restoreQuickInputDraftIfNeeded()
{
    // A send on its way or held is in the draft this run wrote: read back, it would come
    // into the composer a second time.
    if (!m_inputText.isEmpty() || !m_pendingAttachments.isEmpty() || isFillOnItsWay() || isSubmitting()
        || !m_heldSends.isEmpty())
        return;
    // The draft names the recording because the composer does: the composer holds the draft
    // already. A recording under way, or being taken back, is left to its work; one whose
    // take-back failed is tried again.
    if (const std::optional<QString> recording = activeRecordingPath()) {
        const bool busy = m_recording
            && (m_recording->isTakingBackRecording() || m_recording->isRecording() || m_recording->isTranscribing());
        if (!busy)
            recoverDraftRecording(*recording, activeInputAttachmentDate());
        return;
    }
    m_timelineChoicesAtRestore = m_viewModel.timelineChoices();
    // A long draft takes a while to read, decode and count: that is done on a worker. A send
    // whose draft a kill cut short before it took its name is in that draft, finished first.
    m_draftRestore.run(
        [store = m_viewModel.draftStore(), days = m_viewModel.dayStore()] {
            store.finishInterruptedQuickInputSave();
            return readDraft(store, days);
        },
        [this](const std::optional<RestoredDraft> &restored) { landRestoredDraft(restored); });
}

std::optional<ComposerModel::RestoredDraft> ComposerModel::readDraft(const DraftStore &store, const DayStore &days)
{
    try {
        std::optional<DraftStore::QuickInputDraft> draft = store.loadQuickInputDraft();
        if (!draft)
            return std::nullopt;
        const bool namesSends = draft->sendsOnTheirWay.has_value();
        DraftSendsOnDisk::Outcome settled = DraftSendsOnDisk::settle(*draft, days);
        // A draft whose sends all landed still goes in, empty, so that it is saved again
        // without them.
        if (!settled.draft.hasContent() && !namesSends)
            return std::nullopt;
        const int count = TextStats::meaningfulCount(settled.draft.text);
        return RestoredDraft{std::move(settled.draft),
                             count,
                             std::move(settled.unlanded),
                             settled.composerIsReturnedSend,
                             std::move(settled.copiesLeftBehind),
                             *draft};
    } catch (...) {
        qCWarning(Logger::app) << "Reading the quick-input draft failed:"
                               << ZaveloError::describe(std::current_exception());
        return std::nullopt;
    }
}

void ComposerModel::takeDraftOnItsWayBeforeLeaving()
{
    // Nothing done meanwhile: the draft file stays as it is, and is read when it arrives.
    if (!isDraftOnItsWay() || !m_saveAskedWhileRestoring)
        return;
    if (m_draftRestore.isWaiting()) {
        m_draftRestore.drop();
        m_landingDraft = readDraft(m_viewModel.draftStore(), m_viewModel.dayStore());
        if (!m_landingDraft) {
            applyRestoredDraft(std::nullopt);
            return;
        }
    }
    applyLandingDraft();
}

void ComposerModel::applyLandingDraft()
{
    if (!m_landingDraft)
        return;
    const std::optional<RestoredDraft> restored = std::exchange(m_landingDraft, std::nullopt);
    applyRestoredDraft(restored);
}

void ComposerModel::landRestoredDraft(const std::optional<RestoredDraft> &restored)
{
    if (!restored || m_isFocusWritingMode || !turnsFocusWritingOn(restored->draft.text)) {
        applyRestoredDraft(restored);
        return;
    }
    // Focus writing first, its cross-fade pictured before the long text is in, and the text a
    // turn later: each is a long step of its own.
    m_landingDraft = restored;
    setFocusWritingMode(true);
    m_scheduler(this, std::chrono::milliseconds(0), [this] { applyLandingDraft(); });
}

void ComposerModel::applyRestoredDraft(const std::optional<RestoredDraft> &restored)
{
    const bool saveAsked = std::exchange(m_saveAskedWhileRestoring, false);
    if (!restored) {
        if (saveAsked)
            saveQuickInputDraft();
        return;
    }
    // What is brought back is on the disk already, before it is saved again.
    m_draftSaver.readFromDisk(restored->asRead);
    const DraftStore::QuickInputDraft &draft = restored->draft;
    if (!restored->copiesLeftBehind.isEmpty()) {
        UnsavedAttachmentCopies leftBehind(m_viewModel.attachmentManager());
        for (const auto &[name, day] : restored->copiesLeftBehind)
            leftBehind.add(name, day);
        leftBehind.discard({});
    }
    if (!draft.hasContent() && restored->unlanded.isEmpty()) {
        // Every send it held has landed: the file goes, or holds what was done meanwhile.
        saveQuickInputDraft();
        return;
    }

    beginBatch();
    // Pending files without a recorded day lie in the day of their edit, else in the one the
    // draft was last saved on.
    QMap<QString, QDateTime> dates = draft.pendingAttachmentDates;
    const auto dateMissing = [&dates, &draft](const ComposerContent &content) {
        const QDateTime day = content.editContext ? content.editContext->date.startOfDay() : draft.updatedAt;
        for (const QString &name : content.pendingAttachments) {
            if (!dates.contains(name))
                dates.insert(name, day);
        }
    };
    for (const ReturnedSend &unlanded : restored->unlanded)
        dateMissing(unlanded.content());
    if (draft.hasContent())
        restoreComposer(*restored, dates);
    else
        m_pendingAttachmentDates.insert(dates);
    m_pendingAttachmentDateFallback = draft.updatedAt;
    // Each send whose memo is not on disk comes back on its own, after what the composer held.
    for (const ReturnedSend &unlanded : restored->unlanded)
        takeBack(unlanded);
    saveQuickInputDraftNextTurn();
    endBatch();
}

void ComposerModel::restoreComposer(const RestoredDraft &restored, QMap<QString, QDateTime> dates)
{
    const DraftStore::QuickInputDraft &draft = restored.draft;
    m_isRestoringDraft = true;
    const QDateTime day = draft.editingMemoDate.value_or(draft.selectedDate);
    // The draft's day is shown, one without memos too, unless another timeline was chosen
    // while the draft was read: that choice stays. A reload of the timeline shown meanwhile
    // (after the start-up maintenance) is no choice.
    if (day.date() != m_viewModel.selectedDate() && m_viewModel.timelineChoices() == m_timelineChoicesAtRestore)
        m_viewModel.loadDay(day.date());
    const ComposerContent fromDraft = ComposerContent::fromDraft(draft);
    const ComposerContent meanwhile = currentContent();
    for (const QString &name : meanwhile.pendingAttachments) {
        if (!dates.contains(name) && m_pendingAttachmentDates.contains(name))
            dates.insert(name, m_pendingAttachmentDates.value(name));
    }
    const QDateTime missingDay = draft.editingMemoDate.value_or(draft.updatedAt);
    for (const QString &name : draft.pendingAttachments) {
        if (!dates.contains(name))
            dates.insert(name, missingDay);
    }
    m_pendingAttachmentDates = dates;

    ComposerContent content;
    std::optional<ReturnedSend> setAside;
    if ((fromDraft.editContext || meanwhile.editContext) && meanwhile.hasContent()) {
        // Typed while the draft was read, into an empty composer: that typing is no part of
        // the draft's edit. It stays, and the draft's content waits on its own. A recording
        // the draft names is the composer's, whatever it holds.
        content = meanwhile;
        content.recordingPath = meanwhile.recordingPath ? meanwhile.recordingPath : fromDraft.recordingPath;
        const PendingSend send = sendOf(fromDraft, ComposerSubmission::prepare(fromDraft, {}));
        setAside = ReturnedSend{recordOf(send), restored.composerIsReturnedSend
                                                    ? std::optional(ReturnedSend::unlandedFailure())
                                                    : std::nullopt};
    } else {
        // The draft belongs before whatever was typed or added while it was read: so it would
        // have been, had it been there at once.
        content = ComposerContent::joined(fromDraft, meanwhile);
        if (fromDraft.editContext)
            content.editContext = fromDraft.editContext;
        m_holdsReturnedSend = restored.composerIsReturnedSend;
        // Back after a restart, it says so as every send that did not land does.
        if (m_holdsReturnedSend)
            setAiError(ReturnedSend::unlandedFailure());
    }
    assignContent(content);
    takeCount(content.text == draft.text ? std::optional<int>(restored.charCount) : std::nullopt);
    if (draft.activeRecordingPath && content.recordingPath == draft.activeRecordingPath)
        recoverDraftRecording(*draft.activeRecordingPath, activeInputAttachmentDate());
    m_isRestoringDraft = false;
    if (setAside)
        takeBack(*setAside);
}

void ComposerModel::recoverDraftRecording(const QString &path, const QDateTime &day)
{
    // Only the recorder tells a playable recording from a cut one: without one the path
    // stays for a composer that has one.
    if (!m_recording)
        return;
    // Made playable off the main thread (a recording cut short is converted), then copied
    // into the day on a background thread; the composer takes the file when it is stored.
    m_recording->takeBackRecording(path).then(this, [this, path, day](QFuture<RecordingController::LeftRecording> made) {
        RecordingController::LeftRecording left;
        try {
            left = made.result();
        } catch (...) {
            // The files and the path stay, so the next restore tries again.
            endTakeBack(path, false);
            setAiError(QStringLiteral("恢复录音失败：") + ZaveloError::describe(std::current_exception()));
            return;
        }
        if (left.state == RecordingController::LeftRecording::State::playable) {
            storeRecoveredRecording(path, left.m4aPath, day);
            return;
        }
        beginBatch();
        endTakeBack(path, true);
        if (left.state == RecordingController::LeftRecording::State::unplayable)
            setAiError(RecordingController::LeftRecording::unplayableMessage());
        saveQuickInputDraft();
        endBatch();
        m_viewModel.draftStore().removeRecordingInBackground(path);
    });
}

void ComposerModel::storeRecoveredRecording(const QString &path, const QString &m4a, const QDateTime &day)
{
    // The day taken as the take-back began is the copy's folder and its date alike, whatever
    // the composer holds by the time it is stored (a cancelled edit holds no day of its own).
    QFuture<AttachmentManager::ImportResult> stored = m_viewModel.storeAttachment(m4a, day.date());
    stored.then(this, [this, path, day](QFuture<AttachmentManager::ImportResult> finished) {
        AttachmentManager::ImportResult imported;
        try {
            imported = finished.result();
        } catch (...) {
            // The path stays, so the next restore tries again.
            endTakeBack(path, false);
            setAiError(QStringLiteral("恢复录音失败：") + ZaveloError::describe(std::current_exception()));
            return;
        }
        beginBatch();
        if (!m_pendingAttachments.contains(imported.filename)) {
            m_pendingAttachmentDates.insert(imported.filename, day);
            assignPendingAttachments(m_pendingAttachments + QStringList{imported.filename});
            TextMap names = m_pendingOriginalNames;
            names.insert(imported.filename, imported.originalName);
            assignOriginalNames(names);
        }
        endTakeBack(path, true);
        setAiStatusMessage(QStringLiteral("已恢复上次未完成录音"));
        saveQuickInputDraft();
        endBatch();
        // Its copy is held in the day: the recording leaves the drafts, after the draft that
        // lists the copy.
        m_viewModel.draftStore().removeRecordingInBackground(path);
    });
}

void ComposerModel::endTakeBack(const QString &path, bool settled)
{
    m_recording->takeBackEnded(path, settled);
    // A send or a recording refused for the take-back may go now.
    if ((m_aiError && ComposerSendLines::isRefusal(*m_aiError, ComposerSendLines::Refusal::takingBack))
        || m_aiError == RecordingController::takeBackBusyMessage())
        setAiError(std::nullopt);
}

// ---- Recording ------------------------------------------------------------------------

std::optional<QString> ComposerModel::activeRecordingPath() const
{
    return m_recording ? m_recording->activeDraftRecordingPath() : m_recordingPathWithoutRecorder;
}

void ComposerModel::setActiveRecordingPath(const std::optional<QString> &path)
{
    if (m_recording)
        m_recording->setActiveDraftRecordingPath(path);
    else
        m_recordingPathWithoutRecorder = path;
}

void ComposerModel::setupRecordingController()
{
    // The recordings folder is the drafts': made beside the root's write queue, never
    // waiting for it.
    m_recording->setOnRecordingsDir([this] { return m_viewModel.draftStore().ensureRecordingsDir(); });
    m_recording->setOnImportFile([this](const QString &path) {
        const QDateTime day = activeInputAttachmentDate();
        return m_viewModel.storeAttachment(path, day.date())
            .then(this, [this, day](const AttachmentManager::ImportResult &imported) {
                beginBatch();
                if (!m_pendingAttachments.contains(imported.filename)) {
                    m_pendingAttachmentDates.insert(imported.filename, day);
                    assignPendingAttachments(m_pendingAttachments + QStringList{imported.filename});
                }
                saveQuickInputDraft();
                endBatch();
                return imported.filename;
            });
    });
    m_recording->setOnTranscriptReady(
        [this](const QString &storedName, const std::optional<AudioTranscript> &transcript, const QString &text) {
            beginBatch();
            if (!m_pendingAttachments.contains(storedName))
                assignPendingAttachments(m_pendingAttachments + QStringList{storedName});
            TranscriptMap transcripts = m_pendingAudioTranscripts;
            if (transcript)
                transcripts.insert(storedName, *transcript);
            else
                transcripts.remove(storedName);
            assignTranscripts(transcripts);
            if (!text.isEmpty())
                assignText(m_inputText.isEmpty() ? text : m_inputText + QStringLiteral("\n\n") + text,
                           TextChange::Edit);
            setAiError(std::nullopt);
            saveQuickInputDraft();
            endBatch();
        });
    m_recording->setOnError([this](const QString &message) { setAiError(message); });
    m_recording->setOnDraftSaved([this] { saveQuickInputDraft(); });
}

void ComposerModel::recordingStateChanged()
{
    const bool recording = m_recording->isRecording();
    const bool transcribing = m_recording->isTranscribing();
    if (recording != m_wasRecording || transcribing != m_wasTranscribing) {
        // The editor takes the keyboard back once the recording bar has changed.
        m_scheduler(this, refocusDelay, [this] { Q_EMIT focusRequested(); });
    }
    m_wasRecording = recording;
    m_wasTranscribing = transcribing;
    Q_EMIT changed();
}

// ---- Lifecycle ------------------------------------------------------------------------

void ComposerModel::viewShown()
{
    loadAllTags();
    restoreQuickInputDraftIfNeeded();
}

void ComposerModel::viewHidden()
{
    cancelDebounces();
    takeDraftOnItsWayBeforeLeaving();
    saveQuickInputDraft();
}

void ComposerModel::startViewAfresh()
{
    if (m_showOriginalText) {
        m_showOriginalText = false;
        Q_EMIT originalTextChanged();
        Q_EMIT changed();
    }
    setFocusWritingMode(turnsFocusWritingOn(m_inputText));
}

void ComposerModel::prepareForDataMaintenance()
{
    if (m_recording && m_recording->isRecording())
        m_recording->pauseRecording();
    writeQuickInputDraftToDisk();
}

void ComposerModel::installLifecycleSaves()
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &ComposerModel::writeQuickInputDraftToDisk);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                saveQuickInputDraft();
        });
    }
    NotificationCenter::shared().observe(NotificationNames::zaveloDataMaintenance, this,
                                         [this](const Notification &) { prepareForDataMaintenance(); });
}
