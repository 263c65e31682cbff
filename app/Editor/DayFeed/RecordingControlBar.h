#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class DSButton;
class DSSpinner;
class DSTransitionOverlay;
class QLabel;
class RecordingController;

// The composer's bar of a held or transcribed recording: a status dot and text, the
// elapsed time and pause or resume, finish and cancel; the text says the microphone is
// starting, the dot dimmed, until the recording has its first sound; a spinner instead of
// the time and buttons while the recording is processed. Hidden, taking no space, while
// idle; it fades in when a recording starts and out when it ends, drawn over the composer's
// background. Keeps no state of its own: every change of the controller redraws it.
class RecordingControlBar : public QWidget {
    Q_OBJECT
public:
    explicit RecordingControlBar(RecordingController *controller, QWidget *parent = nullptr);

    QString statusText() const;
    QString elapsedText() const;
    bool showsElapsedTime() const;
    // Processing: accent; paused: warning; recording: error.
    QColor accentColor() const { return m_accent; }
    qreal dotOpacity() const;
    DSButton *pauseButton() const { return m_pause; }
    DSButton *finishButton() const { return m_finish; }
    DSButton *cancelButton() const { return m_cancel; }
    DSSpinner *spinner() const { return m_spinner; }
    // The picture of the bar while it fades in or out; null when still.
    DSTransitionOverlay *fade() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void fadeIn();
    void fadeOut();

    QPointer<RecordingController> m_controller;
    QColor m_accent;
    QWidget *m_dot;
    QLabel *m_status;
    QLabel *m_elapsed;
    QWidget *m_buttons;
    DSButton *m_pause;
    DSButton *m_finish;
    DSButton *m_cancel;
    DSSpinner *m_spinner;
    QPointer<DSTransitionOverlay> m_fade;
};
