#pragma once

#include <functional>

class QProcess;

// Ties a child process this process starts on its own behalf (the archiver, the audio tools)
// to this process's life: the child ends when this process ends, however it ends (a kill
// included), and not before, whichever thread started it and whether that thread still runs.
//
// Linux's parent-death signal follows the thread that forked a child, not the process, so
// it cannot tie a child started from a pool thread. Instead this process holds, for its
// whole life, the write end of one pipe that nobody writes to: the kernel closes it only
// when the process is gone. A tied child, between fork and exec, starts a watcher of its
// own, a shell reading that pipe, which signals the child once the pipe ends. The watcher
// ends with the child (its parent-death signal, from the child's one thread), and a child
// whose watcher cannot be started does not run its program (exit status 127).
class ChildProcessTether {
public:
    // What a tied child gets once this process is gone: a kill, or a request to stop for a
    // program that cleans up after itself (zip removes its temporary archive).
    enum class Ending { kill, terminate };

    // Sets `process` to start its child tied. `childSetup` runs first in the child, between
    // fork and exec, where only async-signal-safe calls are allowed (a new session, a lower
    // priority). Replaces any child process modifier set before.
    static void tie(QProcess &process, Ending ending, std::function<void()> childSetup = {});
};
