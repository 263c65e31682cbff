#pragma once

#include "Editor/Media/AudioPlaybackEngine.h"

#include <QString>

// The platform player (QMediaPlayer over GStreamer). The file is checked before the player
// sees it: GStreamer reports a missing or unreadable file with several asynchronous errors,
// the first of them a generic text, so those get one clear reason here instead. The player
// is made only for a file that passed, and handed over once it has loaded.
class QtAudioPlaybackEngine final : public AudioPlaybackEngine {
public:
    void open(const QString &filePath, QObject *context, Opened done) override;

    // Why `filePath` cannot be played before the player tries it; empty when it may be.
    static QString fileProblem(const QString &filePath);
};
