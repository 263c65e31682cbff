#pragma once

#include "Core/DetectedLink.h"
#include "Core/Models/Memo.h"
#include "Editor/Card/FocusEditorPresenter.h"
#include "Editor/Focus/FocusEditorEnvironment.h"
#include "Editor/Focus/FocusSharePayload.h"
#include "Editor/Media/ImagePreviewItem.h"
#include "Editor/TextViews/PastedImageAttachment.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class AudioPlaybackEngine;
class FocusAttachmentImporter;
class FocusAudioPlayer;
class FocusDraftKeeper;
class FocusLinkInput;
class RecordingController;
class SaveTarget;

// The full-window editor of one memo, without its window: a working copy of the memo's
// editable parts (body, tag chips, mood, attachments, transcripts, original names), kept
// in the memo's focus draft while unsaved, saved through the card's onSave against the
// copy the edit started from, and closed through the card's onCancel. The editor never
// writes the memo file itself.
//
// The dialog calls open() once it is shown and editorClosing() when it goes away for any
// reason. Main thread only.
class FocusMemoEditorModel : public QObject {
    Q_OBJECT
public:
    FocusMemoEditorModel(FocusEditorRequest request, FocusEditorEnvironment environment, QObject *parent = nullptr);
    ~FocusMemoEditorModel() override;

    // ---- Lifecycle
    // Installs the recording callbacks, then restores the memo's focus draft when there is
    // one (and recovers its left-over recording).
    void open();
    // The dialog goes away without a save or discard (closed, application quit): queues the
    // draft's write at once in place of the pending one, unless a save or discard happened,
    // and stops playback. Quitting writes it to the disk first, by itself.
    void editorClosing();

    // ---- Inputs
    const Memo &memo() const;
    const QDate &date() const;
    const QMap<QString, QString> &tagColors() const;
    const DisplayConfig &displayConfig() const;
    bool hasAiConfig() const;
    const std::optional<AIConfig> &aiConfig() const;
    // Whether "回到输入框" is offered.
    bool canContinueInInput() const;
    // "yyyy.M.d HH:mm" of the memo's day and time.
    QString headerDateText() const;

    // ---- Working copy
    const QString &bodyText() const;
    void setBodyText(const QString &text);
    // The chips: visible tags only.
    const QStringList &tags() const;
    std::optional<qint64> mood() const;
    void setMood(std::optional<qint64> mood);
    const QStringList &attachments() const;
    const TranscriptMap &audioTranscripts() const;
    const TextMap &originalNames() const;
    // The baseline a save checks against: a restored draft's starting copy, else the memo.
    const Memo &saveBaseline() const;
    // Whether the working copy differs from the memo (or a recording is registered).
    bool hasUnsavedChanges() const;
    // The memo a save hands to onSave.
    Memo makeUpdatedMemo() const;

    // ---- Derived text values (refreshed 220 ms after typing pauses)
    int bodyWordCount() const;
    const QList<DetectedLink> &detectedLinks() const;

    // ---- Panes
    bool isPreviewMode() const;
    void setPreviewMode(bool preview);
    void togglePreviewMode();

    // ---- Status line: one message at a time, the newest wins.
    const std::optional<QString> &focusError() const;
    // A notice from the dialog (e.g. why a file was revealed instead of opened).
    void showNotice(const QString &message);

    // ---- Saving and leaving
    bool isSaving() const;
    // Starts one save unless one runs (Ctrl+Return, "保存"). When the memo it would write
    // equals the memo on disk (apart from the update time) it writes nothing and closes as a
    // finished save does.
    void save();
    // "取消"/Escape: asks first (discardConfirmationRequested) when something is unsaved,
    // else discards at once.
    void cancelEdit();
    // "放弃修改": no draft, no recording of the editor not yet in the memo, and the files the
    // edit copied into the day (recorded, taken back, picked, pasted or restored with the
    // draft; those still on their way once they land) in the attachment trash; onCancel.
    void discardAndClose();
    // Ctrl+Q: quits the application at once when nothing is unsaved (or a save is on its
    // way); otherwise asks first (quitConfirmationRequested).
    void quitApplication();
    // "放弃修改" in the question Ctrl+Q raised: discards as above, then quits.
    void discardAndQuit();
    // "回到输入框": hands the memo to the composer; the card closes the editor when the
    // composer takes it, otherwise the draft is written now. Refused while a recording is
    // starting, running or transcribed, as a save is, and while a recording or file is
    // still on its way into the memo (a recording whose saving failed is taken back then):
    // the composer would not get it.
    void continueInInput();

    // ---- Tags
    const QString &newTagText() const;
    void setNewTagText(const QString &text);
    // Whether the add field's text cleans to a tag.
    bool canAddTag() const;
    // Takes the add field's text as a new chip (nothing when it cleans to nothing or is
    // already a chip; the field then keeps its text).
    void addTag();
    void removeTag(const QString &tag);

