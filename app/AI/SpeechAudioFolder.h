#pragma once

#include <QByteArray>
#include <QString>

// Where synthesised speech is written: a folder of this user's alone (mode 0700, not a
// link) inside the temporary folder, so that no other user can read the audio or plant a
// link that redirects the write. Each file is new ("tts_" + 8 hexadecimal digits + ".mp3",
// created exclusively, mode 0600); the caller owns it afterwards.
class SpeechAudioFolder {
public:
    // "zavelo-speech-<uid>" under the system's temporary folder.
    static SpeechAudioFolder standard();
    explicit SpeechAudioFolder(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // Writes `audio` to a new file and returns its path; throws FileError.
    QString write(const QByteArray &audio) const;

private:
    // Creates the folder or checks the one found; throws FileError.
    void makePrivate() const;

    QString m_path;
};
