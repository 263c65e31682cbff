#include "Voice/PocketSphinxEngine.h"

#include "Core/Concurrency/AbandonableCall.h"
#include "Core/Storage/Backup/CancellationError.h"
#include "Core/Storage/CancellationToken.h"
#include "Voice/AudioAssetTool.h"
#include "Voice/TranscriberError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

namespace {

// The one entry of `folder` whose name ends with one of `suffixes`; none when there are
// several or none.
QString pocketSphinxOnlyFile(const QDir &folder, const QStringList &suffixes)
{
    QStringList found;
    for (const QString &name : folder.entryList(QDir::Files)) {
        for (const QString &suffix : suffixes) {
            if (name.endsWith(suffix)) {
                found.append(folder.filePath(name));
                break;
            }
        }
    }
    return found.size() == 1 ? found.first() : QString();
}

int pocketSphinxSampleRate(const QString &acousticModel)
{
    QFile params(acousticModel + QStringLiteral("/feat.params"));
    if (!params.open(QIODevice::ReadOnly))
        return 16000;
    static const QRegularExpression line(QStringLiteral("^-samprate\\s+(\\d+(\\.\\d+)?)\\s*$"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(params.readAll()));
    const int rate = match.hasMatch() ? int(match.captured(1).toDouble()) : 0;
    return rate > 0 ? rate : 16000;
}

bool pocketSphinxIsChinese(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= 0x3400 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) || (code >= 0x3000 && code <= 0x303F)
           || character.isSurrogate();
}

// Releases the decoder and its configuration however recognition ends.
struct PocketSphinxDecoder {
    cmd_ln_t *config = nullptr;
    ps_decoder_t *decoder = nullptr;
    ~PocketSphinxDecoder()
    {
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
    }
};

// The decoder's input, its own copy: the decoding may outlive its caller.
struct PocketSphinxInput {
    QByteArray acousticModel;
    QByteArray languageModel;
    QByteArray dictionary;
    int sampleRate = 16000;
    QByteArray samples; // 16-bit mono PCM at sampleRate
};

// A word as the model spells it, with its first and last frame.
struct PocketSphinxWord {
    std::string spelling;
    int first = 0;
    int last = 0;
};

struct PocketSphinxHypothesis {
    std::vector<PocketSphinxWord> words;
    double frameRate = 100;
};

// Decodes the samples from the decoder's start to its last pass, ending early between blocks
// once abandoned. It uses nothing but the library and its input (no Qt object, no static of
// this program), so it may still run while the process exits.
PocketSphinxHypothesis pocketSphinxDecode(const PocketSphinxInput &input,
                                          const AbandonableCall::Abandonment &abandonment)
{
    PocketSphinxDecoder sphinx;
    const QByteArray rate = QByteArray::number(input.sampleRate);
    sphinx.config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", input.acousticModel.constData(), "-lm",
                                input.languageModel.constData(), "-dict", input.dictionary.constData(), "-samprate",
                                rate.constData(),
                                // Frames the voice detector drops would shift every word time.
                                "-remove_silence", "no", nullptr);
    if (sphinx.config)
        sphinx.decoder = ps_init(sphinx.config);
    if (!sphinx.decoder)
        throw TranscriberError::recognitionFailed(QStringLiteral("无法加载语音模型"));

    const auto *pcm = reinterpret_cast<const int16 *>(input.samples.constData());
    const size_t count = size_t(input.samples.size()) / sizeof(int16);
    const QString unrecognised = QStringLiteral("无法识别这段音频");
    if (ps_start_utt(sphinx.decoder) < 0)
        throw TranscriberError::recognitionFailed(unrecognised);
    // Decoding a piece can take as long as it plays, or longer with a large model: fed a quarter
    // of a second at a time (its features then normalised as they come rather than over the
    // whole piece), the decoder is stopped between blocks.
    const size_t block = size_t(std::max(1, input.sampleRate / 4));
    for (size_t done = 0; done < count; done += block) {
        if (abandonment.isAbandoned())
            throw CancellationError();
        if (ps_process_raw(sphinx.decoder, pcm + done, std::min(block, count - done), FALSE, FALSE) < 0)
            throw TranscriberError::recognitionFailed(unrecognised);
    }
    if (ps_end_utt(sphinx.decoder) < 0)
        throw TranscriberError::recognitionFailed(unrecognised);

    PocketSphinxHypothesis hypothesis;
    hypothesis.frameRate = cmd_ln_int32_r(sphinx.config, "-frate");
    for (ps_seg_t *segment = ps_seg_iter(sphinx.decoder); segment; segment = ps_seg_next(segment)) {
        const char *spelling = ps_seg_word(segment);
        PocketSphinxWord word{spelling ? spelling : ""};
        ps_seg_frames(segment, &word.first, &word.last);
        hypothesis.words.push_back(std::move(word));
    }
    return hypothesis;
}

} // namespace

