/*
 * Shows the edit context's sentence and a cancel button on a tinted box that the widget paints
 * itself. It keeps no edit state: setContext() only replaces the text, and a click is passed on as
 * cancelRequested(), so ending the edit is up to the receiver.
 */
#include "Editor/DayFeed/ComposerEditBanner.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

ComposerEditBanner::ComposerEditBanner(QWidget *parent)
    : QWidget(parent), m_text(new QLabel(this)),
      m_cancel(new DSButton(std::make_unique<DSPlainButtonStyle>([] { return DS::Colors::tertiaryText(); }), this))
{
    QLabel *symbol = DS::Widgets::symbolLabel(QStringLiteral("text.cursor"), 12, &DS::Colors::accent, this);
    m_text->setFont(DS::Fonts::ui(11, QFont::Medium));
    DSThemeChange::setColor(*m_text, QPalette::WindowText, &DS::Colors::secondaryText);
    m_cancel->setText(QStringLiteral("取消"));
    m_cancel->setFont(DS::Fonts::ui(11, QFont::Medium));
    m_cancel->setToolTip(QStringLiteral("放弃本次输入框编辑，原 memo 不变"));
    m_cancel->setCursor(Qt::PointingHandCursor);
    connect(m_cancel, &DSButton::clicked, this, &ComposerEditBanner::cancelRequested);

    auto *layout = new QHBoxLayout(this);
    // 10 × 7 inside the tinted box, which itself stands 2 in from the sides and 4 above the
    // next line.
    layout->setContentsMargins(12, 7, 12, 11);
    layout->setSpacing(8);
    layout->addWidget(symbol);
    layout->addWidget(m_text);
    layout->addStretch(1);
    layout->addWidget(m_cancel);
}

void ComposerEditBanner::setContext(const ComposerEditContext &context)
{
    m_text->setText(context.bannerText());
}

QString ComposerEditBanner::text() const
{
    return m_text->text();
}

void ComposerEditBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The box leaves out 2 at each side and 4 at the bottom. The layout margins allow for that,
    // with 2 + 10 = 12 at the sides and 7 + 4 = 11 below, so a change here needs the same change
    // there.
    box.addRoundedRect(QRectF(rect()).adjusted(2, 0, -2, -4), 8, 8);
    painter.fillPath(box, DS::Colors::withOpacity(DS::Colors::accent(), 0.07));
}
