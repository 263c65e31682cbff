#pragma once

#include <QFuture>

// Qt Multimedia readies its GStreamer backend the first time anything of it is used:
// GStreamer reads its registry of plugins (in a home whose cache is empty it first scans every
// plugin, in a child process: seconds), starts its device monitor and lists the formats it
// can write. Done by the main thread, that first use stops the window for as long. Begun as
// the window shows, it is done here on a thread of its own instead, at the usual priority (a
// press may be waiting for it), which the quit does not wait for, as none of it can be
// interrupted. Qt loads its backend under a lock, so a use of Qt Multimedia meanwhile waits
// for it rather than starting it twice: the recorder touches Qt Multimedia only once it is
// ready. The device monitor's watch belongs to that thread's loop and ends with it, which
// only leaves camera hot-plugging unnoticed; nothing here uses a camera. Main thread only.
class MediaFrameworkReadiness {
public:
    // Starts readying it; later calls do nothing.
    static void begin();
    // Finishes once Qt Multimedia is ready, beginning to ready it when that has not begun.
    // Never fails: a backend that does not start shows in what is made of it afterwards.
    static QFuture<void> ready();
    // Begun and not finished yet. Qt Multimedia's teardown at the process's exit waits for
    // its start to finish.
    static bool isUnderWay();
};
