/*
 * Draws the composer's record button from the controller's state. Each stateChanged runs refresh,
 * which picks the symbol, time, tooltip and spinner. The colour takes another path: the style
 * calls a function that reads the controller whenever an appearance is made. The constructor also
 * measures, on a throwaway button with the same style, how wide a held recording gets.
 */
#include "Editor/DayFeed/RecordingToolbarLabel.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "Editor/DayFeed/RecordingController.h"
#include "Editor/DayFeed/WidestDigitsKit.h"

#include <functional>
#include <optional>

namespace {

// The toolbar look; a held recording draws its mark and time at 11 points in its colour.
class RecordingToolbarLabelStyle : public DSToolbarButtonStyle {
public:
    // `recordingColour`: the colour of the recording held now; none while none is.
    explicit RecordingToolbarLabelStyle(std::function<std::optional<QColor>()> recordingColour)
        : m_recordingColour(std::move(recordingColour))
    {
    }

    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override
    {
        DS::ButtonAppearance look = DSToolbarButtonStyle::appearance(state);
        // A disabled button keeps the plain toolbar look, even while a recording is held.
        if (!state.enabled)
            return look;
        if (const std::optional<QColor> colour = m_recordingColour()) {
            look.font = DS::Fonts::ui(11);
            look.foreground = *colour;
        }
        return look;
    }

private:
    std::function<std::optional<QColor>()> m_recordingColour;
};

} // namespace

RecordingToolbarLabel::RecordingToolbarLabel(RecordingController *controller, QWidget *parent)
    : DSButton(std::make_unique<RecordingToolbarLabelStyle>([this]() -> std::optional<QColor> {
                   // Runs when an appearance is asked for, not here: the base is built before
                   // m_controller, so it must not be called until the members exist.
                   const RecordingController *held = m_controller;
                   if (!held || !held->isRecording() || held->isTranscribing())
                       return std::nullopt;
                   return held->isRecordingPaused() ? DS::Colors::warning() : DS::Colors::error();
               }),
               parent),
      m_controller(controller), m_spinner(new DSSpinner(12, this))
{
    // Measured once on a button drawn as a recording of many hours is: minutes are never
    // folded into hours, so three places of them, each at the font's widest digit.
    DSButton recording(std::make_unique<RecordingToolbarLabelStyle>([] { return DS::Colors::error(); }));
    // The same font and symbol size as the real button, so that both size hints agree.
    recording.setFont(font());
    recording.setSymbol(QStringLiteral("record.circle.fill"), 11);
    const QFont timeFont = DS::Fonts::ui(11);
    recording.setText(WidestDigitsKit::digits(timeFont, 3) + u':' + WidestDigitsKit::digits(timeFont, 2));
    m_recordingWidth = recording.sizeHint().width();
    m_spinner->hide();
    if (controller) {
        connect(this, &DSButton::clicked, controller, &RecordingController::openRecordingPopover);
        connect(controller, &RecordingController::stateChanged, this, &RecordingToolbarLabel::refresh);
    }
    // Shows the state at once, as the button may be made while a recording is already held.
    refresh();
}

QColor RecordingToolbarLabel::labelColor() const
{
    return currentAppearance().foreground.value_or(DS::Colors::secondaryText());
}

void RecordingToolbarLabel::refresh()
{
    const bool transcribing = m_controller && m_controller->isTranscribing();
    // Transcribing wins over recording, so the spinner never shares the button with a mark or a
    // time.
    const bool recording = !transcribing && m_controller && m_controller->isRecording();
    const bool paused = recording && m_controller->isRecordingPaused();
    if (transcribing)
        setSymbol({});
    else if (recording)
        setSymbol(paused ? QStringLiteral("pause.circle.fill") : QStringLiteral("record.circle.fill"), 11);
    else
        setSymbol(QStringLiteral("mic"), 13);
    // `recording` is true only with a live controller, so the pointer needs no check of its own
    // here.
    setText(recording ? RecordingController::formatRecordingTime(m_controller->recordingSeconds()) : QString());
    setToolTip(recording ? QStringLiteral("录音控制见下方") : QStringLiteral("语音录音"));
    m_spinner->setVisible(transcribing);
    // The time changes the size hint, so the layout has to ask for it again; a pause may change
    // only the colour, which the repaint picks up.
    updateGeometry();
    update();
}

void RecordingToolbarLabel::resizeEvent(QResizeEvent *event)
{
    // The spinner is in no layout and is centred by hand: a 12 wide spinner in a 28 wide button
    // starts at (28 - 12) / 2 = 8.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    DSButton::resizeEvent(event);
}
