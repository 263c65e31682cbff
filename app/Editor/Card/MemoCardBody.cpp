#include "Editor/Card/MemoCardBody.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSIcons.h"
#include "Editor/Card/MemoCardLabelButton.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/MemoLinkChip.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using DS::Colors::withOpacity;

namespace {

// A fixed-size label for a symbol.
QLabel *symbolLabel(int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setFixedSize(size, size);
    return label;
}

// The original text on a soft rounded background, selectable.
class OriginalTextLabel : public PlainLabel {
public:
    using PlainLabel::PlainLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(DS::Colors::controlBackground(), 0.5));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.end();
        PlainLabel::paintEvent(event);
    }
};

} // namespace

MemoCardBody::MemoCardBody(MemoCardModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const double bodySize = model->inputs().displayConfig.bodyFontSize;

    // Empty body.
    m_placeholder = new QWidget(this);
    auto *placeholderRow = new QHBoxLayout(m_placeholder);
    placeholderRow->setContentsMargins(0, 0, 0, 0);
    placeholderRow->setSpacing(6);
    m_placeholderSymbol = symbolLabel(11, m_placeholder);
    placeholderRow->addWidget(m_placeholderSymbol);
    m_placeholderText = new PlainLabel(QStringLiteral("空笔记"), DS::Fonts::reading(bodySize), QColor(), m_placeholder);
    placeholderRow->addWidget(m_placeholderText);
    placeholderRow->addStretch(1);
    outer->addWidget(m_placeholder);

    m_content = new QWidget(this);
    auto *stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    outer->addWidget(m_content);

    m_text = new MarkdownTextView(QString(), {}, m_content);
    stack->addWidget(m_text);

    m_chipsRow = new QWidget(m_content);
    m_chipsLayout = new QHBoxLayout(m_chipsRow);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(5);
    m_chipsLayout->addStretch(1);
    stack->addWidget(m_chipsRow);

    m_aiMarker = new QWidget(m_content);
    auto *markerRow = new QHBoxLayout(m_aiMarker);
    markerRow->setContentsMargins(0, 0, 0, 0);
    markerRow->setSpacing(3);
    m_markerSymbol = symbolLabel(9, m_aiMarker);
    markerRow->addWidget(m_markerSymbol);
    m_markerText = new PlainLabel(QStringLiteral("AI 美化"), DS::Fonts::ui(10), QColor(), m_aiMarker);
    markerRow->addWidget(m_markerText);
    markerRow->addStretch(1);
    stack->addWidget(m_aiMarker);

    MemoCardLabelButton::Look expandLook;
    expandLook.font = DS::Fonts::ui(12, QFont::Medium);
    expandLook.textColor = [] { return DS::Colors::accent(); };
    expandLook.capsule = [](bool hovered) { return withOpacity(DS::Colors::accent(), hovered ? 0.14 : 0.08); };
    expandLook.padding = QMargins(8, 4, 8, 4);
    m_expand = new MemoCardLabelButton(expandLook, m_content);
    connect(m_expand, &QAbstractButton::clicked, m_model, &MemoCardModel::toggleBodyExpanded);
    stack->addWidget(m_expand, 0, Qt::AlignLeft);

    MemoCardLabelButton::Look toggleLook;
    toggleLook.leadingSymbol = QStringLiteral("doc.text");
    toggleLook.font = DS::Fonts::ui(11);
    toggleLook.textColor = [] { return DS::Colors::tertiaryText(); };
    toggleLook.padding = QMargins(0, 2, 0, 0);
    m_originalToggle = new MemoCardLabelButton(toggleLook, m_content);
    m_originalToggle->setText(QStringLiteral("查看原文"));
    connect(m_originalToggle, &QAbstractButton::clicked, m_model, &MemoCardModel::toggleOriginalText);
    stack->addWidget(m_originalToggle, 0, Qt::AlignLeft);

    m_original = new OriginalTextLabel(QString(), DS::Fonts::ui(11), QColor(), m_content);
    m_original->setWordWrap(true);
    m_original->setMargin(8);
    m_original->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stack->addWidget(m_original);
    applyTheme();
}

void MemoCardBody::applyTheme()
{
    m_theme = DS::Theme::current();
    const qreal ratio = devicePixelRatioF();
    const QColor tertiary = DS::Colors::tertiaryText();
    m_placeholderSymbol->setPixmap(
        DS::Icons::tinted(QStringLiteral("text.alignleft"), QSize(11, 11), withOpacity(tertiary, 0.5), ratio));
    m_placeholderText->setColor(tertiary);
    const QColor marker = withOpacity(tertiary, 0.6);
    m_markerSymbol->setPixmap(DS::Icons::tinted(QStringLiteral("sparkles"), QSize(9, 9), marker, ratio));
    m_markerText->setColor(marker);
    m_original->setColor(tertiary);
}

QList<MemoLinkChip *> MemoCardBody::linkChips() const
{
    return m_chipsRow->findChildren<MemoLinkChip *>(Qt::FindDirectChildrenOnly);
}

int MemoCardBody::heightForWidth(int width) const
{
    // The empty-body placeholder does not depend on the width.
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : layout()->totalSizeHint().height();
}

void MemoCardBody::refresh()
{
    const MemoCardModel &model = *m_model;
    if (DS::Theme::current() != m_theme)
        applyTheme();
    const bool empty = model.isBodyEmpty();
    m_placeholder->setVisible(empty);
    m_content->setVisible(!empty);
    if (empty)
        return;

    MarkdownRenderOptions options;
    options.baseFontSize = model.inputs().displayConfig.bodyFontSize;
    options.highlightKeyword = model.highlightKeyword();
    if (!(m_text->options() == options))
        m_text->setOptions(options);
    m_text->setText(model.displayText());

    refreshLinkChips();
    m_aiMarker->setVisible(model.showsAIMarker());

    const bool expanded = model.isBodyExpanded();
    m_expand->setVisible(model.isCollapsible());
    m_expand->setText(expanded ? QStringLiteral("收起") : QStringLiteral("展开全文"));
    m_expand->setToolTip(expanded ? QStringLiteral("收起（或按 Esc）") : QStringLiteral("展开全文"));
    m_expand->setTrailingSymbol(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));

    const bool hasOriginal = model.originalText().has_value();
    m_originalToggle->setVisible(hasOriginal);
    m_originalToggle->setTrailingSymbol(model.showOriginalText() ? QStringLiteral("chevron.up")
                                                                 : QStringLiteral("chevron.down"));
    m_original->setVisible(hasOriginal && model.showOriginalText());
    if (hasOriginal && m_original->text() != *model.originalText())
        m_original->setText(*model.originalText());
}

void MemoCardBody::refreshLinkChips()
{
    const QList<DetectedLink> links =
        m_model->showsLinkChips() ? m_model->detectedLinks().mid(0, maxLinkChips) : QList<DetectedLink>();
    m_chipsRow->setVisible(!links.isEmpty());
    if (links == m_chipLinks)
        return;
    m_chipLinks = links;
    qDeleteAll(linkChips());
    int index = 0;
    for (const DetectedLink &link : links)
        m_chipsLayout->insertWidget(index++, new MemoLinkChip(link, m_chipsRow));
}
