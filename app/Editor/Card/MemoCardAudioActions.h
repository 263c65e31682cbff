#pragma once

#include "Editor/Card/MemoCardInputs.h"
#include "Editor/Media/AudioPlayerView.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <map>
#include <memory>

class AudioPlayerViewModel;
class MemoCardModel;
class SpeechTranscriber;

// What a card does with its audio attachments: how each row is named and located, copying
// a transcript, removing a recording and transcribing it again. Changes leave through the
// awaited onSave, checked against the memo as it was when the action started, so an edit
// made meanwhile is reported instead of overwritten. Main thread.
class MemoCardAudioActions : public QObject {
    Q_OBJECT
public:
    MemoCardAudioActions(MemoCardModel &card, AudioPlayerViewModel &player, QObject *parent = nullptr);

    // The attachment's path in its day, or empty when the name could lead out of it (such a
    // name counts as a missing file).
    static QString filePath(const MemoCardInputs &inputs, const QString &storedName);
    // The row of one audio attachment: its name by description, original name, "录音" for a
    // transcribed recording, else the stored name's; its size when the file can be read.
    AudioPlayerView::Content rowContent(const QString &storedName) const;
    // Whether the rows offer transcription: a transcriber is registered and the host saves.
    bool offersTranscription() const;
    bool isTranscribing(const QString &storedName) const { return m_transcribing.contains(storedName); }

    // Puts the transcript's text on the clipboard; nothing for a missing or empty one.
    void copyTranscript(const QString &storedName);
    // Stops the file when it plays and its transcription when one runs (whose answer is then
    // dropped without a word), saves the memo without it, then moves it to the attachment
    // trash unless another memo of the day lists it.
    void removeAudio(const QString &storedName);
    // One run per file per card; a second request while one runs does nothing.
    void retranscribe(const QString &storedName);
    // The card shows another memo: runs still under way no longer touch this card's state.
    void reset();

Q_SIGNALS:
    // The set of files being transcribed changed.
    void changed();
    void copied();

private:
    // The run's answer has come: whether it is still the file's run, not given up meanwhile.
    bool endRun(const QString &storedName, const std::weak_ptr<SpeechTranscriber> &run);
    void finishTranscribing(const QString &storedName, quint64 generation);
    std::optional<QString> sizeLabel(const QString &filePath) const;

    MemoCardModel &m_card;
    AudioPlayerViewModel &m_player;
    QSet<QString> m_transcribing;
    // The transcription of each file under way, kept for its whole run (the card showing
    // another memo meanwhile too): dropping one stops its work.
    std::map<QString, std::shared_ptr<SpeechTranscriber>> m_transcribers;
    mutable QHash<QString, QString> m_sizeLabels;
    quint64 m_generation = 0;
};
