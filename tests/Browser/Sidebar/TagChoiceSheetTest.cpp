/*
 * These tests drive the sheet that picks an emoji or a colour for a tag. A case builds a sheet
 * through emojiSheet or colorSheet, attaches a Recorded to it, sends clicks or keys to its buttons
 * or grid, then compares the answers collected. An answer is an optional string: a value chooses
 * or keeps it, an empty optional clears it. The close button answers too, with the value the sheet
 * was opened with, so a caller gets one kind of reply for every way out tested here.
 */
#include "Browser/Sidebar/TagChoiceSheet.h"

#include "support/QtTestPrinters.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <string>

namespace {

using Answers = QList<std::optional<QString>>;


// Collects each selected signal in order, repeats included, so that a double report shows up as a
// longer list. The connected lambda holds this object's address, so the object has to stay where
// it was built for as long as the sheet can emit.
struct Recorded {
    Answers answers;
    explicit Recorded(TagChoiceSheet &sheet)
    {
        QObject::connect(&sheet, &TagChoiceSheet::selected, &sheet,
                         [this](const std::optional<QString> &value) { answers.append(value); });
    }
};

TEST(TagChoiceSheet, KeepsTheThirtyTwoEmojisWithTheirVariationSelectors)
{
    const QList<QString> &emojis = TagChoiceSheet::emojis();
    // Fatal on purpose: the at() calls below index up to 30 and need a full list.
    ASSERT_EQ(emojis.size(), 32);
    // Grid positions (from 1) of the emojis stored with U+FE0F, and their base code point.
    const struct {
        int position;
        char32_t base;
    } selected[] = {{7, 0x1F3F7}, {14, 0x2708}, {18, 0x2764}, {26, 0x270D}, {31, 0x1F3CB}};
    // Five strings with the selector in total, together with the five positions checked below,
    // means that no other emoji carries one.
    int withSelector = 0;
    for (const QString &emoji : emojis)
        withSelector += emoji.endsWith(QChar(0xFE0F)) ? 1 : 0;
    EXPECT_EQ(withSelector, 5);
    for (const auto &c : selected) {
        // fromUcs4 takes whole code points, so 0x1F3F7 becomes a surrogate pair plus the selector,
        // while 0x2708 becomes one unit plus the selector. The comparison covers the full string,
        // not just its base.
        const char32_t codePoints[] = {c.base, 0xFE0F};
        EXPECT_EQ(emojis.at(c.position - 1), QString::fromUcs4(codePoints, 2)) << c.position;
    }
    EXPECT_EQ(emojis.first(), QString::fromUtf8("📚"));
    EXPECT_EQ(emojis.at(21), QString::fromUtf8("☕"));
    EXPECT_EQ(emojis.last(), QString::fromUtf8("🌿"));
    // A set drops duplicates, so 32 remaining entries prove that no value could match two cells.
    EXPECT_EQ(QSet<QString>(emojis.begin(), emojis.end()).size(), 32);
}

TEST(TagChoiceSheet, ButtonsReportTheirValueOnceAndTheClearButtonNeedsAValue)
{
    const struct {
        bool emoji;
        std::optional<QString> current;
        bool hasClear;
    } cases[] = {
        {true, std::nullopt, false},
        {true, QString::fromUtf8("🔥"), true},
        {false, QStringLiteral("FF9500"), true},
        {false, std::nullopt, false},
        // A value no cell shows still offers to clear it.
        {false, QStringLiteral("#ff9500"), true},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TagChoiceSheet> sheet(c.emoji ? TagChoiceSheet::emojiSheet(QStringLiteral("读书"), c.current)
                                                      : TagChoiceSheet::colorSheet(QStringLiteral("读书"), c.current));
        Recorded recorded(*sheet);
        EXPECT_EQ(sheet->clearButton() != nullptr, c.hasClear);
        // QTest delivers the click straight to the widget, so the sheet need not be shown here.
        QTest::mouseClick(&sheet->closeButton(), Qt::LeftButton);
        if (sheet->clearButton())
            QTest::mouseClick(sheet->clearButton(), Qt::LeftButton);
        // Closing comes first and repeats the current value, even when that is empty; clearing
        // then adds an empty answer. Opened with 🔥 the list is 🔥, empty; opened with nothing it is
        // one empty entry.
        Answers expected{c.current};
        if (c.hasClear)
            expected.append(std::nullopt);
        EXPECT_EQ(recorded.answers, expected);
    }
}

// A sheet with a value to clear opens away from its clear button: a stray Return or Space
// clears nothing (Space closes it with the value it had).
TEST(TagChoiceSheet, OpensAwayFromItsClearButtonAndAStrayKeyClearsNothing)
{
    for (const bool emoji : {true, false}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            std::unique_ptr<TagChoiceSheet> sheet(
                emoji ? TagChoiceSheet::emojiSheet(QStringLiteral("读书"), QString::fromUtf8("🔥"))
                      : TagChoiceSheet::colorSheet(QStringLiteral("读书"), QStringLiteral("FF9500")));
            Recorded recorded(*sheet);
            sheet->show();
            sheet->activateWindow();
            // Focus is only given to a widget in the active window. Without this wait
            // focusWidget() could be null, and the check on the next line would pass without
            // testing anything.
            ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
            EXPECT_NE(QApplication::focusWidget(), sheet->clearButton());
            // The key goes where a real one would: to the focused widget, or to the sheet when
            // nothing holds the focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet.get(), key);
            // Only an empty answer counts as clearing. Answers with the current value are allowed,
            // since Space closes the sheet that way.
            EXPECT_FALSE(recorded.answers.contains(std::nullopt)) << emoji << " " << key;
        }
    }
}

