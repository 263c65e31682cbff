#include "Editor/DayFeed/RecordingControlBar.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "Editor/DayFeed/RecordingController.h"
#include "Editor/DayFeed/RecordingToolbarLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

DSButton *controlButton(const QString &symbol, const QString &text, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<DSToolbarButtonStyle>(false), parent);
    button->setSymbol(symbol, 12);
    button->setText(text);
    return button;
}

} // namespace

RecordingControlBar::RecordingControlBar(RecordingController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_status(new QLabel(this)), m_elapsed(new QLabel(this)),
      m_pause(controlButton(QStringLiteral("pause.fill"), QStringLiteral("暂停"), this)),
      m_finish(controlButton(QStringLiteral("stop.fill"), QStringLiteral("完成"), this)),
      m_cancel(controlButton(QStringLiteral("xmark"), QStringLiteral("取消"), this))
{
    m_status->setFont(DS::Fonts::ui(12, QFont::Medium));
    m_elapsed->setFont(DS::Fonts::mono(12));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 5, 6, 5);
    layout->setSpacing(8);
    layout->addWidget(m_status);
    layout->addWidget(m_elapsed);
    layout->addStretch(1);
    layout->addWidget(m_pause);
    layout->addWidget(m_finish);
    layout->addWidget(m_cancel);
    if (controller) {
        connect(controller, &RecordingController::stateChanged, this, &RecordingControlBar::refresh);
        connect(m_pause, &DSButton::clicked, controller, [controller] {
            if (controller->isRecordingPaused())
                controller->resumeRecording();
            else
                controller->pauseRecording();
        });
        connect(m_finish, &DSButton::clicked, controller, &RecordingController::finishRecordingRequest);
        connect(m_cancel, &DSButton::clicked, controller, &RecordingController::cancelRecording);
    }
    refresh();
}

QString RecordingControlBar::statusText() const
{
    return m_status->text();
}

void RecordingControlBar::refresh()
{
    const bool recording = m_controller && m_controller->isRecording();
    const bool transcribing = m_controller && m_controller->isTranscribing();
    setVisible(recording || transcribing);
    if (!recording && !transcribing)
        return;
    const bool paused = recording && m_controller->isRecordingPaused();
    m_status->setText(transcribing ? m_controller->transcriptionStatus().value_or(QStringLiteral("正在转写..."))
                          : paused ? QStringLiteral("录音已暂停")
                                   : QStringLiteral("正在录音"));
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, recording && !paused ? DS::Colors::error() : DS::Colors::secondaryText());
    m_status->setPalette(palette);
    palette.setColor(QPalette::WindowText, DS::Colors::secondaryText());
    m_elapsed->setPalette(palette);
    m_elapsed->setVisible(recording);
    m_elapsed->setText(RecordingToolbarLabel::elapsedText(m_controller->recordingSeconds()));
    m_pause->setVisible(recording);
    m_pause->setSymbol(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), 12);
    m_pause->setText(paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
    m_finish->setVisible(recording);
    m_cancel->setVisible(recording);
}

void RecordingControlBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(box, DS::Colors::withOpacity(DS::Colors::accent(), 0.06));
}
