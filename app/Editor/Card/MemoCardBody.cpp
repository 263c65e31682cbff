/*
 * Lays out a memo's body from the model: either the empty-body placeholder or a content stack of
 * text, chips, marker and buttons. The constructor builds the text view and the chips row, and
 * refresh() makes the other widgets the first time they are needed, then shows, hides and updates
 * them on later passes. Clicks go to the model and change nothing here directly; the widgets catch
 * up when refresh() next runs. Since rows can be made in any sequence, placeInStack() puts each
 * one in its place by rank.
 */
#include "Editor/Card/MemoCardBody.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSMotion.h"
#include "DesignSystem/DSWidgets.h"
#include "Editor/Card/MemoCardLabelButton.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Card/MemoLinkChip.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSizePolicy>
#include <QVBoxLayout>

using DS::Colors::withOpacity;

namespace {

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
        // The base class paints the text on this same widget, and a widget takes one active
        // painter at a time, so this one has to end first.
        painter.end();
        PlainLabel::paintEvent(event);
    }
};

} // namespace

// The outer layout holds the content and, once made, the placeholder; refresh() shows one of the
// two.
MemoCardBody::MemoCardBody(MemoCardModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);

    m_content = new QWidget(this);
    m_stack = new QVBoxLayout(m_content);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->setSpacing(6);
    m_outer->addWidget(m_content);

    m_text = new MarkdownTextView(QString(), {}, m_content);
    placeInStack(m_text, Rank::text);

    m_chipsRow = new QWidget(m_content);
    m_chipsLayout = new QHBoxLayout(m_chipsRow);
    m_chipsLayout->setContentsMargins(0, 0, 0, 0);
    m_chipsLayout->setSpacing(5);
    // The closing stretch keeps the chips to the left; refreshLinkChips() inserts them in front of
    // it.
    m_chipsLayout->addStretch(1);
    placeInStack(m_chipsRow, Rank::chips);
}

// The rows only some bodies show are made when first needed, so that a plain card builds
// few widgets.
void MemoCardBody::placeInStack(QWidget *widget, Rank rank, Qt::Alignment alignment)
{
    // The rank is stored on the widget itself, so later calls can compare against the rows already
    // in the layout.
    widget->setProperty("stackRank", int(rank));
    // Walks past the rows of lower rank and stops at the first that is not lower. With text (0),
    // chips (1) and the original toggle (4) in place, the marker (2) passes two rows and goes in
    // at index 2, ahead of the toggle.
    int index = 0;
    while (index < m_stack->count() && m_stack->itemAt(index)->widget()
           && m_stack->itemAt(index)->widget()->property("stackRank").toInt() < int(rank))
        ++index;
    m_stack->insertWidget(index, widget, 0, alignment);
}