// "关闭" and the clear button take Return while they hold the focus, as every sheet's
// buttons do, and Space alike.
TEST(TagChoiceSheet, AFocusedButtonTakesReturnAndSpace)
{
    for (const bool emoji : {true, false}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
            for (const bool clearing : {false, true}) {
                // Names the combination, one of eight, in any failure inside the loop.
                SCOPED_TRACE(std::string(emoji ? "emoji" : "colour") + (clearing ? " 清除 by " : " 关闭 by ")
                             + (key == Qt::Key_Return ? "Return" : "Space"));
                const QString current = emoji ? QString::fromUtf8("🔥") : QStringLiteral("FF9500");
                std::unique_ptr<TagChoiceSheet> sheet(
                    emoji ? TagChoiceSheet::emojiSheet(QStringLiteral("读书"), current)
                          : TagChoiceSheet::colorSheet(QStringLiteral("读书"), current));
                Recorded recorded(*sheet);
                sheet->show();
                sheet->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
                QPushButton *button = clearing ? sheet->clearButton() : &sheet->closeButton();
                // The sheet opens with its focus away from the clear button, so the button under
                // test has to be focused explicitly before the key is sent.
                button->setFocus(Qt::TabFocusReason);
                QTest::keyClick(button, key);
                // Comparing the whole list also fails when one key press is reported twice.
                EXPECT_EQ(recorded.answers, Answers{clearing ? std::nullopt : std::optional<QString>(current)});
            }
        }
    }
}

TEST(TagChoiceSheet, MarksOnlyAnExactlyEqualValue)
{
    // Matching is by exact string: lower case, a leading # or an emoji without its trailing
    // selector marks nothing. The indices count from 0, so 6 here is position 7 in the emoji list
    // test.
    const struct {
        bool emoji;
        const char *current;
        int marked; // -1: none
    } cases[] = {
        {false, "FF9500", 2}, {false, "ff9500", -1}, {false, "#FF9500", -1}, {false, "123456", -1},
        {true, "\xF0\x9F\x8F\xB7\xEF\xB8\x8F", 6}, {true, "\xF0\x9F\x8F\xB7", -1}, {true, "\xF0\x9F\x8C\xBF", 31},
    };
    for (const auto &c : cases) {
        const QString current = QString::fromUtf8(c.current);
        std::unique_ptr<TagChoiceSheet> sheet(c.emoji ? TagChoiceSheet::emojiSheet(QStringLiteral("t"), current)
                                                      : TagChoiceSheet::colorSheet(QStringLiteral("t"), current));
        const qsizetype cells = c.emoji ? 32 : 8;
        int marked = -1;
        int count = 0;
        // Visits every cell instead of stopping at the first hit, so that count can reveal a
        // second marked one.
        for (qsizetype index = 0; index < cells; ++index) {
            if (sheet->grid().isMarked(index)) {
                marked = int(index);
                ++count;
            }
        }
        EXPECT_EQ(marked, c.marked) << c.current;
        EXPECT_LE(count, 1) << c.current;
    }
}

TEST(TagChoiceSheet, GridsKeepTheirWidthAndColourCellsTakeClicksOnTheCircleOnly)
{
    std::unique_ptr<TagChoiceSheet> emoji(TagChoiceSheet::emojiSheet(QStringLiteral("t"), std::nullopt));
    std::unique_ptr<TagChoiceSheet> color(TagChoiceSheet::colorSheet(QStringLiteral("t"), QStringLiteral("34C759")));
    // Four rows of 36 with three gaps of 6 make 162 in height. The 32 emojis fill eight columns,
    // and 8 * 36 + 7 * 6 gives the 330 in width.
    EXPECT_EQ(emoji->grid().sizeHint(), QSize(330, 4 * 36 + 3 * 6));
    // Eight colours in two rows of four, with gaps of 8: 4 * 36 + 3 * 8 = 168 wide and 80 high.
    EXPECT_EQ(color->grid().sizeHint(), QSize(168, 2 * 36 + 8));
    EXPECT_EQ(emoji->width(), 340);
    EXPECT_EQ(color->width(), 220);
    emoji->show();
    color->show();
    // Centred: as much room on the left as on the right.
    EXPECT_EQ(emoji->grid().x(), 340 - emoji->grid().geometry().right() - 1);

    Recorded fromEmoji(*emoji);
    Recorded fromColor(*color);
    // The corner of a square: inside the emoji cell, outside the colour circle.
    QTest::mouseClick(&emoji->grid(), Qt::LeftButton, {}, emoji->grid().cellRect(9).topLeft() + QPoint(1, 1));
    // One pixel in from the corner is about 24 pixels from the centre of a 36 pixel cell, beyond
    // the 18 a circle inside it can reach.
    QTest::mouseClick(&color->grid(), Qt::LeftButton, {}, color->grid().cellRect(4).topLeft() + QPoint(1, 1));
    EXPECT_EQ(fromEmoji.answers, Answers{TagChoiceSheet::emojis().at(9)});
    EXPECT_TRUE(fromColor.answers.isEmpty());
    // The marked swatch reports its value again.
    QTest::mouseClick(&color->grid(), Qt::LeftButton, {}, color->grid().cellRect(4).center());
    EXPECT_EQ(fromColor.answers, Answers{QStringLiteral("34C759")});

    // Sending the help event directly avoids waiting for the hover delay. It carries the same
    // point twice, in the grid's coordinates and in the screen's.
    QHelpEvent hover(QEvent::ToolTip, color->grid().cellRect(4).center(),
                     color->grid().mapToGlobal(color->grid().cellRect(4).center()));
    QCoreApplication::sendEvent(&color->grid(), &hover);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("绿色"));
}

} // namespace
