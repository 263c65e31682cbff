/*
 * Stacks a writing page and a scrollable reading page and shows one of them at a time. Text from
 * the host comes in through setBodyText or restoreBodyText, and both end in showBodyText, which
 * keeps a copy in m_text. The editor takes the text at once, while a hidden preview waits until
 * setPreviewMode hands it that copy. Typing does not update m_text here, so the preview shows what
 * the host sent last.
 */
#include "Editor/Focus/FocusEditorPane.h"

#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/TextViews/FocusTextView.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

FocusEditorPane::FocusEditorPane(qreal bodyFontSize, QWidget *parent)
    : QWidget(parent), m_stack(new QStackedLayout(this)), m_textView(new FocusTextView), m_previewArea(new QScrollArea),
      m_previewView(nullptr)
{
    auto *editorPage = new QWidget;
    auto *editorLayout = new QVBoxLayout(editorPage);
    editorLayout->setContentsMargins(inset, inset, inset, inset);
    editorLayout->addWidget(m_textView);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setBodyFontSize(bodyFontSize);
    m_textView->setSelectionStore(&m_selectionStore);
    // Neither the view nor its viewport fills itself, so the background drawn in paintEvent shows
    // through.
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setAutoFillBackground(false);

    MarkdownRenderOptions options;
    options.baseFontSize = bodyFontSize;
    m_previewView = new MarkdownTextView(QString(), options);
    auto *previewPage = new QWidget;
    auto *previewLayout = new QVBoxLayout(previewPage);
    previewLayout->setContentsMargins(inset, inset, inset, inset);
    previewLayout->addWidget(m_previewView);
    // Keeps a short text at the top when the page is stretched to the height of the scroll area.
    previewLayout->addStretch(1);
    previewPage->setAutoFillBackground(false);
    m_previewArea->setWidget(previewPage);
    m_previewArea->setWidgetResizable(true);
    m_previewArea->setFrameShape(QFrame::NoFrame);
    m_previewArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_previewArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_previewArea->viewport()->setAutoFillBackground(false);

    // The order matters: setPreviewMode selects index 0 for writing and 1 for reading.
    m_stack->addWidget(editorPage);
    m_stack->addWidget(m_previewArea);
}

void FocusEditorPane::setBodyText(const QString &text)
{
    // Before any text has been shown there is no earlier state to undo to, so the first one takes
    // the fresh path.
    showBodyText(text, !m_bodyShown);
}

void FocusEditorPane::restoreBodyText(const QString &text)
{
    showBodyText(text, true);
}

void FocusEditorPane::showBodyText(const QString &text, bool afresh)
{
    m_text = text;
    if (afresh)
        m_textView->setHostText(text);
    else
        m_textView->changeHostText(text);
    m_bodyShown = true;
    if (m_preview)
        m_previewView->setText(text);
}

void FocusEditorPane::setPreviewMode(bool preview)
{
    // Switching between writing and reading fades from the one to the other.
    if (preview != m_preview)
        DSTransitionOverlay::crossFade(this, DS::Anims::expand());
    m_preview = preview;
    // Texts that arrived while the preview was hidden did not reach it, so it gets the latest
    // before its page comes up.
    if (preview)
        m_previewView->setText(m_text);
    // Read before the pages switch: hiding the page that holds the focused widget moves the focus
    // away, and the pane could no longer tell that the user was in it.
    QWidget *focus = QApplication::focusWidget();
    const bool focusInPane = focus && isAncestorOf(focus);
    m_stack->setCurrentIndex(preview ? 1 : 0);
    // The user turned the pane they were in to writing or reading: the keys go to what shows
    // now, the text to type into or the page to scroll, neither of which presses anything.
    if (focusInPane)
        takeFocus();
}

void FocusEditorPane::takeFocus()
{
    if (m_preview)
        m_previewArea->setFocus(Qt::OtherFocusReason);
    else
        m_textView->setFocus(Qt::OtherFocusReason);
}

void FocusEditorPane::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), DS::Colors::appBackground());
}
