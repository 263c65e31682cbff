/*
 * Builds a fixed-size help sheet: a grid of syntax hints on top, a thin divider, and a scrolling
 * list of example buttons below. The constructor assembles it once from the tables in
 * MarkdownCheatsheetContent. A click on an example passes its snippet to the callback given at
 * construction, and the sheet does not touch any editor itself.
 */
#include "Editor/MarkdownViews/MarkdownCheatsheet.h"

#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSFonts.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/MarkdownViews/CheatsheetExampleButton.h"
#include "Editor/MarkdownViews/MarkdownCheatsheetContent.h"
#include "Editor/MarkdownViews/PlainLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

MarkdownCheatsheet::MarkdownCheatsheet(std::function<void(const QString &)> onInsert, QWidget *parent)
    : QWidget(parent)
    , m_onInsert(std::move(onInsert))
{
    // The content size leaves out the padding, so the whole sheet measures 472 by 572.
    setFixedSize(contentWidth + 2 * padding, contentHeight + 2 * padding);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(padding, padding, padding, padding);
    root->setSpacing(0);
    root->addWidget(makeQuickReference());
    auto *divider = new QFrame(this);
    divider->setFixedHeight(1);
    // A frame without a shape draws nothing of its own; the filled background is what makes the
    // line visible.
    divider->setAutoFillBackground(true);
    DSThemeChange::setColor(*divider, QPalette::Window, &DS::Colors::separator);
    root->addWidget(divider);
    // The stretch gives the list all the height that the reference and divider leave over.
    root->addWidget(makeExampleList(), 1);
}

QWidget *MarkdownCheatsheet::makeQuickReference()
{
    auto *reference = new QWidget(this);
    auto *column = new QVBoxLayout(reference);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    column->addWidget(
        new PlainLabel(QStringLiteral("语法速查"), DS::Fonts::ui(12, QFont::DemiBold), &DS::Colors::primaryText));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(4);
    for (const QList<MarkdownCheatsheetContent::QuickItem> &row : MarkdownCheatsheetContent::quickRows()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        for (const MarkdownCheatsheetContent::QuickItem &item : row) {
            auto *entry = new QHBoxLayout;
            entry->setSpacing(4);
            entry->addWidget(
                new PlainLabel(item.syntax, DS::Fonts::mono(10, QFont::Medium), &DS::Colors::secondaryText));
            entry->addWidget(new PlainLabel(item.effect, DS::Fonts::ui(10), &DS::Colors::tertiaryText));
            entry->addStretch(1);
            // Equal stretch splits the line between its entries, which keeps the second column
            // aligned from row to row.
            line->addLayout(entry, 1);
        }
        rows->addLayout(line);
    }
    // The labels were made without a parent; they get one, and with it an owner, when their layout
    // joins one installed on a widget.
    column->addLayout(rows);
    return reference;
}

QWidget *MarkdownCheatsheet::makeExampleList()
{
    // Made without a parent because the scroll area takes ownership in setWidget() below.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *heading = new PlainLabel(QStringLiteral("具体例子（点击插入）"), DS::Fonts::ui(12, QFont::DemiBold),
                                   &DS::Colors::primaryText);
    heading->setContentsMargins(0, 8, 0, 0);
    column->addWidget(heading);
    for (const MarkdownCheatsheetContent::Example &example : MarkdownCheatsheetContent::examples()) {
        auto *button = new CheatsheetExampleButton(example);
        // The lambda keeps its own copy of the snippet, and naming the sheet as context ends the
        // connection when the sheet is destroyed. With an empty callback a click does nothing.
        connect(button, &QAbstractButton::clicked, this, [this, snippet = example.snippet] {
            if (m_onInsert)
                m_onInsert(snippet);
        });
        column->addWidget(button);
    }
    column->addStretch(1);

    auto *scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content follows the viewport's width, which matters because there is no horizontal bar
    // to reach anything wider.
    scroller->setWidgetResizable(true);
    scroller->viewport()->setAutoFillBackground(false);
    scroller->setWidget(content);
    // The scroll area fills its content by default; the sheet's own background shows through.
    content->setAutoFillBackground(false);
    return scroller;
}

void MarkdownCheatsheet::paintEvent(QPaintEvent *)
{
    // The background is read at each paint, so a repaint is enough to show a changed theme colour.
    QPainter painter(this);
    painter.fillRect(rect(), DS::Colors::cardBackground());
}
