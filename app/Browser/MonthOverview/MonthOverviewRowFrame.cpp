#include "Browser/MonthOverview/MonthOverviewRowFrame.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSFocusKeeper.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <utility>

namespace {
constexpr qreal cardRadius = 10;
constexpr int dividerHeight = 1;
} // namespace

MonthOverviewRowFrame::MonthOverviewRowFrame(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void MonthOverviewRowFrame::setRow(const MonthOverviewRows::Row &row, QWidget *content, Qt::Alignment alignment)
{
    m_row = row;
    QWidget *leaving = std::exchange(m_content, content);
    content->setParent(this);
    const int below = row.paddingBelow + (row.dividerBelow ? dividerHeight : 0) + row.gapBelow;
    m_layout->setContentsMargins(0, 0, 0, below);
    m_layout->addWidget(content, 0, alignment);
    content->show();
    if (leaving) {
        // It may hold the button whose click brought this change: the focus goes to the same
        // button of the new content, or stays in its place while that one is off.
        DSFocusKeeper::replace(*leaving, *content);
        m_layout->removeWidget(leaving);
        leaving->hide();
        leaving->deleteLater();
    }
    update();
}

int MonthOverviewRowFrame::heightForWidth(int width) const
{
    return m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width) : m_layout->totalSizeHint().height();
}

void MonthOverviewRowFrame::paintEvent(QPaintEvent *)
{
    if (!m_row.inCard)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card's part of the row: everything but the room below a card's last row.
    const QRectF piece(0, 0, width(), height() - m_row.gapBelow);
    // The corners of a piece round only at the card's top and bottom.
    const QRectF shape = piece.adjusted(0, m_row.cardTop ? 0 : -cardRadius, 0, m_row.cardBottom ? 0 : cardRadius);
    QPainterPath path;
    path.addRoundedRect(shape, cardRadius, cardRadius);
    painter.setClipRect(piece);
    painter.setPen(Qt::NoPen);
    painter.setBrush(DS::Colors::withOpacity(DS::Colors::controlBackground(), 0.5));
    painter.drawPath(path);
    if (m_row.dividerBelow)
        painter.fillRect(QRectF(0, piece.bottom() - dividerHeight, width(), dividerHeight), DS::Colors::separator());
}
