/*
 * Connects the voice transcription engines to the card's transcriber interface. install() stores a
 * settings source and registers a factory; each call of that factory reads the source, lets the
 * engine choice make an engine and wraps it in a segmented transcriber. The engine choice is
 * handed askConsent() as its way to ask the user, and the answer comes back through a future.
 */
#include "Window/SpeechTranscriberSeam.h"

#include "DesignSystem/DSAlert.h"
#include "Editor/Card/SpeechSeams.h"
#include "Voice/SegmentedTranscriber.h"
#include "Voice/SpeechEngineChoice.h"
#include "Voice/TranscriptionConsent.h"
#include "Shell/ZaveloApp.h"

#include <QApplication>
#include <QPromise>

namespace {

// One source for the whole process, empty until install() fills it; a later install() replaces it
// for every transcriber made afterwards.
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
    // The card's interface has its own result type of the same name, so the fields are copied
    // across. The continuation captures nothing and does not depend on this object.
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
    // Holds a reference, not a copy, so each call sees the current configuration; the application
    // object must outlive every use of the source.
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
    // Shared because a QPromise cannot be copied, and it must live on in the dialog's handler
    // after this function has returned.
    auto promise = std::make_shared<QPromise<Answer>>();
    promise->start();
    // Questions are shown on the main thread, whichever thread transcribes.
    QMetaObject::invokeMethod(qApp, [promise, host] {
        // Called on the main thread, this runs at once; from another thread it is queued, and the
        // future is returned before the question shows. With no active window there is nothing to
        // be modal to, so the whole application is blocked instead.
        QWidget *window = QApplication::activeWindow();
        auto *box = new DSAlert(QStringLiteral("转文字"), TranscriptionConsent::question(host), window);
        box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QAbstractButton *allow = box->addChoice(QStringLiteral("允许"), QMessageBox::AcceptRole);
        QAbstractButton *refuse = box->addChoice(QStringLiteral("不允许"), QMessageBox::RejectRole);
        // The default is the choice that sends nothing.
        box->setDefaultChoice(refuse);
        // Only a pressed button is an answer: Escape and closing mean "not now", and the
        // next transcription asks again.
        box->setDismissibleWithoutAnswer(true);
        // It opens as the transcription starts, seconds after the recording was stopped, over
        // whatever the user went on typing: a Return meant for the text answers nothing.
        box->setOpensByItself(true);
        // Starts as unanswered and changes only on a button press, which QMessageBox reports
        // before it finishes, so the handler below reads the final value.
        auto answer = std::make_shared<Answer>(Answer::unanswered);
        QObject::connect(box, &QMessageBox::buttonClicked, box, [answer, allow](QAbstractButton *pressed) {
            *answer = pressed == allow ? Answer::allowed : Answer::refused;
        });
        // Completes the future however the dialog was closed, so a transcription waiting for the
        // answer is not left hanging.
        QObject::connect(box, &QMessageBox::finished, box, [promise, answer] {
            promise->addResult(*answer);
            promise->finish();
        });
        // Returns without waiting, unlike exec(), so the main thread's event loop keeps running as
        // usual.
        box->open();
    });
    return promise->future();
}
