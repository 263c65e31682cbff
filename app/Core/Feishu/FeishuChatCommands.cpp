/*
 * Recognises chat texts that are commands and answers them. handle() tests for a random old memory
 * first, then for a memo query, then for the daily sentence; a text that is none of these is left
 * to the caller. The first two read the journal and are refused when any sender is allowed, while
 * the daily sentence only writes and is accepted regardless. Answers go through the responder, and
 * handle() does not wait for them to be sent.
 */
#include "Core/Feishu/FeishuChatCommands.h"

#include "Core/Extensions/TextKit.h"
#include "Core/Feishu/FeishuMemoWriter.h"
#include "Core/Feishu/FeishuQueryAnswer.h"
#include "Core/Feishu/FeishuQueryCollector.h"
#include "Core/Feishu/FeishuResponder.h"
#include "Core/Storage/DayStore.h"
#include "Core/Storage/RootFiles.h"

namespace {

// Compared with the whole trimmed text, so a memo that merely mentions one of these words is not
// taken for a command.
const QStringList FeishuChatCommandsMemoryWords{QStringLiteral("翻旧账"), QStringLiteral("旧账"), QStringLiteral("抽卡"),
                                                QStringLiteral("时光抽卡")};
const QStringList FeishuChatCommandsSentencePrefixes{QStringLiteral("今天的一句："), QStringLiteral("今日一句："),
                                                     QStringLiteral("今天的一句话：")};

} // namespace

FeishuChatCommands::FeishuChatCommands(Services services) : m_services(std::move(services)) {}

QString FeishuChatCommands::refusal(const QString &openId)
{
    const QString withheld = QStringLiteral("未设置允许的发送者，为保护隐私不回复笔记内容。");
    // A sender the event names no open_id for gets no empty clause.
    if (openId.isEmpty())
        return withheld + QStringLiteral("在设置里填入允许的发送者后即可查询。");
    return withheld + QStringLiteral("你的 open_id 是 ") + openId + QStringLiteral("，填入设置里的允许发送者后即可查询。");
}

bool FeishuChatCommands::handle(const QString &text, const QString &messageId, const Reader &reader)
{
    const QString trimmed = TextKit::trimWhitespaceAndNewlines(text);
    const bool memoryWord = FeishuChatCommandsMemoryWords.contains(trimmed);
    // Relative dates in a query depend on the injected clock, not the system's. A memory word
    // skips the parsing.
    const std::optional<FeishuMemoQuery> query =
        memoryWord ? std::nullopt : FeishuMemoQuery::parse(trimmed, m_services.now());
    if (memoryWord || query) {
        if (reader.anySenderAllowed)
            m_services.responder->replyMessage(messageId, refusal(reader.openId));
        else if (memoryWord)
            replyRandomMemory(messageId);
        else
            replyMemoQuery(*query, messageId);
        return true;
    }
    const std::optional<QString> sentence = extractTodaySentence(trimmed);
    if (!sentence)
        return false;
    // The day is taken once, so the memo and its confirmation name the same date even around
    // midnight.
    const QDate today = m_services.now().date();
    const auto result = m_services.writer->writeMemo(*sentence, messageId, today, {QStringLiteral("今日一句")});
    m_services.responder->confirmWrite(result, messageId, today);
    return true;
}

std::optional<QString> FeishuChatCommands::extractTodaySentence(const QString &text)
{
    for (const QString &prefix : FeishuChatCommandsSentencePrefixes) {
        if (!text.startsWith(prefix))
            continue;
        const QString rest = TextKit::trimWhitespaceAndNewlines(text.mid(prefix.size()));
        // A prefix with nothing after it is not a command: handle() then returns false. "今日一句：散步"
        // yields "散步".
        return rest.isEmpty() ? std::nullopt : std::optional<QString>(rest);
    }
    return std::nullopt;
}

QString FeishuChatCommands::dayString(const QDate &day)
{
    // Numbers are not padded: 5 March 2024 becomes "2024年3月5日".
    return QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day());
}

QFuture<void> FeishuChatCommands::replyRandomMemory(const QString &messageId)
{
    QStringList names;
    try {
        names = RootFiles(m_services.paths.rootPath()).entryNames(m_services.paths.rootPath());
    } catch (const std::exception &) {
        return m_services.responder->replyMessage(messageId, QStringLiteral("翻不到旧账，数据目录好像不见了 🍃"));
    }
    // In name order, as a folder listing shows them; every day is drawn as likely.
    names.sort();
    const QDateTime now = m_services.now();
    const QDateTime cutOff = now.addDays(-lookBackDays);
    QList<QDate> days;
    for (const QString &name : std::as_const(names)) {
        const QDate day = QDate::fromString(name, QStringLiteral("yyyy-MM-dd"));
        // A day counts by its first moment. At 10:00 on 31 May the limit is 10:00 on 1 May, so 1
        // May itself is still eligible and 2 May is not. Names that are not dates give an invalid
        // day and are skipped.
        if (day.isValid() && day.startOfDay() < cutOff)
            days.append(day);
    }
    // Has to come before the draw, whose bound must be above zero; the empty pool below is caught
    // for the same reason.
    if (days.isEmpty())
        return m_services.responder->replyMessage(messageId, QStringLiteral("历史还不够久，先记一阵子再来翻 🍃"));
    // The day is drawn first and the memo second, so memos are not equally likely: with one day of
    // 1 memo and another of 10, the single memo has a chance of 1/2 and each of the ten 1/20.
    const QDate day = days.at(m_services.random(quint32(days.size())));
    QList<Memo> memos;
    try {
        memos = DayStore(m_services.paths).listMemos(day);
    } catch (const std::exception &) {
        // A file named like a day, or a day folder that cannot be listed: a blank page.
    }
    QList<Memo> pool;
    for (const Memo &memo : memos)
        if (!TextKit::isBlank(memo.body))
            pool.append(memo);
    // Blank memos are used only if the day has no others.
    if (pool.isEmpty())
        pool = memos;
    if (pool.isEmpty())
        return m_services.responder->replyMessage(messageId, QStringLiteral("那天是空白页，再抽一次？"));
    const Memo &memo = pool.at(m_services.random(quint32(pool.size())));
    return m_services.responder->replyMessage(
        messageId, QStringLiteral("📮 这是你 ") + dayString(day) + QStringLiteral(" 的记录：\n\n")
                       + TextKit::graphemePrefix(TextKit::trimWhitespaceAndNewlines(memo.body), quotedGraphemes));
}

QFuture<void> FeishuChatCommands::replyMemoQuery(const FeishuMemoQuery &query, const QString &messageId)
{
    // The journal is read here, before the function returns; only the sending is asynchronous.
    const auto items = FeishuQueryCollector::collect(DayStore(m_services.paths), query);
    const QStringList texts = FeishuQueryAnswer::texts(query, items);
    // Each text waits for the one before, so they arrive in order.
    QFuture<void> chain = QtFuture::makeReadyFuture();
    FeishuResponder *responder = m_services.responder;
    // unwrap() makes the chain wait for the reply itself, not just for its start. If one reply's
    // future fails, the later texts are not sent. With no texts the ready future is returned.
    for (const QString &text : texts)
        chain = chain.then(responder, [responder, messageId, text] { return responder->replyMessage(messageId, text); })
                    .unwrap();
    return chain;
}
