/*
 * Stacks a page with the original text and a page with the rendered result, and picks between them
 * by whether the model's result is empty. The original text is read once while its page is built;
 * the result and the copy button follow the model's signals. Pressing the copy button only calls
 * the model, and the button changes its look when the model reports the copied state back.
 */
#include "AI/Views/BeautifyResultPanel.h"

#include "AI/Views/BeautifyChatModel.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPlainButtonStyle.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "DesignSystem/DSWidgets.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A vertical scroller over `content`, which fills its width.
QScrollArea *beautifyResultScroller(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width, and with the horizontal bar off it has to wrap its
    // text to stay readable.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content, whatever parent it was created with.
    scroll->setWidget(content);
    // setWidget() turns the filling on; the sheet's background shows through.
    content->setAutoFillBackground(false);
    return scroll;
}

} // namespace

BeautifyResultPanel::BeautifyResultPanel(BeautifyChatModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);
    // Both pages must exist before the first refresh, which fills the result view and the copy
    // button and chooses a page.
    m_originalPage = buildOriginalPage();
    m_pages->addWidget(m_originalPage);
    m_resultPage = buildResultPage();
    m_pages->addWidget(m_resultPage);

    connect(&m_model, &BeautifyChatModel::resultChanged, this, &BeautifyResultPanel::refreshResult);
    connect(&m_model, &BeautifyChatModel::copiedChanged, this, &BeautifyResultPanel::refreshCopy);
    // The signals report changes only, so these two calls bring in the state the model already
    // has, such as a result from before the panel was made.
    refreshResult();
    refreshCopy();
}

bool BeautifyResultPanel::showsResult() const
{
    return m_pages->currentWidget() == m_resultPage;
}

QWidget *BeautifyResultPanel::buildOriginalPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    column->addWidget(DS::Widgets::plainLabel(QStringLiteral("原始内容"), DS::Fonts::ui(11, QFont::Medium),
                                              &DS::Colors::tertiaryText, page));
    // Nothing in this class sets this text again, so the page shows the original as it was at
    // construction.
    m_original =
        DS::Widgets::plainLabel(m_model.originalText(), DS::Fonts::reading(16), &DS::Colors::primaryText, page);
    m_original->setWordWrap(true);
    m_original->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_original->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_original->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *content = new QWidget(page);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(m_original);
    // The stretch takes the spare height, so a short text stays at the top.
    contentColumn->addStretch(1);
    column->addWidget(beautifyResultScroller(content, page), 1);
    return page;
}

QWidget *BeautifyResultPanel::buildResultPage()
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 0);
    header->addWidget(DS::Widgets::plainLabel(QStringLiteral("美化结果"), DS::Fonts::ui(11, QFont::Medium),
                                              &DS::Colors::tertiaryText, page));
    header->addStretch(1);
    // The style asks the model for the colour through this callback instead of storing one, so the
    // accent colour follows copied() by itself. It captures the model, which must outlive the
    // button.
    m_copy = new DSButton(std::make_unique<DSPlainButtonStyle>([model = &m_model] {
                              return model->copied() ? DS::Colors::accent() : DS::Colors::secondaryText();
                          }),
                          page);
    m_copy->setCursor(Qt::PointingHandCursor);
    header->addWidget(m_copy);
    column->addLayout(header);

    MarkdownRenderOptions options;
    options.baseFontSize = 14;
    options.isStaticImage = false;
    options.staticImageContentWidth = 600;
    // The view starts empty; refreshResult() gives it the first non-empty result.
    m_result = new MarkdownTextView(QString(), options, page);
    auto *content = new QWidget(page);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(16, 16, 16, 16);
    contentColumn->addWidget(m_result);
    contentColumn->addStretch(1);
    column->addWidget(beautifyResultScroller(content, page), 1);

    connect(m_copy, &DSButton::clicked, &m_model, &BeautifyChatModel::copyResult);
    return page;
}

void BeautifyResultPanel::refreshResult()
{
    const QString &result = m_model.beautified();
    // The text is set before the page is switched, so the result page does not come up with an
    // older result. An empty result leaves the old text in the view and only returns to the
    // original page.
    if (!result.isEmpty())
        m_result->setText(result);
    m_pages->setCurrentWidget(result.isEmpty() ? m_originalPage : m_resultPage);
}

const DS::Animation &BeautifyResultPanel::copyAnimation()
{
    static const DS::Animation animation = DS::Animation::easeInOut(std::chrono::milliseconds(150));
    return animation;
}

void BeautifyResultPanel::refreshCopy()
{
    const bool copied = m_model.copied();
    // The check mark and the copy symbol cross-fade, colour and all.
    DSTransitionOverlay::crossFade(m_copy, copyAnimation());
    m_copy->setSymbol(copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), 11);
    m_copy->setToolTip(copied ? QStringLiteral("已复制") : QStringLiteral("复制美化结果"));
    // The colour comes from the style's callback, where no setter signals a change, so a repaint
    // is requested.
    m_copy->update();
}
