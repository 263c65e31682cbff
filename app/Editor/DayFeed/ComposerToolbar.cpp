#include "Editor/DayFeed/ComposerToolbar.h"

#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSTintedToolbarButtonStyle.h"
#include "Editor/DayFeed/ComposerAIPopover.h"
#include "Editor/DayFeed/ComposerFontSizePopover.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerSaveStatusView.h"
#include "Editor/DayFeed/ComposerSendButton.h"
#include "Editor/DayFeed/MarkdownCheatsheetButton.h"
#include "Editor/DayFeed/RecordingToolbarLabel.h"
#include "Editor/ViewModel/DayViewModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr qreal symbolSize = 13;

} // namespace

ComposerToolbar::ComposerToolbar(ComposerModel &model, std::function<qreal()> bodyFontSize, QWidget *parent)
    : QWidget(parent), m_model(model), m_bodyFontSize(std::move(bodyFontSize))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    m_undo = toolbarButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("撤销 Ctrl+Z"));
    m_redo = toolbarButton(QStringLiteral("arrow.uturn.forward"), QStringLiteral("重做 Shift+Ctrl+Z"));
    m_bold = new DSButton(std::make_unique<DSTintedToolbarButtonStyle>(
                              [this] { return m_cursorInBold ? DS::Colors::accent() : DS::Colors::secondaryText(); }),
                          this);
    m_bold->setSymbol(QStringLiteral("bold"), symbolSize);
    m_bold->setToolTip(QStringLiteral("粗体 Ctrl+B（再按一次取消）"));
    m_fontSize = toolbarButton(QStringLiteral("textformat"), QStringLiteral("选中文字改字号"));
    m_cheatsheet = new MarkdownCheatsheetButton(this);
    m_cheatsheet->setToolTip(
        QStringLiteral("Markdown 速查表（Ctrl+B 加粗、Ctrl+I 斜体、Ctrl+K 链接、Alt+Ctrl+1/2/3 标题）"));
    m_attach = toolbarButton(QStringLiteral("photo.on.rectangle"), QStringLiteral("添加图片"));
    if (RecordingController *controller = model.recordingController())
        m_record = new RecordingToolbarLabel(controller, this);
    m_videoDiary = toolbarButton(QStringLiteral("book.closed"), QStringLiteral("视频日记"));
    m_ai = toolbarButton(QStringLiteral("sparkles"), {});
    m_aiSpinner = new DSSpinner(12, m_ai);
    m_aiSpinner->hide();
    m_focus = new DSButton(std::make_unique<DSToolbarButtonStyle>(false), this);
    m_charCount = new QLabel(this);
    m_charCount->setFont(DS::Fonts::ui(11));
    m_saveStatus = new ComposerSaveStatusView(this);
    m_send = new ComposerSendButton(this);

    for (QWidget *control :
         std::initializer_list<QWidget *>{m_undo, m_redo, m_bold, m_fontSize, m_cheatsheet, m_attach})
        row->addWidget(control);
    if (m_record)
        row->addWidget(m_record);
    row->addWidget(m_videoDiary);
    row->addWidget(m_ai);
    row->addStretch(1);
    for (QWidget *control : std::initializer_list<QWidget *>{m_focus, m_charCount, m_saveStatus, m_send})
        row->addWidget(control);
    // A click on a control leaves the keys with the editor.
    for (int i = 0; i < row->count(); ++i) {
        if (QWidget *control = row->itemAt(i)->widget())
            control->setFocusPolicy(Qt::NoFocus);
    }

    connect(m_undo, &QAbstractButton::clicked, this, &ComposerToolbar::undoRequested);
    connect(m_redo, &QAbstractButton::clicked, this, &ComposerToolbar::redoRequested);
    connect(m_bold, &QAbstractButton::clicked, this, &ComposerToolbar::boldRequested);
    connect(m_fontSize, &QAbstractButton::clicked, this, &ComposerToolbar::openFontSizePopover);
    connect(m_cheatsheet, &MarkdownCheatsheetButton::snippetRequested, this, &ComposerToolbar::snippetRequested);
    connect(m_attach, &QAbstractButton::clicked, this, &ComposerToolbar::attachRequested);
    connect(m_videoDiary, &QAbstractButton::clicked, this, &ComposerToolbar::videoDiaryRequested);
    connect(m_ai, &QAbstractButton::clicked, &model, &ComposerModel::clickAIButton);
    connect(&model, &ComposerModel::aiPopoverRequested, this, &ComposerToolbar::openAIPopover);
    connect(m_focus, &QAbstractButton::clicked, this, &ComposerToolbar::focusWritingToggleRequested);
    connect(m_send, &QAbstractButton::clicked, &model, &ComposerModel::submitMemo);
    DayViewModel *viewModel = &model.viewModel();
    connect(viewModel, &DayViewModel::saveStateChanged, m_saveStatus, [this, viewModel] {
        m_saveStatus->setState(viewModel->saveState());
        fitInformation();
    });
    m_saveStatus->setState(viewModel->saveState());
    refresh();
}

