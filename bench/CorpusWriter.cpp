/*
 * Generates memos from fixed pools of sentences, tags and Markdown pieces and writes them as files
 * under a data root. memo() composes a whole memo and takes its text from body(); write(),
 * writeTrash() and writeMemo() turn memos into documents with MemoStore and store them through
 * writeFile(). The choices made by uniform(), chance() and body() all draw from the single
 * generator m_random, so the order of calls matters: adding, removing or moving one draw changes
 * everything generated after it. Nothing already in the root is cleared first.
 */
#include "CorpusWriter.h"

#include "Core/Storage/MemoStore.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <stdexcept>

namespace {
// The number of day slots that write() spreads its memos over, counting back from the last day.
constexpr int daysOfTenYears = 3652;

const QStringList chineseSentences = {
    QStringLiteral("今天早上在咖啡馆写了一会儿东西，窗外下着小雨。"),
    QStringLiteral("读完了这本书的第三章，作者对时间管理的看法很有意思。"),
    QStringLiteral("项目评审会拖了很久，最后决定下周再讨论接口设计。"),
    QStringLiteral("晚饭后和家人散步，聊到明年的旅行计划。"),
    QStringLiteral("把上个月的账单整理了一遍，发现订阅服务太多了。"),
    QStringLiteral("跑步五公里，配速比上周快了十秒。"),
    QStringLiteral("学习了一个新的数据库索引技巧，准备在工作里试试。"),
    QStringLiteral("心情有点低落，但写下来之后好多了。"),
    QStringLiteral("给老朋友打了电话，约好周末一起爬山。"),
    QStringLiteral("记录一个想法：把每周回顾固定在周日晚上。"),
    QStringLiteral("京都的秋天比想象中还要安静，红叶落满了石阶。"),
    QStringLiteral("整理书架时翻到了大学时的笔记本，字迹很稚嫩。"),
};

const QStringList englishSentences = {
    QStringLiteral("Spent the morning refactoring the sync module; the tests finally pass."),
    QStringLiteral("Meeting notes: agree on the API shape before Friday and ship the beta next week."),
    QStringLiteral("Read two chapters of Thinking in Systems and took notes on feedback loops."),
    QStringLiteral("The coffee at the new place downtown is surprisingly good."),
    QStringLiteral("Idea: a weekly review template with three questions and one photo."),
    QStringLiteral("Long walk by the river, the weather was perfect for once."),
    QStringLiteral("Remember to renew the passport before the trip in March."),
    QStringLiteral("Debugged a race condition that only showed up under load."),
    QStringLiteral("Finished the first draft of the essay about habits and attention."),
    QStringLiteral("Called Mom, she says the garden is full of tomatoes this year."),
};

// A slash makes a nested tag. The pool serves both the tag list of a memo and the inline "#" tags
// in the text.
const QStringList tagPool = {
    QStringLiteral("工作"),           QStringLiteral("工作/项目A"), QStringLiteral("工作/项目B/评审"),
    QStringLiteral("读书"),           QStringLiteral("读书/小说"),  QStringLiteral("读书/非虚构"),
    QStringLiteral("生活"),           QStringLiteral("生活/家庭"),  QStringLiteral("运动/跑步"),
    QStringLiteral("旅行/日本/京都"), QStringLiteral("想法"),       QStringLiteral("life/health"),
    QStringLiteral("work/meetings"),  QStringLiteral("reading"),    QStringLiteral("个人专栏/月度总结/2024-05"),
    QStringLiteral("语音"),
};

// Every piece starts with its own separator, a blank line, so it can be appended directly to a
// sentence. Without the blank line the list, quote and table would run on from the paragraph
// before.
const QStringList markdownExtras = {
    QStringLiteral("\n\n- 第一件事\n- 第二件事\n- [ ] 还没做完的事"),
    QStringLiteral("\n\n> 引用一段话，提醒自己慢下来。"),
    QStringLiteral("\n\nSee https://example.com/articles/notes for the full write-up."),
    QStringLiteral("\n\n| 项目 | 状态 |\n| --- | --- |\n| 设计 | 完成 |\n| 开发 | 进行中 |"),
    QStringLiteral("\n\n**重点**：明天之前回复邮件。"),
};
} // namespace

CorpusWriter::CorpusWriter(DiskPaths paths, quint64 seed) : m_paths(std::move(paths)), m_random(seed) {}

