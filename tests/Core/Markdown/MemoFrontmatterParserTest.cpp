/*
 * Checks that a memo file, a YAML header between two --- lines followed by a body, survives being
 * written and read. Many tests build a header, pass it through serialize() and parse(), and
 * compare both halves; some then write the parsed result again and ask for the same text, so that
 * saving an untouched memo doesn't change its file. Others feed parse() hand-written text: loose
 * YAML, repeated keys, or input it has to refuse with a ParseError of a given kind and message.
 */
#include "Core/Markdown/MemoFrontmatterParser.h"

#include "Core/Extensions/TextKit.h"
#include "Core/TagParser.h"
#include "Core/Yaml/YamlWriter.h"

#include <gtest/gtest.h>

using namespace MemoFrontmatterParser;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The error `parse` throws, or nothing when it succeeds.
std::optional<ParseError> parseError(const QString &text)
{
    // Just ParseError is caught: an exception of another type passes through and fails the test,
    // so a decoder error that isn't wrapped gets noticed.
    try {
        parse(text);
    } catch (const ParseError &error) {
        return error;
    }
    return std::nullopt;
}

// Applies the parser's fence rule, trim blanks and compare with ---, to YAML that has no fences of
// its own yet, so a hit means a value would close the header early.
bool hasFenceLine(const QString &yaml)
{
    for (const QString &line : yaml.split(QLatin1Char('\n'))) {
        if (TextKit::trimSpacesAndTabs(line) == QLatin1String("---"))
            return true;
    }
    return false;
}

// The in-memory twin of exampleFile; a change to either one has to be made in both.
MemoFrontmatter exampleHeader()
{
    MemoFrontmatter header;
    header.schemaVersion = 2;
    header.memoId = QStringLiteral("memo_4f0c2a9e7b1d4c3a8e6f5a2b1c0d9e8f");
    header.createdAt = QStringLiteral("2024-03-05T09:30:12+08:00");
    header.updatedAt = QStringLiteral("2024-03-05T09:30:12+08:00");
    header.source = QStringLiteral("zavelo");
    header.time = QStringLiteral("09:30");
    header.tags = {u("工作"), u("灵感")};
    header.pinned = true;
    header.attachments = {QStringLiteral("7C2E91AB.m4a")};
    header.audioTranscripts.insert(QStringLiteral("7C2E91AB.m4a"),
                                   AudioTranscript{u("今天的想法"), {AudioTranscriptSegment(u("今天的想法"), 0, 3.5)}});
    return header;
}

// The scalar styles matter here. 09:30 stays plain, while the 14:05 of the next test is quoted,
// because YAML 1.1 reads 14:05 as a base-60 number but not a value with a leading zero. Segment
// times are written with an exponent, as 3.5e+0, and the body follows one blank line with no break
// added at its end.
const char *const exampleFile = "---\n"
                                "schema_version: 2\n"
                                "id: memo_4f0c2a9e7b1d4c3a8e6f5a2b1c0d9e8f\n"
                                "created_at: '2024-03-05T09:30:12+08:00'\n"
                                "updated_at: '2024-03-05T09:30:12+08:00'\n"
                                "source: zavelo\n"
                                "time: 09:30\n"
                                "tags:\n"
                                "- 工作\n"
                                "- 灵感\n"
                                "pinned: true\n"
                                "attachments:\n"
                                "- 7C2E91AB.m4a\n"
                                "audio_transcripts:\n"
                                "  7C2E91AB.m4a:\n"
                                "    text: 今天的想法\n"
                                "    segments:\n"
                                "    - text: 今天的想法\n"
                                "      start: 0e+0\n"
                                "      duration: 3.5e+0\n"
                                "---\n"
                                "\n"
                                "今天的想法 #工作";

} // namespace

TEST(MemoFrontmatterParser, WritesTheExampleMemoByteForByte)
{
    const QString text = serialize(exampleHeader(), u("今天的想法 #工作"));
    EXPECT_EQ(text.toUtf8(), QByteArray(exampleFile));

    // Reading has to restore the whole header, and writing that result has to give the same text,
    // so opening and saving a memo unchanged leaves its file as it was.
    const ParsedMemo parsed = parse(text);
    EXPECT_EQ(parsed.frontmatter, exampleHeader());
    EXPECT_EQ(parsed.body, u("今天的想法 #工作"));
    EXPECT_EQ(serialize(parsed.frontmatter, parsed.body), text);
}

