/*
 * Builds one row for each face up front in a stacked layout and afterwards only switches between
 * them. Each stateChanged of the controller runs refresh(), which chooses the face, fills that
 * row's widgets from the controller and repaints the frame around them. Clicks go the other way: a
 * button only calls the controller and changes nothing on the card itself, so the card follows
 * when the controller reports its new state. The card paints its own tinted frame behind the row
 * in view, according to the same face.
 */
#include "Editor/Focus/FocusRecordingCard.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/DayFeed/RecordingController.h"
#include "Editor/Focus/FocusRoundButton.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>

namespace {

constexpr int padding = 12;
constexpr qreal cornerRadius = 8;

// The start face's label: the microphone and "开始录音" in the accent colour, centred.
class StartRecordingButton : public QAbstractButton {
public:
    explicit StartRecordingButton(QWidget *parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("开始录音"));
        setCursor(Qt::PointingHandCursor);
        setFont(DS::Fonts::ui(13, QFont::Medium));
    }

    // The padding is added to the height alone, since the label centres itself in whatever width
    // it is given. With text 16 high the hint is max(13, 16) + 24 = 40 high.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {13 + 6 + metrics.horizontalAdvance(text()), std::max(13, metrics.height()) + 2 * padding};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown())
            painter.setOpacity(0.75);
        const QFontMetrics metrics(font());
        const int textWidth = metrics.horizontalAdvance(text());
        // Icon, gap and text are centred as one block: in a width of 200 with text 51 wide, the
        // block takes 70 and starts at 65.
        const int left = (width() - (13 + 6 + textWidth)) / 2;
        painter.drawPixmap(
            QPointF(left, (height() - 13) / 2.0),
            DS::Icons::tinted(QStringLiteral("mic.fill"), QSize(13, 13), DS::Colors::accent(), devicePixelRatioF()));
        painter.setPen(DS::Colors::accent());
        painter.setFont(font());
        painter.drawText(QRect(left + 13 + 6, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
};

// The recording dot: the warning colour while paused, else the error colour pulsing
// between full and 0.6 opacity, 0.8 s each way, while it is shown.
class RecordingDot : public QWidget {
public:
    explicit RecordingDot(QWidget *parent) : QWidget(parent), m_pulse(new DSMotion(this, 1.0))
    {
        using namespace std::chrono_literals;
        setFixedSize(8, 8);
        setObjectName(QStringLiteral("recordingDot"));
        m_pulse->oscillate(1.0, 0.6, DS::Animation::easeInOut(800ms));
    }

    // The momentary value of the pulse, which the card passes on through dotOpacity().
    qreal opacity() const { return m_pulse->value(); }

    void setPaused(bool paused)
    {
        using namespace std::chrono_literals;
        // refresh() calls this on each state change during a recording, so an unchanged flag must
        // leave the running pulse alone instead of starting it anew.
        if (paused == m_paused)
            return;
        m_paused = paused;
        // Pausing leads the dot back to full opacity, so it does not stay half faded at the point
        // where the pulse was broken off.
        if (paused)
            m_pulse->animateTo(1.0, DS::Anims::hover());
        else
            m_pulse->oscillate(1.0, 0.6, DS::Animation::easeInOut(800ms));
        // The colour depends on m_paused and not on the motion, so the change asks for a redraw of
        // its own.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_pulse->value());
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_paused ? DS::Colors::warning() : DS::Colors::error());
        painter.drawEllipse(rect());
    }

private:
    DSMotion *m_pulse;
    bool m_paused = false;
};

} // namespace

FocusRecordingCard::FocusRecordingCard(RecordingController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_faces(new QStackedLayout(this)),
      m_start(new StartRecordingButton(this))
{
    // The pages must be added in the order of the Face enum, because refresh() uses the enum's
    // value as the page index: Start is 0, Recording 1, Transcribing 2.
    m_faces->addWidget(m_start);
    m_faces->addWidget(makeRecordingRow());
    m_faces->addWidget(makeTranscribingRow());
    // m_controller is a QPointer and turns null when the controller is destroyed, so each click
    // handler tests it first.
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->openRecordingPopover();
    });
    if (controller)
        connect(controller, &RecordingController::stateChanged, this, &FocusRecordingCard::refresh);
    // Shows the right face at once if a recording is already running. It has to come after both
    // rows are made, as it writes to their widgets.
    refresh();
}

