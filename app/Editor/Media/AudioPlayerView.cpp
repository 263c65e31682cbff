/*
 * Lays out one recording's row and keeps it in step with the player model it is given.
 * setContent() stores the file's data and callbacks, then refreshContent() updates name, buttons
 * and transcript and ends in refreshPlayback(), which the model's changed signal also triggers on
 * its own. In the other direction, the play button and the slider call toggle() and seek() on the
 * model, while the other buttons and the menu entries call the optional Actions callbacks.
 */
#include "Editor/Media/AudioPlayerView.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/Media/AudioPlayerViewModel.h"
#include "Editor/Media/AudioTranscriptText.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// QSlider works in whole numbers, so progress 0...1 is scaled to 0...1000. On a 60 s recording one
// step is 0.06 s.
constexpr int sliderSteps = 1000;
// Serves both as the label's maximum width and as the width the text is elided to; the two must
// agree, or the label would clip the text without an ellipsis.
constexpr int nameWidth = 150;

// A label-only button in one theme colour, faded while disabled.
class RowButtonStyle final : public DSButtonStyle {
public:
    // Takes a function instead of a colour, so appearance() asks for the theme's colour each time
    // and a theme change needs no new style.
    explicit RowButtonStyle(std::function<QColor()> color) : m_color(std::move(color)) {}
    DS::ButtonAppearance appearance(const DS::ButtonState &state) const override
    {
        DS::ButtonAppearance look;
        look.foreground = m_color();
        look.opacity = state.enabled ? 1.0 : 0.35;
        look.padding = QMarginsF(1, 1, 1, 1);
        return look;
    }
    bool hoverState(bool, bool) const override { return false; }

private:
    std::function<QColor()> m_color;
};

DSButton *rowButton(const QString &symbol, qreal size, const QString &tooltip, std::function<QColor()> color,
                    QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<RowButtonStyle>(std::move(color)), parent);
    button->setSymbol(symbol, size);
    button->setToolTip(tooltip);
    return button;
}

QColor secondary()
{
    return DS::Colors::secondaryText();
}

} // namespace

AudioPlayerView::AudioPlayerView(AudioPlayerViewModel *player, QWidget *parent) : QWidget(parent), m_player(player)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    auto *controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(8);
    column->addLayout(controls);

    m_play = rowButton(
        QStringLiteral("play.circle.fill"), 17, QString(), [] { return DS::Colors::accent(); }, this);
    controls->addWidget(m_play);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(0, sliderSteps);
    m_slider->setToolTip(QStringLiteral("拖动调整播放位置"));
    m_slider->setAttribute(Qt::WA_MacMiniSize);
    m_slider->setMinimumWidth(60);
    m_slider->installEventFilter(this);
    controls->addWidget(m_slider, 1);

    m_time = new QLabel(this);
    m_time->setFont(DS::Fonts::mono(10));
    // The width is fixed so that the slider, which takes the spare room, does not change size as
    // the time text grows.
    m_time->setFixedWidth(72);
    m_time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    controls->addWidget(m_time);

    m_name = new QLabel(this);
    m_name->setFont(DS::Fonts::ui(10));
    m_name->setMaximumWidth(nameWidth);
    controls->addWidget(m_name);

    m_download = rowButton(QStringLiteral("square.and.arrow.down"), 10, QStringLiteral("下载音频"), secondary, this);
    m_copy = rowButton(QStringLiteral("doc.on.doc"), 10, QStringLiteral("复制转写文字"), secondary, this);
    m_transcribe = rowButton(QStringLiteral("arrow.triangle.2.circlepath"), 10, QString(), secondary, this);
    m_transcribing = new DSSpinner(10, this, &DS::Colors::secondaryText);
    m_remove = rowButton(
        QStringLiteral("trash"), 10, QStringLiteral("删除这段语音"), [] { return DS::Colors::error(); }, this);
    // The casts give the braced list a single element type; pointers to different widget classes
    // would not deduce one. The list order is the order in the row.
    for (QWidget *widget :
         {static_cast<QWidget *>(m_download), static_cast<QWidget *>(m_copy), static_cast<QWidget *>(m_transcribe),
          static_cast<QWidget *>(m_transcribing), static_cast<QWidget *>(m_remove)})
        controls->addWidget(widget);

    // The handlers read m_content when clicked, not when connected, so a row given another file by
    // setContent() acts on that one.
    connect(m_play, &QAbstractButton::clicked, this,
            [this] { m_player->toggle(m_content.filePath, m_content.filename); });
    // actionTriggered reports the user's drags, clicks, keys and wheel steps but not setValue(),
    // so showing the playback position does not seek.
    connect(m_slider, &QAbstractSlider::actionTriggered, this, [this] { userMovedSlider(); });
    // While held the slider is the user's; let go, it shows the playback again, which may
    // have ended meanwhile.
    connect(m_slider, &QAbstractSlider::sliderReleased, this, &AudioPlayerView::refreshPlayback);
    connect(m_download, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onDownload)
            m_actions.onDownload(m_content.filename);
    });
    connect(m_copy, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onCopyTranscript)
            m_actions.onCopyTranscript(m_content.filename);
    });
    connect(m_transcribe, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onRetranscribe && !m_content.isTranscribing)
            m_actions.onRetranscribe(m_content.filename);
    });
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        if (m_actions.onRemove)
            m_actions.onRemove(m_content.filename);
    });
    connect(m_player, &AudioPlayerViewModel::changed, this, &AudioPlayerView::refreshPlayback);
    DSThemeChange::follow(*this, [this] { refreshContent(); });
}