TEST(MemoFrontmatterParser, LeavesOutAbsentFalseAndEmptyValuesButAlwaysWritesTime)
{
    MemoFrontmatter header;
    header.time = QStringLiteral("14:05");
    header.memoId = QString(); // present though empty
    header.mood = 3;
    const QString text = serialize(header, QStringLiteral("body\n"));
    // The id is written because it is present, even with empty text, whereas the false flags and
    // empty lists leave no key at all.
    EXPECT_EQ(text, QStringLiteral("---\nid: ''\ntime: '14:05'\nmood: 3\n---\n\nbody\n"));

    const ParsedMemo parsed = parse(text);
    EXPECT_EQ(parsed.frontmatter.memoId, QString());
    EXPECT_EQ(parsed.frontmatter.time, QStringLiteral("14:05"));
    EXPECT_FALSE(parsed.frontmatter.pinned);
    EXPECT_FALSE(parsed.frontmatter.lockedOnTop);
    EXPECT_TRUE(parsed.frontmatter.tags.isEmpty());
    EXPECT_TRUE(parsed.frontmatter.audioTranscripts.isEmpty());
    EXPECT_EQ(parsed.frontmatter, header);
    EXPECT_EQ(parsed.body, QStringLiteral("body\n"));
}

TEST(MemoFrontmatterParser, ReadsAnyYamlHeaderWithDefaultsForMissingKeys)
{
    const ParsedMemo minimal = parse(QStringLiteral("---\ntime: 08:05\n---\n\nhello\n"));
    MemoFrontmatter expected;
    expected.time = QStringLiteral("08:05");
    EXPECT_EQ(minimal.frontmatter, expected);
    EXPECT_EQ(minimal.body, QStringLiteral("hello\n"));

    // Hand-written YAML in forms serialize() doesn't use: an unquoted 10:00 has to stay text
    // instead of turning into the number 600, ~ means no mood, yes means true, .5 means 0.5, and
    // the body may start right after the closing fence.
    const ParsedMemo flow = parse(u("---\n"
                                   "# written by hand\n"
                                   "tags: [工作, \"10:00\"]\n"
                                   "time: 10:00\n"
                                   "mood: ~\n"
                                   "pinned: yes\n"
                                   "weather: sunny\n"
                                   "audio_transcripts: {a.m4a: {text: hi, segments: [{text: hi, start: 1, duration: .5}]}}\n"
                                   "---\n"
                                   "body"));
    EXPECT_EQ(flow.frontmatter.tags, QStringList({u("工作"), QStringLiteral("10:00")}));
    EXPECT_EQ(flow.frontmatter.time, QStringLiteral("10:00"));
    EXPECT_EQ(flow.frontmatter.mood, std::nullopt);
    EXPECT_TRUE(flow.frontmatter.pinned);
    const AudioTranscript transcript = flow.frontmatter.audioTranscripts.value(QStringLiteral("a.m4a"));
    EXPECT_EQ(transcript, (AudioTranscript{QStringLiteral("hi"), {AudioTranscriptSegment(QStringLiteral("hi"), 1, 0.5)}}));
    EXPECT_EQ(flow.body, QStringLiteral("body"));

    // Unknown keys and comments do not survive writing the memo again.
    EXPECT_EQ(serialize(flow.frontmatter, flow.body),
              u("---\ntime: '10:00'\ntags:\n- 工作\n- '10:00'\npinned: true\naudio_transcripts:\n  a.m4a:\n"
                "    text: hi\n    segments:\n    - text: hi\n      start: 1e+0\n      duration: 5e-1\n---\n\nbody"));
}

