/*
 * Checks the edits behind an editor's formatting commands, Return and Tab, and the search for bold
 * spans in a preview. Most cases are written as marked text: SelectionMarkup::parse splits it into
 * plain text and a selection, the engine returns a new text with a new selection, and render
 * writes both back as one string. A wrong caret therefore fails a case just as wrong text does.
 * The final test runs each command over emoji, where an offset that is one unit off would cut a
 * character in half.
 */
#include "Editor/Markdown/MarkdownEditingEngine.h"
#include "Editor/Markdown/MarkdownInlinePreviewRanges.h"
#include "SelectionMarkup.h"

#include <gtest/gtest.h>

using Command = MarkdownEditCommand;

namespace {

// In both strings ‸ stands for a caret and ⟦ ⟧ enclose a selection. These marks are taken out
// before the engine sees the text, so they do not count towards any offset.
struct CommandCase {
    const char *name;
    Command command;
    QString before;
    QString after;
};

QString applied(const Command &command, const QString &marked)
{
    const MarkdownEditResult input = SelectionMarkup::parse(marked);
    return SelectionMarkup::render(MarkdownEditingEngine::apply(command, input.text, input.selectedRange));
}

} // namespace

// Inline commands put their markers around the selection, or around a selected placeholder if
// there is none, so that typing replaces it. Line commands work on whole lines, even from a bare
// caret, and leave those lines selected with their final break: heading 3 on "a\n😀‸b\nc" selects
// "### 😀b\n".
TEST(MarkdownEditingEngine, FormattingCommandsRewriteTextAndSelection)
{
    // Only bold takes its markers off again; italic and code add another pair. With a caret, bold
    // looks for the nearest ** on either side within the line and removes both. It does not check
    // that they form a pair: in "**a** ‸b **c**" it removes the end of one span and the start of
    // the next, which leaves one span over "a b c". If nothing lies between the markers, as in
    // "**‸**", it wraps a placeholder instead. Sizes round half up, so 17.5 gives 18; 1e12 is held
    // to 72, and a value that is no number gives 14.
    const CommandCase cases[] = {
        {"bold placeholder", Command::bold(), QStringLiteral("‸"), QStringLiteral("**⟦加粗文字⟧**")},
        {"bold wraps", Command::bold(), QStringLiteral("⟦abc⟧"), QStringLiteral("**⟦abc⟧**")},
        {"bold unwraps outside markers", Command::bold(), QStringLiteral("**⟦abc⟧**"), QStringLiteral("⟦abc⟧")},
        {"bold unwraps own markers", Command::bold(), QStringLiteral("x ⟦**abc**⟧"), QStringLiteral("x ⟦abc⟧")},
        {"bold caret inside span", Command::bold(), QStringLiteral("x **a‸bc** y"), QStringLiteral("x ⟦abc⟧ y")},
        {"bold caret joins spans", Command::bold(), QStringLiteral("**a** ‸b **c**"), QStringLiteral("**a⟦ b ⟧c**")},
        {"bold caret at opening marker", Command::bold(), QStringLiteral("**‸ab**"), QStringLiteral("⟦ab⟧")},
        {"bold caret with empty span wraps", Command::bold(), QStringLiteral("**‸**"),
         QStringLiteral("****⟦加粗文字⟧****")},
        {"bold caret does not search other lines", Command::bold(), QStringLiteral("**a\nb‸\nc**"),
         QStringLiteral("**a\nb**⟦加粗文字⟧**\nc**")},
        {"bold around emoji", Command::bold(), QStringLiteral("a⟦😀b⟧"), QStringLiteral("a**⟦😀b⟧**")},
        {"bold caret after emoji unwraps", Command::bold(), QStringLiteral("😀**😀‸😀**😀"),
         QStringLiteral("😀⟦😀😀⟧😀")},
        {"italic never unwraps", Command::italic(), QStringLiteral("⟦*a*⟧"), QStringLiteral("*⟦*a*⟧*")},
        {"code never unwraps", Command::inlineCode(), QStringLiteral("⟦`a`⟧"), QStringLiteral("`⟦`a`⟧`")},
        {"code placeholder", Command::inlineCode(), QStringLiteral("‸"), QStringLiteral("`⟦代码⟧`")},
        {"link with label", Command::link(), QStringLiteral("⟦abc⟧"), QStringLiteral("[abc](⟦url⟧)")},
        {"link placeholder after emoji", Command::link(), QStringLiteral("🎉‸"), QStringLiteral("🎉[链接文字](⟦url⟧)")},
        {"font size rounds half up", Command::fontSize(17.5), QStringLiteral("⟦x⟧"),
         QStringLiteral("<span style=\"font-size:18px\">⟦x⟧</span>")},
        {"font size placeholder", Command::fontSize(20), QStringLiteral("‸"),
         QStringLiteral("<span style=\"font-size:20px\">⟦大字⟧</span>")},
        {"font size held in range", Command::fontSize(1e12), QStringLiteral("⟦x⟧"),
         QStringLiteral("<span style=\"font-size:72px\">⟦x⟧</span>")},
        {"font size of no number", Command::fontSize(std::nan("")), QStringLiteral("⟦x⟧"),
         QStringLiteral("<span style=\"font-size:14px\">⟦x⟧</span>")},
        {"code block placeholder", Command::codeBlock(), QStringLiteral("‸"), QStringLiteral("\n```\n⟦代码⟧\n```\n")},
        {"code block around selection", Command::codeBlock(), QStringLiteral("a⟦b😀⟧c"),
         QStringLiteral("a\n```\n⟦b😀⟧\n```\nc")},
        {"insert block after text", Command::insertBlock(QStringLiteral("X")), QStringLiteral("abc‸"),
         QStringLiteral("abc\nX‸")},
        {"insert block at start", Command::insertBlock(QStringLiteral("X")), QStringLiteral("‸abc"),
         QStringLiteral("X‸abc")},
        {"insert block after line feed", Command::insertBlock(QStringLiteral("X")), QStringLiteral("a\n⟦bc⟧"),
         QStringLiteral("a\nX‸")},
        {"heading replaces marks", Command::heading(2), QStringLiteral("# Ti‸tle"), QStringLiteral("⟦## Title⟧")},
        {"heading eats tag hash", Command::heading(2), QStringLiteral("#tag note‸"), QStringLiteral("⟦## tag note⟧")},
        {"heading level clamped", Command::heading(9), QStringLiteral("‸x"), QStringLiteral("⟦###### x⟧")},
        {"heading level below one", Command::heading(0), QStringLiteral("‸x"), QStringLiteral("⟦# x⟧")},
        {"heading over lines keeps final break", Command::heading(1), QStringLiteral("⟦a\nb\n⟧"),
         QStringLiteral("⟦# a\n# b\n⟧")},
        {"heading on one line of several", Command::heading(3), QStringLiteral("a\n😀‸b\nc"),
         QStringLiteral("a\n⟦### 😀b\n⟧c")},
        {"ordered list renumbers", Command::orderedList(), QStringLiteral("⟦a\n7. b\n\nc⟧"),
         QStringLiteral("⟦1. a\n2. b\n3. \n4. c⟧")},
        {"checklist prefixes", Command::checklist(), QStringLiteral("⟦- item\n- [x] done⟧"),
         QStringLiteral("⟦- [ ] - item\n- [x] done⟧")},
        {"quote prefixes missing markers", Command::quote(), QStringLiteral("⟦> x\n>x⟧"),
         QStringLiteral("⟦> x\n> >x⟧")},
        {"quote over blank line", Command::quote(), QStringLiteral("⟦a\n\nb⟧"), QStringLiteral("⟦> a\n> \n> b⟧")},
        {"unordered list", Command::unorderedList(), QStringLiteral("⟦- a\nb⟧"), QStringLiteral("⟦- a\n- b⟧")},
        {"unordered list at end after break", Command::unorderedList(), QStringLiteral("a\n‸"),
         QStringLiteral("a\n⟦- ⟧")},
    };
    // The line commands differ in what they take for an existing marker. An ordered list replaces
    // "7. " and numbers blank lines too, a checklist puts its box before a plain dash, and a quote
    // adds "> " to ">x" because the blank is missing. A heading strips leading hashes even from a
    // tag, so "#tag note" becomes "## tag note". Its level is held between 1 and 6. An inserted
    // block gets a line feed before it unless it stands at the start of the text or right after a
    // break.
    for (const CommandCase &c : cases)
        EXPECT_EQ(applied(c.command, c.before), c.after) << c.name;
}

