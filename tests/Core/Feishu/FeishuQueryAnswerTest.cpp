/*
 * Checks how a written question about memos becomes the chat texts that answer it. answer()
 * follows the whole path: it parses the question against a fixed clock, collects matching memos
 * from files in a temporary root, and renders them as texts. The second test skips that path and
 * feeds a header and entries straight to split(), which cuts a long answer by visible characters,
 * not by UTF-16 units.
 */
#include "Core/Feishu/FeishuQueryAnswer.h"
#include "Core/Storage/DayStore.h"
#include "support/StorageTestKit.h"

#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

namespace {

// Relative days are counted from this moment, so 最近2天 means 9 and 10 March 2025.
const QDateTime FeishuQueryAnswerNow(QDate(2025, 3, 10), QTime(14, 0));

Memo FeishuQueryAnswerMemo(int seq, const QString &time, const QString &body, const QStringList &tags = {},
                           const QStringList &attachments = {})
{
    Memo m = StorageTestKit::memo(seq, body, attachments);
    m.time = time;
    m.tags = tags;
    return m;
}

qsizetype FeishuQueryAnswerGraphemes(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // toNextBoundary() gives -1 past the end, so an empty text counts 0 and each step forward
    // counts one character as a reader sees it.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

class FeishuQueryAnswerTest : public ::testing::Test {
protected:
    QStringList answer(const QString &text)
    {
        const auto query = FeishuMemoQuery::parse(text, FeishuQueryAnswerNow);
        EXPECT_TRUE(query.has_value()) << text.toStdString();
        const DayStore store{DiskPaths(root.path())};
        return FeishuQueryAnswer::texts(*query, FeishuQueryCollector::collect(store, *query));
    }

    TempRoot root;
};

TEST_F(FeishuQueryAnswerTest, ListsTextMemosByDayAndTimeWithTheirShownTags)
{
    using StorageTestKit::put;
    const QDate today(2025, 3, 10);
    put(root, today, FeishuQueryAnswerMemo(1, "21:40", " 晚上读完了\n", {"飞书", "_feishu_import"}));
    put(root, today, FeishuQueryAnswerMemo(2, "08:15", "早上", {"飞书", "_feishu_msg_x", "读书", "a", "b", "c"}));
    put(root, today, FeishuQueryAnswerMemo(3, "08:15", "同一分钟", {"视频日记"}));
    put(root, today, FeishuQueryAnswerMemo(4, "09:00", " \n", {"视频日记"}));
    put(root, today, FeishuQueryAnswerMemo(5, "09:00", "照片", {"视频日记"}, {"IMG_1.JPG"}));
    put(root, today, FeishuQueryAnswerMemo(6, "09:30", "视频", {"视频日记"}, {"clip.mov", "notes.pdf"}));
    put(root, today, FeishuQueryAnswerMemo(7, "09:40", "语音", {}, {"v.m4a"}));
    put(root, today.addDays(-1), FeishuQueryAnswerMemo(1, "23:00", "昨天的"));
    put(root, today.addDays(-3), FeishuQueryAnswerMemo(1, "07:00", "范围之外"));

    // Memo 2 shows the tag rule: 飞书 and the tag with a leading underscore are hidden, and of 读书,
    // a, b and c only the first three appear. The blank memo, the photo and the voice memo are
    // left out, while the one with a clip stays. The two at 08:15 keep their sequence order.
    EXPECT_EQ(answer("最近2天的日记"),
              QStringList{"📮 最近2天的日记（5 条）"
                          "\n\n——\n23:00\n昨天的"
                          "\n\n——\n08:15 · 读书 a b\n早上"
                          "\n\n——\n08:15 · 视频日记\n同一分钟"
                          "\n\n——\n09:30 · 视频日记\n视频"
                          "\n\n——\n21:40\n晚上读完了"});
    EXPECT_EQ(answer("今天的视频日记"), QStringList{"📮 今天的视频日记（2 条）"
                                                   "\n\n——\n08:15 · 视频日记\n同一分钟"
                                                   "\n\n——\n09:30 · 视频日记\n视频"});
    // Yesterday has a memo, but none with the tag asked for; an empty result is one plain sentence
    // without the count header.
    EXPECT_EQ(answer("昨天的视频日记"), QStringList{"昨天还没有视频日记 📭"});
    EXPECT_EQ(answer("12月31日的日记"), QStringList{"12月31日还没有日记 📭"});
}

TEST_F(FeishuQueryAnswerTest, SplitsIntoTextsOfAtMost2800CharactersWithoutCuttingAnEntryHeadOrAnEmoji)
{
    const QString header = "📮 今天的日记（1 条）";
    const QString head = "\n\n——\n08:00\n";
    const QString body(6000, QLatin1Char('x'));
    const QStringList texts = FeishuQueryAnswer::split(header, {{head, body}});
    ASSERT_EQ(texts.size(), 3);
    // Header and head take 12 and 11 characters, so 2777 of the body fit the first text; the next
    // takes 2800 and the last the remaining 423.
    const qsizetype firstPart = 2800 - FeishuQueryAnswerGraphemes(header + head);
    EXPECT_EQ(texts[0], header + head + body.left(firstPart));
    EXPECT_EQ(texts[1], body.mid(firstPart, 2800));
    EXPECT_EQ(texts[2], body.mid(firstPart + 2800));

    // An emoji family is one character of eight UTF-16 units: no text ends inside one.
    const QString family = QStringLiteral("👨‍👩‍👧");
    const QString emojiBody = family.repeated(6000);
    const QStringList emojiTexts = FeishuQueryAnswer::split(header, {{head, emojiBody}});
    ASSERT_EQ(emojiTexts.size(), 3);
    EXPECT_EQ(emojiTexts.join(QString()), header + head + emojiBody);
    // The first text is skipped because header and head precede its emoji.
    for (const QString &text : emojiTexts.mid(1)) {
        EXPECT_LE(FeishuQueryAnswerGraphemes(text), 2800);
        EXPECT_EQ(text.size() % family.size(), 0);
        EXPECT_TRUE(text.startsWith(family));
    }

    // A head that would pass the limit opens the next text; the body follows it there.
    const QString nearlyFull(2800 - FeishuQueryAnswerGraphemes(header + head) - 3, QLatin1Char('y'));
    // The first text stands at 2797 characters and the second head needs 11, so that head moves on
    // whole, its leading line breaks kept.
    const QStringList pushed = FeishuQueryAnswer::split(header, {{head, nearlyFull}, {head, "z"}});
    EXPECT_EQ(pushed, (QStringList{header + head + nearlyFull, head + "z"}));
}

} // namespace