// A hand-edited header may give a key twice: the memo stays readable (the last value is
// read) and the repeated keys are named, so that the reader can tell before a save keeps
// only that value.
TEST(MemoFrontmatterParser, NamesTheHeaderKeysGivenTwice)
{
    const ParsedMemo twice = parse(u("---\n"
                                     "tags: [工作]\n"
                                     "time: 08:00\n"
                                     "tags: [生活]\n"
                                     "original_names: {a.png: one.png, a.png: two.png}\n"
                                     "time: 09:00\n"
                                     "---\n\nbody"));
    EXPECT_EQ(twice.frontmatter.tags, QStringList{u("生活")});
    EXPECT_EQ(twice.frontmatter.time, QStringLiteral("09:00"));
    // The order is that of the repeats: time is first seen before a.png but repeated after it. A
    // key inside a nested mapping is given by its own name, without the path to it.
    EXPECT_EQ(twice.duplicateKeys,
              (QStringList{QStringLiteral("tags"), QStringLiteral("a.png"), QStringLiteral("time")}));
    EXPECT_EQ(twice.body, QStringLiteral("body"));
    EXPECT_TRUE(parse(QStringLiteral("---\ntime: 08:05\n---\n\nhello")).duplicateKeys.isEmpty());
}

TEST(MemoFrontmatterParser, ReportsWhyATextIsNoMemoFile)
{
    using Kind = ParseError::Kind;
    // A null decoderMessage fixes just the start of the message. Fences are trimmed of spaces and
    // tabs but not of \r: with CRLF on the first line no header is found, with it only on the
    // closing line the header stays open. An empty header, or one with comments alone, is no
    // mapping, so it is refused as YAML and not as a missing header.
    const struct {
        const char *text;
        Kind kind;
        const char *decoderMessage;
    } cases[] = {
        {"", Kind::missingFrontmatter, ""},
        {"\n---\ntime: 08:05\n---\n\nhello\n", Kind::missingFrontmatter, ""},
        {"---\r\ntime: 08:05\r\n---\r\n\r\nhello\r\n", Kind::missingFrontmatter, ""},
        {"time: 08:05\n", Kind::missingFrontmatter, ""},
        {"---\ntime: 08:05\nhello\n", Kind::unclosedFrontmatter, ""},
        {"---\ntime: 08:05\n---\r\nhello\n", Kind::unclosedFrontmatter, ""},
        {"---\n---\n", Kind::yamlDecode, "文档的顶层应为映射"},
        {"---\n\n# nothing here\n---\nbody", Kind::yamlDecode, "文档的顶层应为映射"},
        {"---\n- a list\n---\n", Kind::yamlDecode, "文档的顶层应为映射"},
        {"---\nmood: happy\n---\n", Kind::yamlDecode, "“mood”的值应为整数"},
        {"---\npinned: maybe\n---\n", Kind::yamlDecode, "“pinned”的值应为布尔值"},
        {"---\ntags: work\n---\n", Kind::yamlDecode, "“tags”的值应为列表"},
        {"---\nschema_version: 2.5\n---\n", Kind::yamlDecode, "“schema_version”的值应为整数"},
        {"---\naudio_transcripts:\n  a.m4a:\n    text: hi\n---\n", Kind::yamlDecode,
         "缺少键“audio_transcripts.a.m4a.segments”"},
        {"---\naudio_transcripts:\n  a.m4a:\n    text: hi\n    segments:\n    - text: hi\n      start: 0\n---\n",
         Kind::yamlDecode, "缺少键“audio_transcripts.a.m4a.segments[0].duration”"},
        {"---\ntime: [08:05\n---\n", Kind::yamlDecode, nullptr},
    };
    for (const auto &c : cases) {
        const std::optional<ParseError> error = parseError(u(c.text));
        ASSERT_TRUE(error.has_value()) << c.text;
        EXPECT_EQ(error->kind(), c.kind) << c.text;
        if (c.decoderMessage)
            EXPECT_EQ(error->decoderMessage(), u(c.decoderMessage)) << c.text;
        else
            EXPECT_TRUE(error->decoderMessage().startsWith(QStringLiteral("YAML 格式错误"))) << c.text;
        EXPECT_FALSE(error->message().isEmpty());
    }
    // QString::fromUtf8 drops a leading byte-order mark, so build that text by hand.
    EXPECT_EQ(parseError(QChar(0xFEFF) + QStringLiteral("---\ntime: 08:05\n---\n"))->kind(), Kind::missingFrontmatter);
}

