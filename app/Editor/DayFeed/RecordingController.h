#pragma once

#include "Core/Models/AudioTranscript.h"

#include <QFuture>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The composer's voice recording: one recording at a time into the drafts' recordings
// folder, then its import as a pending attachment and its transcription. The composer holds
// one for its lifetime and only talks to this interface; the recorder itself is registered
// by the application (ComposerSeams), and tests drive a fake.
//
// Main thread only. Every change of the observable state below is announced by
// stateChanged().
class RecordingController : public QObject {
    Q_OBJECT
public:
    // Returns the folder recordings are written into; throws when it cannot be made.
    using RecordingsDirProvider = std::function<QString()>;
    // Imports the finished recording at `path` and finishes with its stored name, or with
    // the import's error.
    using FileImporter = std::function<QFuture<QString>(const QString &path)>;
    // The stored name, the transcript when one was made, and its text trimmed.
    using TranscriptHandler = std::function<void(
        const QString &storedName, const std::optional<AudioTranscript> &transcript, const QString &text)>;
    using ErrorHandler = std::function<void(const QString &message)>;
    using DraftSavedHandler = std::function<void()>;

    // What an earlier run left of a recording its owner's draft still names.
    struct LeftRecording {
        enum class State {
            // No file of it is left: the draft drops it without a word.
            gone,
            // `m4aPath` plays: it is imported, then the recording is removed.
            playable,
            // Cut before any sound was kept: nothing is attached, the user is told, and
            // the recording is removed.
            unplayable,
        };
        State state = State::gone;
        QString m4aPath;

        // What the owner tells of an unplayable one.
        static QString unplayableMessage();
    };

    explicit RecordingController(QObject *parent = nullptr);
    ~RecordingController() override;

    // From the press that starts a recording until it is stopped or cancelled.
    virtual bool isRecording() const = 0;
    // A recording held whose microphone has not given its first sound yet (its start can take
    // seconds): no recording path is known yet, and the seconds count from that sound.
    virtual bool isStartingRecording() const = 0;
    virtual bool isRecordingPaused() const = 0;
    virtual bool isTranscribing() const = 0;
    virtual std::optional<QString> transcriptionStatus() const = 0;
    virtual int recordingSeconds() const = 0;
    // The recording in progress in the drafts area; the composer's restore sets it, an
    // emptied composer clears it.
    virtual std::optional<QString> activeDraftRecordingPath() const = 0;
    virtual void setActiveDraftRecordingPath(const std::optional<QString> &path) = 0;

    // Starts a recording unless one runs or is being transcribed.
    virtual void openRecordingPopover() = 0;
    // Stops, imports the file through the importer and transcribes it.
    virtual void stopRecordingAndTranscribe() = 0;
    // Discards the running recording and its file.
    virtual void cancelRecording() = 0;
    virtual void pauseRecording() = 0;
    virtual void resumeRecording() = 0;
    // The control bar's finish: pauses a running recording, stops a paused one.
    virtual void finishRecordingRequest() = 0;
    // Resumes a paused recording, else pauses.
    void toggleRecordingPause();
    // The owner discards its changes and goes: a recording under way or starting is
    // cancelled, a stopped or left recording not yet held in the owner's attachments is
    // neither imported nor kept (its files go once nothing works on them any more), and the
    // copy being transcribed is discarded as discardCopies() does.
    virtual void abandonRecordings() = 0;

    // Takes back a recording an earlier run left in the recordings folder (one its process
    // did not live to finish or import): answers with its playable M4A, made off the main
    // thread, and fails when that cannot be tried now (the files stay, so a later take-back
    // tries again). From here until the owner calls takeBackEnded() the recording is being
    // taken back: the owner's draft names it and no other, so no other recording starts,
    // and the owner sends nothing that would leave it behind. A recording is taken back once
    // at a time in the process: asked again meanwhile, by either of its files, by this owner
    // or another (RecordingTakeBacks), this answers the take-back under way.
    QFuture<LeftRecording> takeBackRecording(const QString &path);
    // The owner's take-back of `path` has ended. `settled`: the recording is held as its copy
    // in the owner's attachments, or there was nothing to hold, so activeDraftRecordingPath
    // is cleared unless it names another recording by then; otherwise it stays for a later
    // try.
    void takeBackEnded(const QString &path, bool settled);
    bool isTakingBackRecording() const { return !m_takeBacks.isEmpty(); }
    // What a press of the record button is told while a recording is taken back.
    static QString takeBackBusyMessage();

    // The owner discarded these copies of its recordings in the day (the edit they were made
    // for was cancelled): the work still running on them ends, and nothing more of it reaches
    // the owner, neither a transcript nor an error.
    void discardCopies(const QStringList &storedNames);

    // Elapsed seconds as "m:ss": whole minutes, never wrapped into hours (3725 is "62:05").
    static QString formatRecordingTime(int seconds);
    // What the recording's controls say while it is starting.
    static QString startingText();

    // Callbacks; the first two must be set before a recording starts, the others do
    // nothing until set. Setting one replaces the earlier one.
    void setOnRecordingsDir(RecordingsDirProvider provider) { m_onRecordingsDir = std::move(provider); }
    void setOnImportFile(FileImporter importer) { m_onImportFile = std::move(importer); }
    void setOnTranscriptReady(TranscriptHandler handler) { m_onTranscriptReady = std::move(handler); }
    void setOnError(ErrorHandler handler) { m_onError = std::move(handler); }
    void setOnDraftSaved(DraftSavedHandler handler) { m_onDraftSaved = std::move(handler); }

Q_SIGNALS:
    void stateChanged();

protected:
    // Makes the playable M4A of a left recording, for takeBackRecording().
    virtual QFuture<LeftRecording> recoverRecording(const QString &path) = 0;
    // Ends the work on copies discardCopies() was just given; by default there is none.
    virtual void endWorkOnCopies(const QStringList &storedNames);
    bool isDiscardedCopy(const QString &storedName) const { return m_discardedCopies.contains(storedName); }
    // The take-backs not yet ended, by the path each was asked for, with what making each
    // playable answers.
    QMap<QString, QFuture<LeftRecording>> takeBacksUnderWay() const;

    const RecordingsDirProvider &onRecordingsDir() const { return m_onRecordingsDir; }
    const FileImporter &onImportFile() const { return m_onImportFile; }
    void transcriptReady(const QString &storedName, const std::optional<AudioTranscript> &transcript,
                         const QString &text) const;
    void reportError(const QString &message) const;
    void draftSaved() const;

private:
    RecordingsDirProvider m_onRecordingsDir;
    FileImporter m_onImportFile;
    TranscriptHandler m_onTranscriptReady;
    ErrorHandler m_onError;
    DraftSavedHandler m_onDraftSaved;

    // Each left recording this owner is taking back, by its M4A's path (either file names
    // it): the path it was asked for, and what making it playable answers.
    struct TakeBack {
        QString path;
        QFuture<LeftRecording> made;
    };
    QMap<QString, TakeBack> m_takeBacks;
    QSet<QString> m_discardedCopies;
};