// Compares the filename only. While the model has no current file its optional is empty and equals
// no name, so every row is idle.
bool AudioPlayerView::isActive() const
{
    return m_player->isActive(m_content.filename);
}

AudioTranscriptText *AudioPlayerView::transcriptText() const
{
    // isHidden() tells whether the text itself was hidden; isVisible() would also be false while
    // the row or its window is not on screen yet.
    return m_transcript && !m_transcript->isHidden() ? m_transcript : nullptr;
}

void AudioPlayerView::setContent(const Content &content, const Actions &actions)
{
    m_content = content;
    m_actions = actions;
    refreshContent();
}

void AudioPlayerView::refreshContent()
{
    const QColor tertiary = DS::Colors::tertiaryText();
    // HexArgb writes the alpha as well, so a translucent theme colour stays translucent in the
    // style sheet.
    const QString colorStyle = QStringLiteral("color: %1;").arg(tertiary.name(QColor::HexArgb));
    // The time label's sheet stands for both labels, since they are set together.
    if (m_time->styleSheet() != colorStyle) { // restyling is costly; rows refresh often
        m_time->setStyleSheet(colorStyle);
        m_name->setStyleSheet(colorStyle);
    }
    const QString name = m_content.fileSizeLabel
        ? m_content.displayName + QStringLiteral(" · ") + *m_content.fileSizeLabel
        : m_content.displayName;
    // Eliding in the middle keeps both ends of the text, such as the size after the dot. The full
    // text becomes the tooltip only when something was cut.
    m_name->setText(m_name->fontMetrics().elidedText(name, Qt::ElideMiddle, nameWidth));
    m_name->setToolTip(name == m_name->text() ? QString() : name);

    const auto &transcript = m_content.transcript;
    // Copying needs the plain text itself, which is a separate test from the one that decides
    // below whether the transcript shows.
    m_copy->setEnabled(transcript && !transcript->text.isEmpty());
    const bool offersTranscription = bool(m_actions.onRetranscribe);
    // The button gives way to the spinner while its transcription runs: the focus waits in
    // its place, not on the next button of the row (which removes the recording), and comes
    // back to it when the run ends.
    DSFocusKeeper::setVisible(*m_transcribe, offersTranscription && !m_content.isTranscribing);
    DSFocusKeeper::setEnabled(*m_transcribe, !m_content.isTranscribing);
    m_transcribe->setToolTip(transcript ? QStringLiteral("重新转写") : QStringLiteral("生成转写文字"));
    m_transcribing->setVisible(offersTranscription && m_content.isTranscribing);

    const bool showsTranscript = transcript && !transcript->isEmpty();
    // Made for the first transcript that has something to show, then kept and only hidden, so rows
    // without one carry no extra widget and an expanded text stays expanded.
    if (showsTranscript && !m_transcript) {
        m_transcript = new AudioTranscriptText(this);
        static_cast<QVBoxLayout *>(layout())->addWidget(m_transcript);
    }
    if (m_transcript)
        m_transcript->setVisible(showsTranscript);
    // Comes after the visibility is settled, because refreshPlayback() hands the transcript over
    // only when its widget is not hidden.
    refreshPlayback();
}

