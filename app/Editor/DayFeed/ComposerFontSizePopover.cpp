/*
 * Lets the user choose a whole-number font size on a slider and sends it out when the button is
 * clicked. The slider is the only store of the size; the label beside it just mirrors it.
 */
#include "Editor/DayFeed/ComposerFontSizePopover.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSThemeChange.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

ComposerFontSizePopover::ComposerFontSizePopover(QWidget *anchor)
    : ComposerPopover(anchor), m_slider(new QSlider(Qt::Horizontal, this)), m_value(new QLabel(this)),
      m_apply(new DSButton(std::make_unique<DSPrimaryButtonStyle>(), this))
{
    body()->setFixedWidth(220);
    auto *title = new QLabel(QStringLiteral("字号"), this);
    title->setFont(DS::Fonts::ui(12, QFont::Medium));

    m_slider->setRange(smallest, largest);
    m_slider->setSingleStep(1);
    // QSlider's default page step is 10; with 1, the page keys also move by a single size.
    m_slider->setPageStep(1);
    m_slider->setFixedWidth(120);
    m_value->setFont(DS::Fonts::mono(11));
    m_value->setFixedWidth(36);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DSThemeChange::setColor(*m_value, QPalette::WindowText, &DS::Colors::secondaryText);
    connect(m_slider, &QSlider::valueChanged, this,
            [this](int points) { m_value->setText(QString::number(points) + QStringLiteral("px")); });

    m_apply->setText(QStringLiteral("套用到选中文字"));
    m_apply->setFont(DS::Fonts::ui(11, QFont::Medium));
    connect(m_apply, &QAbstractButton::clicked, this, [this] {
        // Read before close(), so that the size sent is the one shown at the click. The receiver
        // runs after the panel was told to close.
        const int points = value();
        close();
        Q_EMIT applyRequested(points);
    });

    auto *sliderRow = new QHBoxLayout;
    sliderRow->setSpacing(8);
    sliderRow->addWidget(m_slider);
    sliderRow->addWidget(m_value);

    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addLayout(sliderRow);
    column->addWidget(m_apply, 0, Qt::AlignHCenter);
    setValue(14);
}

void ComposerFontSizePopover::setValue(qreal points)
{
    // Rounds first and then limits: 14.5 becomes 15, and a size out of range becomes the nearer
    // end.
    const int whole = std::clamp(static_cast<int>(std::lround(points)), smallest, largest);
    m_slider->setValue(whole);
    // The slider sends valueChanged only when its value differs, so without this line a size equal
    // to the present one could leave a new label blank.
    m_value->setText(QString::number(whole) + QStringLiteral("px"));
}

int ComposerFontSizePopover::value() const
{
    return m_slider->value();
}

QString ComposerFontSizePopover::valueText() const
{
    return m_value->text();
}
