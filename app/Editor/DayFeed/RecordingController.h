#pragma once

#include "Core/Models/AudioTranscript.h"

#include <QFuture>
#include <QObject>
#include <QString>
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

    virtual bool isRecording() const = 0;
    // A start asked for and not yet answered by the recorder (it waits for sound); no
    // recording path is known yet.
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
    // Makes the playable M4A of a recording an earlier run left in the recordings folder
    // (one its process did not live to finish or import), off the main thread. Fails when
    // that cannot be tried now (the files stay, so the next restore tries again).
    virtual QFuture<LeftRecording> recoverRecording(const QString &path) = 0;
    // Clears activeDraftRecordingPath once a left recording is handled, unless it names
    // another by then (a recording started meanwhile is the owner's draft's now).
    void forgetDraftRecordingPath(const QString &path);

    // Elapsed seconds as "m:ss": whole minutes, never wrapped into hours (3725 is "62:05").
    static QString formatRecordingTime(int seconds);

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
};
