#pragma once

#include <QJsonObject>

class BenchOptions;

namespace BenchCommands {
// recordstart: the first press of the composer's record button in a fresh home (a new
// HOME with an empty GStreamer cache, made by the command), in the real window, offscreen,
// then a second press once the first recording is cancelled: {"first_press", "second_press",
// "fresh_registry"}, each press {"bar_ms", "max_stall_ms", "sound_ms", "heard",
// "framework_starting"}. "bar_ms" is the time from the press until the recording bar is
// first drawn; "max_stall_ms" the longest time the main thread
// did not turn its event loop from the press until a little after the recording had sound
// (or failed); "sound_ms" the time until the recording had sound; "framework_starting"
// whether Qt Multimedia, readied as the window shows, was still being readied at the press
// (the first press comes as soon as the first timeline is in). Run it under
// scripts/with-audio-server.sh for a microphone to hear ("heard": false without one).
// "fresh_registry": GStreamer wrote its registry into the new home, so it started there.
QJsonObject recordStart(const BenchOptions &options);
} // namespace BenchCommands