TEST(MarkdownEditingEngine, SelectionsOutsideTheTextAreClamped)
{
    const QString text = QStringLiteral("ab");
    // A location that is not found becomes a caret at the end, and the length of 3 is dropped with
    // it.
    EXPECT_EQ(SelectionMarkup::render(MarkdownEditingEngine::apply(Command::bold(), text, {TextRange::notFound, 3})),
              QStringLiteral("ab**⟦加粗文字⟧**"));
    // The length is cut to what is left after the location: from 1 in a text of two characters, 50
    // becomes 1.
    EXPECT_EQ(SelectionMarkup::render(MarkdownEditingEngine::apply(Command::bold(), text, {1, 50})),
              QStringLiteral("a**⟦b⟧**"));
    // A negative location is raised to 0 and the length stays as given, so {-4, 1} selects the
    // first character instead of nothing.
    EXPECT_EQ(SelectionMarkup::render(MarkdownEditingEngine::apply(Command::italic(), text, {-4, 1})),
              QStringLiteral("*⟦a⟧*b"));
}

TEST(MarkdownEditingEngine, ReturnContinuesListsAndEndsThemOnEmptyItems)
{
    // An empty result means that the engine makes no edit for Return at this place.
    struct Case {
        QString before;
        std::optional<QString> after;
    };
    // A new item repeats the indentation and marker of its line, but its checkbox starts out empty
    // even after a ticked one. Numbers continue from 1 to 99, so 99 gives 100 while 0, 100 and a
    // full-width digit are declined. On an item without text the marker is removed and no line is
    // added, also when the blank after the marker is missing. Text after the caret moves into the
    // new item, and a selection that is not empty is declined.
    const Case cases[] = {
        {QStringLiteral("- item‸"), QStringLiteral("- item\n- ‸")},
        {QStringLiteral("  * sub‸"), QStringLiteral("  * sub\n  * ‸")},
        {QStringLiteral("- [x] done‸"), QStringLiteral("- [x] done\n- [ ] ‸")},
        {QStringLiteral("\t- [ ] 😀‸"), QStringLiteral("\t- [ ] 😀\n\t- [ ] ‸")},
        {QStringLiteral("9. x‸"), QStringLiteral("9. x\n10. ‸")},
        {QStringLiteral("99. x‸"), QStringLiteral("99. x\n100. ‸")},
        {QStringLiteral("100. x‸"), std::nullopt},
        {QStringLiteral("0. x‸"), std::nullopt},
        {QStringLiteral("１. x‸"), std::nullopt},
        {QStringLiteral("-item‸"), std::nullopt},
        {QStringLiteral("plain‸"), std::nullopt},
        {QStringLiteral("- abc‸def"), QStringLiteral("- abc\n- ‸def")},
        {QStringLiteral("- 😀‸😀"), QStringLiteral("- 😀\n- ‸😀")},
        {QStringLiteral("a\n- ‸\nb"), QStringLiteral("a\n‸\nb")},
        {QStringLiteral("*‸"), QStringLiteral("‸")},
        {QStringLiteral("x\n- [ ]‸"), QStringLiteral("x\n‸")},
        {QStringLiteral("- [x] ‸"), QStringLiteral("‸")},
        {QStringLiteral("😀\n1.‸"), QStringLiteral("😀\n‸")},
        {QStringLiteral("- ⟦it⟧em"), std::nullopt},
    };
    for (const Case &c : cases) {
        const MarkdownEditResult input = SelectionMarkup::parse(c.before);
        const auto result = MarkdownEditingEngine::applyNewline(input.text, input.selectedRange);
        // This stops the test on a mismatch, so the expected text is read below only when both
        // sides hold a value. Both may be empty, which is why the result is tested again.
        ASSERT_EQ(result.has_value(), c.after.has_value()) << c.before.toStdString();
        if (result) {
            EXPECT_EQ(SelectionMarkup::render(*result), *c.after) << c.before.toStdString();
        }
    }
    // A caret at "not found" is the end of the text.
    const auto atEnd = MarkdownEditingEngine::applyNewline(QStringLiteral("- a"), {TextRange::notFound, 0});
    // An assertion that ends the test is needed here, because the next line reads through the
    // optional.
    ASSERT_TRUE(atEnd.has_value());
    EXPECT_EQ(atEnd->text, QStringLiteral("- a\n- "));
}