QWidget *FocusRecordingCard::makeRecordingRow()
{
    auto *row = new QWidget(this);
    m_dot = new RecordingDot(row);
    m_elapsed = new PlainLabel(RecordingController::formatRecordingTime(0), DS::Fonts::ui(18, QFont::Medium),
                               &DS::Colors::primaryText, row);
    // The starting line and the elapsed time sit side by side in the row; refresh() shows just one
    // of them.
    m_starting =
        new PlainLabel(RecordingController::startingText(), DS::Fonts::ui(12), &DS::Colors::secondaryText, row);
    m_pause = new FocusRoundButton([] { return DS::Colors::warning(); }, row);
    m_stop = new FocusRoundButton([] { return DS::Colors::error(); }, row);
    m_stop->setSymbol(QStringLiteral("stop.fill"), 12);
    // The empty function means no fill, which gives the cancel button the outlined form.
    m_cancel = new FocusRoundButton({}, row);
    m_cancel->setSymbol(QStringLiteral("xmark"), 11);
    connect(m_pause, &QAbstractButton::clicked, this, [this] {
        if (!m_controller)
            return;
        // Pause or resume, whichever the recording needs now.
        if (m_controller->isRecordingPaused())
            m_controller->resumeRecording();
        else
            m_controller->pauseRecording();
    });
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->finishRecordingRequest();
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_controller)
            m_controller->cancelRecording();
    });
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(10);
    layout->addWidget(m_dot);
    layout->addWidget(m_elapsed);
    layout->addWidget(m_starting);
    // The stretch takes the spare width, keeping the time at the left and the three buttons at the
    // right edge.
    layout->addStretch(1);
    layout->addWidget(m_pause);
    layout->addWidget(m_stop);
    layout->addWidget(m_cancel);
    return row;
}

QWidget *FocusRecordingCard::makeTranscribingRow()
{
    auto *row = new QWidget(this);
    m_spinner = new DSSpinner(12, row, &DS::Colors::secondaryText);
    m_status = new PlainLabel({}, DS::Fonts::ui(12), &DS::Colors::secondaryText, row);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(8);
    layout->addWidget(m_spinner);
    layout->addWidget(m_status, 1);
    return row;
}

// Recording is tested before transcribing and so wins if both hold; without a controller the card
// falls back to the start face.
void FocusRecordingCard::refresh()
{
    RecordingController *controller = m_controller;
    if (controller && controller->isRecording())
        m_face = Face::Recording;
    else if (controller && controller->isTranscribing())
        m_face = Face::Transcribing;
    else
        m_face = Face::Start;

    // Neither this face nor the transcribing one can be chosen without a controller, so the
    // pointer is used below without another test.
    if (m_face == Face::Recording) {
        m_dotPaused = controller->isRecordingPaused();
        m_elapsed->setText(RecordingController::formatRecordingTime(controller->recordingSeconds()));
        // Until the microphone has started there is no time to show yet.
        const bool starting = controller->isStartingRecording();
        m_elapsed->setVisible(!starting);
        m_starting->setVisible(starting);
        m_pause->setSymbol(m_dotPaused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"), 12);
        // Naming std::function in both branches gives the two distinct lambdas one common type.
        m_pause->setFill(m_dotPaused ? std::function<QColor()>([] { return DS::Colors::accent(); })
                                     : std::function<QColor()>([] { return DS::Colors::warning(); }));
        // The header knows the dot only as a QWidget because its class is local to this source
        // file. makeRecordingRow() puts nothing else into m_dot, which is what makes the cast
        // valid.
        static_cast<RecordingDot *>(m_dot)->setPaused(m_dotPaused);
    } else if (m_face == Face::Transcribing) {
        m_status->setText(controller->transcriptionStatus().value_or(QStringLiteral("正在转文字...")));
    }
    m_faces->setCurrentIndex(int(m_face));
    // Switching the page redraws the row, while the frame is painted by the card itself from
    // m_face.
    update();
}

qreal FocusRecordingCard::dotOpacity() const
{
    return static_cast<RecordingDot *>(m_dot)->opacity();
}

void FocusRecordingCard::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stroke one wide is centred on its path, so the half-point inset keeps its outer half from
    // being cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    switch (m_face) {
    case Face::Recording:
        painter.fillPath(shape, withOpacity(error(), 0.06));
        painter.setPen(QPen(withOpacity(error(), 0.15), 1));
        painter.drawPath(shape);
        break;
    case Face::Transcribing: painter.fillPath(shape, withOpacity(accent(), 0.06)); break;
    case Face::Start: {
        painter.fillPath(shape, withOpacity(accent(), 0.06));
        QPen dashed(withOpacity(accent(), 0.3), 1);
        // Dash lengths count in pen widths; with a pen of 1 this is 4 drawn and 3 left open.
        dashed.setDashPattern({4, 3});
        painter.setPen(dashed);
        QPainterPath inner;
        // Inset by another half point, the dashed stroke lies wholly on the tinted shape instead
        // of straddling its edge.
        inner.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
        painter.drawPath(inner);
        break;
    }
    }
}
