#pragma once

#include "DesignSystem/DSButton.h"

#include <QPointer>

class DSSpinner;
class RecordingController;

// The composer's record button: the microphone while idle; while recording, a record mark
// (a pause mark when paused) and the elapsed time "m:ss" in the recording's colour; a
// spinner while the recording is transcribed. A click starts a recording (the controller
// ignores it while one is held or transcribed).
class RecordingToolbarLabel : public DSButton {
    Q_OBJECT
public:
    explicit RecordingToolbarLabel(RecordingController *controller, QWidget *parent = nullptr);

    DSSpinner *spinner() const { return m_spinner; }
    // How wide it is while a recording of up to 999 minutes is held: the toolbar keeps that
    // room.
    int recordingWidth() const { return m_recordingWidth; }
    // Error while recording, warning while paused, the toolbar's secondary colour otherwise.
    QColor labelColor() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QPointer<RecordingController> m_controller;
    DSSpinner *m_spinner;
    int m_recordingWidth = 0;
};