QSize ComposerToolbar::minimumSizeHint() const
{
    // The controls' own least width. The count and the save state never widen the row (they
    // show where the controls leave room), and the record button counts as wide as while
    // recording, so a recording that starts finds its room already there.
    QSize least = QWidget::minimumSizeHint();
    least.rwidth() -= shownInformationWidth();
    if (m_record)
        least.rwidth() += std::max(0, m_record->recordingWidth() - leastWidthOf(m_record));
    return least;
}

int ComposerToolbar::leastWidthOf(QWidget *control) const
{
    QLayout *row = layout();
    return row->itemAt(row->indexOf(control))->minimumSize().width();
}

int ComposerToolbar::shownInformationWidth() const
{
    const int spacing = layout()->spacing();
    int width = 0;
    for (QWidget *information : {static_cast<QWidget *>(m_saveStatus), static_cast<QWidget *>(m_charCount)}) {
        if (!information->isHidden())
            width += leastWidthOf(information) + spacing;
    }
    return width;
}

void ComposerToolbar::fitInformation()
{
    // The save state first, then the count, each while the room the controls leave holds it.
    const int spacing = layout()->spacing();
    int room = width() - (QWidget::minimumSizeHint().width() - shownInformationWidth());
    const auto fits = [&room, spacing](bool wanted, QWidget *information) {
        const int needs = information->sizeHint().width() + spacing;
        if (!wanted || room < needs)
            return false;
        room -= needs;
        return true;
    };
    const bool status = fits(m_saveStatus->hasStatus(), m_saveStatus);
    const bool count = fits(m_model.inputCharCount() >= 1, m_charCount);
    m_saveStatus->setVisible(status);
    m_charCount->setVisible(count);
}

bool ComposerToolbar::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // A control that changed its size (the record button's time) changes the room left.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
        fitInformation();
    return handled;
}

DSButton *ComposerToolbar::toolbarButton(const QString &symbol, const QString &help)
{
    auto *button = new DSButton(std::make_unique<DSToolbarButtonStyle>(false), this);
    button->setSymbol(symbol, symbolSize);
    button->setToolTip(help);
    return button;
}

void ComposerToolbar::setCursorInBold(bool inside)
{
    if (inside == m_cursorInBold)
        return;
    m_cursorInBold = inside;
    m_bold->update();
}

void ComposerToolbar::refresh()
{
    m_ai->setVisible(m_model.isAIAvailable());
    const bool processing = m_model.isAIProcessing();
    m_ai->setEnabled(!processing);
    m_ai->setSymbol(processing ? QString() : QStringLiteral("sparkles"), symbolSize);
    m_aiSpinner->setVisible(processing);
    m_aiSpinner->move((m_ai->sizeHint().width() - m_aiSpinner->width()) / 2,
                      (m_ai->sizeHint().height() - m_aiSpinner->height()) / 2);
    m_ai->setToolTip(m_model.aiButtonHelp());
    if (m_aiPopover)
        m_aiPopover->setError(m_model.aiError());

    const bool focusMode = m_model.isFocusWritingMode();
    static_cast<DSToolbarButtonStyle &>(m_focus->buttonStyle()).setActive(focusMode);
    m_focus->styleChanged();
    m_focus->setSymbol(focusMode ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                 : QStringLiteral("arrow.up.left.and.arrow.down.right"),
                       symbolSize);
    m_focus->setToolTip(focusMode ? QStringLiteral("显示时间线") : QStringLiteral("专注输入"));

    const int count = m_model.inputCharCount();
    m_charCount->setText(QString::number(count) + QStringLiteral(" 字"));
    QPalette colors = m_charCount->palette();
    colors.setColor(QPalette::WindowText, DS::Colors::tertiaryText());
    m_charCount->setPalette(colors);

    m_send->setReady(m_model.isReadyToSend());
    m_send->setEnabled(m_model.canSubmit());
    fitInformation();
}

void ComposerToolbar::openFontSizePopover()
{
    if (!m_fontSizePopover) {
        m_fontSizePopover = new ComposerFontSizePopover(m_fontSize);
        connect(m_fontSizePopover, &ComposerFontSizePopover::applyRequested, this, &ComposerToolbar::fontSizeRequested);
    }
    m_fontSizePopover->setValue(m_bodyFontSize());
    m_fontSizePopover->showBelowAnchor();
}

ComposerPopover *ComposerToolbar::cheatsheetPopover() const
{
    return m_cheatsheet->sheet();
}

bool ComposerToolbar::isCheatsheetShown() const
{
    return m_cheatsheet->isSheetShown();
}

void ComposerToolbar::openAIPopover()
{
    if (!m_aiPopover) {
        m_aiPopover = new ComposerAIPopover(m_ai);
        connect(m_aiPopover, &ComposerAIPopover::actionChosen, &m_model, &ComposerModel::performAI);
    }
    m_aiPopover->setError(m_model.aiError());
    m_aiPopover->showBelowAnchor();
}
