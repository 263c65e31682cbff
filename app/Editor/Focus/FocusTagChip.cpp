/*
 * Paints a tag's label on a tinted chip and places a real button for the cross at its right end.
 * The size hint, resizeEvent() and paintEvent() share the same paddings and must agree, or the
 * text would run under the cross or be cut. A click on the cross only emits removeRequested() with
 * the tag; the chip does not remove itself.
 */
#include "Editor/Focus/FocusTagChip.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int horizontalPadding = 7;
constexpr int verticalPadding = 4;
constexpr int spacing = 4;
constexpr qreal crossSize = 8;

} // namespace

// m_color is declared before m_remove and so is already filled when the button's style takes its
// copy of it.
FocusTagChip::FocusTagChip(const QString &tag, std::function<QColor()> color, qreal fontSize, QWidget *parent)
    : QWidget(parent), m_tag(tag), m_color(std::move(color)), m_fontSize(fontSize),
      m_remove(new DSButton(std::make_unique<DSPlainButtonStyle>(m_color), this))
{
    m_remove->setSymbol(QStringLiteral("xmark"), crossSize);
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setToolTip(QStringLiteral("移除标签"));
    connect(m_remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removeRequested(m_tag); });
    setToolTip(label());
}

QString FocusTagChip::label() const
{
    return QStringLiteral("#") + m_tag;
}

QSize FocusTagChip::sizeHint() const
{
    const QFontMetrics metrics(DS::Fonts::ui(m_fontSize));
    const QSize cross = m_remove->sizeHint();
    // With a label 40 wide and a cross 8 wide the chip asks for 7 + 40 + 4 + 8 + 7 = 66.
    return {horizontalPadding + metrics.horizontalAdvance(label()) + spacing + cross.width() + horizontalPadding,
            verticalPadding + std::max(metrics.height(), cross.height()) + verticalPadding};
}

// No layout manages the cross, so it is placed by hand whenever the size changes.
void FocusTagChip::resizeEvent(QResizeEvent *)
{
    const QSize cross = m_remove->sizeHint();
    m_remove->setGeometry(width() - horizontalPadding - cross.width(), (height() - cross.height()) / 2, cross.width(),
                          cross.height());
}

void FocusTagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath chip;
    chip.addRoundedRect(QRectF(rect()), 6, 6);
    const QColor color = m_color();
    painter.fillPath(chip, DS::Colors::withOpacity(color, 0.12));
    painter.setPen(color);
    painter.setFont(DS::Fonts::ui(m_fontSize));
    // The text ends one spacing before the cross: at a width of 66 the cross starts at 51, which
    // leaves 51 - 4 - 7 = 40 for the label.
    const QRect textArea(horizontalPadding, 0, m_remove->x() - spacing - horizontalPadding, height());
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, label());
}