TEST(MemoFrontmatterParser, RecognisesFenceLinesAfterTrimmingSpacesAndTabs)
{
    const ParsedMemo parsed = parse(QStringLiteral("\t--- \ntime: 08:05\n  ---\t\nbody"));
    EXPECT_EQ(parsed.frontmatter.time, QStringLiteral("08:05"));
    EXPECT_EQ(parsed.body, QStringLiteral("body"));

    // None of these closes the header. No real fence follows them, so parsing has to end in the
    // unclosed error; a lookalike wrongly accepted would make it succeed instead.
    for (const char *notFence : {"----", "--- a", "- - -"}) {
        const QString text = QStringLiteral("---\ntime: 08:05\n%1\nbody\n").arg(QLatin1String(notFence));
        EXPECT_EQ(parseError(text)->kind(), ParseError::Kind::unclosedFrontmatter) << notFence;
    }
}

TEST(MemoFrontmatterParser, DropsOnlyLeadingBlankLinesOfTheBody)
{
    // Lines of blanks count as blank, so the three after the fence go; the first line with text
    // keeps its two spaces, and the blank lines after it stay.
    const QString text = QStringLiteral("---\ntime: 08:05\n---\n\n \n\t\n  indented\n    more\n\n---\nlast\n\n");
    const ParsedMemo parsed = parse(text);
    // The body's own "---" line stays in the body: only the first fence closes the header.
    EXPECT_EQ(parsed.body, QStringLiteral("  indented\n    more\n\n---\nlast\n\n"));
}

TEST(MemoFrontmatterParser, ReadsBackEveryKindOfHeaderText)
{
    // Texts a YAML reader could take for something else if left bare: null and boolean words,
    // numbers, a date, indicator characters, document marks, unusual line breaks and a control
    // character. The last one, 200 characters long, is past the width at which the writer folds a
    // line.
    const QString texts[] = {
        QString(),     QStringLiteral("~"),     QStringLiteral("null"),    QStringLiteral("yes"),
        QStringLiteral("OFF"),   QStringLiteral("10:00"),  QStringLiteral("0x1F"),    QStringLiteral("012"),
        QStringLiteral("1.5"),   QStringLiteral("2024-03-05"), QStringLiteral("#FF8800"), QStringLiteral("a: b"),
        QStringLiteral(" leading"), QStringLiteral("trailing "), QStringLiteral("tab\there"), u("表情😀🎉"),
        u("中文 text"), QStringLiteral("two\nlines"), QStringLiteral("windows\r\nline"), QStringLiteral("'\"\\"),
        QStringLiteral("- dash"), QStringLiteral("[flow]"), QStringLiteral("{map}"), QStringLiteral("& * ! % @ `"),
        QStringLiteral("? q"), QStringLiteral("|"), QStringLiteral(">"), QString(QChar(0x2028)),
        QString(QChar(0x85)), QString(QChar(0x01)), QStringLiteral("---"), QStringLiteral("..."),
        QStringLiteral("trailing break\n"), QStringLiteral("\nleading break"), QStringLiteral("a\n\n\nb"),
        QStringLiteral("word ").repeated(40),
    };
    // Each text is tried as a plain value, list item, mapping value, mapping key and inside a
    // nested transcript, since the quoting a text needs can differ between these places.
    for (const QString &text : texts) {
        MemoFrontmatter header;
        header.memoId = text;
        header.source = text;
        header.time = text;
        header.tags = {text, QStringLiteral("plain")};
        header.attachmentDescriptions.insert(QStringLiteral("a.png"), text);
        header.originalNames.insert(text, text);
        header.audioTranscripts.insert(text, AudioTranscript{text, {AudioTranscriptSegment(text, 0.25, 1e-5)}});
        const QString file = serialize(header, QStringLiteral("body"));
        const ParsedMemo parsed = parse(file);
        EXPECT_EQ(parsed.frontmatter, header) << file.toStdString();
        EXPECT_EQ(parsed.body, QStringLiteral("body"));
    }
}

