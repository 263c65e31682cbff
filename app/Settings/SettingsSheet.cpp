#include "Settings/SettingsSheet.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Settings/SettingsModel.h"
#include "Settings/SettingsTabBar.h"
#include "Settings/SettingsWheelGuard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QWidget *settingsSheetEmptyPage(QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setWidget(new QWidget);
    area->setWidgetResizable(true);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace

SettingsSheet::SettingsSheet(SettingsModel *model, QHash<SettingsTab, PageFactory> pages, QWidget *parent)
    : QDialog(parent), m_model(model), m_factories(std::move(pages)), m_wheelGuard(new SettingsWheelGuard(this))
{
    m_model->setParent(this);
    setWindowTitle(QStringLiteral("设置"));
    auto *outer = new QVBoxLayout(this);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_content = new QWidget(this);
    auto *frame = new QVBoxLayout(m_content);
    frame->setContentsMargins(margin, margin, margin, margin);
    frame->setSpacing(16);
    m_tabBar = new SettingsTabBar(m_content);
    frame->addWidget(m_tabBar);
    m_stack = new QStackedWidget(m_content);
    frame->addWidget(m_stack, 1);
    m_content->setFixedSize(contentSize.width() + 2 * margin, contentSize.height() + 2 * margin);
    outer->addWidget(m_content);

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(24, 12, 24, 16);
    bottom->addStretch();
    m_done = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), this);
    m_done->setText(QStringLiteral("完成"));
    bottom->addWidget(m_done);
    outer->addLayout(bottom);

    connect(m_tabBar, &SettingsTabBar::tabClicked, this, [this](SettingsTab tab) {
        m_model->selectTab(tab);
        // A tab chosen by the pointer takes the keyboard to its page from wherever it was
        // outside the pages ("完成" reached by Tab), so the Space typed next presses nothing.
        QWidget *focus = focusWidget();
        if (!focus || !m_stack->isAncestorOf(focus))
            currentPage()->setFocus(Qt::MouseFocusReason);
    });
    connect(m_model, &SettingsModel::selectedTabChanged, this, [this](SettingsTab tab) { showTab(tab, true); });
    connect(m_done, &QAbstractButton::clicked, m_model, &SettingsModel::done);
    connect(m_model, &SettingsModel::dismissRequested, this, [this] { QDialog::reject(); });
    connect(m_model, &SettingsModel::restoringChanged, this, &SettingsSheet::updateEnabled);
    showTab(m_model->selectedTab(), false);
    updateEnabled();
}

QWidget *SettingsSheet::currentPage() const
{
    return m_stack->currentWidget();
}

void SettingsSheet::showTab(SettingsTab tab, bool animated)
{
    m_tabBar->setSelected(tab);
    QWidget *page = m_built.value(tab);
    if (!page) {
        const PageFactory factory = m_factories.value(tab);
        page = factory ? factory(m_stack) : settingsSheetEmptyPage(m_stack);
        m_wheelGuard->guard(page);
        m_built.insert(tab, page);
        m_stack->addWidget(page);
    }
    QWidget *left = m_stack->currentWidget();
    // The page left is drawn as it looked, mid-fade included, before the new one shows.
    const QPixmap snapshot = animated && left && left != page && isVisible() ? grabStack() : QPixmap();
    // The sheet opens with the focus on its page, never on "完成", so a Space or Return typed
    // next presses nothing; only Tab reaches a button. A page chosen later takes the focus of
    // the page left on a holder of its own (DSHiddenFocus), not on one of its buttons.
    if (!focusWidget())
        page->setFocus(Qt::OtherFocusReason);
    m_stack->setCurrentWidget(page);
    if (snapshot.isNull())
        return;
    // The picture just taken holds the fade under way; it gives way to the new one.
    if (m_fade)
        m_fade->finish();
    m_fade = DSTransitionOverlay::crossFade(m_stack, snapshot, DS::Anims::contentFade());
}

QPixmap SettingsSheet::grabStack()
{
    // Drawn by the sheet, so its background and a fade still under way are in the picture.
    return grab(QRect(m_stack->mapTo(this, QPoint()), m_stack->size()));
}

void SettingsSheet::updateEnabled()
{
    const bool restoring = m_model->isRestoring();
    DSFocusKeeper::setEnabled(*m_content, !restoring);
    DSFocusKeeper::setEnabled(*m_done, !restoring && !m_model->isInstalling());
}

void SettingsSheet::reject()
{
    if (!m_model->canDismiss())
        return;
    QDialog::reject();
}

void SettingsSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_model->appeared();
}

void SettingsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DS::Colors::appBackground());
}
