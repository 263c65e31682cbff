/*
 * Shows the Markdown cheatsheet in a real popup window and checks its size, its labels and what a
 * click does. The fixture gives the sheet a callback that records every snippet it hands out, so a
 * test can click an example and then read the list. The popup has to be on screen first, since the
 * clicks and the scroll area's sizes depend on it.
 */
#include "Editor/MarkdownViews/CheatsheetExampleButton.h"
#include "Editor/MarkdownViews/MarkdownCheatsheet.h"
#include "Editor/MarkdownViews/MarkdownCheatsheetContent.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class MarkdownCheatsheetTest : public ::testing::Test {
protected:
    MarkdownCheatsheetTest()
    {
        // Set before the popup is shown, because changing the window flags hides a visible widget.
        popup.setWindowFlags(Qt::Popup);
        auto *layout = new QVBoxLayout(&popup);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sheet);
        // Larger than the sheet both ways, so a sheet that stretched with its host would fail the
        // size test.
        popup.resize(800, 900);
        popup.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&popup));
    }

    // Finds an example by its id and gives null when there is none, so callers assert on the
    // result before they use it.
    CheatsheetExampleButton *example(const QString &id) const
    {
        for (auto *button : sheet->findChildren<CheatsheetExampleButton *>())
            if (button->example().id == id)
                return button;
        return nullptr;
    }

    // Declared before the popup, which owns the sheet through its layout, so the list outlives the
    // callback that writes to it.
    QStringList inserted;
    QFrame popup;
    MarkdownCheatsheet *sheet = new MarkdownCheatsheet([this](const QString &snippet) { inserted.append(snippet); });
};

} // namespace

TEST_F(MarkdownCheatsheetTest, TheSheetIs472By572WhateverTheHostOffers)
{
    EXPECT_EQ(sheet->size(), QSize(472, 572));
    EXPECT_EQ(MarkdownCheatsheetContent::quickItems().size(), 16);
    EXPECT_EQ(MarkdownCheatsheetContent::quickRows().size(), 8);
    EXPECT_EQ(MarkdownCheatsheetContent::examples().size(), 11);
    // The examples scroll inside the sheet.
    auto *list = sheet->findChild<QScrollArea *>();
    ASSERT_TRUE(list);
    EXPECT_GT(list->widget()->height(), list->viewport()->height());
}

TEST_F(MarkdownCheatsheetTest, SyntaxAndSnippetsShowLiterally)
{
    QStringList shown;
    for (const QLabel *label : sheet->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue; // a symbol
        // A label left to detect rich text by itself would take "<u>" as markup and hide it.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        shown.append(label->text());
    }
    for (const char *literal : {"**文字**", "*文字*", "~~文字~~", "<u></u>", "<u>下划线</u>  x<sup>2</sup>  H<sub>2</sub>O"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(literal))) << literal;
}

TEST_F(MarkdownCheatsheetTest, ClickingAnExampleInsertsItsWholeSnippetAndTheSheetStaysOpen)
{
    // The later example is clicked first, so the recorded order shows that snippets arrive in
    // click order.
    for (const QString &id : {QStringLiteral("7"), QStringLiteral("2")}) {
        CheatsheetExampleButton *button = example(id);
        ASSERT_TRUE(button);
        // An example may lie outside the visible part of the list, so it is scrolled into view
        // before the click.
        sheet->findChild<QScrollArea *>()->ensureWidgetVisible(button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
    }
    EXPECT_EQ(inserted, (QStringList{QStringLiteral("```swift\nlet x = 1\n```"), QStringLiteral("**加粗**  *斜体*  ~~删除线~~")}));
    EXPECT_TRUE(popup.isVisible());
}
