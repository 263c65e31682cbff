/*
 * Drives the chat commands through a bridge connected to a fake platform and reads the answers
 * back from the requests that platform recorded. The clock and the random source are passed in as
 * functions, so the age of a day and the day drawn are fixed by each test. Memos go to disk under
 * the temporary root first, then a command runs, and its future has to finish before the replies
 * are read.
 */
#include "Core/Feishu/FeishuChatCommands.h"
#include "Core/Extensions/TextKit.h"
#include "Core/Feishu/FeishuMemoWriter.h"
#include "Core/Feishu/FeishuQueryAnswer.h"
#include "Core/Feishu/FeishuQueryCollector.h"
#include "Core/Feishu/FeishuResponder.h"
#include "Core/Storage/DayStore.h"
#include "FeishuBridgeFixture.h"
#include "support/StorageTestKit.h"

#include <QFile>
#include <QJsonDocument>

#include <sys/stat.h>

namespace {

class FeishuChatCommandsTest : public FeishuBridgeFixture {
protected:
    void SetUp() override { makeBridge(); }

    // Builds a new object on each call, borrowing the bridge's writer and responder, so
    // makeBridge() must have run. The random source takes the next number of draws modulo the
    // bound, which keeps it a valid index (7 with a bound of 3 gives 1), and gives 0 once draws is
    // empty.
    FeishuChatCommands commands()
    {
        return FeishuChatCommands({DiskPaths(root.path()), &bridge->writer(), &bridge->responder(), [this] { return now; },
                                   [this](quint32 bound) { return draws.isEmpty() ? 0 : draws.takeFirst() % bound; }});
    }
    // The texts of the replies sent so far, in order.
    QStringList replies() const
    {
        QStringList texts;
        for (const auto &request : platform.requestsTo("/reply")) {
            // The body's content field is a string that is itself JSON, so it needs a second parse
            // to reach the text.
            const QString content = QJsonDocument::fromJson(request.body)["content"].toString();
            texts.append(QJsonDocument::fromJson(content.toUtf8())["text"].toString());
        }
        return texts;
    }
    QString answer(QFuture<void> sent)
    {
        EXPECT_TRUE(waitUntil([&] { return sent.isFinished(); }));
        // With no reply sent the index is -1, for which value() gives an empty string, so the
        // comparison fails instead of reading out of range.
        return replies().value(replies().size() - 1);
    }
    void putMemo(const QDate &day, const QString &body, int seq = 1)
    {
        StorageTestKit::put(root, day, StorageTestKit::memo(seq, body));
    }
};

TEST(FeishuChatCommandsRefusalTest, NamesTheSendersOpenIdOnlyWhenThereIsOne)
{
    EXPECT_EQ(FeishuChatCommands::refusal("ou_me"),
              "未设置允许的发送者，为保护隐私不回复笔记内容。你的 open_id 是 ou_me，填入设置里的允许发送者后即可查询。");
    EXPECT_EQ(FeishuChatCommands::refusal(QString()),
              "未设置允许的发送者，为保护隐私不回复笔记内容。在设置里填入允许的发送者后即可查询。");
}

TEST_F(FeishuChatCommandsTest, RandomMemoryLooksOnlyThirtyDaysBack)
{
    const QDate today = now.date();
    // 29 days is inside the excluded period, so a root with this day alone has nothing to draw
    // from.
    putMemo(today.addDays(-29), "太新");
    EXPECT_EQ(answer(commands().replyRandomMemory("om_1")), "历史还不够久，先记一阵子再来翻 🍃");

    // Exactly 30 days back counts once the time of day is past midnight.
    root.write(today.addDays(-30).toString("yyyy-MM-dd") + "/notes.txt", QByteArray("no memo here"));
    // The folder holds no memo but still counts as a day, so it is drawn and then found blank.
    EXPECT_EQ(answer(commands().replyRandomMemory("om_1")), "那天是空白页，再抽一次？");

    // 200 graphemes end with an emoji of two code points; the rest is cut without a mark.
    const QString body = QString("一") + QString(198, QChar(u'字')) + QStringLiteral("👍🏽") + "多出来的";
    // The spaces and the newline around the body are missing from the expected reply: had the two
    // spaces counted towards the 200, the text would end two graphemes earlier.
    putMemo(QDate(2024, 3, 5), "  " + body + "\n");
    draws = {0}; // the listing's first kept day: 2024-03-05
    EXPECT_EQ(answer(commands().replyRandomMemory("om_1")),
              QStringLiteral("📮 这是你 2024年3月5日 的记录：\n\n") + body.left(body.indexOf("多")));
}

TEST_F(FeishuChatCommandsTest, RandomMemoryOverRootsAndDaysThatCannotBeListedAnswersInWords)
{
    root.write("2024-01-02", QByteArray("a file named like a day"));
    root.write("not-a-folder", QByteArray("a file where the root should be"));
    // A root that cannot be listed gets a different answer from a day with nothing to read. The
    // plain file 2024-01-02 is still drawn because of its name, and then answers like a blank
    // page.
    const struct {
        const char *name;
        QString rootPath;
        const char *reply;
    } cases[] = {
        {"the root is a file", root.filePath("not-a-folder"), "翻不到旧账，数据目录好像不见了 🍃"},
        {"the root is gone", root.filePath("gone"), "翻不到旧账，数据目录好像不见了 🍃"},
        {"the only old day is a file", root.path(), "那天是空白页，再抽一次？"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FeishuChatCommands chat({DiskPaths(c.rootPath), &bridge->writer(), &bridge->responder(), [this] { return now; },
                                 [](quint32) { return 0u; }});
        EXPECT_EQ(answer(chat.replyRandomMemory("om_1")), QString::fromUtf8(c.reply));
    }
}

// A named pipe at a day's name is no day: it is not among the days drawn from.
TEST_F(FeishuChatCommandsTest, RandomMemoryDrawsOnlyFromDayFolders)
{
    putMemo(QDate(2024, 3, 5), "旧事");
    // Opening a pipe that has no writer can block, so drawing this name could hang the reply and
    // not just make it wrong.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath("2024-01-02")).constData(), 0600), 0);
    draws = {0};
    EXPECT_EQ(answer(commands().replyRandomMemory("om_1")), QStringLiteral("📮 这是你 2024年3月5日 的记录：\n\n旧事"));
}

TEST_F(FeishuChatCommandsTest, DailySentencePrefixesWriteTheRestTaggedAsTodaysLine)
{
    const QStringList texts{"今天的一句：  风很轻 ", "今日一句：风很轻", "今天的一句话：风很轻"};
    for (const QString &text : texts)
        EXPECT_EQ(FeishuChatCommands::extractTodaySentence(text), std::optional<QString>("风很轻")) << text.toStdString();
    // The third text has an ASCII colon where the prefixes need the full-width one. A prefix
    // followed by nothing but spaces gives no sentence, not an empty one.
    for (const QString text : {"今日一句：", "今日一句：   ", "今日一句:风很轻", "风很轻"})
        EXPECT_FALSE(FeishuChatCommands::extractTodaySentence(text)) << text.toStdString();

    FeishuChatCommands chat = commands();
    EXPECT_TRUE(chat.handle("今日一句：风很轻", "om_s", {false, "ou_me"}));
    // The reaction serves as the sign that the memo has been written, so the disk is read only
    // after it.
    ASSERT_TRUE(waitUntil([&] { return platform.reactions() == QList<QByteArray>{"THUMBSUP"}; }));
    const QList<Memo> memos = DayStore(DiskPaths(root.path())).listMemos(now.date());
    ASSERT_EQ(memos.size(), 1);
    EXPECT_EQ(memos.first().body.trimmed(), "风很轻");
    EXPECT_EQ(memos.first().tags.last(), "今日一句");
    // False tells the caller that the text was not taken as a command.
    EXPECT_FALSE(chat.handle("今日一句：  ", "om_t", {false, "ou_me"}));
}

TEST_F(FeishuChatCommandsTest, QueryAnswersAreSentInOrder)
{
    for (int seq = 1; seq <= 40; ++seq)
        putMemo(now.date(), QString("第%1条 ").arg(seq) + QString(200, QChar(u'长')), seq);
    FeishuMemoQuery query = *FeishuMemoQuery::parse("今天的日记", now);
    // The expected texts come from the same collector and formatter that the command's answer is
    // held against, so what is tested here is that each part is sent, once and in order.
    const QStringList expected =
        FeishuQueryAnswer::texts(query, FeishuQueryCollector::collect(DayStore(DiskPaths(root.path())), query));
    // Forty memos of over 200 characters must split into several texts, or the order would prove
    // nothing.
    ASSERT_GT(expected.size(), 1);
    QFuture<void> sent = commands().replyMemoQuery(query, "om_q");
    ASSERT_TRUE(waitUntil([&] { return sent.isFinished(); }));
    EXPECT_EQ(replies(), expected);
}

TEST_F(FeishuChatCommandsTest, DayLabelHasNoLeadingZeros)
{
    EXPECT_EQ(FeishuChatCommands::dayString(QDate(2024, 3, 5)), "2024年3月5日");
    EXPECT_EQ(FeishuChatCommands::dayString(QDate(2024, 12, 25)), "2024年12月25日");
}

} // namespace
