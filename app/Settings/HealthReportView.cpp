/*
 * Shows one health report as a small rounded card. The constructor builds the fixed labels once
 * and an empty inner layout for the issues; setReport() then fills the labels and rebuilds that
 * layout each time. issueLines() reads the texts back from the widgets, so it reflects what is on
 * screen.
 */
#include "Settings/HealthReportView.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSWidgets.h"
#include "Settings/SettingsBlocks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

HealthReportView::HealthReportView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(6);
    auto *head = new QHBoxLayout;
    m_title = new SettingsBlocks::Label(QString(), DS::Fonts::ui(13, QFont::DemiBold), &DS::Colors::success, this);
    m_count = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, this);
    head->addWidget(m_title);
    head->addStretch();
    head->addWidget(m_count);
    layout->addLayout(head);
    m_counts = new SettingsBlocks::Label(QString(), DS::Fonts::ui(11), &DS::Colors::secondaryText, this);
    layout->addWidget(m_counts);
    m_issues = new QVBoxLayout;
    m_issues->setSpacing(6);
    layout->addLayout(m_issues);
}

void HealthReportView::setReport(const DataHealthReport &report)
{
    m_healthy = report.isHealthy();
    m_title->setText(report.title());
    m_title->setColor(m_healthy ? &DS::Colors::success : &DS::Colors::warning);
    m_count->setText(report.issueCountText());
    m_counts->setText(report.countsText());
    // takeAt() hands over the item but not its widget, so both are deleted here; deleting the item
    // alone would leave the old label painted on the card.
    while (QLayoutItem *item = m_issues->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &line : report.listedIssueLines()) {
        QLabel *label = new SettingsBlocks::Label(line, DS::Fonts::ui(11), &DS::Colors::secondaryText, this);
        label->setWordWrap(true);
        m_issues->addWidget(label);
    }
}

QStringList HealthReportView::issueLines() const
{
    QStringList lines;
    // The cast is also the null check: an item without a widget gives null and is skipped.
    for (int i = 0; i < m_issues->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(m_issues->itemAt(i)->widget()))
            lines.append(label->text());
    return lines;
}

void HealthReportView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The fill covers the whole widget up to its rounded corners; child labels paint on top of it.
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, DS::Colors::controlBackground());
}
