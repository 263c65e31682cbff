/*
 * Lays out an icon, a title and a count in one row over a tinted rounded box; the two labels are
 * the only store of the texts, which bind replaces and the getters read back.
 */
#include "Editor/DayFeed/SearchSummaryBar.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSWidgets.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

SearchSummaryBar::SearchSummaryBar(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    QLabel *icon = DS::Widgets::symbolLabel(QStringLiteral("magnifyingglass"), 12, &DS::Colors::accent, this);
    m_title = new PlainLabel(QString(), DS::Fonts::ui(12, QFont::Medium), &DS::Colors::secondaryText, this);
    m_count = new PlainLabel(QString(), DS::Fonts::ui(11), &DS::Colors::tertiaryText, this);
    row->addWidget(icon);
    row->addWidget(m_title);
    row->addWidget(m_count);
    // Takes the spare width, so the icon and texts stay together at the left.
    row->addStretch(1);
}

void SearchSummaryBar::bind(const QString &title, const QString &count)
{
    m_title->setText(title);
    m_count->setText(count);
}

QString SearchSummaryBar::title() const
{
    return m_title->text();
}

QString SearchSummaryBar::count() const
{
    return m_count->text();
}

void SearchSummaryBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a point in on each side keeps the border's stroke inside the widget: a 200 wide bar is
    // outlined from 0.5 to 199.5.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(shape, DS::Colors::withOpacity(DS::Colors::accent(), 0.08));
    painter.setPen(QPen(DS::Colors::withOpacity(DS::Colors::accent(), 0.14), 0.8));
    painter.drawPath(shape);
}
