/*
 * Transcribes an audio file on a worker and reports back on the thread that owns the transcriber.
 * A request settles consent there first, then a background job measures the audio, divides it with
 * ranges() and recognises either the file itself or pieces exported to a temporary folder. The job
 * works on copies and shared pointers, so it may outlive the transcriber, and posts progress
 * through Run, whose mutex guards the pointer the destructor clears. Cancellation travels as its
 * own exception and must not be counted as a failed piece.
 */
#include "Voice/SegmentedTranscriber.h"

#include "Core/Concurrency/Background.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Voice/AudioAssetTool.h"
#include "Voice/PrivateVoiceFolder.h"
#include "Voice/TranscriberError.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QMutex>
#include <QPromise>
#include <QUuid>
#include <cmath>

// Hands progress from the worker to the caller's thread while the transcriber lives.
struct SegmentedTranscriber::Run {
    // Guards home: the worker reads it in post() while the destructor may be clearing it.
    QMutex mutex;
    QObject *home = nullptr;

    void post(const ProgressHandler &handler, const TranscriptionProgress &progress)
    {
        if (!handler)
            return;
        // Held while posting, so home cannot be destroyed between the test and the call. The
        // handler is queued, so it runs later and without this lock.
        QMutexLocker lock(&mutex);
        if (home)
            QMetaObject::invokeMethod(home, [handler, progress] { handler(progress); }, Qt::QueuedConnection);
    }
};

namespace {

// Stops between pieces when the transcription was cancelled or the worker is asked to stop
// (the application is quitting).
void segmentedTranscriberCheckStop(const CancellationToken &cancellation)
{
    cancellation.throwIfCancelled();
    CancellationError::throwIfRequested();
}

// Removes the working folder however the transcription ends; a failed removal is ignored.
class SegmentedTranscriberFolder {
public:
    explicit SegmentedTranscriberFolder(QString path) : m_path(std::move(path)) {}
    ~SegmentedTranscriberFolder() { QDir(m_path).removeRecursively(); }
    SegmentedTranscriberFolder(const SegmentedTranscriberFolder &) = delete;
    SegmentedTranscriberFolder &operator=(const SegmentedTranscriberFolder &) = delete;

    QString piecePath(int index) const { return m_path + QStringLiteral("/segment_%1.m4a").arg(index); }

private:
    QString m_path;
};

} // namespace

SegmentedTranscriber::Media SegmentedTranscriber::Media::ffmpeg()
{
    return {&AudioAssetTool::duration, &AudioAssetTool::exportPiece};
}

SegmentedTranscriber::SegmentedTranscriber(Setup setup)
    : m_engine(std::move(setup.engine)),
      m_media(std::move(setup.media)),
      m_workRoot(setup.workRoot.isEmpty() ? PrivateVoiceFolder::standard().path() : setup.workRoot),
      m_segmentLength(setup.segmentLength),
      m_run(std::make_shared<Run>()),
      m_home(std::make_unique<QObject>())
{
    m_run->home = m_home.get();
}

SegmentedTranscriber::~SegmentedTranscriber()
{
    m_cancellation.cancel();
    // The worker is not waited for. Once this lock is held no post() is under way, and later ones
    // find home null, so m_home can be deleted after this body.
    QMutexLocker lock(&m_run->mutex);
    m_run->home = nullptr;
}

void SegmentedTranscriber::cancel()
{
    m_cancellation.cancel();
}

QList<SegmentedTranscriber::Range> SegmentedTranscriber::ranges(double seconds, double segmentLength)
{
    // An unstated length (NaN) yields one piece, so the file is recognised uncut; segmentLength
    // then serves only as the end shown in the progress.
    if (!std::isfinite(seconds) || seconds <= 0)
        return {{0, segmentLength}};
    if (seconds <= segmentLength)
        return {{0, seconds}};
    QList<Range> pieces;
    // With 130 s and 55 s pieces this gives 0+55, 55+55 and 110+20; exactly 110 s gives two, as
    // start must stay below seconds. segmentLength has to be positive or the loop would not end.
    for (double start = 0; start < seconds; start += segmentLength)
        pieces.append({start, std::min(seconds - start, segmentLength)});
    return pieces;
}

