/*
 * Shows a transcript under a fold-out toggle and marks the segment being spoken. setTranscript()
 * stores the text and the playback time, and render() turns them into HTML: activeSegmentIndex()
 * picks the segment, highlightedText() finds its place in the joined text, and htmlOf() escapes
 * and colours it. render() does nothing while collapsed, so setExpanded() calls it on opening to
 * catch up with what was stored meanwhile.
 */
#include "Editor/Media/AudioTranscriptText.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSUnfoldBox.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Seconds a segment counts as lasting at the least, so a very short one is marked long enough to
// be seen.
constexpr double shortestSegment = 0.35;

// The disclosure: quote symbol, "转文字", and a chevron at the far end.
class TranscriptToggle final : public QAbstractButton {
public:
    explicit TranscriptToggle(QWidget *parent) : QAbstractButton(parent)
    {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setText(QStringLiteral("转文字"));
        setFont(DS::Fonts::ui(11, QFont::Medium));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        // Symbol, gap, text, gap, chevron. paintEvent() uses the same numbers: the text starts at
        // 15, which is the 10 px symbol plus the 5 px gap.
        return QSize(10 + 5 + metrics.horizontalAdvance(text()) + 5 + 10, std::max(metrics.height(), 14));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor color = DS::Colors::secondaryText();
        const qreal ratio = devicePixelRatioF();
        const int iconTop = (height() - 10) / 2;
        painter.drawPixmap(QPoint(0, iconTop),
                           DS::Icons::tinted(QStringLiteral("text.quote"), QSize(10, 10), color, ratio));
        painter.setFont(font());
        painter.setPen(color);
        const QFontMetrics metrics(font());
        painter.drawText(QRect(15, 0, metrics.horizontalAdvance(text()) + 2, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
        const QString chevron = isChecked() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down");
        painter.drawPixmap(QPoint(width() - 10, iconTop), DS::Icons::tinted(chevron, QSize(10, 10), color, ratio));
    }
};

QString htmlOf(const AudioTranscriptText::Highlight &shown)
{
    // A negative start means that nothing is marked.
    if (shown.start < 0)
        return shown.text.toHtmlEscaped();
    const QColor accent = DS::Colors::accent();
    // Both strings go into one arg() call, so a "%5" or similar spoken in the transcript is not
    // taken for a place marker.
    const QString mark =
        QStringLiteral("<span style=\"background-color: rgba(%1,%2,%3,0.2); color: %4;\">%5</span>")
            .arg(accent.red())
            .arg(accent.green())
            .arg(accent.blue())
            .arg(DS::Colors::primaryText().name(), shown.text.mid(shown.start, shown.length).toHtmlEscaped());
    // The three pieces are cut first and escaped afterwards, because start and length count raw
    // characters: "<" takes one place in the text but four as "&lt;".
    return shown.text.left(shown.start).toHtmlEscaped() + mark
        + shown.text.mid(shown.start + shown.length).toHtmlEscaped();
}

} // namespace

AudioTranscriptText::AudioTranscriptText(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_toggle = new TranscriptToggle(this);
    column->addWidget(m_toggle);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFont(DS::Fonts::ui(11));
    m_fold = new DSUnfoldBox(m_text, this);
    m_fold->setOpenAtOnce(false);
    column->addWidget(m_fold);
    connect(m_toggle, &QAbstractButton::toggled, this, &AudioTranscriptText::setExpanded);
    // The colours are written into the HTML and the style sheet, so a theme change needs both
    // built again.
    DSThemeChange::follow(*this, [this] { render(); });
}

std::optional<int> AudioTranscriptText::activeSegmentIndex(const AudioTranscript &transcript,
                                                           std::optional<double> currentTime)
{
    if (!currentTime || transcript.segments.isEmpty())
        return std::nullopt;
    const double t = *currentTime;
    const auto &segments = transcript.segments;
    // The first match wins. With segments at 2.0 s lasting 0.1 s and at 2.1 s lasting 0.5 s, time
    // 2.2 still gives the first, which is held until 2.35.
    for (int i = 0; i < segments.size(); ++i)
        if (segments[i].start <= t && t < segments[i].start + std::max(segments[i].duration, shortestSegment))
            return i;
    // Between segments the last one begun stays marked: with segments at 0–1 s, 2–3 s and 8–9 s,
    // time 5 gives index 1. Before the first start there is none.
    for (int i = int(segments.size()) - 1; i >= 0; --i)
        if (segments[i].start <= t)
            return i;
    return std::nullopt;
}

AudioTranscriptText::Highlight AudioTranscriptText::highlightedText(const AudioTranscript &transcript,
                                                                    std::optional<double> currentTime)
{
    Highlight result;
    const std::optional<int> active = activeSegmentIndex(transcript, currentTime);
    for (int i = 0; i < transcript.segments.size(); ++i) {
        if (active == i) {
            // The text gathered so far ends where this segment begins, so its size is the
            // segment's offset. Segments "ab" and "cde" with the second active give start 2,
            // length 3.
            result.start = result.text.size();
            result.length = transcript.segments[i].text.size();
        }
        result.text += transcript.segments[i].text;
    }
    // Without any segment text the whole transcript is shown, with no segment marked.
    if (result.text.isEmpty())
        return Highlight{transcript.text};
    // An active segment with empty text has nothing to colour, so the mark is dropped.
    if (result.length == 0)
        result.start = -1;
    return result;
}

void AudioTranscriptText::setTranscript(const AudioTranscript &transcript, std::optional<double> currentTime)
{
    m_transcript = transcript;
    m_currentTime = currentTime;
    render();
}

void AudioTranscriptText::setExpanded(bool expanded)
{
    // setChecked() below emits toggled, which calls this method again. m_expanded is already
    // updated by then, so the inner call stops here. A click arrives with the button checked but
    // m_expanded still old, and passes.
    if (m_expanded == expanded && m_toggle->isChecked() == expanded)
        return;
    m_expanded = expanded;
    m_toggle->setChecked(expanded);
    // Has to follow the change of m_expanded and come before the box opens, so that it unfolds
    // over the current text. On closing it returns at once and the old text stays while the box
    // folds.
    render();
    m_fold->setOpen(expanded, DS::Anims::expand());
    m_toggle->update();
}

void AudioTranscriptText::render()
{
    if (!m_expanded)
        return; // the text is worked out only while it shows
    const QColor background = DS::Colors::withOpacity(DS::Colors::controlBackground(), 0.55);
    const QString style =
        QStringLiteral("QLabel { color: %1; background-color: rgba(%2,%3,%4,%5); border-radius: 8px; padding: 8px; }")
            .arg(DS::Colors::secondaryText().name())
            .arg(background.red())
            .arg(background.green())
            .arg(background.blue())
            .arg(background.alphaF());
    if (m_text->styleSheet() != style)
        m_text->setStyleSheet(style);
    // Playback moves the mark ten times a second; the label is only touched when it moves.
    const QString html = QStringLiteral("<div style=\"line-height: 140%;\">")
        + htmlOf(highlightedText(m_transcript, m_currentTime)) + QStringLiteral("</div>");
    // QLabel::text() gives back the string it was set to, so the comparison is exact. Skipping
    // equal text also avoids disturbing a selection the user has made.
    if (m_text->text() != html)
        m_text->setText(html);
}
