#pragma once

#include "Editor/Media/AudioPlaybackEngine.h"

#include <QString>

// The platform player (QMediaPlayer over GStreamer). The file is opened through the media
// gate before the player sees it, and the player reads that open file: a pipe or a file too
// large is refused at once, without the player waiting on it, and GStreamer's reports of a
// missing or unreadable file (several asynchronous errors, the first a generic text) are
// replaced by one clear reason. The player is made only for a file that passed, and handed
// over once it has loaded.
class QtAudioPlaybackEngine final : public AudioPlaybackEngine {
public:
    void open(const QString &filePath, QObject *context, Opened done) override;
};
