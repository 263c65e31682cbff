/*
 * Turns a save state into a spinner or symbol with a text beside it. setState() has
 * SaveStatusText::of() translate the state, lets takeStatus() fill the widgets, and then shows or
 * hides the whole item. m_status keeps the last translation, so a theme change can tint the same
 * content again. widestWidth() sends its sample states through takeStatus() as well, so it
 * measures what would really be drawn.
 */
#include "Editor/DayFeed/ComposerSaveStatusView.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/DayFeed/SaveStatusText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <functional>

ComposerSaveStatusView::ComposerSaveStatusView(QWidget *parent)
    : QWidget(parent), m_spinner(new DSSpinner(12, this)), m_symbol(new QLabel(this)), m_text(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_spinner);
    layout->addWidget(m_symbol);
    layout->addWidget(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setState(DayViewModel::SaveState::idle());
    // Its mark and text are tinted.
    DSThemeChange::onChange(*this, [this] { takeStatus(SaveStatusText(m_status)); });
}

QString ComposerSaveStatusView::text() const
{
    return m_text->text();
}

void ComposerSaveStatusView::setState(const DayViewModel::SaveState &state)
{
    const SaveStatusText status = SaveStatusText::of(state);
    takeStatus(status);
    setVisible(status.visible);
    if (status.visible)
        adjustSize();
}

void ComposerSaveStatusView::takeStatus(const SaveStatusText &status)
{
    // Stored before the early return, so that a theme change reapplies the present status even
    // when it is a hidden one. The theme callback passes a copy, so `status` does not refer to the
    // field assigned here.
    m_status = status;
    m_text->setText(status.text);
    setToolTip(status.toolTip);
    // A hidden status leaves mark, colour and font as they were; the next visible one sets them
    // all.
    if (!status.visible)
        return;
    const QColor color = status.isError ? DS::Colors::error() : DS::Colors::tertiaryText();
    m_spinner->setVisible(status.mark == SaveStatusText::Mark::spinner);
    m_spinner->setColor(color);
    const bool symbol = status.mark == SaveStatusText::Mark::checkmark || status.mark == SaveStatusText::Mark::warning;
    m_symbol->setVisible(symbol);
    if (symbol) {
        const QString name = status.mark == SaveStatusText::Mark::warning
            ? QStringLiteral("exclamationmark.triangle.fill")
            : QStringLiteral("checkmark.circle.fill");
        // The colour is part of the pixmap, so a changed theme colour needs a new pixmap.
        m_symbol->setPixmap(DS::Icons::tinted(name, QSize(11, 11), color, devicePixelRatioF()));
    }
    m_text->setFont(DS::Fonts::ui(11, status.isError ? QFont::Medium : QFont::Normal));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
}

int ComposerSaveStatusView::widestWidth()
{
    // The time of day whose digits take the most room (the widest hour, then the widest
    // minute after it), then each state measured on an item that is never shown.
    const QFontMetricsF metrics(DS::Fonts::ui(11));
    const auto advanceOf = [&](const QTime &time) {
        return metrics.horizontalAdvance(SaveStatusText::timeText(QDateTime(QDate(2000, 1, 1), time)));
    };
    const auto widestOf = [&](int count, const std::function<QTime(int)> &timeOf) {
        QTime widest = timeOf(0);
        qreal widestAdvance = advanceOf(widest);
        for (int value = 1; value < count; ++value) {
            const QTime at = timeOf(value);
            if (const qreal advance = advanceOf(at); advance > widestAdvance) {
                widest = at;
                widestAdvance = advance;
            }
        }
        return widest;
    };
    // The hour is settled first, at minute 0, and the minutes are then tried with that hour alone:
    // 24 + 60 = 84 measurements instead of 1440.
    const int widestHour = widestOf(24, [](int hour) { return QTime(hour, 0); }).hour();
    const QDateTime widestTime(QDate(2000, 1, 1), widestOf(60, [&](int minute) { return QTime(widestHour, minute); }));
    ComposerSaveStatusView measured;
    int widest = 0;
    for (const DayViewModel::SaveState &state :
         {DayViewModel::SaveState::saving(), DayViewModel::SaveState::saved(widestTime),
          DayViewModel::SaveState::failed(QString())}) {
        // Not setState(), which would show the item, and without a parent it would open as a
        // window of its own.
        measured.takeStatus(SaveStatusText::of(state));
        widest = std::max(widest, measured.sizeHint().width());
    }
    return widest;
}
