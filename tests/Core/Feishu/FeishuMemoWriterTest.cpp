/*
 * Checks the writer that stores chat messages as memos: the tags it composes, how it recognises
 * repeats by message id or by text, what a written memo holds, and how failures come back. Every
 * test has its own temporary root and a manual clock that starts at 14:00 on 10 March 2025. The
 * duplicate tests put memos on disk and question the writer; the writing tests go the other way
 * and read back what it stored.
 */
#include "Core/Feishu/FeishuMemoWriter.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/DayStore.h"
#include "support/LogCapture.h"
#include "support/StorageTestKit.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using StorageTestKit::put;

class FeishuMemoWriterTest : public ::testing::Test {
protected:
    const QDate today{2025, 3, 10};
    TempRoot root;
    StorageTestKit::ManualClock clock{QDateTime(today, QTime(14, 0))};
    // Declared after root and clock because its initialiser uses both, and members are built in
    // order of declaration.
    FeishuMemoWriter writer{DiskPaths(root.path()), clock.clock()};

    // Only builds the memo; put() is what writes it to disk.
    Memo stored(int seq, const QString &body, const QStringList &tags, const QString &source = "feishu")
    {
        Memo m = StorageTestKit::memo(seq, body);
        m.tags = tags;
        m.source = source;
        return m;
    }
};