int CorpusWriter::uniform(int low, int high)
{
    // Both ends are included, which is why callers pass size - 1 as the upper index of a pool.
    // `low` must not exceed `high`, so a pool may not be empty.
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

bool CorpusWriter::chance(double probability)
{
    return std::bernoulli_distribution(probability)(m_random);
}

QString CorpusWriter::sentence()
{
    const QStringList &pool = chance(0.6) ? chineseSentences : englishSentences;
    return pool.at(uniform(0, int(pool.size()) - 1));
}

QString CorpusWriter::time()
{
    // Gives times from 06:00 to 23:59, padded to two digits: 6 and 5 become "06:05". memo() parses
    // the result with "HH:mm" and relies on that padding.
    return QStringLiteral("%1:%2")
        .arg(uniform(6, 23), 2, 10, QLatin1Char('0'))
        .arg(uniform(0, 59), 2, 10, QLatin1Char('0'));
}

QString CorpusWriter::body()
{
    // Mostly short notes, some paragraphs, a few long entries.
    int sentences = 1 + std::geometric_distribution<int>(0.45)(m_random);
    // The geometric draw gives a single sentence 45% of the time and about 2.2 on average. One
    // body in twenty gets 10 to 40 more, which supplies the long entries.
    if (chance(0.05))
        sentences += uniform(10, 40);
    QString text;
    for (int i = 0; i < sentences; ++i) {
        if (i > 0)
            text += chance(0.2) ? QStringLiteral("\n\n") : QStringLiteral(" ");
        text += sentence();
    }
    if (chance(0.15))
        text += markdownExtras.at(uniform(0, int(markdownExtras.size()) - 1));
    if (chance(0.2))
        text += QStringLiteral(" #") + tagPool.at(uniform(0, int(tagPool.size()) - 1));
    return text;
}

Memo CorpusWriter::memo(int seqNumber, const QDate &day)
{
    Memo memo;
    memo.memoId = Memo::makeMemoId();
    memo.schemaVersion = Memo::currentSchemaVersion;
    memo.seqNumber = seqNumber;
    memo.time = time();
    // The creation timestamp is built from the memo's day and its time text, so the three agree.
    // One memo in five gets an update 0 to 30 days later, which may fall after the last day of the
    // corpus.
    const QDateTime written(day, QTime::fromString(memo.time, QStringLiteral("HH:mm")));
    memo.createdAt = Memo::isoTimestamp(written);
    memo.updatedAt = chance(0.2) ? Memo::isoTimestamp(written.addDays(uniform(0, 30))) : *memo.createdAt;
    memo.source = chance(0.9) ? QStringLiteral("zavelo") : QStringLiteral("feishu");
    // About 30% of memos start without tags. The others draw one to three, and a repeated draw is
    // skipped, so three draws can leave fewer than three tags.
    const int tagCount = chance(0.3) ? 0 : uniform(1, 3);
    for (int i = 0; i < tagCount; ++i) {
        const QString tag = tagPool.at(uniform(0, int(tagPool.size()) - 1));
        if (!memo.tags.contains(tag))
            memo.tags.append(tag);
    }
    if (chance(0.1))
        memo.mood = uniform(1, 5);
    memo.pinned = chance(0.02);
    memo.body = body();
    // Only the name is recorded, here and for the recording and PDF below; no attachment file is
    // created on disk.
    if (chance(0.08))
        memo.editAttachments().append(QStringLiteral("IMG_%1.jpg").arg(uniform(1000, 9999)));
    if (chance(0.04)) {
        const QString recording = QStringLiteral("voice-%1.m4a").arg(uniform(100000, 999999));
        memo.editAttachments().append(recording);
        memo.tags.append(QStringLiteral("语音"));
        if (chance(0.5)) {
            AudioTranscript transcript;
            transcript.text = sentence() + sentence();
            transcript.segments = {AudioTranscriptSegment(sentence(), 0.0, 2.5),
                                   AudioTranscriptSegment(sentence(), 2.5, 3.0)};
            // The transcript is stored under the same name as the attachment, which is what ties
            // the two together. Half of the recordings have none, so both cases occur in the
            // corpus.
            memo.editAudioTranscripts().insert(recording, transcript);
        }
    }
    if (chance(0.02)) {
        const QString file = QStringLiteral("%1.pdf").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        memo.editAttachments().append(file);
        // Maps the generated file name to the readable name it stands for, so the key has to equal
        // the attachment entry exactly.
        memo.editOriginalNames().insert(file, QStringLiteral("季度报告.pdf"));
    }
    return memo;
}

void CorpusWriter::writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncate replaces an existing file of the same name. A short write counts as a failure just
    // like a file that cannot be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error("cannot write a corpus file");
}

qint64 CorpusWriter::writeMemo(const QDate &day, int seqNumber, const QString &body)
{
    if (!QDir().mkpath(m_paths.dayDir(day)))
        throw std::runtime_error("cannot create a day folder");
    // A full memo is drawn first and then stripped: the given body replaces the generated one, and
    // attachments, transcripts and original names are cleared together so that no entry refers to
    // a removed attachment. Tags, mood and the other fields stay random.
    Memo written = memo(seqNumber, day);
    written.body = body;
    written.setAttachments({});
    written.setAudioTranscripts({});
    written.setOriginalNames({});
    const QByteArray content = MemoStore::markdownDocument(written).toUtf8();
    writeFile(m_paths.memoPath(day, seqNumber), content);
    return content.size();
}

