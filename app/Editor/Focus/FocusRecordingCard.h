#pragma once

#include <QPointer>
#include <QWidget>

class DSSpinner;
class FocusRoundButton;
class PlainLabel;
class QAbstractButton;
class QStackedLayout;
class RecordingController;

// The focus editor's control of its recorder, with three faces chosen from the
// controller's state on every change: the start button when nothing runs, the live row
// (dot, elapsed time, pause or resume, stop, cancel; until the microphone has started, a
// line saying so instead of the time) while a recording is held, and a
// progress row while it is transcribed. The live row's dot pulses while it records. Failures are not shown here: they
// reach the editor's status line.
class FocusRecordingCard : public QWidget {
    Q_OBJECT
public:
    enum class Face { Start, Recording, Transcribing };

    explicit FocusRecordingCard(RecordingController *controller, QWidget *parent = nullptr);

    Face face() const { return m_face; }
    QAbstractButton *startButton() const { return m_start; }
    PlainLabel *elapsedLabel() const { return m_elapsed; }
    // Shown instead of the time until the microphone has started.
    PlainLabel *startingLabel() const { return m_starting; }
    FocusRoundButton *pauseButton() const { return m_pause; }
    FocusRoundButton *stopButton() const { return m_stop; }
    FocusRoundButton *cancelButton() const { return m_cancel; }
    PlainLabel *statusLabel() const { return m_status; }
    bool isDotPaused() const { return m_dotPaused; }
    // The dot's opacity now: it pulses while a recording runs.
    qreal dotOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *makeRecordingRow();
    QWidget *makeTranscribingRow();
    void refresh();

    QPointer<RecordingController> m_controller;
    Face m_face = Face::Start;
    bool m_dotPaused = false;
    QStackedLayout *m_faces;
    QAbstractButton *m_start;
    QWidget *m_dot = nullptr;
    PlainLabel *m_elapsed = nullptr;
    PlainLabel *m_starting = nullptr;
    FocusRoundButton *m_pause = nullptr;
    FocusRoundButton *m_stop = nullptr;
    FocusRoundButton *m_cancel = nullptr;
    DSSpinner *m_spinner = nullptr;
    PlainLabel *m_status = nullptr;
};
