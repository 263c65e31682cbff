/*
 * Shows the controller's recording state and sends button presses back to it. The buttons call the
 * controller directly and change nothing here; its stateChanged signal, like a theme change, leads
 * to refresh(), which reads the state anew and sets texts, colours and visibility. refresh() also
 * decides when the bar comes and goes, through fadeIn() and fadeOut(), which share one overlay.
 * The accent it picks is kept for paintEvent(), which draws the frame from it.
 */
#include "Editor/DayFeed/RecordingControlBar.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/DayFeed/RecordingController.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

// The status dot: a filled circle of the bar's colour at the opacity of its state.
class RecordingControlBarDot : public QWidget {
public:
    explicit RecordingControlBarDot(QWidget *parent) : QWidget(parent) { setFixedSize(8, 8); }

    void setLook(const QColor &color, qreal opacity)
    {
        // Both values are stored before the repaint is requested; paintEvent() reads nothing else,
        // so a change of look must come through here.
        m_color = color;
        m_opacity = opacity;
        update();
    }
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
    qreal m_opacity = 1.0;
};

// A borderless symbol button in `tint`, the whole 24 × 22 frame reacting to clicks.
DSButton *recordingControlBarButton(QColor (*tint)(), QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSPlainButtonStyle>(tint), parent);
    button->setFixedSize(24, 22);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void recordingControlBarLabelColor(QLabel *label, const QColor &color)
{
    // Starts from the label's own palette so that its other colour roles stay as they were; only
    // the text colour is replaced.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

RecordingControlBar::RecordingControlBar(RecordingController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_dot(new RecordingControlBarDot(this)), m_status(new QLabel(this)),
      m_elapsed(new QLabel(this)), m_buttons(new QWidget(this)),
      m_pause(recordingControlBarButton(&DS::Colors::secondaryText, m_buttons)),
      m_finish(recordingControlBarButton(&DS::Colors::success, m_buttons)),
      m_cancel(recordingControlBarButton(&DS::Colors::error, m_buttons)), m_spinner(new DSSpinner(12, this))
{
    // The status can be whatever text the controller reports while transcribing, so it is shown
    // literally, even if it looks like markup.
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(DS::Fonts::ui(12, QFont::Medium));
    // Digits of equal width keep the time from jittering as the seconds change.
    m_elapsed->setFont(DS::Fonts::mono(12, QFont::Medium));
    m_finish->setSymbol(QStringLiteral("checkmark"), 12);
    m_cancel->setSymbol(QStringLiteral("xmark"), 12);
    m_cancel->setToolTip(QStringLiteral("取消"));

    // The three buttons sit in a container of their own, so refresh() can swap them for the
    // spinner with a single visibility change.
    auto *buttonRow = new QHBoxLayout(m_buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(4);
    buttonRow->addWidget(m_pause);
    buttonRow->addWidget(m_finish);
    buttonRow->addWidget(m_cancel);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    layout->addWidget(m_dot, 0, Qt::AlignVCenter);
    layout->addWidget(m_status, 0, Qt::AlignVCenter);
    layout->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    // Takes the spare width, which keeps the spinner and buttons at the right edge.
    layout->addStretch(1);
    layout->addWidget(m_spinner, 0, Qt::AlignVCenter);
    layout->addWidget(m_buttons, 0, Qt::AlignVCenter);
    // The buttons' height keeps the bar the same height when the spinner replaces them.
    setMinimumHeight(22 + 2 * 8);

    // Without a controller nothing is connected, and refresh() treats the bar as idle.
    if (controller) {
        connect(controller, &RecordingController::stateChanged, this, &RecordingControlBar::refresh);
        connect(m_pause, &DSButton::clicked, controller, &RecordingController::toggleRecordingPause);
        connect(m_finish, &DSButton::clicked, controller, &RecordingController::finishRecordingRequest);
        connect(m_cancel, &DSButton::clicked, controller, &RecordingController::cancelRecording);
    }
    // Label, dot and spinner colours are set as values in refresh(), so a new theme reaches them
    // only by running it again.
    DSThemeChange::follow(*this, [this] { refresh(); });
}

QString RecordingControlBar::statusText() const
{
    return m_status->text();
}

QString RecordingControlBar::elapsedText() const
{
    return m_elapsed->text();
}

bool RecordingControlBar::showsElapsedTime() const
{
    // Asks for the label's own flag, not isVisible(), which would also be false whenever the bar
    // or its window is not shown.
    return !m_elapsed->isHidden();
}

qreal RecordingControlBar::dotOpacity() const
{
    // The member is a plain QWidget because the dot's class is local to this file; the constructor
    // puts nothing else there, which the cast relies on.
    return static_cast<RecordingControlBarDot *>(m_dot)->opacity();
}

void RecordingControlBar::refresh()
{
    const bool recording = m_controller && m_controller->isRecording();
    const bool processing = m_controller && m_controller->isTranscribing();
    // Idle returns before anything is rewritten, so the bar fades out with the texts and colours
    // it last showed.
    if (!recording && !processing) {
        fadeOut();
        return;
    }
    // The controller is not null from here on: one of the two flags above is true only when it
    // exists.
    const bool paused = m_controller->isRecordingPaused();
    // Held from the press, the recording has no sound until the microphone has started.
    const bool starting = !processing && m_controller->isStartingRecording();
    // Processing wins over paused, and paused over recording. A starting recording already has the
    // recording colour and differs by its dot, at 0.5 instead of 1.0.
    m_accent = processing ? DS::Colors::accent() : paused ? DS::Colors::warning() : DS::Colors::error();
    static_cast<RecordingControlBarDot *>(m_dot)->setLook(m_accent, processing || paused || starting ? 0.5 : 1.0);
    // The same precedence picks the text, with the general wording used when the controller has no
    // transcription status to report.
    m_status->setText(processing ? m_controller->transcriptionStatus().value_or(QStringLiteral("正在处理录音…"))
                          : paused   ? QStringLiteral("已暂停")
                          : starting ? RecordingController::startingText()
                                     : QStringLiteral("正在录音"));
    recordingControlBarLabelColor(m_status, DS::Colors::primaryText());
    m_elapsed->setText(RecordingController::formatRecordingTime(m_controller->recordingSeconds()));
    recordingControlBarLabelColor(m_elapsed, DS::Colors::secondaryText());
    m_elapsed->setVisible(!processing);
    m_pause->setSymbol(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), 12);
    m_pause->setToolTip(paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
    // The finish button's meaning depends on the state: its request pauses a running recording and
    // stops a paused one, so the tooltip changes with it.
    m_finish->setToolTip(paused ? QStringLiteral("结束并转文字") : QStringLiteral("录完了"));
    // The buttons give way to the spinner once the recording is handed on (the finish's
    // second press): the focus on them waits in their place, not on the window's next control.
    DSFocusKeeper::setVisible(*m_buttons, !processing);
    m_spinner->setColor(DS::Colors::secondaryText());
    m_spinner->setVisible(processing);
    if (isHidden())
        fadeIn();
    // The labels and the dot repaint themselves, but the frame is drawn from m_accent and needs
    // its own request.
    update();
}

void RecordingControlBar::fadeIn()
{
    // A fade still running is completed first, so that a quick stop and start does not leave two
    // overlays at work. The pointer turns null by itself once the overlay is deleted.
    if (m_fade)
        m_fade->finish();
    DSFocusKeeper::setVisible(*this, true);
    // Only a bar whose parent is on screen fades; one built in its recording state just shows.
    QWidget *composer = parentWidget();
    if (!composer || !composer->isVisible())
        return;
    m_fade = DSTransitionOverlay::enter(composer, DS::Colors::elevatedBackground(), {{this, QPointF(), {}}},
                                        DS::Anims::hover());
}

void RecordingControlBar::fadeOut()
{
    // The controller can signal again while idle; without this check each signal would start
    // another fade of a bar already gone.
    if (isHidden())
        return;
    if (m_fade)
        m_fade->finish();
    // The overlay is given the bar while it is still shown; hiding comes after. Without a parent
    // the bar is just hidden.
    if (QWidget *composer = parentWidget())
        m_fade = DSTransitionOverlay::leave(composer, {{this, QPointF(), {}}}, DS::Anims::hover());
    // Ended or cancelled from its own buttons: the focus stays in the bar's place.
    DSFocusKeeper::setVisible(*this, false);
}

void RecordingControlBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The inset is half of the 0.6 pen, so the stroke stays inside the widget: at a width of 200
    // the path runs from 0.3 to 199.7 and the line covers 0 to 200.
    box.addRoundedRect(QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3), 8, 8);
    painter.fillPath(box, DS::Colors::withOpacity(m_accent, 0.08));
    painter.setPen(QPen(DS::Colors::withOpacity(m_accent, 0.2), 0.6));
    painter.drawPath(box);
}

DSTransitionOverlay *RecordingControlBar::fade() const
{
    return m_fade;
}
