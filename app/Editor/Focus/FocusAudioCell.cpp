/*
 * Builds one audio row from child widgets, paints the tinted panel behind them, and turns clicks
 * and slider moves into signals that carry the row's name. Nothing here loads or plays audio: the
 * owner answers the signals and feeds state back through setTitle, setPlayback and setTranscript.
 * The last playing flag and progress are kept, so the slider can return to them after a drag
 * without asking the owner again. Slider updates made by the cell itself are silenced, which keeps
 * them from coming back as seek requests.
 */
#include "Editor/Focus/FocusAudioCell.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "Editor/Focus/FocusRemoveBadge.h"
#include "Editor/Media/AudioTranscriptText.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The remove badge sits 5 points outside the panel's top trailing corner.
constexpr int badgeOverhang = 5;
constexpr int panelPadding = 8;

} // namespace

FocusAudioCell::FocusAudioCell(const QString &name, QWidget *parent)
    : QWidget(parent), m_name(name),
      m_play(new DSButton(std::make_unique<DSPlainButtonStyle>([] { return DS::Colors::accent(); }), this)),
      m_title(new PlainLabel({}, DS::Fonts::ui(11, QFont::Medium), &DS::Colors::secondaryText, this)),
      m_time(new PlainLabel({}, DS::Fonts::ui(10), &DS::Colors::tertiaryText, this)),
      m_download(new DSButton(std::make_unique<DSPlainButtonStyle>([] { return DS::Colors::secondaryText(); }), this)),
      m_slider(new QSlider(Qt::Horizontal, this)), m_transcript(new AudioTranscriptText(this)),
      m_remove(new FocusRemoveBadge(this))
{
    m_play->setSymbol(QStringLiteral("play.circle.fill"), 17);
    m_play->setCursor(Qt::PointingHandCursor);
    m_title->setMinimumWidth(20);
    // Ignored takes the text's own width out of the layout's reckoning, so a long title cannot
    // widen the cell; the label gets what the stretch leaves it, down to 20 points.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_download->setSymbol(QStringLiteral("square.and.arrow.down"), 10);
    m_download->setToolTip(QStringLiteral("下载音频"));
    m_download->setCursor(Qt::PointingHandCursor);
    m_slider->setRange(0, sliderSteps);
    m_slider->setToolTip(QStringLiteral("拖动调整播放位置"));
    m_slider->setFixedHeight(16);
    m_transcript->hide();
    m_remove->setToolTip(QStringLiteral("从笔记移除"));

    connect(m_play, &QAbstractButton::clicked, this, [this] { Q_EMIT toggleRequested(m_name); });
    connect(m_download, &QAbstractButton::clicked, this, [this] { Q_EMIT downloadRequested(m_name); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_name); });
    // valueChanged fires while the handle is being dragged, not just at the end, so each step asks
    // for a seek: value 250 of 1000 goes out as the fraction 0.25.
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int value) { Q_EMIT seekRequested(double(value) / sliderSteps, m_name); });
    // Progress that arrived during the drag was stored but not shown. The release catches the
    // slider up, and if the row is still not playing the handle goes back to 0.
    connect(m_slider, &QSlider::sliderReleased, this, &FocusAudioCell::showProgress);

    auto *row = new QHBoxLayout;
    row->setSpacing(7);
    row->addWidget(m_play);
    row->addWidget(m_title, 1);
    row->addWidget(m_time);
    row->addWidget(m_download);

    auto *column = new QVBoxLayout(this);
    // The top and right margins include the badge's overhang, so the content keeps 8 points from
    // the painted panel, not from the widget's edge: 8 + 5 = 13 on those two sides, 8 on the
    // others.
    column->setContentsMargins(panelPadding, panelPadding + badgeOverhang, panelPadding + badgeOverhang, panelPadding);
    column->setSpacing(7);
    column->addLayout(row);
    column->addWidget(m_slider);
    column->addWidget(m_transcript);
    // The badge is in no layout; resizeEvent places it, and it has to stack above whatever it
    // overlaps.
    m_remove->raise();
}

void FocusAudioCell::setTitle(const QString &title)
{
    m_title->setText(title);
    // The label may be narrower than its text, so the tooltip keeps the whole title within reach.
    m_title->setToolTip(title);
}

void FocusAudioCell::setPlayback(bool playing, double progress, const QString &timeText)
{
    m_playing = playing;
    m_progress = progress;
    m_play->setSymbol(playing ? QStringLiteral("pause.circle.fill") : QStringLiteral("play.circle.fill"), 17);
    // Dragging owns the slider; the playback position shows again once it is let go.
    if (!m_slider->isSliderDown())
        showProgress();
    m_time->setText(timeText);
}

void FocusAudioCell::showProgress()
{
    // Without the blocker setValue would emit valueChanged, and every playback update would return
    // to the owner as a seek.
    const QSignalBlocker quiet(m_slider);
    // The clamp keeps a stray progress within the slider's range, and the cast drops the
    // remainder: 0.4567 becomes step 456.
    m_slider->setValue(m_playing ? int(std::clamp(m_progress, 0.0, 1.0) * sliderSteps) : 0);
}

void FocusAudioCell::setTranscript(const std::optional<AudioTranscript> &transcript, std::optional<double> currentTime)
{
    const bool shown = transcript && !transcript->isEmpty();
    // With nothing to show, the text widget is only hidden and not handed an empty transcript.
    if (shown)
        m_transcript->setTranscript(*transcript, currentTime);
    m_transcript->setVisible(shown);
}

QMenu *FocusAudioCell::contextMenu()
{
    // Made at the first request and owned by the cell; later calls return the same menu, so its
    // actions are added once.
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->addAction(QStringLiteral("下载音频"), this, [this] { Q_EMIT downloadRequested(m_name); });
        m_menu->addAction(QStringLiteral("在文件管理器中显示"), this, [this] { Q_EMIT revealRequested(m_name); });
    }
    return m_menu;
}

void FocusAudioCell::contextMenuEvent(QContextMenuEvent *event)
{
    contextMenu()->popup(event->globalPos());
}

QRect FocusAudioCell::panelRect() const
{
    return rect().adjusted(0, badgeOverhang, -badgeOverhang, 0);
}

void FocusAudioCell::resizeEvent(QResizeEvent *)
{
    const QSize badge = m_remove->sizeHint();
    const QRect panel = panelRect();
    // QRect::right() is one less than the true edge, hence the + 1. In a cell 300 wide the panel's
    // right() is 294, and 294 + 1 + 5 = 300 puts the badge's right side flush with the cell.
    m_remove->setGeometry(panel.right() + 1 + badgeOverhang - badge.width(), panel.top() - badgeOverhang, badge.width(),
                          badge.height());
}

void FocusAudioCell::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(panelRect()), 8, 8);
    painter.fillPath(panel, DS::Colors::withOpacity(DS::Colors::accent(), 0.08));
}
