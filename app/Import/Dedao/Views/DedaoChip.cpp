/*
 * Draws a button with a label and a count, sized to its text. sizeHint and paintEvent measure with
 * the same fonts, padding and gap, so a change to one must be matched in the other or the count is
 * cut off. Selection and warning are set in the constructor and only read afterwards.
 */
#include "Import/Dedao/Views/DedaoChip.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int DedaoChipPaddingX = 8;
constexpr int DedaoChipGap = 4;
constexpr int DedaoChipHeight = 24;
} // namespace

DedaoChip::DedaoChip(const QString &label, int count, bool isSelected, bool isWarning, QWidget *parent)
    : QAbstractButton(parent), m_count(count), m_selected(isSelected), m_warning(isWarning)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Keeps layouts from stretching or squeezing the chip away from its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont DedaoChip::labelFont() const
{
    return DS::Fonts::ui(11, m_selected ? QFont::DemiBold : QFont::Normal);
}

QFont DedaoChip::countFont() const
{
    return DS::Fonts::ui(10, QFont::Medium);
}

QSize DedaoChip::sizeHint() const
{
    const int label = QFontMetrics(labelFont()).horizontalAdvance(text());
    const int count = QFontMetrics(countFont()).horizontalAdvance(QString::number(m_count));
    // A label 30 pixels wide and a count of 12 give 16 + 30 + 4 + 12 = 62.
    return QSize(DedaoChipPaddingX * 2 + label + DedaoChipGap + count, DedaoChipHeight);
}

void DedaoChip::paintEvent(QPaintEvent *)
{
    using namespace DS::Colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so without the half-pixel inset part of the stroke would
    // fall outside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(face, 6, 6);
    painter.fillPath(shape, m_selected ? withOpacity(accent(), 0.12) : controlBackground());
    painter.setPen(QPen(m_selected ? withOpacity(accent(), 0.4) : withOpacity(secondaryText(), 0.1), 0.6));
    painter.drawPath(shape);

    // Selection wins over the warning colour.
    const QColor labelColor = m_selected ? accent() : (m_warning ? warning() : secondaryText());
    painter.setFont(labelFont());
    painter.setPen(labelColor);
    const int labelWidth = QFontMetrics(labelFont()).horizontalAdvance(text());
    QRect labelRect(DedaoChipPaddingX, 0, labelWidth, height());
    painter.drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
    painter.setFont(countFont());
    painter.setPen(m_selected ? accent() : tertiaryText());
    // QRect::right() is the last pixel inside, hence the + 1: a 30 pixel label starting at 8 ends
    // at 37, and the count starts at 42.
    painter.drawText(QRect(labelRect.right() + 1 + DedaoChipGap, 0, width(), height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, QString::number(m_count));
}