TEST(MarkdownEditingEngine, TabIndentsAndShiftTabOutdentsWholeLines)
{
    struct Case {
        QString before;
        bool outdent;
        QString after;
    };
    // Indenting adds four spaces to each touched line. Outdenting takes one tab, four spaces or,
    // failing that, two: six spaces become two, three become one, and a single space stays as it
    // is. A line without indentation is left alone but remains part of the selection.
    const Case cases[] = {
        {QStringLiteral("‸x"), false, QStringLiteral("⟦    x⟧")},
        {QStringLiteral("a\n⟦b\nc⟧\nd"), false, QStringLiteral("a\n⟦    b\n    c\n⟧d")},
        {QStringLiteral("😀\n‸x\n"), false, QStringLiteral("😀\n⟦    x\n⟧")},
        {QStringLiteral("\t‸x"), true, QStringLiteral("⟦x⟧")},
        {QStringLiteral("   ‸x"), true, QStringLiteral("⟦ x⟧")},
        {QStringLiteral(" ‸x"), true, QStringLiteral("⟦ x⟧")},
        {QStringLiteral("⟦      a\n\tb\nc⟧"), true, QStringLiteral("⟦  a\nb\nc⟧")},
    };
    for (const Case &c : cases) {
        const MarkdownEditResult input = SelectionMarkup::parse(c.before);
        EXPECT_EQ(SelectionMarkup::render(MarkdownEditingEngine::indentSelection(input.text, input.selectedRange, c.outdent)),
                  c.after)
            << c.before.toStdString();
    }
}

