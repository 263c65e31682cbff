#pragma once

#include "Core/Storage/CancellationToken.h"
#include "Voice/SpeechRecognitionEngine.h"
#include "Voice/VoiceTranscriber.h"

#include <QList>
#include <QObject>
#include <functional>
#include <memory>

// VoiceTranscriber over a recognition engine: audio longer than one piece (55 s) is cut
// into consecutive pieces, each exported to "segment_<i>.m4a" in a private working folder
// "zavelo_transcription_<UUID>" and recognised on its own; the texts are joined with line
// breaks and the segment times shifted by the piece's start. Pieces that fail are counted;
// only when none yields text and some failed does the whole transcription fail. The work
// runs on the worker pool; cancelling (or destroying the transcriber) stops it between
// pieces. A transcription stopped so, or whose permission question was closed without an
// answer, fails with CancellationError: there is nothing to tell the user.
class SegmentedTranscriber : public VoiceTranscriber {
public:
    struct Range {
        double start = 0;
        double duration = 0;
        bool operator==(const Range &) const = default;
    };

    // What the transcriber reads audio with; tests substitute these.
    struct Media {
        std::function<double(const QString &filePath)> duration;
        std::function<void(const QString &source, double start, double length, const QString &target)> exportPiece;
        static Media ffmpeg(); // AudioAssetTool
    };

    struct Setup {
        // Null: no engine is set up ("语音识别服务不可用").
        std::unique_ptr<SpeechRecognitionEngine> engine;
        Media media = Media::ffmpeg();
        // Parent of the working folders (empty: the private per-user folder).
        QString workRoot;
        double segmentLength = 55;
    };

    explicit SegmentedTranscriber(Setup setup);
    ~SegmentedTranscriber() override;

    QFuture<TranscriptionResult> transcribeWithTimeline(const QString &filePath, ProgressHandler progress = {}) override;

    // Stops a running transcription before its next piece (it then fails with
    // CancellationError).
    void cancel() override;

    // The pieces of audio `seconds` long: one piece of `segmentLength` for a length that is
    // not a finite positive number.
    static QList<Range> ranges(double seconds, double segmentLength = 55);

private:
    struct Run;

    // Exports and recognises the pieces one after another in a new working folder.
    static TranscriptionResult transcribePieces(SpeechRecognitionEngine &engine, const Media &media,
                                                const QString &filePath, const QString &workRoot,
                                                const QList<Range> &pieces, const CancellationToken &cancellation,
                                                const ProgressHandler &progress);

    std::shared_ptr<SpeechRecognitionEngine> m_engine;
    Media m_media;
    QString m_workRoot;
    double m_segmentLength;
    CancellationToken m_cancellation;
    std::shared_ptr<Run> m_run;
    std::unique_ptr<QObject> m_home; // the calling thread's: progress and results arrive here
};
