/*
 * Builds the popup panel around a poster image and keeps it in step with its model. The
 * constructor stacks a title row, a waiting panel, a scrolling preview and an action row, and
 * refresh() carries the model's state into them on each changed() signal. Showing the panel asks
 * the model to render; the model signals once at the start, then again with an image or a failure.
 * Each refresh also fits the panel's size again, because its height follows the picture.
 */
#include "Editor/Sharing/MemoShareCard.h"

#include "Core/Models/Memo.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSPopupBody.h"
#include "DesignSystem/DSPopupPlacement.h"
#include "DesignSystem/DSPrimaryButtonStyle.h"
#include "DesignSystem/DSSpinner.h"
#include "DesignSystem/DSThemeChange.h"
#include "DesignSystem/DSToolbarButtonStyle.h"
#include "Editor/MarkdownViews/PlainLabel.h"
#include "Editor/Sharing/MemoImageExporter.h"
#include "Editor/Sharing/MemoShareCardModel.h"
#include "Editor/Sharing/ShareCardCopiedLabel.h"
#include "Editor/Sharing/ShareCardPreview.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int padding = 16;
constexpr int spacing = 12;
constexpr int waitingHeight = 160;

QString statusText(const MemoShareCardModel &model)
{
    // Too tall is also a failure, so it is asked first; the other way round its own text would
    // never appear.
    if (model.isTooTall())
        return QStringLiteral("内容过长，无法生成卡片");
    return model.hasFailed() ? QStringLiteral("卡片生成失败") : QStringLiteral("正在生成卡片…");
}

} // namespace

MemoShareCard::MemoShareCard(const MemoImageContent &content, TimerKit::Scheduler scheduler, QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint),
      m_model(new MemoShareCardModel(content, std::move(scheduler), this))
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    DSThemeChange::setColor(*this, QPalette::Window, &DS::Colors::elevatedBackground);
    // The box line: the panel floats over the window without a shadow of its own.
    DSThemeChange::setColor(*this, QPalette::WindowText, &DS::Colors::border);

    QWidget *body = DSPopupBody::fill(*this);
    body->setFixedWidth(cardWidth - 2 * frameWidth());
    auto *layout = new QVBoxLayout(body);
    // Padding counts from the panel's outer edge, so the frame comes off it: with a 1 pixel line
    // the body is 358 wide and the inset 15, which leaves 328, the same as cardWidth - 2 * padding
    // in the preview area.
    const int inset = padding - frameWidth();
    layout->setContentsMargins(inset, inset, inset, inset);
    layout->setSpacing(spacing);
    layout->addWidget(makeTitleRow());
    layout->addWidget(makeWaitingPanel());
    layout->addWidget(makePreviewArea());
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    DSThemeChange::setColor(*divider, QPalette::Window, &DS::Colors::separator);
    layout->addWidget(divider);
    layout->addWidget(makeActionRow());

    // Connected and run after the rows are made, because refresh() uses their widgets without
    // checking them. This first call shows the waiting state: the model counts as rendering from
    // its construction.
    connect(m_model, &MemoShareCardModel::changed, this, &MemoShareCard::refresh);
    refresh();
    // The poster is drawn in the theme's colours.
    DSThemeChange::onChange(*this, [this] {
        // A hidden card can skip this, since showEvent() renders anyway.
        if (isVisible())
            m_model->render();
    });
}

MemoShareCard *MemoShareCard::open(const Memo &memo, const QDate &date, QWidget *anchor, QWidget *owner)
{
    const MemoImageContent content{MemoImageExporter::exportText(memo), date, memo.time, memo.tags,
                                   MemoImageStyle::poster};
    auto *card = new MemoShareCard(content, TimerKit::mainThreadScheduler(), owner);
    // The card goes away by itself after closing, so a caller must not keep the returned pointer
    // beyond closed().
    card->setAttribute(Qt::WA_DeleteOnClose);
    card->showAnchored(anchor);
    return card;
}

QWidget *MemoShareCard::makeTitleRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new PlainLabel(QStringLiteral("分享卡片"), DS::Fonts::ui(13, QFont::DemiBold), &DS::Colors::primaryText, row));
    layout->addStretch();
    auto *close = new DSButton(std::make_unique<DSToolbarButtonStyle>(false), row);
    close->setSymbol(QStringLiteral("xmark"), 10);
    close->setLabelColor(&DS::Colors::secondaryText);
    close->setToolTip(QStringLiteral("关闭"));
    connect(close, &DSButton::clicked, this, [this] {
        // Looked up at the click, so setOnClose() may be called after construction.
        if (m_onClose)
            m_onClose();
        this->close();
    });
    layout->addWidget(close);
    return row;
}

