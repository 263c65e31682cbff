/*
 * Paints one preset row by hand and fades it through a single motion value that multiplies the
 * painter's opacity. setShown() sets the leaving flag and the motion's target together, and the
 * end of a fade-out is announced with left() so the owner can drop the row. The size hints and the
 * painting use the same padding, number width and gap, so a change to one of those constants moves
 * both.
 */
#include "AI/Views/BeautifyPresetButton.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSMotion.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int beautifyPresetButtonNumberWidth = 22;
constexpr int beautifyPresetButtonGap = 8;
constexpr int beautifyPresetButtonPaddingX = 8;
constexpr int beautifyPresetButtonPaddingY = 6;

QFont beautifyPresetButtonNumberFont()
{
    return DS::Fonts::ui(11, QFont::DemiBold);
}

QFont beautifyPresetButtonTitleFont()
{
    return DS::Fonts::ui(11);
}

} // namespace

// The motion starts at 1.0: a row is fully visible unless appear() is called.
BeautifyPresetButton::BeautifyPresetButton(const BeautifyPreset &preset, QWidget *parent)
    : QAbstractButton(parent), m_preset(preset), m_shown(new DSMotion(this, 1.0))
{
    setText(preset.title);
    setToolTip(preset.instruction);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The flag is read when the motion ends, not when it starts, so a row that was turned back
    // halfway does not announce left().
    connect(m_shown, &DSMotion::finished, this, [this] {
        if (m_leaving)
            Q_EMIT left();
    });
}

qreal BeautifyPresetButton::shownLevel() const
{
    return m_shown->value();
}

void BeautifyPresetButton::setShown(bool shown, const DS::Animation &animation)
{
    m_leaving = !shown;
    setAttribute(Qt::WA_TransparentForMouseEvents, m_leaving);
    m_shown->animateTo(shown ? 1.0 : 0.0, animation);
}

void BeautifyPresetButton::appear(const DS::Animation &animation)
{
    // Without this jump a new row would already stand at 1.0 and have nothing to fade.
    m_shown->jumpTo(0);
    setShown(true, animation);
}

QSize BeautifyPresetButton::sizeHint() const
{
    const QFontMetrics title(beautifyPresetButtonTitleFont());
    const int height = std::max(title.height(), QFontMetrics(beautifyPresetButtonNumberFont()).height());
    // The fixed part is 2 * 8 + 22 + 8 = 46 pixels, and the full title is added to it.
    return {2 * beautifyPresetButtonPaddingX + beautifyPresetButtonNumberWidth + beautifyPresetButtonGap + title.horizontalAdvance(m_preset.title),
            height + 2 * beautifyPresetButtonPaddingY};
}

QSize BeautifyPresetButton::minimumSizeHint() const
{
    // The title is left out, so the row may shrink to 46 pixels and paintEvent() elides what does
    // not fit.
    return {2 * beautifyPresetButtonPaddingX + beautifyPresetButtonNumberWidth + beautifyPresetButtonGap, sizeHint().height()};
}

void BeautifyPresetButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The two factors multiply: a disabled row halfway through its fade paints at 0.5 * 0.5 =
    // 0.25.
    painter.setOpacity((isEnabled() ? 1.0 : 0.5) * m_shown->value());
    QPainterPath field;
    field.addRoundedRect(QRectF(rect()), 10, 10);
    const qreal pressedOpacity = isDown() ? 0.7 : 0.45;
    painter.fillPath(field, DS::Colors::withOpacity(DS::Colors::controlBackground(), pressedOpacity));

    const QRect inner = rect().adjusted(beautifyPresetButtonPaddingX, beautifyPresetButtonPaddingY, -beautifyPresetButtonPaddingX,
                                        -beautifyPresetButtonPaddingY);
    painter.setFont(beautifyPresetButtonNumberFont());
    painter.setPen(DS::Colors::accent());
    const QRect number(inner.left(), inner.top(), beautifyPresetButtonNumberWidth, inner.height());
    painter.drawText(number, Qt::AlignRight | Qt::AlignVCenter, QString::number(m_preset.number) + QLatin1Char('.'));

    painter.setFont(beautifyPresetButtonTitleFont());
    painter.setPen(DS::Colors::primaryText());
    const QRect title = inner.adjusted(beautifyPresetButtonNumberWidth + beautifyPresetButtonGap, 0, 0, 0);
    const QString shown = QFontMetrics(painter.font()).elidedText(m_preset.title, Qt::ElideRight, title.width());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
