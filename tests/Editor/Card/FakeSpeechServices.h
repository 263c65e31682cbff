/*
 * Puts fake factories into the speech seams so that a test decides when and how each request ends.
 * A request made through a fake stores its arguments and an unfinished promise in a public list
 * and hands the matching future to the caller. The test then picks the run from the list and calls
 * succeed or fail on it. The fakes refer back to this object, so it has to outlive them.
 */
#pragma once

#include "Core/Extensions/ZaveloError.h"
#include "Editor/Card/SpeechSeams.h"

#include <QPromise>
#include <QStringList>
#include <memory>
#include <vector>

// A transcriber and a speech synthesiser whose runs the test finishes itself, registered
// for the lifetime of the object and unregistered afterwards.
class FakeSpeechServices {
public:
    struct TranscriptionRun {
        QString filePath;
        std::shared_ptr<QPromise<SpeechTranscriber::TranscriptionResult>> promise;
        // Its transcriber went, which stops a real one's work.
        std::shared_ptr<bool> transcriberGone = std::make_shared<bool>(false);
    };
    struct SynthesisRun {
        QString text;
        TTSConfig config;
        std::shared_ptr<QPromise<QString>> promise;
    };

    // Runs stand in the order of the requests. A further request may reallocate the vector, so a
    // reference to a run should not be kept across one.
    std::vector<TranscriptionRun> transcriptions;
    std::vector<SynthesisRun> syntheses;

    // Passing false leaves that service unregistered. The factories capture this object's address,
    // which is why copying is deleted below.
    explicit FakeSpeechServices(bool transcriber = true, bool synthesizer = true)
    {
        if (transcriber)
            SpeechSeams::registerTranscriber([this] { return std::make_unique<Transcriber>(*this); });
        if (synthesizer)
            SpeechSeams::registerSpeechSynthesizer(
                [this](const TTSConfig &config) { return std::make_unique<Synthesizer>(*this, config); });
    }
    ~FakeSpeechServices()
    {
        // Removes both factories, whichever the constructor set, because they would otherwise keep
        // a dangling pointer to this object.
        SpeechSeams::registerTranscriber(nullptr);
        SpeechSeams::registerSpeechSynthesizer(nullptr);
    }
    FakeSpeechServices(const FakeSpeechServices &) = delete;
    FakeSpeechServices &operator=(const FakeSpeechServices &) = delete;

    static void succeed(TranscriptionRun &run, const SpeechTranscriber::TranscriptionResult &result)
    {
        // The result has to come before finish(), since a finished promise takes no more results.
        run.promise->addResult(result);
        run.promise->finish();
    }
    template <typename Run>
    static void fail(Run &run, const QString &reason)
    {
        run.promise->setException(std::make_exception_ptr(ZaveloError(reason)));
        run.promise->finish();
    }
    static void succeed(SynthesisRun &run, const QString &mp3Path)
    {
        run.promise->addResult(mp3Path);
        run.promise->finish();
    }

private:
    class Transcriber final : public SpeechTranscriber {
    public:
        explicit Transcriber(FakeSpeechServices &owner) : m_owner(owner) {}
        ~Transcriber() override
        {
            // The flags are shared with the recorded runs, so a test can still read them after the
            // transcriber is destroyed.
            for (const std::shared_ptr<bool> &gone : m_gone)
                *gone = true;
        }
        QFuture<TranscriptionResult> transcribeWithTimeline(const QString &filePath) override
        {
            auto promise = std::make_shared<QPromise<TranscriptionResult>>();
            // Started but not finished, the future reads as running until the test ends the run.
            promise->start();
            m_owner.transcriptions.push_back({filePath, promise});
            // Shares the flag created by the stored run's default initializer; a separate flag
            // would never be seen by the test.
            m_gone.push_back(m_owner.transcriptions.back().transcriberGone);
            return promise->future();
        }

    private:
        FakeSpeechServices &m_owner;
        std::vector<std::shared_ptr<bool>> m_gone;
    };
    class Synthesizer final : public TTSService {
    public:
        Synthesizer(FakeSpeechServices &owner, TTSConfig config) : m_owner(owner), m_config(std::move(config)) {}
        QFuture<QString> synthesizeLongText(const QString &text) override
        {
            auto promise = std::make_shared<QPromise<QString>>();
            promise->start();
            m_owner.syntheses.push_back({text, m_config, promise});
            return promise->future();
        }

    private:
        FakeSpeechServices &m_owner;
        TTSConfig m_config;
    };
};
