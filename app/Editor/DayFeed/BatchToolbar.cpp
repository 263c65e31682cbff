/*
 * Lays out the batch buttons and mirrors the controller's selection in them. Select all and cancel
 * act on the controller and its selection directly, while export and delete are only passed on as
 * signals for the owner to carry out. The bar does not listen for selection changes itself: after
 * construction, refresh() has to be called whenever the selection or the displayed rows change.
 */
#include "Editor/DayFeed/BatchToolbar.h"

#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "Editor/DayFeed/BorderedButtonStyle.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {

DSButton *barButton(const QString &text, const QString &symbol, bool destructive, QWidget *parent)
{
    auto *button = new DSButton(std::make_unique<BorderedButtonStyle>(destructive), parent);
    button->setText(text);
    if (!symbol.isEmpty())
        button->setSymbol(symbol, 12);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// The controller is held by reference and read again on each refresh(), so it must outlive the
// bar's use.
BatchToolbar::BatchToolbar(DayFeedController &controller, QWidget *parent) : QWidget(parent), m_controller(controller)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 12, 20, 12);
    row->setSpacing(16);
    m_count = new PlainLabel(QString(), DS::Fonts::ui(12, QFont::Medium), &DS::Colors::secondaryText, this);
    m_selectAll = barButton(QStringLiteral("全选"), QString(), false, this);
    m_export = barButton(QStringLiteral("导出"), QStringLiteral("square.and.arrow.down"), false, this);
    m_delete = barButton(QStringLiteral("删除"), QStringLiteral("trash"), true, this);
    m_cancel = barButton(QStringLiteral("取消"), QString(), false, this);
    row->addWidget(m_count);
    row->addWidget(m_selectAll);
    // The stretch takes the spare width, which keeps the count and select all at the left and the
    // other three at the right.
    row->addStretch(1);
    row->addWidget(m_export);
    row->addWidget(m_delete);
    row->addWidget(m_cancel);
    // Decided once here; refresh() does not look at it again.
    m_export->setVisible(controller.offersExport());

    connect(m_selectAll, &DSButton::clicked, &controller, &DayFeedController::toggleSelectAll);
    connect(m_export, &DSButton::clicked, this, &BatchToolbar::exportRequested);
    connect(m_delete, &DSButton::clicked, this, &BatchToolbar::deleteRequested);
    connect(m_cancel, &DSButton::clicked, &controller.batch(), &BatchSelection::exit);
    refresh();
}

void BatchToolbar::refresh()
{
    m_count->setText(m_controller.selectedCountText());
    // The label names what the next press does, since the same button both selects and clears.
    m_selectAll->setText(m_controller.isAllSelected() ? QStringLiteral("取消全选") : QStringLiteral("全选"));
    const bool any = m_controller.selectedCount() > 0;
    DSFocusKeeper::setEnabled(*m_export, any);
    DSFocusKeeper::setEnabled(*m_delete, any);
    // The count and the select-all label change width with their text, so the parent layout is
    // told to ask for the size again.
    updateGeometry();
}

QString BatchToolbar::countText() const
{
    return m_count->text();
}

void BatchToolbar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Colors::withOpacity(DS::Colors::elevatedBackground(), 0.9));
    painter.fillRect(QRect(0, 0, width(), 1), DS::Colors::separator());
}
