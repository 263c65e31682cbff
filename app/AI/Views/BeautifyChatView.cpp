/*
 * Builds the rewrite sheet around one model that it owns and that the result panel, the chat panel
 * and the toolbar share. The caller's two functions go into the model as callbacks: a toolbar
 * button calls the model, and the model calls the function. The model's signals come back to
 * refreshToolbar(), which shows the progress and enables "应用".
 */
#include "AI/Views/BeautifyChatView.h"

#include "AI/Views/BeautifyChatPanel.h"
#include "AI/Views/BeautifyResultPanel.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFocusKeeper.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

BeautifyChatView::BeautifyChatView(const QString &originalText, const AIConfig &aiConfig,
                                   std::function<void(const QString &newText)> onApply, std::function<void()> onCancel,
                                   QWidget *parent, BeautifyChatModel::Environment environment)
    : QDialog(parent)
{
    // Must exist before the rest: buildToolbar() connects the buttons to it, and both panels take
    // a reference to it.
    m_model = new BeautifyChatModel(originalText, aiConfig, {std::move(onApply), std::move(onCancel)},
                                    std::move(environment), this);
    setWindowTitle(QStringLiteral("AI 美化"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sheetSize);
    DS::Widgets::useSheetColors(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildToolbar());
    column->addWidget(DS::Widgets::separator(this));
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // Dragging the handle cannot hide a half; each stops at its minimum width, set below to 300
    // and 200.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(1);
    DSThemeChange::setStyleSheet(*m_splitter, [] {
        return QStringLiteral("QSplitter::handle { background: %1; }")
            .arg(DS::Colors::separator().name(QColor::HexArgb));
    });
    m_result = new BeautifyResultPanel(*m_model, m_splitter);
    m_result->setMinimumWidth(300);
    m_chat = new BeautifyChatPanel(*m_model, m_splitter);
    m_chat->setMinimumWidth(200);
    m_splitter->addWidget(m_result);
    m_splitter->addWidget(m_chat);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    // 460 + 290 makes 750, the sheet's full width; the splitter fits the sizes to the space left
    // beside its one-pixel handle.
    m_splitter->setSizes({460, 290});
    column->addWidget(m_splitter, 1);

    // canApply() depends on both the result and the busy flag. After a successful turn
    // resultChanged comes while the flag is still set, so "应用" becomes available at the
    // processingChanged that follows.
    connect(m_model, &BeautifyChatModel::processingChanged, this, &BeautifyChatView::refreshToolbar);
    connect(m_model, &BeautifyChatModel::resultChanged, this, &BeautifyChatView::refreshToolbar);
    // Hides the progress before the sheet is first shown; otherwise it would appear together with
    // its parent.
    refreshToolbar();
    // The sheet opens in its instruction field, not on the first control of its chain,
    // "取消", which a stray Space would press.
    m_chat->inputField()->setFocus(Qt::OtherFocusReason);
}

QWidget *BeautifyChatView::buildToolbar()
{
    auto *toolbar = new QWidget(this);
    auto *row = new QHBoxLayout(toolbar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(12);
    row->addWidget(DS::Widgets::plainLabel(QStringLiteral("AI 美化"), DS::Fonts::ui(13, QFont::Medium),
                                           &DS::Colors::secondaryText, toolbar));
    row->addStretch(1);

    // One container for spinner and label, so a single setVisible() switches both. It sits between
    // the stretch and the buttons: when it hides, the stretch takes its space and the buttons do
    // not move.
    m_progress = new QWidget(toolbar);
    auto *progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(6);
    progressRow->addWidget(new DSSpinner(12, m_progress, &DS::Colors::secondaryText));
    progressRow->addWidget(DS::Widgets::plainLabel(QStringLiteral("AI 处理中..."), DS::Fonts::ui(11),
                                                   &DS::Colors::secondaryText, m_progress));
    row->addWidget(m_progress);

    m_cancel = DS::Widgets::textButton(QStringLiteral("取消"), &DS::Colors::secondaryText, toolbar);
    row->addWidget(m_cancel);
    m_apply = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), toolbar);
    m_apply->setText(QStringLiteral("应用"));
    m_apply->setFont(DS::Fonts::ui(13));
    m_apply->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_apply);

    // Stays enabled during a turn. The click itself only runs the caller's function; a running
    // request is cancelled when the sheet is destroyed and its model with it.
    connect(m_cancel, &DSButton::clicked, m_model, &BeautifyChatModel::cancel);
    connect(m_apply, &DSButton::clicked, m_model, &BeautifyChatModel::apply);
    return toolbar;
}

void BeautifyChatView::refreshToolbar()
{
    m_progress->setVisible(m_model->isProcessing());
    DSFocusKeeper::setEnabled(*m_apply, m_model->canApply());
}
