/*
 * Checks a fast reader for memo files against the general frontmatter parser. Each table entry
 * pairs a file's text with whether the fast reader should take it or return nothing. When it
 * returns a memo, the same bytes go through the general parser and both results are compared as
 * compact JSON, so taking a file and reading it differently fails the test. Two further tests
 * write a full memo and read it back, and measure the room a Chinese body keeps after reading.
 */
#include "Core/Markdown/UsualMemoFile.h"

#include "Core/Markdown/MemoFrontmatterParser.h"

#include <QJsonDocument>
#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// Both readers are given this number, so it cannot be what makes their memos differ.
constexpr int seqNumber = 7;

// The memo the general parser reads from the file's bytes, or nothing when the storage
// would refuse them or the parser does.
std::optional<Memo> generalRead(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error. Without it the decoder
    // would hold the partial character for a next call, and the truncated file would pass as
    // valid.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // The check has to follow decode, because invalid bytes do not stop the decoding: they come
    // out as replacement characters in the text.
    if (decoder.hasError())
        return std::nullopt;
    try {
        // Not const, so that the header and the body can be moved out into the memo. Only
        // ParseError counts as a refusal; any other exception leaves this function and fails the
        // test.
        MemoFrontmatterParser::ParsedMemo parsed = MemoFrontmatterParser::parse(text);
        return Memo::fromFrontmatter(std::move(parsed.frontmatter), std::move(parsed.body), seqNumber);
    } catch (const MemoFrontmatterParser::ParseError &) {
        return std::nullopt;
    }
}

