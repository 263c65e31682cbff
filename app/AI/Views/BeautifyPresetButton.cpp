#include "AI/Views/BeautifyPresetButton.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int presetButtonNumberWidth = 22;
constexpr int presetButtonGap = 8;
constexpr int presetButtonPaddingX = 8;
constexpr int presetButtonPaddingY = 6;

QFont presetButtonNumberFont()
{
    return DS::Fonts::ui(11, QFont::DemiBold);
}

QFont presetButtonTitleFont()
{
    return DS::Fonts::ui(11);
}

} // namespace

BeautifyPresetButton::BeautifyPresetButton(const BeautifyPreset &preset, QWidget *parent)
    : QAbstractButton(parent)
    , m_preset(preset)
{
    setText(preset.title);
    setToolTip(preset.instruction);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize BeautifyPresetButton::sizeHint() const
{
    const QFontMetrics title(presetButtonTitleFont());
    const int height = std::max(title.height(), QFontMetrics(presetButtonNumberFont()).height());
    return {2 * presetButtonPaddingX + presetButtonNumberWidth + presetButtonGap + title.horizontalAdvance(m_preset.title),
            height + 2 * presetButtonPaddingY};
}

QSize BeautifyPresetButton::minimumSizeHint() const
{
    return {2 * presetButtonPaddingX + presetButtonNumberWidth + presetButtonGap, sizeHint().height()};
}

void BeautifyPresetButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    QPainterPath field;
    field.addRoundedRect(QRectF(rect()), 10, 10);
    const qreal pressedOpacity = isDown() ? 0.7 : 0.45;
    painter.fillPath(field, DS::Colors::withOpacity(DS::Colors::controlBackground(), pressedOpacity));

    const QRect inner = rect().adjusted(presetButtonPaddingX, presetButtonPaddingY, -presetButtonPaddingX,
                                        -presetButtonPaddingY);
    painter.setFont(presetButtonNumberFont());
    painter.setPen(DS::Colors::accent());
    const QRect number(inner.left(), inner.top(), presetButtonNumberWidth, inner.height());
    painter.drawText(number, Qt::AlignRight | Qt::AlignVCenter, QString::number(m_preset.number) + QLatin1Char('.'));

    painter.setFont(presetButtonTitleFont());
    painter.setPen(DS::Colors::primaryText());
    const QRect title = inner.adjusted(presetButtonNumberWidth + presetButtonGap, 0, 0, 0);
    const QString shown = QFontMetrics(painter.font()).elidedText(m_preset.title, Qt::ElideRight, title.width());
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