// Runs on every changed signal, about ten times a second during playback, so the symbol is set
// only when it differs.
void AudioPlayerView::refreshPlayback()
{
    const bool active = isActive();
    const QString symbol =
        active && m_player->isPlaying() ? QStringLiteral("pause.circle.fill") : QStringLiteral("play.circle.fill");
    if (m_play->symbol() != symbol)
        m_play->setSymbol(symbol, 17);
    // A held slider is left alone; otherwise each poll would pull the handle from under the user's
    // pointer.
    if (!m_slider->isSliderDown()) {
        // While the flag is set, userMovedSlider() returns at once, so a move made here cannot
        // turn into a seek.
        m_settingSlider = true;
        // Progress 0.375 becomes 375. A row whose file is not current goes back to 0.
        m_slider->setValue(active ? int(std::lround(m_player->progress() * sliderSteps)) : 0);
        m_settingSlider = false;
    }
    const double position = active ? m_player->currentTime() : 0;
    const double length = active ? m_player->duration() : 0;
    // At 65 s of a 4530 s recording this reads "1:05 / 75:30".
    m_time->setText(AudioPlayerViewModel::formatTime(position) + QStringLiteral(" / ")
                    + AudioPlayerViewModel::formatTime(length));
    // An inactive row passes no time, which leaves the transcript without a marked segment.
    if (m_transcript && m_content.transcript && !m_transcript->isHidden())
        m_transcript->setTranscript(*m_content.transcript,
                                    active ? std::optional<double>(m_player->currentTime()) : std::nullopt);
}

bool AudioPlayerView::eventFilter(QObject *watched, QEvent *event)
{
    // A wheel passing over the row scrolls what holds it; only a slider the user picked
    // (by clicking or tabbing to it) seeks with the wheel.
    if (watched == m_slider && event->type() == QEvent::Wheel && !m_slider->hasFocus()) {
        event->ignore();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Position 250 is the fraction 0.25, or 20 s into an 80 s recording. The last argument starts
// playback, so moving the slider of an idle row makes its file current and plays it.
void AudioPlayerView::userMovedSlider()
{
    if (m_settingSlider)
        return;
    // actionTriggered comes before the value moves; the slider's position is already the new one.
    m_player->seek(double(m_slider->sliderPosition()) / sliderSteps, m_content.filePath, m_content.filename, true);
}

// The menu is a child of the row, and the caller decides how long it lives. Its entries read
// m_content when chosen, but whether the reveal entry is enabled is fixed here, when the menu is
// built.
QMenu *AudioPlayerView::buildContextMenu()
{
    auto *menu = new QMenu(this);
    menu->addAction(QStringLiteral("下载音频"), this, [this] {
        if (m_actions.onDownload)
            m_actions.onDownload(m_content.filename);
    });
    QAction *reveal = menu->addAction(QStringLiteral("在文件管理器中显示"), this, [this] {
        if (m_actions.onReveal)
            m_actions.onReveal(m_content.filePath);
    });
    reveal->setEnabled(!m_content.filePath.isEmpty() && bool(m_actions.onReveal));
    menu->addSeparator();
    menu->addAction(QStringLiteral("删除"), this, [this] {
        if (m_actions.onRemove)
            m_actions.onRemove(m_content.filename);
    });
    return menu;
}

void AudioPlayerView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = buildContextMenu();
    // popup() returns while the menu is still open, so the menu cannot live on the stack. Deleting
    // it on close keeps menus from piling up under the row with every right-click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void AudioPlayerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A tenth of the accent colour, painted under the child widgets, forms the row's rounded card.
    painter.setBrush(DS::Colors::withOpacity(DS::Colors::accent(), 0.10));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}
