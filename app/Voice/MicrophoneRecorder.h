#pragma once

#include "Core/Extensions/TimerKit.h"
#include "Voice/AudioRecorder.h"

#include <QObject>
#include <chrono>
#include <memory>

// AudioRecorder on Qt Multimedia: the default audio input recorded as AAC in an MPEG-4
// file. Qt reports a failed start only after it has claimed to record, and finishes the file
// only after stop() has returned, so start waits for the first written sound (or an error)
// and stop and cancel wait for the stopped state. Main thread only.
class MicrophoneRecorder : public QObject, public AudioRecorder {
    Q_OBJECT
public:
    struct Timeouts {
        std::chrono::milliseconds start{5'000};
        std::chrono::milliseconds stop{10'000};
    };

    explicit MicrophoneRecorder(QObject *parent = nullptr);
    MicrophoneRecorder(QObject *parent, Timeouts timeouts, TimerKit::Scheduler scheduler);
    ~MicrophoneRecorder() override;

    QFuture<QString> startRecording(const std::optional<QString> &directory) override;
    QFuture<void> pauseRecording() override;
    QFuture<void> resumeRecording() override;
    QFuture<QString> stopRecording() override;
    QFuture<void> cancelRecording() override;
    bool isHoldingRecording() const override;

private:
    class Recording;

    Timeouts m_timeouts;
    TimerKit::Scheduler m_scheduler;
    // The recording held from a successful start until stop or cancel.
    Recording *m_held = nullptr;
};