// Belongs to the outer layout and not to the content stack, because refresh() hides the whole
// content when the body is empty.
void MemoCardBody::makePlaceholder()
{
    m_placeholder = new QWidget(this);
    auto *row = new QHBoxLayout(m_placeholder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(DS::Widgets::symbolLabel(
        QStringLiteral("text.alignleft"), 11, [] { return withOpacity(DS::Colors::tertiaryText(), 0.5); },
        m_placeholder));
    auto *text =
        new PlainLabel(QStringLiteral("空笔记"), DS::Fonts::reading(m_model->inputs().displayConfig.bodyFontSize),
                       &DS::Colors::tertiaryText, m_placeholder);
    // The card asks its rows for their height at a width, and a layout none of whose rows
    // answers one gives none: the body would get no height at all. The label answers its
    // one line at any width, as the rendered body answers its text.
    QSizePolicy policy = text->sizePolicy();
    policy.setHeightForWidth(true);
    text->setSizePolicy(policy);
    row->addWidget(text);
    row->addStretch(1);
    m_outer->insertWidget(0, m_placeholder);
}

void MemoCardBody::makeAIMarker()
{
    m_aiMarker = new QWidget(m_content);
    auto *row = new QHBoxLayout(m_aiMarker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    const auto markerColor = [] { return withOpacity(DS::Colors::tertiaryText(), 0.6); };
    row->addWidget(DS::Widgets::symbolLabel(QStringLiteral("sparkles"), 9, markerColor, m_aiMarker));
    row->addWidget(new PlainLabel(QStringLiteral("AI 美化"), DS::Fonts::ui(10), markerColor, m_aiMarker));
    row->addStretch(1);
    placeInStack(m_aiMarker, Rank::aiMarker);
}

// Made without a label or arrow: both depend on whether the body is expanded, and refresh() sets
// them in the same pass.
void MemoCardBody::makeExpandButton()
{
    MemoCardLabelButton::Look look;
    look.font = DS::Fonts::ui(12, QFont::Medium);
    look.textColor = [] { return DS::Colors::accent(); };
    look.capsule = [](qreal hover) { return withOpacity(DS::Colors::accent(), DSMotion::mix(0.08, 0.14, hover)); };
    look.padding = QMargins(8, 4, 8, 4);
    m_expand = new MemoCardLabelButton(look, m_content);
    connect(m_expand, &QAbstractButton::clicked, m_model, &MemoCardModel::toggleBodyExpanded);
    placeInStack(m_expand, Rank::expand, Qt::AlignLeft);
}

void MemoCardBody::makeOriginalToggle()
{
    MemoCardLabelButton::Look look;
    look.leadingSymbol = QStringLiteral("doc.text");
    look.font = DS::Fonts::ui(11);
    look.textColor = [] { return DS::Colors::tertiaryText(); };
    look.padding = QMargins(0, 2, 0, 0);
    m_originalToggle = new MemoCardLabelButton(look, m_content);
    m_originalToggle->setText(QStringLiteral("查看原文"));
    connect(m_originalToggle, &QAbstractButton::clicked, m_model, &MemoCardModel::toggleOriginalText);
    placeInStack(m_originalToggle, Rank::originalToggle, Qt::AlignLeft);
}

// Starts with no text; refresh() fills it in right after making it.
void MemoCardBody::makeOriginalText()
{
    m_original = new OriginalTextLabel(QString(), DS::Fonts::ui(11), &DS::Colors::tertiaryText, m_content);
    m_original->setWordWrap(true);
    m_original->setMargin(8);
    m_original->setTextInteractionFlags(Qt::TextSelectableByMouse);
    placeInStack(m_original, Rank::originalText);
}

QList<MemoLinkChip *> MemoCardBody::linkChips() const
{
    // No separate list of chips is kept: the direct children of the row are the record, and
    // refreshLinkChips() relies on this to find the old ones.
    return m_chipsRow->findChildren<MemoLinkChip *>(Qt::FindDirectChildrenOnly);
}

// A hidden widget takes no room in a layout, so the result covers just the placeholder or the
// content, whichever is showing.
int MemoCardBody::heightForWidth(int width) const
{
    // Both the content and the empty-body placeholder answer a height for a width.
    return layout()->totalHeightForWidth(width);
}

void MemoCardBody::refresh()
{
    const MemoCardModel &model = *m_model;
    // Each condition below includes !empty, so an empty body makes no content rows, and
    // showsOriginal implies that there is an original text.
    const bool empty = model.isBodyEmpty();
    const bool collapsible = !empty && model.isCollapsible();
    const bool hasOriginal = !empty && model.originalText().has_value();
    const bool showsOriginal = hasOriginal && model.showOriginalText();
    // Missing widgets are made before anything is updated. Once made they are kept, so the code
    // further down tests the pointers and not the conditions: a row that is no longer wanted still
    // has to be hidden.
    if (empty && !m_placeholder)
        makePlaceholder();
    if (!empty && model.showsAIMarker() && !m_aiMarker)
        makeAIMarker();
    if (collapsible && !m_expand)
        makeExpandButton();
    if (hasOriginal && !m_originalToggle)
        makeOriginalToggle();
    if (showsOriginal && !m_original)
        makeOriginalText();

    if (m_placeholder)
        m_placeholder->setVisible(empty);
    // An empty body returns early and leaves the hidden content as it was; the next pass with text
    // sets every row again.
    m_content->setVisible(!empty);
    if (empty)
        return;

    MarkdownRenderOptions options;
    options.baseFontSize = model.inputs().displayConfig.bodyFontSize;
    options.highlightKeyword = model.highlightKeyword();
    // The view gets new options only when the font size or the search keyword differs from what it
    // already has.
    if (!(m_text->options() == options))
        m_text->setOptions(options);
    m_text->setText(model.displayText());

    refreshLinkChips();
    if (m_aiMarker)
        m_aiMarker->setVisible(model.showsAIMarker());

    if (m_expand) {
        const bool expanded = model.isBodyExpanded();
        m_expand->setVisible(collapsible);
        m_expand->setText(expanded ? QStringLiteral("收起") : QStringLiteral("展开全文"));
        m_expand->setToolTip(expanded ? QStringLiteral("收起（或按 Esc）") : QStringLiteral("展开全文"));
        m_expand->setTrailingSymbol(expanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    }
    if (m_originalToggle) {
        m_originalToggle->setVisible(hasOriginal);
        m_originalToggle->setTrailingSymbol(model.showOriginalText() ? QStringLiteral("chevron.up")
                                                                     : QStringLiteral("chevron.down"));
    }
    if (m_original) {
        m_original->setVisible(showsOriginal);
        // Testing showsOriginal first guards the dereference of the optional. While the text is
        // folded away the label keeps its old content, and is compared again when it opens.
        if (showsOriginal && m_original->text() != *model.originalText())
            m_original->setText(*model.originalText());
    }
}

void MemoCardBody::refreshLinkChips()
{
    // Five detected links give the first three as chips; a shorter list is taken whole.
    const QList<DetectedLink> links =
        m_model->showsLinkChips() ? m_model->detectedLinks().mid(0, maxLinkChips) : QList<DetectedLink>();
    // Has to come before the early return. On the first pass of a body without links both lists
    // are empty and thus equal, and returning first would leave an empty row taking up spacing.
    m_chipsRow->setVisible(!links.isEmpty());
    if (links == m_chipLinks)
        return;
    m_chipLinks = links;
    // Deleted at once and not later, because the layout drops a deleted widget's item. Only the
    // stretch is then left, and the new chips take indexes 0, 1 and 2 before it.
    qDeleteAll(linkChips());
    int index = 0;
    for (const DetectedLink &link : links)
        m_chipsLayout->insertWidget(index++, new MemoLinkChip(link, m_chipsRow));
}
