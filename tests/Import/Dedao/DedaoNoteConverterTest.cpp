/*
 * Checks the step from a fetched note to a memo draft: the body built from title, content and
 * quote, and the day and minute taken from the creation time. Notes start from one valid helper
 * note and change the fields under test, so a refused draft points at the changed field. The tag
 * list is checked apart from the draft, through sanitizedTags.
 */
#include "Import/Dedao/DedaoNoteConverter.h"

#include <gtest/gtest.h>

namespace {

// Gives a note that converts as it stands, with title and quote unset. The default time is one
// second before midnight, so rounding up would show as a wrong day.
DedaoNote DedaoNoteConverterTestNote(const QString &content,
                                     const QString &createdAt = QStringLiteral("2024-03-01 23:59:59"))
{
    DedaoNote note;
    note.noteId = QStringLiteral("n1");
    note.content = content;
    note.createdAt = createdAt;
    return note;
}

TEST(DedaoNoteConverterTest, BodiesFromTitleContentAndQuote)
{
    struct Case {
        const char *name;
        std::optional<QString> title;
        QString content;
        std::optional<QString> quote;
        QString body;
        bool imageOnly;
    };
    const QString placeholder = DedaoNoteConverter::imageOnlyPlaceholder;
    // A body is the trimmed title as a heading, the content without its images, then a rule and
    // the quote with a mark before each line, blank ones included. When the content has no text
    // left, the placeholder takes its place and isImageOnly is true, even with no image at all, as
    // in the title only row. Dropping the image between a and b leaves five line breaks in a row,
    // cut to two; breaks with spaces between them are kept.
    const QList<Case> cases{
        {"plain", std::nullopt, QStringLiteral("  正文\n"), std::nullopt, QStringLiteral("正文"), false},
        {"images only under a title", QStringLiteral(" 标题 "), QStringLiteral("![a](x.png) ![](y.png)"), std::nullopt,
         QStringLiteral("## 标题\n\n") + placeholder, true},
        {"title only", QStringLiteral("T"), QString(), std::nullopt, QStringLiteral("## T\n\n") + placeholder, true},
        {"quote of two lines", std::nullopt, QStringLiteral("C"), QStringLiteral("A\nB"),
         QStringLiteral("C\n\n---\n\n> A\n> B"), false},
        {"blank quote line", std::nullopt, QStringLiteral("C"), QStringLiteral("A\n\nB"),
         QStringLiteral("C\n\n---\n\n> A\n> \n> B"), false},
        {"four blank lines left by an image", std::nullopt, QStringLiteral("a\n\n![i](u)\n\n\nb"), std::nullopt,
         QStringLiteral("a\n\nb"), false},
        {"spaced breaks are no run", std::nullopt, QStringLiteral("a\n \n \nb"), std::nullopt,
         QStringLiteral("a\n \n \nb"), false},
    };
    for (const Case &c : cases) {
        DedaoNote note = DedaoNoteConverterTestNote(c.content);
        note.title = c.title;
        note.refContent = c.quote;
        const auto draft = DedaoNoteConverter::draft(note);
        ASSERT_TRUE(draft) << c.name;
        EXPECT_EQ(draft->body, c.body) << c.name;
        EXPECT_EQ(draft->isImageOnly, c.imageOnly) << c.name;
    }
}

TEST(DedaoNoteConverterTest, TheCreationTimeDecidesDayAndMinuteAndMustBeLocalWallClock)
{
    const auto late = DedaoNoteConverter::draft(DedaoNoteConverterTestNote(QStringLiteral("x")));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->date.date(), QDate(2024, 3, 1));
    EXPECT_EQ(late->time, QStringLiteral("23:59")) << "seconds dropped, never rounded up";
    EXPECT_EQ(late->sourceId, QStringLiteral("n1"));

    struct Case {
        const char *name;
        std::optional<QString> id;
        std::optional<QString> createdAt;
    };
    // A row spoils one field and keeps the other valid, so the refusal can only come from the
    // spoiled one.
    const QList<Case> invalid{
        {"no id", std::nullopt, QStringLiteral("2024-03-01 08:00:00")},
        {"empty id", QStringLiteral(""), QStringLiteral("2024-03-01 08:00:00")},
        {"no time", QStringLiteral("n"), std::nullopt},
        {"ISO form with T", QStringLiteral("n"), QStringLiteral("2024-03-01T08:00:00")},
        {"bare date", QStringLiteral("n"), QStringLiteral("2024-03-01")},
    };
    for (const Case &c : invalid) {
        DedaoNote note = DedaoNoteConverterTestNote(QStringLiteral("x"));
        note.noteId = c.id;
        note.createdAt = c.createdAt;
        EXPECT_FALSE(DedaoNoteConverter::draft(note)) << c.name;
    }
}

TEST(DedaoNoteConverterTest, SanitizedTagsStayOneLevelBelowTheRoot)
{
    // Six inputs give three sub-tags. Outer blanks and the # are stripped, the slash in a/b
    // becomes full-width so that it opens no further level, and the root's own name, the empty tag
    // and the second a/b are dropped.
    EXPECT_EQ(DedaoNoteConverter::sanitizedTags({QStringLiteral(" 读书 "), QStringLiteral("a/b"), QStringLiteral("#x"),
                                                 QStringLiteral("得到大脑"), QString(), QStringLiteral("a/b")}),
              (QStringList{QStringLiteral("得到大脑"), QStringLiteral("得到大脑/读书"), QStringLiteral("得到大脑/a／b"),
                           QStringLiteral("得到大脑/x")}));
    EXPECT_EQ(DedaoNoteConverter::sanitizedTags({}), QStringList{QStringLiteral("得到大脑")});
}

} // namespace
