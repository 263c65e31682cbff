#include "Editor/DayFeed/RecordingToolbarLabel.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "Editor/DayFeed/RecordingController.h"

#include <functional>

namespace {

// The toolbar look; a held recording draws its mark and time at 11 points in its colour.
class RecordingToolbarLabelStyle : public DSToolbarButtonStyle {
public:
    explicit RecordingToolbarLabelStyle(std::function<const RecordingController *()> controller)
        : m_controller(std::move(controller))
    {
    }

    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override
    {
        DS::ButtonAppearance look = DSToolbarButtonStyle::appearance(state);
        const RecordingController *controller = m_controller();
        if (state.enabled && controller && controller->isRecording() && !controller->isTranscribing()) {
            look.font = DS::Fonts::ui(11);
            look.foreground = controller->isRecordingPaused() ? DS::Colors::warning() : DS::Colors::error();
        }
        return look;
    }

private:
    std::function<const RecordingController *()> m_controller;
};

} // namespace

RecordingToolbarLabel::RecordingToolbarLabel(RecordingController *controller, QWidget *parent)
    : DSButton(std::make_unique<RecordingToolbarLabelStyle>([this] { return m_controller.data(); }), parent), m_controller(controller),
      m_spinner(new DSSpinner(12, this))
{
    m_spinner->hide();
    if (controller) {
        connect(this, &DSButton::clicked, controller, &RecordingController::openRecordingPopover);
        connect(controller, &RecordingController::stateChanged, this, &RecordingToolbarLabel::refresh);
    }
    refresh();
}

QColor RecordingToolbarLabel::labelColor() const
{
    return currentAppearance().foreground.value_or(DS::Colors::secondaryText());
}

void RecordingToolbarLabel::refresh()
{
    const bool transcribing = m_controller && m_controller->isTranscribing();
    const bool recording = !transcribing && m_controller && m_controller->isRecording();
    const bool paused = recording && m_controller->isRecordingPaused();
    if (transcribing)
        setSymbol({});
    else if (recording)
        setSymbol(paused ? QStringLiteral("pause.circle.fill") : QStringLiteral("record.circle.fill"), 11);
    else
        setSymbol(QStringLiteral("mic"), 13);
    setText(recording ? RecordingController::formatRecordingTime(m_controller->recordingSeconds()) : QString());
    setToolTip(recording ? QStringLiteral("录音控制见下方") : QStringLiteral("语音录音"));
    m_spinner->setVisible(transcribing);
    updateGeometry();
    update();
}

void RecordingToolbarLabel::resizeEvent(QResizeEvent *event)
{
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    DSButton::resizeEvent(event);
}
