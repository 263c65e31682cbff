#pragma once

#include "Voice/PrivateVoiceFolder.h"

#include <QByteArray>
#include <chrono>
#include <optional>

// Turns the voice file of a chat message (OGG/Opus as the platform sends it) into M4A with
// ffmpeg. The files live in a new 0700 folder inside the user's private voice folder, never
// in the shared temporary folder, and are removed on every return. Blocks until ffmpeg ends
// or is killed at the time limit: call it off the main thread.
class FeishuVoiceConverter {
public:
    static constexpr std::chrono::milliseconds timeLimit{120'000};

    explicit FeishuVoiceConverter(PrivateVoiceFolder folder = PrivateVoiceFolder::standard(),
                                  std::chrono::milliseconds limit = timeLimit);

    // The M4A bytes, or nothing when the bytes cannot be converted in time (ffmpeg's failure
    // is logged with its exit code).
    std::optional<QByteArray> convertToM4A(const QByteArray &voice) const;

private:
    PrivateVoiceFolder m_folder;
    std::chrono::milliseconds m_limit;
};
