#include "Window/SpeechTranscriberSeam.h"

#include "Editor/Card/SpeechSeams.h"
#include "Voice/SegmentedTranscriber.h"
#include "Voice/SpeechEngineChoice.h"
#include "Voice/TranscriptionConsent.h"
#include "ZaveloApp.h"

#include <QApplication>
#include <QMessageBox>
#include <QPromise>
#include <QPushButton>

namespace {

SpeechTranscriberSeam::SettingsSource &speechTranscriberSettings()
{
    static SpeechTranscriberSeam::SettingsSource source;
    return source;
}

} // namespace

SpeechTranscriberSeam::SpeechTranscriberSeam(std::unique_ptr<VoiceTranscriber> transcriber)
    : m_transcriber(std::move(transcriber))
{
}

QFuture<SpeechTranscriber::TranscriptionResult> SpeechTranscriberSeam::transcribeWithTimeline(const QString &filePath)
{
    return m_transcriber->transcribeWithTimeline(filePath).then([](const ::TranscriptionResult &result) {
        return TranscriptionResult{result.text, result.transcript, result.failedSegmentCount, result.totalSegmentCount};
    });
}

std::unique_ptr<VoiceTranscriber> SpeechTranscriberSeam::makeTranscriber(const AIConfig &settings)
{
    SpeechEngineChoice choice;
    choice.aiConfig = settings;
    choice.consentPrompt = &SpeechTranscriberSeam::askConsent;
    SegmentedTranscriber::Setup setup;
    setup.engine = choice.make();
    return std::make_unique<SegmentedTranscriber>(std::move(setup));
}

std::unique_ptr<VoiceTranscriber> SpeechTranscriberSeam::makeTranscriber()
{
    const SettingsSource &settings = speechTranscriberSettings();
    if (!settings)
        return std::make_unique<SegmentedTranscriber>(SegmentedTranscriber::Setup{});
    return makeTranscriber(settings());
}

void SpeechTranscriberSeam::install(const ZaveloApp &app)
{
    install([&app] { return app.configuration().aiConfig; });
}

void SpeechTranscriberSeam::install(SettingsSource settings)
{
    speechTranscriberSettings() = std::move(settings);
    SpeechSeams::registerTranscriber([]() -> std::unique_ptr<SpeechTranscriber> {
        return std::make_unique<SpeechTranscriberSeam>(makeTranscriber());
    });
}

QFuture<TranscriptionConsent::Answer> SpeechTranscriberSeam::askConsent(const QString &host)
{
    using Answer = TranscriptionConsent::Answer;
    auto promise = std::make_shared<QPromise<Answer>>();
    promise->start();
    // Questions are shown on the main thread, whichever thread transcribes.
    QMetaObject::invokeMethod(qApp, [promise, host] {
        QWidget *window = QApplication::activeWindow();
        auto *box = new QMessageBox(QMessageBox::Question, QStringLiteral("转文字"), TranscriptionConsent::question(host),
                                    QMessageBox::NoButton, window);
        box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton *allow = box->addButton(QStringLiteral("允许"), QMessageBox::AcceptRole);
        QPushButton *refuse = box->addButton(QStringLiteral("不允许"), QMessageBox::RejectRole);
        box->setDefaultButton(refuse);
        box->setEscapeButton(refuse);
        // Only a pressed button is an answer; a box closed otherwise counts as none (the
        // box then names its escape button as clicked, but without buttonClicked).
        auto answer = std::make_shared<Answer>(Answer::unanswered);
        QObject::connect(box, &QMessageBox::buttonClicked, box, [answer, allow](QAbstractButton *pressed) {
            *answer = pressed == allow ? Answer::allowed : Answer::refused;
        });
        QObject::connect(box, &QMessageBox::finished, box, [promise, answer] {
            promise->addResult(*answer);
            promise->finish();
        });
        box->open();
    });
    return promise->future();
}
