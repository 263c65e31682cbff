#include "Voice/RecordingFinisher.h"

#include "Core/Storage/Drafts/RecordingFileKit.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/FileKit.h"
#include "Core/Storage/RootFiles.h"
#include "Core/Storage/ScratchClaim.h"
#include "Voice/AudioAssetTool.h"
#include "Voice/AudioContainer.h"
#include "Voice/RecorderError.h"

#include <QFileInfo>
#include <cmath>

namespace {

// The recording's folder is all the finisher changes, so it serves as the gate's root.
RootFiles recordingFinisherFiles(const QString &recordingPath)
{
    return RootFiles(QFileInfo(recordingPath).absolutePath());
}

// The file's length as the tools read it, NaN when it states none; nothing when the tools
// do not read the file at all (no known container, or one they refuse). A tool that could
// not run says nothing about the file and is thrown.
std::optional<double> recordingFinisherLength(const QString &path)
{
    try {
        return AudioAssetTool::duration(path);
    } catch (const AudioAssetTool::Error &error) {
        if (error.exitCode() < 0 && AudioContainer::demuxerOfFile(path))
            throw;
        return std::nullopt;
    }
}

bool recordingFinisherPlays(const QString &path)
{
    const std::optional<double> seconds = recordingFinisherLength(path);
    return seconds && std::isfinite(*seconds) && *seconds > 0;
}

void recordingFinisherRemove(const RootFiles &files, const QString &path)
{
    try {
        files.removeFile(path);
    } catch (const FileError &) {
    }
}

// The capture as M4A at `target`, through a temporary file beside it that the start-up
// recovery removes should the process end meanwhile.
void recordingFinisherConvert(const RootFiles &files, const QString &capture, const QString &target)
{
    const QString scratchName = FileKit::newTemporaryName();
    const ScratchClaim claim(scratchName);
    const QString scratch = QFileInfo(target).absolutePath() + QLatin1Char('/') + scratchName;
    try {
        AudioAssetTool::convertToM4A(capture, scratch);
    } catch (...) {
        recordingFinisherRemove(files, scratch);
        throw;
    }
    if (!recordingFinisherPlays(scratch)) {
        recordingFinisherRemove(files, scratch);
        throw RecorderError::unplayable();
    }
    files.removeFile(target);
    files.moveNoReplace(scratch, target);
}

} // namespace

std::optional<QString> RecordingFinisher::finish(const QString &recordingPath)
{
    const RootFiles files = recordingFinisherFiles(recordingPath);
    const QString m4a = RecordingFileKit::m4aPath(recordingPath);
    const bool m4aLeft = RootFiles::kindAt(m4a).has_value();
    if (m4aLeft && recordingFinisherPlays(m4a))
        return m4a;
    // Named by either file: the capture is the one to make the M4A of.
    const QString capture = RecordingFileKit::capturePath(recordingPath);
    if (capture != m4a && RootFiles::kindAt(capture)) {
        // A capture the tools do not read at all was cut before its first sound. Any other
        // failure (a full disk, a tool that does not start) leaves it for another try.
        if (!recordingFinisherLength(capture))
            throw RecorderError::unplayable();
        recordingFinisherConvert(files, capture, m4a);
        return m4a;
    }
    if (m4aLeft)
        throw RecorderError::unplayable();
    return std::nullopt;
}

void RecordingFinisher::discard(const QString &recordingPath)
{
    const RootFiles files = recordingFinisherFiles(recordingPath);
    for (const QString &form : RecordingFileKit::forms(recordingPath))
        recordingFinisherRemove(files, form);
}