QFuture<TranscriptionResult> SegmentedTranscriber::transcribeWithTimeline(const QString &filePath,
                                                                          ProgressHandler progress)
{
    // Shared because a QPromise can only be moved, while several lambdas here need it.
    auto promise = std::make_shared<QPromise<TranscriptionResult>>();
    QFuture<TranscriptionResult> future = promise->future();
    promise->start();
    const auto fail = [promise](std::exception_ptr error) {
        promise->setException(std::move(error));
        promise->finish();
    };
    if (!m_engine) {
        fail(std::make_exception_ptr(TranscriberError::recognitionFailed(TranscriberError::unavailableReason())));
        return future;
    }

    // Copied to locals so that [=] captures values and not this, which may be gone while the
    // worker runs.
    const auto engine = m_engine;
    const Media media = m_media;
    const QString workRoot = m_workRoot;
    const double segmentLength = m_segmentLength;
    const CancellationToken cancellation = m_cancellation;
    const std::shared_ptr<Run> run = m_run;
    QObject *home = m_home.get();
    const auto work = [=]() -> TranscriptionResult {
        const QList<Range> pieces = ranges(media.duration(filePath), segmentLength);
        // No export or working folder is needed here, and offset 0 leaves the segment times as
        // recognised.
        if (pieces.size() == 1) {
            const TranscriptionProgress step{0, 1, 0, pieces.first().duration};
            run->post(progress, step);
            TranscriptionResult result = engine->recognize(filePath, 0, cancellation);
            run->post(progress, {1, 1, step.segmentStart, step.segmentEnd});
            return result;
        }
        return transcribePieces(*engine, media, filePath, workRoot, pieces, cancellation,
                                [run, progress](const TranscriptionProgress &step) { run->post(progress, step); });
    };
    using Answer = TranscriptionConsent::Answer;
    engine->requestAuthorization().then(home, [promise, engine, work, fail](QFuture<Answer> answer) {
        try {
            // A question closed, or gone, without an answer stops this transcription only:
            // nothing is refused, and the next one asks again.
            if (answer.isCanceled() || answer.resultCount() == 0 || answer.result() == Answer::unanswered)
                throw CancellationError();
            if (answer.result() == Answer::refused)
                throw TranscriberError::notAuthorized();
            if (!engine->isAvailable())
                throw TranscriberError::recognitionFailed(TranscriberError::unavailableReason());
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        // No context object here, so settling the promise does not depend on the transcriber still
        // being there; done.result() rethrows what the worker threw.
        Background::run(work).then([promise](QFuture<TranscriptionResult> done) {
            try {
                promise->addResult(done.result());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    });
    // Moves the outcome to home's thread; an exception skips this lambda and stays in the returned
    // future.
    return future.then(home, [](const TranscriptionResult &result) { return result; });
}

TranscriptionResult SegmentedTranscriber::transcribePieces(SpeechRecognitionEngine &engine, const Media &media,
                                                           const QString &filePath, const QString &workRoot,
                                                           const QList<Range> &pieces,
                                                           const CancellationToken &cancellation,
                                                           const ProgressHandler &progress)
{
    const QString name = QStringLiteral("zavelo_transcription_")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const SegmentedTranscriberFolder folder(PrivateVoiceFolder(workRoot).makeChild(name));

    const int count = int(pieces.size());
    QStringList texts;
    QList<AudioTranscriptSegment> segments;
    int failed = 0;
    for (int index = 0; index < count; ++index) {
        segmentedTranscriberCheckStop(cancellation);
        const Range &piece = pieces.at(index);
        const double end = piece.start + piece.duration;
        progress({index, count, piece.start, end});
        try {
            const QString path = folder.piecePath(index);
            try {
                QFile::remove(path);
                media.exportPiece(filePath, piece.start, piece.duration, path);
            } catch (const CancellationError &) {
                // Passed on unwrapped: as an audioExportFailed it would be counted below as one
                // more failed piece and the loop would go on.
                throw;
            } catch (...) {
                throw TranscriberError::audioExportFailed(ZaveloError::describe(std::current_exception()));
            }
            // piece.start places the times in the whole recording: speech 3 s into the second
            // piece, which starts at 55 s, lands at 58 s.
            const TranscriptionResult result = engine.recognize(path, piece.start, cancellation);
            // A silent piece adds no blank line to the text, yet is not a failure.
            if (!result.text.trimmed().isEmpty())
                texts.append(result.text);
            segments.append(result.transcript.segments);
        } catch (const CancellationError &) {
            throw;
        } catch (...) {
            ++failed;
        }
        progress({index + 1, count, piece.start, end});
    }
    // With no text, a single failure is enough to throw, while pieces that were all silent give an
    // empty result.
    if (texts.isEmpty() && failed > 0)
        throw TranscriberError::recognitionFailed(QStringLiteral("长录音共 %1 段，全部转写失败").arg(count));
    TranscriptionResult result;
    result.text = texts.join(QLatin1Char('\n'));
    result.transcript = {result.text, segments};
    result.failedSegmentCount = failed;
    result.totalSegmentCount = count;
    return result;
}