TEST(MarkdownEditingEngine, LineRangeFollowsEveryLineTerminator)
{
    // The offsets are a 0, b 1, the two-character break 2 and 3, c 4, d 5, the line separator 6, e
    // 7 and f 8. A line's range includes its terminator, so the first line is {0, 4} and the
    // second {4, 3}.
    const QString text = QStringLiteral("ab\r\ncd\u2028ef");
    EXPECT_EQ(MarkdownEditingEngine::lineRange(text, {1, 0}), (TextRange{0, 4}));
    EXPECT_EQ(MarkdownEditingEngine::lineRange(text, {4, 1}), (TextRange{4, 3}));
    EXPECT_EQ(MarkdownEditingEngine::lineRange(text, {7, 0}), (TextRange{7, 2}));
    // The selection ends inside the second line, so the range grows to cover both lines, from 0 up
    // to 7.
    EXPECT_EQ(MarkdownEditingEngine::lineRange(text, {0, 5}), (TextRange{0, 7}));
    // A caret at the very end of the text, past the last character, still belongs to the last
    // line.
    EXPECT_EQ(MarkdownEditingEngine::lineRange(text, {9, 0}), (TextRange{7, 2}));
}

TEST(MarkdownInlinePreviewRanges, FindsBoldSpansAndCaretsInsideThem)
{
    using Kind = MarkdownInlinePreviewRange::Kind;
    // A span gives three ranges in text order: the opening marker at 2, the content at 4 and the
    // closing marker at 5. The markers are two characters long, and the plain text around them
    // gets no range.
    const QList<MarkdownInlinePreviewRange> expected = {
        {Kind::HiddenMarker, {2, 2}}, {Kind::BoldContent, {4, 1}}, {Kind::HiddenMarker, {5, 2}}};
    EXPECT_EQ(MarkdownInlinePreviewRanges::ranges(QStringLiteral("a **b** c")), expected);
    EXPECT_TRUE(MarkdownInlinePreviewRanges::ranges(QStringLiteral("****")).isEmpty());
    // The span may cross a line break and still gives one content range, not one for each line.
    EXPECT_EQ(MarkdownInlinePreviewRanges::ranges(QStringLiteral("**a\nb**")).size(), 3);

    const QString bold = QStringLiteral("**b**");
    // The content is the single character at 2, and carets on both its sides count as inside.
    // Between the two stars of a marker, at 1 or 4, a caret is outside; -1 and 6 lie beyond the
    // text and simply give false.
    for (const qsizetype location : {2, 3})
        EXPECT_TRUE(MarkdownInlinePreviewRanges::isInsideBold(bold, location)) << location;
    for (const qsizetype location : {-1, 0, 1, 4, 5, 6})
        EXPECT_FALSE(MarkdownInlinePreviewRanges::isInsideBold(bold, location)) << location;
}