QWidget *MemoShareCard::makeWaitingPanel()
{
    m_waiting = new QWidget(this);
    m_waiting->setFixedHeight(waitingHeight);
    auto *layout = new QVBoxLayout(m_waiting);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // This stretch and the one below keep the content centred in the fixed height, also when a
    // failure hides the spinner and leaves the text alone.
    layout->addStretch();
    m_progress = new DSSpinner(16, m_waiting, &DS::Colors::secondaryText);
    layout->addWidget(m_progress, 0, Qt::AlignHCenter);
    // Starts empty; refresh() sets the text.
    m_status = new PlainLabel(QString(), DS::Fonts::ui(12), &DS::Colors::secondaryText, m_waiting);
    layout->addWidget(m_status, 0, Qt::AlignHCenter);
    layout->addStretch();
    return m_waiting;
}

QWidget *MemoShareCard::makePreviewArea()
{
    m_previewArea = new QScrollArea(this);
    m_previewArea->setFrameShape(QFrame::NoFrame);
    m_previewArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_previewArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_previewArea->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_previewArea->viewport()->setAutoFillBackground(false);
    m_previewArea->setFixedWidth(cardWidth - 2 * padding);
    m_preview = new ShareCardPreview;
    m_preview->setAutoFillBackground(false);
    // The scroll area takes ownership of the preview, which is why it was made without a parent.
    // The area does not resize its widget by default, so refresh() has to give the preview its
    // size.
    m_previewArea->setWidget(m_preview);
    return m_previewArea;
}

QWidget *MemoShareCard::makeActionRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    m_copied = new ShareCardCopiedLabel(row);
    layout->addWidget(m_copied);
    layout->addStretch();

    m_copyButton = new DSButton(std::make_unique<DSPrimaryButtonStyle>(), row);
    m_copyButton->setText(QStringLiteral("复制卡片"));
    m_copyButton->setSymbol(QStringLiteral("doc.on.doc"));
    // Goes straight to the model; the "copied" label follows through changed() and refresh().
    connect(m_copyButton, &DSButton::clicked, m_model, &MemoShareCardModel::copy);
    layout->addWidget(m_copyButton);
    return row;
}

void MemoShareCard::refresh()
{
    const bool hasImage = !m_model->image().isNull();
    // The model also signals when a rendering starts and when "copied" comes or goes. Comparing
    // cache keys skips the layout work while the picture is the same; two null images both have
    // key 0 and count as the same.
    if (m_preview->image().cacheKey() != m_model->image().cacheKey()) {
        // 360 - 2 * 16 leaves 328, and the side room comes off that.
        const qreal room = cardWidth - 2 * padding - 2 * ShareCardPreview::sideRoom;
        m_preview->setFitWidth(std::min(previewWidth, room));
        m_preview->setImage(m_model->image());
        // A poster that scrolls leaves room for the scroll bar.
        if (m_preview->sizeHint().height() > previewMaximumHeight)
            m_preview->setFitWidth(
                std::min(previewWidth, room - m_previewArea->verticalScrollBar()->sizeHint().width()));
        // Done after the last change of the fit width, since the hint depends on it.
        m_preview->resize(m_preview->sizeHint());
        // A hint of 300 gives an area of 300; a hint of 900 gives 460, and the rest scrolls.
        m_previewArea->setFixedHeight(std::min(previewMaximumHeight, m_preview->sizeHint().height()));
    }
    // The model keeps its old image until a new rendering ends, so a redraw after a theme change
    // leaves the old poster in view instead of going back to the waiting panel.
    m_previewArea->setVisible(hasImage);
    m_waiting->setVisible(!hasImage);
    m_progress->setVisible(!m_model->hasFailed());
    m_status->setText(statusText(*m_model));
    m_copyButton->setEnabled(m_model->canCopy());
    m_copied->setShown(m_model->isCopied());
    // The poster makes the card taller once it is in: it stays at its anchor, in the window.
    if (m_anchor)
        DSPopupPlacement::refit(*this);
    else
        adjustSize();
}

void MemoShareCard::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    // render() signals changed() before it returns, so refresh() already runs inside this event.
    // Each showing starts a new rendering.
    m_model->render();
}

void MemoShareCard::closeEvent(QCloseEvent *event)
{
    QFrame::closeEvent(event);
    // With WA_DeleteOnClose the deletion is deferred to the event loop, so slots connected to
    // closed() can still use the card.
    Q_EMIT closed();
}

void MemoShareCard::showAnchored(QWidget *anchor)
{
    // Set before the popup is shown: showing it leads to refresh(), which fits the card to its
    // anchor only if there is one. The pointer turns null when the anchor is destroyed, and
    // refresh() then just adjusts the size.
    m_anchor = anchor;
    DSPopupPlacement::show(*this, *anchor,
                           {DSPopupPlacement::Side::below, DSPopupPlacement::Alignment::centre, 6, true});
}