TEST_F(FeishuMemoWriterTest, ResolvesTagsInOrderWithoutRepeats)
{
    // The fixed tags come first, then the message tag, the hashtags of the body and the extras,
    // and a repeat keeps its first place. In the last row the extras add just 今日一句, since "a"
    // already came from the body. An empty id gives no message tag, the same as a missing one.
    const struct {
        QString body;
        std::optional<QString> messageId;
        QStringList extra;
        QStringList expected;
    } cases[] = {
        {"#work 今天 #飞书", "m1", {}, {"飞书", "_feishu_import", "_feishu_msg_m1", "work"}},
        {"#work", "", {}, {"飞书", "_feishu_import", "work"}},
        {"#work", std::nullopt, {}, {"飞书", "_feishu_import", "work"}},
        {"#a #b", "m2", {"今日一句", "a", "今日一句"}, {"飞书", "_feishu_import", "_feishu_msg_m2", "a", "b", "今日一句"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FeishuMemoWriter::resolveTags(c.body, c.messageId, c.extra), c.expected) << c.body.toStdString();
}

TEST_F(FeishuMemoWriterTest, MessageIdDuplicatesAreFoundOnTheirDays)
{
    put(root, today.addDays(-1), stored(1, "x", {"飞书", "_feishu_msg_m1"}));
    // A tag with nothing after the prefix is what an empty id would match if it were simply
    // appended; the empty id below must still not be found.
    put(root, today, stored(1, "y", {"_feishu_msg_"}));
    // Without a date, yesterday's m1 is found; with today given it is not, so a date narrows the
    // search. "m" shows that the whole id has to match, not its beginning.
    const struct {
        QString id;
        std::optional<QDate> originalDate;
        bool duplicate;
    } cases[] = {
        {"m1", std::nullopt, true},
        {"m1", today.addDays(-1), true},
        {"m1", today.addDays(-3), false},
        {"m1", today, false},
        {"m", std::nullopt, false},
        {"", std::nullopt, false},
        {"m2", std::nullopt, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(writer.isDuplicateMessageId(c.id, c.originalDate), c.duplicate) << c.id.toStdString();
}

TEST_F(FeishuMemoWriterTest, BodyDuplicatesAreFeishuMemosOfTheDayWithTheSameTrimmedText)
{
    put(root, today, stored(1, "hello world\n", {}));
    // The same text as a case below, but from another source, so it must not count as a repeat.
    put(root, today, stored(2, "written here", {}, "zavelo"));
    put(root, today.addDays(-1), stored(1, "yesterday", {}));
    // Without a date only today counts here, whereas the message id search also finds yesterday's
    // memo. Blank text is not treated as a duplicate.
    const struct {
        QString body;
        std::optional<QDate> originalDate;
        bool duplicate;
    } cases[] = {
        {"  hello world \n", std::nullopt, true},
        {"hello world", today.addDays(-1), false},
        {"written here", std::nullopt, false},
        {"yesterday", std::nullopt, false},
        {"yesterday", today.addDays(-1), true},
        {" \n\t", std::nullopt, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(writer.isDuplicateBody(c.body, c.originalDate), c.duplicate) << c.body.toStdString();
}

TEST_F(FeishuMemoWriterTest, WritesFeishuMemosUnderConsecutiveNumbersAtTheTimeOfWriting)
{
    LogCapture log;
    // The memos are filed under this day, while their time comes from the clock at the moment of
    // writing: 14:00, then 14:07.
    const QDate earlier = today.addDays(-5);
    const auto first = writer.writeMemo("买牛奶 #家", "om_1", earlier);
    clock.set(QDateTime(today, QTime(14, 7)));
    const auto second = writer.writeMemo("今天的句子", "om_2", earlier, {"今日一句"});
    ASSERT_TRUE(first.succeeded()) << first.failure.toStdString();
    ASSERT_TRUE(second.succeeded()) << second.failure.toStdString();
    EXPECT_EQ(first.memo->seqNumber, 1);
    EXPECT_EQ(second.memo->seqNumber, 2);
    EXPECT_EQ(first.memo->time, "14:00");
    EXPECT_EQ(second.memo->time, "14:07");
    EXPECT_EQ(second.memo->tags, (QStringList{"飞书", "_feishu_import", "_feishu_msg_om_2", "今日一句"}));

    const QList<Memo> memos = DayStore(DiskPaths(root.path())).listMemos(earlier);
    ASSERT_EQ(memos.size(), 2);
    // The list runs newest first, so the last one is the first written.
    const Memo &onDisk = memos.last();
    EXPECT_EQ(onDisk.body, "买牛奶 #家");
    EXPECT_EQ(onDisk.source, QString("feishu"));
    // The message id is kept as a tag, not as the memo's source id.
    EXPECT_EQ(onDisk.sourceId(), std::nullopt);
    EXPECT_EQ(onDisk.tags, (QStringList{"飞书", "_feishu_import", "_feishu_msg_om_1", "家"}));
    EXPECT_TRUE(onDisk.memoId.value_or("").startsWith("memo_"));
    EXPECT_EQ(onDisk.schemaVersion, 2);
    EXPECT_EQ(onDisk.createdAt, onDisk.updatedAt);
    EXPECT_FALSE(onDisk.pinned);
    EXPECT_TRUE(log.contains("已记录 seq=1"));

    // The attachment is passed by name alone, and the memo is the day's third, hence seq=3 in the
    // log.
    const auto withImage = writer.writeMemoWithAttachments("📷 来自飞书", {"a.png"}, "om_3", earlier);
    ASSERT_TRUE(withImage.succeeded());
    EXPECT_EQ(withImage.memo->attachments(), QStringList{"a.png"});
    EXPECT_TRUE(log.contains("已记录 seq=3 attachments=1"));
}

TEST_F(FeishuMemoWriterTest, AFrozenRootFailsWithTheMaintenanceText)
{
    // The freeze is set on the coordinator for this root path, not on the writer, which was built
    // earlier and must still respect it.
    DataWriteCoordinator::shared(root.path()).freeze();
    const auto result = writer.writeMemo("x", "om_1", today);
    EXPECT_FALSE(result.succeeded());
    EXPECT_EQ(result.failure, "数据恢复维护中，请重启 Zavelo 后继续。未提交的内容仍保留在编辑器中。");
    // The extension is a plain one, so the freeze is what refuses it. Unlike writeMemo(), this
    // call gives no failure text.
    EXPECT_EQ(writer.saveAttachment("GIF89a-------", "gif", today), std::nullopt);
    EXPECT_TRUE(root.files().isEmpty());
}

TEST_F(FeishuMemoWriterTest, AttachmentsTakeTheExtensionTheirBytesName)
{
    const QByteArray png = QByteArray::fromHex("89504E470D0A1A0A0000000D");
    // Recognised bytes win over the fallback, so PNG data offered as jpg is stored as .png.
    // Unrecognised bytes take the fallback, unless it holds a slash, in which case nothing is
    // saved.
    const struct {
        QByteArray bytes;
        QString fallback;
        std::optional<QString> suffix;
    } cases[] = {
        {png, "jpg", ".png"},
        {"unrecognised bytes", "ogg", ".ogg"},
        {"unrecognised bytes", "a/b", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto name = writer.saveAttachment(c.bytes, c.fallback, today);
        // Once both are known to agree, a returned name guarantees that the expected suffix can be
        // read.
        ASSERT_EQ(name.has_value(), c.suffix.has_value()) << c.fallback.toStdString();
        if (name) {
            EXPECT_TRUE(name->endsWith(*c.suffix)) << name->toStdString();
            EXPECT_EQ(root.read(StorageTestKit::dayRelative(today, *name)), c.bytes);
        }
    }
}

} // namespace