QString PocketSphinxEngine::standardModelFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
           + QStringLiteral("/speech-models/zh-Hans");
}

std::optional<PocketSphinxEngine::Model> PocketSphinxEngine::findModel(const QString &folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return std::nullopt;
    QStringList acoustic;
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (QFile::exists(dir.filePath(name) + QStringLiteral("/mdef")))
            acoustic.append(dir.filePath(name));
    }
    Model model;
    model.languageModel = pocketSphinxOnlyFile(dir, {QStringLiteral(".lm"), QStringLiteral(".lm.bin"), QStringLiteral(".DMP")});
    model.dictionary = pocketSphinxOnlyFile(dir, {QStringLiteral(".dic"), QStringLiteral(".dict")});
    if (acoustic.size() != 1 || model.languageModel.isEmpty() || model.dictionary.isEmpty())
        return std::nullopt;
    model.acousticModel = acoustic.first();
    model.sampleRate = pocketSphinxSampleRate(model.acousticModel);
    return model;
}

PocketSphinxEngine::PocketSphinxEngine(std::optional<Model> model) : m_model(std::move(model)) {}

QFuture<TranscriptionConsent::Answer> PocketSphinxEngine::requestAuthorization()
{
    // Nothing leaves the computer: no question to ask.
    return QtFuture::makeReadyFuture(TranscriptionConsent::Answer::allowed);
}

bool PocketSphinxEngine::isAvailable() const
{
    return m_model.has_value();
}

TranscriptionResult PocketSphinxEngine::recognize(const QString &filePath, double timeOffset,
                                                  const CancellationToken &cancellation)
{
    if (!m_model)
        throw TranscriberError::recognitionFailed(TranscriberError::unavailableReason());
    // The caller's cancel, a stop asked of this worker and the quit's stop request all end the
    // recognition, the decoding program's run included.
    const CancellationError::Scope stopping([cancellation] { return cancellation.isCancelled(); });
    QByteArray samples;
    try {
        samples = AudioAssetTool::decodePcm(filePath, m_model->sampleRate);
    } catch (const AudioAssetTool::Error &error) {
        throw TranscriberError::recognitionFailed(error.message());
    }
    CancellationError::throwIfRequested();

    // The library writes its progress to the standard error unless told otherwise. Its log
    // is silenced once for the process, before any decoder exists: a log file named in a
    // decoder's configuration is opened at each decode and never closed.
    static const bool logSilenced = [] {
        err_set_logfp(nullptr);
        return true;
    }();
    Q_UNUSED(logSilenced);

    // The decoder's last pass over the piece cannot be stopped, and with a large model it can
    // take seconds: the decoding runs where a stop leaves it behind.
    PocketSphinxInput input{QFile::encodeName(m_model->acousticModel), QFile::encodeName(m_model->languageModel),
                            QFile::encodeName(m_model->dictionary), m_model->sampleRate, samples};
    const std::optional<PocketSphinxHypothesis> hypothesis = AbandonableCall::run(
        [input = std::move(input)](const AbandonableCall::Abandonment &abandonment) {
            return pocketSphinxDecode(input, abandonment);
        },
        &CancellationError::isRequested);
    if (!hypothesis)
        throw CancellationError();

    const double frameRate = hypothesis->frameRate;
    QStringList words;
    QList<AudioTranscriptSegment> segments;
    for (const PocketSphinxWord &found : hypothesis->words) {
        const QString word = shownWord(QString::fromStdString(found.spelling));
        if (word.isEmpty())
            continue;
        words.append(word);
        segments.append(AudioTranscriptSegment(word, timeOffset + found.first / frameRate,
                                               (found.last - found.first + 1) / frameRate));
    }
    TranscriptionResult result;
    result.text = joinWords(words);
    result.transcript = {result.text, segments};
    return result;
}

QString PocketSphinxEngine::shownWord(const QString &word)
{
    static const QRegularExpression alternative(QStringLiteral("\\(\\d+\\)$"));
    const bool filler = (word.startsWith(QLatin1Char('<')) && word.endsWith(QLatin1Char('>')))
                        || (word.startsWith(QLatin1Char('[')) && word.endsWith(QLatin1Char(']')))
                        || (word.startsWith(QStringLiteral("++")) && word.endsWith(QStringLiteral("++")));
    if (filler)
        return QString();
    return QString(word).remove(alternative);
}

QString PocketSphinxEngine::joinWords(const QStringList &words)
{
    QString text;
    for (const QString &word : words) {
        const QString shown = shownWord(word);
        if (shown.isEmpty())
            continue;
        if (!text.isEmpty() && !(pocketSphinxIsChinese(text.back()) && pocketSphinxIsChinese(shown.front())))
            text += QLatin1Char(' ');
        text += shown;
    }
    return text;
}