CorpusWriter::Summary CorpusWriter::writeTrash(qint64 count, const QDate &lastDay)
{
    Summary summary;
    QDate day;
    int seq = 0;
    // The day's size is drawn afresh for each entry instead of once per day. After one entry the
    // day ends with a chance of 1 in 6, after three with 3 in 6, and after six for certain, so no
    // day holds more than six. The first pass has no valid day yet and starts on `lastDay` without
    // drawing.
    for (qint64 i = 0; i < count; ++i) {
        // A few entries a day, going back from the last day.
        if (!day.isValid() || seq >= uniform(1, 6)) {
            day = day.isValid() ? day.addDays(-1) : lastDay;
            seq = 0;
            ++summary.days;
        }
        ++seq;
        // Folder names look like "2024-05-31_002": the day, then the entry's number padded to
        // three digits. meta.txt holds the same pair as "2024-05-31,2", without padding.
        const QString folder = QStringLiteral("%1/%2_%3")
                                   .arg(m_paths.trashDir(), day.toString(QStringLiteral("yyyy-MM-dd")))
                                   .arg(seq, 3, 10, QLatin1Char('0'));
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create a trash entry");
        const QByteArray content = MemoStore::markdownDocument(memo(seq, day)).toUtf8();
        writeFile(folder + QStringLiteral("/memo.md"), content);
        writeFile(folder + QStringLiteral("/meta.txt"),
                  (day.toString(QStringLiteral("yyyy-MM-dd")) + u',' + QString::number(seq)).toUtf8());
        // Only the memo documents are counted; the bytes of meta.txt are left out.
        summary.bytes += content.size();
        ++summary.memos;
    }
    return summary;
}

QString CorpusWriter::longBody(qint64 characters, qint64 utf8Bytes)
{
    QString text;
    qint64 bytes = 0;
    const auto append = [&](const QString &piece) {
        text += piece;
        // The byte count is kept up piece by piece, because encoding the whole text again for each
        // check would grow slower with its length. The two limits differ for Chinese text, where a
        // character is one UTF-16 unit but three UTF-8 bytes.
        bytes += piece.toUtf8().size();
    };
    const auto reached = [&] {
        // At least one limit must be positive: with both at 0 this never holds and the loop below
        // would not end.
        return (characters > 0 && text.size() >= characters) || (utf8Bytes > 0 && bytes >= utf8Bytes);
    };
    // The limits are checked between paragraphs only, so the text ends on a complete paragraph and
    // usually runs somewhat past the limit.
    while (!reached()) {
        // A paragraph of a few sentences, now and then a tag, a list, a quote or code.
        const int sentences = uniform(2, 6);
        for (int i = 0; i < sentences; ++i)
            append(i == 0 ? sentence() : u' ' + sentence());
        if (chance(0.2))
            append(QStringLiteral(" #") + tagPool.at(uniform(0, int(tagPool.size()) - 1)));
        if (chance(0.1))
            append(markdownExtras.at(uniform(0, int(markdownExtras.size()) - 1)));
        if (chance(0.04))
            append(QStringLiteral("\n\n```\nlet total = items.reduce(0, +)\nprint(total)\n```"));
        append(QStringLiteral("\n\n"));
    }
    return text;
}

CorpusWriter::Summary CorpusWriter::write(qint64 memoCount, const QDate &lastDay)
{
    // Memos per day: an even share, give or take, so that every day of the ten years has some.
    QList<int> perDay(daysOfTenYears, 0);
    // Each memo picks a day at random, so 36520 memos give about 10 a day, some more and some
    // fewer. With few memos many days stay at 0 and are skipped below without a folder.
    for (qint64 i = 0; i < memoCount; ++i)
        ++perDay[uniform(0, daysOfTenYears - 1)];

    Summary summary;
    for (int offset = 0; offset < daysOfTenYears; ++offset) {
        if (perDay.at(offset) == 0)
            continue;
        // Offset 0 is the last day itself and the highest offset the earliest day, so folders are
        // written from newest to oldest.
        const QDate day = lastDay.addDays(-offset);
        if (!QDir().mkpath(m_paths.dayDir(day)))
            throw std::runtime_error("cannot create a day folder");
        ++summary.days;
        // Numbers start at 1 and run without gaps within a day; the same number goes into the memo
        // and into its path.
        for (int seq = 1; seq <= perDay.at(offset); ++seq) {
            const QByteArray content = MemoStore::markdownDocument(memo(seq, day)).toUtf8();
            writeFile(m_paths.memoPath(day, seq), content);
            summary.bytes += content.size();
            ++summary.memos;
        }
    }
    return summary;
}