TEST(MarkdownEditingEngine, EveryCommandKeepsSurrogatePairsWhole)
{
    const Command commands[] = {Command::heading(2),   Command::insertBlock(QStringLiteral("🧱")),
                                Command::fontSize(16), Command::bold(),
                                Command::italic(),     Command::inlineCode(),
                                Command::link(),       Command::quote(),
                                Command::checklist(),  Command::unorderedList(),
                                Command::orderedList(), Command::codeBlock()};
    // Each text holds three emoji, next to the selection's edges and the line break, where an
    // offset error would show. The count checked further down relies on that number.
    const QString selections[] = {QStringLiteral("😀⟦a😀⟧\n😀b"), QStringLiteral("😀a😀\n😀‸b"),
                                  QStringLiteral("⟦😀a😀\n😀b⟧"), QStringLiteral("😀a😀\n😀b‸")};
    // A high surrogate must be followed by a low one and a low one preceded by a high one. The
    // bounds are tested first, so half a pair at either end of the text is found without reading
    // past it.
    const auto hasLoneSurrogate = [](const QString &text) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i).isHighSurrogate() && (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate()))
                return true;
            if (text.at(i).isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate()))
                return true;
        }
        return false;
    };
    for (const Command &command : commands) {
        for (const QString &marked : selections) {
            const MarkdownEditResult input = SelectionMarkup::parse(marked);
            const MarkdownEditResult result = MarkdownEditingEngine::apply(command, input.text, input.selectedRange);
            // The selection is cut out and checked by itself, because an edge in the middle of a
            // pair leaves the whole text intact and shows only in the piece.
            const QString selected = result.text.mid(result.selectedRange.location, result.selectedRange.length);
            EXPECT_FALSE(hasLoneSurrogate(result.text)) << SelectionMarkup::render(result).toStdString();
            EXPECT_FALSE(hasLoneSurrogate(selected)) << SelectionMarkup::render(result).toStdString();
            EXPECT_LE(result.selectedRange.end(), result.text.size());
            // Every command but insertBlock (which replaces the selection) keeps the text it wraps.
            if (command.kind != Command::Kind::InsertBlock) {
                EXPECT_EQ(result.text.count(QStringLiteral("😀")), 3) << SelectionMarkup::render(result).toStdString();
            }
        }
    }
    for (const bool outdent : {false, true}) {
        // Only the second line is selected, so the four spaces of the first must stay. Outdenting
        // removes the tab right before an emoji, the spot where taking one unit too many would
        // split the pair.
        const MarkdownEditResult input = SelectionMarkup::parse(QStringLiteral("    😀\n\t⟦😀⟧"));
        const MarkdownEditResult result = MarkdownEditingEngine::indentSelection(input.text, input.selectedRange, outdent);
        EXPECT_FALSE(hasLoneSurrogate(result.text));
        EXPECT_EQ(result.text.count(QStringLiteral("😀")), 2);
    }
}
