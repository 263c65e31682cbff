#include "Editor/DayFeed/RecordingToolbarLabel.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "Editor/DayFeed/RecordingController.h"

namespace {

// The toolbar look, in the error colour while a recording runs.
class RecordingButtonStyle : public DSToolbarButtonStyle {
public:
    explicit RecordingButtonStyle(std::function<bool()> isRecording) : m_isRecording(std::move(isRecording)) {}

    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override
    {
        DS::ButtonAppearance look = DSToolbarButtonStyle::appearance(state);
        if (state.enabled && m_isRecording())
            look.foreground = DS::Colors::error();
        return look;
    }

private:
    std::function<bool()> m_isRecording;
};

} // namespace

RecordingToolbarLabel::RecordingToolbarLabel(RecordingController *controller, QWidget *parent)
    : DSButton(std::make_unique<RecordingButtonStyle>([this] { return m_controller && m_controller->isRecording(); }),
               parent),
      m_controller(controller)
{
    if (controller) {
        connect(this, &DSButton::clicked, controller, &RecordingController::openRecordingPopover);
        connect(controller, &RecordingController::stateChanged, this, &RecordingToolbarLabel::refresh);
    }
    refresh();
}

QString RecordingToolbarLabel::elapsedText(int seconds)
{
    return QString::asprintf("%d:%02d", seconds / 60, seconds % 60);
}

void RecordingToolbarLabel::refresh()
{
    const bool recording = m_controller && m_controller->isRecording();
    setSymbol(recording ? QStringLiteral("record.circle") : QStringLiteral("mic"), 13);
    setText(recording ? elapsedText(m_controller->recordingSeconds()) : QString());
    setToolTip(recording ? QStringLiteral("录音控制见下方") : QStringLiteral("语音录音"));
    updateGeometry();
    update();
}