// Every stored field, exactly: the keyed form holds each text as it is, where memo
// equality would take canonically equivalent texts for the same.
std::string exactForm(const Memo &memo)
{
    return QJsonDocument(memo.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

// A memo read the usual way must be the general parser's memo, field for field.
void expectSameAsGeneral(const QByteArray &bytes, const Memo &usual, const char *what)
{
    const std::optional<Memo> general = generalRead(bytes);
    // A fatal assertion leaves only this helper, not the test that called it. It stands before the
    // comparison because that dereferences the optional.
    ASSERT_TRUE(general.has_value()) << what << ": the general parser refuses a file read the usual way";
    EXPECT_EQ(exactForm(usual), exactForm(*general)) << what;
}

// The flag tells whether the fast reader should return a memo, not whether the file is valid: a
// file marked false may still be one the general parser reads.
struct Case {
    const char *what;
    const char *file;
    bool usual;
};

TEST(UsualMemoFileTest, ReadsTheUsualFormAsTheGeneralParserAndLeavesAnyOtherToIt)
{
    // The accepted forms come first, the ones left to the general parser after them. What a value
    // may look like depends on its key: "yes" is taken as the text of source but refused as the
    // flag pinned, and 1e3 is taken as an id while 010 is refused as a mood. Map keys count as
    // equal once unquoted, so k followed by 'k' is a duplicate. In the last entry C3 opens a
    // two-byte sequence that 28 cannot continue.
    const Case cases[] = {
        {"every scalar key", "---\nschema_version: 2\nid: memo_0123456789abcdef0123456789abcdef\n"
                             "created_at: 2024-03-05T09:30:00+08:00\nupdated_at: 2024-03-05T10:00:00Z\n"
                             "source: 微信\nsource_id: om_abc123\ntime: 09:30\nmood: -3\npinned: true\n"
                             "lock_on_top: false\n---\n\n今天 #咖啡 很好\n",
         true},
        {"lists and maps", "---\ntime: 12:30\ntags:\n- 咖啡\n- work/plan\nattachments:\n- a.png\n- 'b c.m4a'\n"
                           "attachment_descriptions:\n  a.png: 一张图\n  'b c.m4a': 'it''s: 录音'\n"
                           "original_names:\n  a.png: IMG 1.PNG\n---\n\nbody",
         true},
        {"texts that look typed", "---\ntime: 12:30\nsource: yes\nsource_id: 0x1F\nid: 1e3\ntags:\n- 'null'\n- ''\n- true\n---\n",
         true},
        {"blank lines of any space before the body", "---\ntime: 08:00\n---\n \t\n\u3000\n\nbody\n\n", true},
        {"no line after the closing fence", "---\nmood: 0\n---", true},
        {"a body that holds a fence", "---\ntime: 08:00\n---\n\n---\nid: x\n---\n", true},

        {"a null value", "---\nsource: null\n---\n", false},
        {"a tilde", "---\nsource: ~\n---\n", false},
        {"an empty value", "---\nsource:\ntime: 08:00\n---\n", false},
        {"an empty list", "---\ntags:\ntime: 08:00\n---\n", false},
        {"a flow list", "---\ntags: [a, b]\n---\n", false},
        {"double quotes", "---\nsource: \"a\\tb\"\n---\n", false},
        {"a comment", "---\nsource: app # where from\n---\n", false},
        {"a carriage return", "---\r\ntime: 08:00\r\n---\r\n", false},
        {"a header line ending in a carriage return", "---\ntime: 08:00\r\n---\n", false},
        {"a key given twice", "---\nmood: 1\nmood: 2\n---\n", false},
        {"an octal number", "---\nmood: 010\n---\n", false},
        {"a number with a separator", "---\nmood: 1_000\n---\n", false},
        {"a number with a plus", "---\nmood: +3\n---\n", false},
        {"a flag in another spelling", "---\npinned: yes\n---\n", false},
        {"a mapping in a value", "---\nsource: a: b\n---\n", false},
        {"an unknown key", "---\nfoo: bar\ntime: 08:00\n---\n", false},
        {"transcripts", "---\naudio_transcripts:\n  a.m4a:\n    text: hi\n---\n", false},
        {"an indented list", "---\ntags:\n  - a\n---\n", false},
        {"a text over two lines", "---\nsource: a\n  b\n---\n", false},
        {"an item over two lines", "---\ntags:\n- a\n  b\n---\n", false},
        {"a map value over two lines", "---\noriginal_names:\n  k: v\n   w\n---\n", false},
        {"a null map key", "---\noriginal_names:\n  null: v\n---\n", false},
        {"a map key given twice", "---\noriginal_names:\n  k: v\n  'k': w\n---\n", false},
        {"an indicator first", "---\nsource: -x\n---\n", false},
        {"an anchor", "---\nsource: &a x\n---\n", false},
        {"a tag", "---\nsource: !!str x\n---\n", false},
        {"a tab in a text", "---\nsource: a\tb\n---\n", false},
        {"trailing space", "---\nsource: a \n---\n", false},
        {"a line separator", "---\nsource: a\u2028b\n---\n", false},
        {"a byte order mark in a text", "---\nsource: a\uFEFFb\n---\n", false},
        {"a quote left open", "---\nsource: 'a'b'\n---\n", false},
        {"spaces around the first fence", "--- \ntime: 08:00\n---\n", false},
        {"a fence with spaces inside the header", "---\ntime: 08:00\n --- \nmood: 1\n---\n", false},
        {"a byte order mark opening the body", "---\ntime: 08:00\n---\n\n\uFEFFbody", false},
        {"an empty header", "---\n---\nbody", false},
        {"no header", "body", false},
        {"an unclosed header", "---\ntime: 08:00\n", false},
        {"bytes that are no UTF-8 in the body", "---\ntime: 08:00\n---\n\n\xFF", false},
        {"bytes that are no UTF-8 in the header", "---\nsource: \xC3\x28\n---\n", false},
    };
    for (const Case &c : cases) {
        // The length comes from the terminating zero, so an entry cannot hold a zero byte; the
        // text after it would be dropped unnoticed.
        const QByteArray bytes(c.file);
        const std::optional<Memo> usual = UsualMemoFile::read(bytes, seqNumber);
        // Not fatal, so one wrong entry does not hide the ones after it. The test below then keeps
        // an empty result from being dereferenced.
        EXPECT_EQ(usual.has_value(), c.usual) << c.what;
        if (usual)
            expectSameAsGeneral(bytes, *usual, c.what);
    }
}

// The files this application writes are what the usual form is for.
TEST(UsualMemoFileTest, ReadsWhatTheApplicationWrites)
{
    // The values are picked to strain the written form: Chinese text, a tag with an apostrophe, a
    // tag with a slash, file names with a space, and a body that starts a list after a blank line.
    Memo memo;
    memo.seqNumber = seqNumber;
    memo.memoId = Memo::makeMemoId();
    memo.schemaVersion = Memo::currentSchemaVersion;
    memo.createdAt = QStringLiteral("2024-03-05T09:30:00+08:00");
    memo.updatedAt = QStringLiteral("2024-03-05T09:31:00Z");
    memo.source = QStringLiteral("飞书");
    memo.setSourceId(QStringLiteral("om_5f1c"));
    memo.time = QStringLiteral("09:30");
    memo.tags = {QStringLiteral("咖啡"), QStringLiteral("读书/笔记"), QStringLiteral("it's")};
    memo.mood = 4;
    memo.pinned = true;
    memo.setAttachments({QStringLiteral("photo 1.png"), QStringLiteral("voice.m4a")});
    memo.setAttachmentDescriptions({{QStringLiteral("photo 1.png"), QStringLiteral("窗外的雪")}});
    memo.setOriginalNames({{QStringLiteral("voice.m4a"), QStringLiteral("录音 3.m4a")}});
    memo.body = QStringLiteral("第一行\n\n- 列表 #咖啡\n");

    // The bytes come from the serializer rather than from a literal, so a change in how it quotes
    // or lays out the header shows up here as a file the fast reader no longer takes.
    const QByteArray bytes = MemoFrontmatterParser::serialize(memo.frontmatter(), memo.body).toUtf8();
    const std::optional<Memo> usual = UsualMemoFile::read(bytes, seqNumber);
    ASSERT_TRUE(usual.has_value()) << bytes.toStdString();
    expectSameAsGeneral(bytes, *usual, "a written memo");
    // Comparing with the memo that was written catches a field lost in writing, which the two
    // readers would agree on.
    EXPECT_EQ(exactForm(*usual), exactForm(memo));
}

// The index keeps every body: a Chinese body held in room for one character per byte would
// take three times its size.
TEST(UsualMemoFileTest, KeepsABodyInNoMoreRoomThanItNeeds)
{
    // Eight characters repeated 100 times make 800 characters, but 2400 bytes in UTF-8.
    const QString body = QString(QStringLiteral("今天的咖啡很好。")).repeated(100);
    const std::optional<Memo> memo = UsualMemoFile::read(QByteArray("---\ntime: 08:00\n---\n\n") + body.toUtf8(), seqNumber);
    ASSERT_TRUE(memo.has_value());
    EXPECT_EQ(memo->body, body);
    // The spare 8 leaves space for rounding in the allocation: up to 808 passes, while one place
    // per byte would be 2400.
    EXPECT_LE(memo->body.capacity(), body.size() + 8);
}

} // namespace
