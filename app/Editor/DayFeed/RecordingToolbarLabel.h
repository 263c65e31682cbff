#pragma once

#include "DesignSystem/DSButton.h"

#include <QPointer>

class RecordingController;

// The composer's record button: the microphone while idle; while recording, a record mark
// and the elapsed time "m:ss". A click starts a recording (the controller ignores it while
// one runs or is transcribed).
class RecordingToolbarLabel : public DSButton {
    Q_OBJECT
public:
    explicit RecordingToolbarLabel(RecordingController *controller, QWidget *parent = nullptr);

    // "%d:%02d" of whole seconds.
    static QString elapsedText(int seconds);

private:
    void refresh();

    QPointer<RecordingController> m_controller;
};
