#pragma once

#include "Core/Extensions/ZaveloError.h"

#include <QByteArray>
#include <QString>
#include <chrono>

// Reads and converts audio files with the ffprobe and ffmpeg programs, run as child
// processes without a shell. Paths are handed over as "file:" URLs, the input may only be a
// plain file, and its container is named from its first bytes (AudioContainer): a name
// never reads as an option or another protocol, and a file that is no known audio
// container (a playlist naming other files, say) is refused with "不支持的音频格式".
// Every call blocks until the program ends: call it off the main thread. A stop asked of
// the calling thread or the process (CancellationError::isRequested) ends the program
// within a tenth of a second and throws CancellationError. The program is killed when the
// application ends, however it ends (ChildProcessTether).
// Failures throw AudioAssetTool::Error with the program's last line of output.
class AudioAssetTool {
public:
    class Error : public ZaveloError {
    public:
        explicit Error(QString message, int exitCode = -1) : ZaveloError(std::move(message)), m_exitCode(exitCode) {}

        // The program's exit code when it ran to its end and failed; -1 when it never ran
        // (a refused input), could not start, crashed or was stopped at its time limit.
        int exitCode() const { return m_exitCode; }

    private:
        int m_exitCode;
    };

    // Longest a single program run may take.
    static constexpr std::chrono::milliseconds timeLimit{300'000};

    // The length in seconds; NaN when the file states none ("N/A").
    static double duration(const QString &filePath);

    // Writes `length` seconds from `start` of the source to `target` as AAC in M4A
    // (128 kbit/s, mono, 44.1 kHz), replacing the target.
    static void exportPiece(const QString &source, double start, double length, const QString &target);

    // The whole source as AAC in M4A, same settings, replacing the target; the run is
    // stopped after `limit`.
    static void convertToM4A(const QString &source, const QString &target,
                             std::chrono::milliseconds limit = timeLimit);

    // The whole source as mono 16-bit little-endian PCM samples at `sampleRate` (no header).
    static QByteArray decodePcm(const QString &source, int sampleRate);
};