    // ---- Links
    const QString &linkInputText() const;
    void setLinkInputText(const QString &text);
    const std::optional<QString> &editingLinkSourceText() const;
    bool showLinkInput() const;
    void toggleLinkInput();
    // Whether the typed text is a usable web link.
    bool canSaveLinkInput() const;
    // Stores the typed link into the body (replacing the corrected link's text).
    void saveLinkInput();
    void beginEditingLink(const DetectedLink &link);
    void resetLinkInput();
    // The text a typed link is stored as: trimmed, "https://" put in front when it holds
    // no "://"; nothing when that is no http(s) address with a host.
    static std::optional<QString> normalizedLinkText(const QString &typed);
    // The symbol in front of a listed link.
    static QString linkIcon(const QUrl &url);

    // ---- Attachments
    static bool isAudioAttachment(const QString &name);
    QStringList audioAttachments() const;
    QStringList fileAttachments() const;
    // The day's file of a stored name; nothing for a name that could lead out of the day.
    std::optional<QString> attachmentFilePath(const QString &name) const;
    std::optional<QString> attachmentDescription(const QString &name) const;
    // Audio row title, with " · " and the size when known.
    QString audioRowTitle(const QString &name) const;
    QString suggestedDownloadName(const QString &name) const;
    // Copies the picked files into the day, in pick order, off the main thread; each one
    // that arrives is appended (a failed one, a folder, pipe, device or socket among them,
    // is left out silently).
    void importAttachments(const QStringList &filePaths);
    // Pasted images become attachments the same way; "已粘贴 N 张图片" afterwards.
    void importPastedImages(const QList<PastedImageAttachment> &images);
    // Imports not yet applied; a save waits for them.
    bool hasPendingImports() const;
    // Takes the name out of the working copy; its file goes only after a successful save.
    void removeAttachment(const QString &name);
    // The file to save a copy of, or nothing with "附件不存在：" in the status line.
    std::optional<QString> downloadSource(const QString &name);
    // Copies the attachment to `destination` off the main thread and reports it saved there;
    // "下载失败：" on failure.
    void downloadAttachment(const QString &name, const SaveTarget &destination);

    // ---- Image viewer
    const std::optional<ImagePreviewItem> &previewImage() const;
    // Opens the viewer on the memo's images, starting at `filePath` (else the first).
    void presentImagePreview(const QString &filePath);
    void dismissImagePreview();

    // ---- Share
    // The editor's text when it holds more than white space, else the stored body without
    // its kept comment.
    QString effectiveShareText() const;
    // The payload for the selected text (the whole text when none or empty).
    FocusSharePayload makeSharePayload(const std::optional<QString> &selectedText = std::nullopt) const;

    // ---- AI rewrite (applied from the rewrite sheet)
    void applyRewrite(const QString &text);

    // ---- Recording (null without a registered recorder: the card is hidden)
    RecordingController *recordingController() const;

    // ---- Playback: one player for every audio row.
    const std::optional<QString> &playingAudio() const;
    double audioProgress() const;
    double audioCurrentTime() const;
    double audioDuration() const;
    // "m:ss / m:ss" of the loaded file.
    QString audioTimeText() const;
    // Plays the file from the start, or pauses it when it plays.
    void toggleAudio(const QString &name);
    // Moves playback of the file to a fraction of its length (loading it first when
    // another one or none is loaded).
    void seekAudio(double fraction, const QString &name, bool autoPlay);
    void stopAudioPlayback();

Q_SIGNALS:
    // Every change of the body but the one a draft makes as the editor opens.
    void bodyTextChanged(const QString &text);
    // The body put back from a draft as the editor opens: where the editor starts.
    void bodyTextRestored(const QString &text);
    void tagsChanged();
    void moodChanged();
    void attachmentsChanged();
    void audioTranscriptsChanged();
    void textMetricsChanged();
    void previewModeChanged(bool preview);
    void focusErrorChanged();
    void savingChanged(bool saving);
    void newTagTextChanged();
    void linkInputChanged();
    void previewImageChanged();
    void playbackChanged();
    // "有未保存的修改，确定放弃？": the dialog asks and answers with discardAndClose().
    void discardConfirmationRequested();
    // The same question before quitting: the dialog answers with discardAndQuit().
    void quitConfirmationRequested();
    // onCancel has been called (after a save, a discard); the dialog may close itself.
    void finished();

private:
    struct State;
    void setFocusError(const std::optional<QString> &message);
    // The count and links of the text: at once for a short text, on the worker pool for a
    // long one (the newest text's answer wins).
    void measureText(const QString &text);
    void scheduleTextMetricsRefresh(const QString &text);
    void setupRecordingController();
    void restoreFocusDraftIfNeeded();
    void recoverFocusDraftRecording(const QString &path);
    void storeRecoveredRecording(const QString &path, const QString &m4a, const std::function<void()> &settle);
    void saveFocusDraft();
    void clearFocusDraft();
    // `afterTakeBack`: a take-back of the left recording was waited for (a failed one ends
    // the save).
    void saveAttempt(bool afterTakeBack = false);
    // The recording the draft names whose saving failed, when no take-back of it runs.
    std::optional<QString> leftRecording() const;
    // A recording starts, runs or is transcribed: what it makes would be left behind if the
    // editor closed now.
    bool recordingUnderWay() const;
    void finishSave();
    void close();
    void trackImport(QFuture<void> applied);
    void appendAttachment(const QString &filename, const std::optional<QString> &originalName);
    // What a discard leaves in the day: the files the memo, or the draft's starting copy, lists.
    QSet<QString> keptAttachments() const;

    std::unique_ptr<State> d;
};
