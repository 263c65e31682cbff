#pragma once

#include <QString>

// Folders for voice audio that only this user can read: "zavelo-voice-<uid>" under the
// temporary folder (mode 0700, owned by the user, not a link) and fresh 0700 folders inside
// it. Recordings and transcription pieces go here rather than into the shared temporary
// folder, where other users could read them. Throws FileError.
class PrivateVoiceFolder {
public:
    static PrivateVoiceFolder standard();
    explicit PrivateVoiceFolder(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }

    // Creates the folder or checks the one found.
    void ensure() const;
    // Creates a new folder `name` inside (mode 0700) and returns its path; fails when the
    // name is taken.
    QString makeChild(const QString &name) const;

private:
    QString m_path;
};