// A header value that would put a "---" line into the header is written in double
// quotes, so the file always reads back.
TEST(MemoFrontmatterParser, NeverLetsAHeaderValueCloseTheHeader)
{
    const QString multiLine = u("第一行\n---\n第三行");
    // 79 characters, then a space: the writer folds the line at that space and leaves --- on a
    // line of its own, although the value holds no line break.
    const QString foldedBeforeFence = QStringLiteral("x").repeated(79) + QStringLiteral(" ---");
    const QString longDescription = QStringLiteral("word ").repeated(15) + QStringLiteral("--- and more words after it");

    // Written naively, these values do produce a fence line.
    for (const QString &value : {multiLine, foldedBeforeFence}) {
        // YamlWriter is called directly here, which bypasses the quoting that serialize() adds. If
        // this stopped yielding a fence line, the checks after it would no longer exercise that
        // quoting.
        YamlNode tags = YamlNode::sequence();
        tags.append(YamlNode::text(value));
        YamlNode document = YamlNode::mapping();
        document.insert(QStringLiteral("tags"), tags);
        EXPECT_TRUE(hasFenceLine(YamlWriter::write(document))) << value.toStdString();
    }

    MemoFrontmatter header;
    header.time = QStringLiteral("08:00");
    header.tags = {multiLine, foldedBeforeFence, QStringLiteral("a---b")};
    // Blanks around the dashes make no difference: the fence check trims them, so this middle line
    // would count as a fence too.
    header.attachmentDescriptions.insert(QStringLiteral("a.png"), QStringLiteral("note\n  ---  \nend"));
    header.attachmentDescriptions.insert(QStringLiteral("b.png"), longDescription);
    const QString file = serialize(header, QStringLiteral("body\n---\nmore"));

    const ParsedMemo parsed = parse(file);
    EXPECT_EQ(parsed.frontmatter, header) << file.toStdString();
    EXPECT_EQ(parsed.body, QStringLiteral("body\n---\nmore"));
    // In double quotes each line break is written as the two characters \n, so the value stays on
    // one line and its --- can't stand alone.
    EXPECT_TRUE(file.contains(u("- \"第一行\\n---\\n第三行\"\n"))) << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("- a---b\n"))) << file.toStdString(); // harmless values keep their form
}

// Header values that once changed on their way through a file: a leading U+FEFF (which
// UTF-8 and UTF-32 decoders take for a byte-order mark), texts that read as null behind
// it, characters above U+FFFF (which travel through the writer as stand-ins) and times
// that need more than 15 digits. Each must read back equal and be written again byte for
// byte, or the first save after reading the memo is refused as a conflict.
TEST(MemoFrontmatterParser, WritesHostileHeaderValuesAgainUnchanged)
{
    const QString bom(QChar(0xFEFF));
    const QString emoji = u("😀");
    const QString texts[] = {
        bom,          bom + QStringLiteral("null"), bom + QStringLiteral("~"), bom + QStringLiteral("x"),
        bom + bom,    bom + emoji,                  emoji + bom,               QStringLiteral("~"),
        emoji,        u("𠀀汉字🎉"),                 QStringLiteral("null"),    QString(),
    };
    // With 15 digits 0.1 + 0.2 would be written as 0.3 and read back as a different number; 17
    // significant digits are enough to restore any finite double.
    const double times[] = {1.0 / 3.0, 0.1 + 0.2, 2.0 / 3.0, 1e-5 / 3.0, 1e17 / 3.0, 12.25, 0.0, 1234.5678901234567};
    QList<AudioTranscriptSegment> segments;
    for (const double time : times)
        segments.append(AudioTranscriptSegment(QStringLiteral("s"), time, time));

    // Such tags can come from a memo's own text: TagParser accepts U+FEFF as a tag, alone or
    // before null. The rounds below reuse this list, so the test stops if it isn't as expected.
    const QStringList inlineTags = TagParser::tags(QStringLiteral("#%1 #%2 #%1null").arg(bom, emoji));
    ASSERT_EQ(inlineTags, QStringList({bom, emoji, bom + QStringLiteral("null")}));

    for (const QString &text : texts) {
        for (const bool withSupplementary : {false, true}) {
            MemoFrontmatter header;
            header.memoId = text;
            header.source = text;
            header.time = text;
            header.tags = {text};
            if (withSupplementary)
                header.tags += inlineTags;
            header.attachments = {text};
            header.attachmentDescriptions.insert(QStringLiteral("a.png"), text);
            header.originalNames.insert(text, text);
            header.audioTranscripts.insert(text, AudioTranscript{text, segments});

            const QString file = serialize(header, QStringLiteral("body"));
            ParsedMemo parsed;
            ASSERT_NO_THROW(parsed = parse(file)) << file.toStdString();
            EXPECT_EQ(parsed.frontmatter, header) << file.toStdString();
            // Equal headers aren't enough: a value could read back the same yet be written in
            // another style, which would change the file on its next save.
            EXPECT_EQ(serialize(parsed.frontmatter, parsed.body), file) << file.toStdString();
        }
    }
}
