#pragma once

#include <QPointer>
#include <QWidget>

class DSButton;
class QLabel;
class RecordingController;

// The controls of a running recording or its transcription above the composer's toolbar:
// status, elapsed time, pause or resume, finish and cancel. Hidden otherwise.
class RecordingControlBar : public QWidget {
    Q_OBJECT
public:
    explicit RecordingControlBar(RecordingController *controller, QWidget *parent = nullptr);

    QString statusText() const;
    DSButton *pauseButton() const { return m_pause; }
    DSButton *finishButton() const { return m_finish; }
    DSButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    QPointer<RecordingController> m_controller;
    QLabel *m_status;
    QLabel *m_elapsed;
    DSButton *m_pause;
    DSButton *m_finish;
    DSButton *m_cancel;
};
