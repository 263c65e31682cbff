/*
 * Hands out the one engine the application shares: the replacement if one is set, else a platform
 * player built on the first call that needs it.
 */
#include "Editor/Media/AudioPlaybackEngine.h"

#include "Editor/Media/QtAudioPlaybackEngine.h"

namespace {

AudioPlaybackEngine *&replacement()
{
    static AudioPlaybackEngine *engine = nullptr;
    return engine;
}

} // namespace

AudioPlaybackEngine &AudioPlaybackEngine::shared()
{
    if (AudioPlaybackEngine *engine = replacement())
        return *engine;
    static QtAudioPlaybackEngine platform;
    return platform;
}

void AudioPlaybackEngine::setShared(AudioPlaybackEngine *engine)
{
    replacement() = engine;
}
