/*
 * Checks the tree that the reader builds from YAML text and the messages with which it refuses a
 * text. Accepted texts are compared through the node interface: kind, scalar value, quoting style,
 * tag, and entries in document order. Refused texts go through a helper that catches the error and
 * returns its message. The remaining cases cover limits on depth and expansion, equal results from
 * repeated reads, and U+FEFF staying part of a scalar.
 */
#include "Core/Yaml/YamlError.h"
#include "Core/Yaml/YamlReader.h"

#include <gtest/gtest.h>

namespace {

// A text that is accepted yields a null QString, so a missing refusal shows up as a failed
// comparison with the expected message.
QString readError(const QString &text)
{
    try {
        YamlReader::read(text);
    } catch (const YamlError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(YamlReader, ReadsAnyStyleIntoOneTree)
{
    const YamlNode document = YamlReader::read(QStringLiteral("# a comment\n"
                                                              "flow: {a: 1, b: [x, 'y']}\n"
                                                              "literal: |\n"
                                                              "  two\n"
                                                              "  lines\n"
                                                              "base: &anchor\n"
                                                              "  k: v\n"
                                                              "copy: *anchor\n"
                                                              "empty:\n"
                                                              "typed: !!str 12\n"));
    ASSERT_TRUE(document.isMapping());
    // value() returns a pointer that is null for a missing key, hence the check before it is
    // followed.
    const YamlNode *flow = document.value(QStringLiteral("flow"));
    ASSERT_TRUE(flow && flow->isMapping());
    EXPECT_EQ(flow->value(QStringLiteral("a"))->scalarType(), YamlScalarKit::ScalarType::integer);
    const YamlNode *list = flow->value(QStringLiteral("b"));
    ASSERT_TRUE(list && list->isSequence());
    ASSERT_EQ(list->items().size(), 2u);
    EXPECT_EQ(list->items()[1].scalarValue(), QStringLiteral("y"));
    // The quoting style is kept beside the value, since it decides whether a scalar may resolve to
    // a type other than text.
    EXPECT_EQ(list->items()[1].style(), YamlNode::ScalarStyle::singleQuoted);
    // A literal block keeps its line breaks, including the last one, and drops the common
    // indentation.
    EXPECT_EQ(document.value(QStringLiteral("literal"))->scalarValue(), QStringLiteral("two\nlines\n"));
    // The pointers are followed so that contents are compared: the alias must give a tree equal to
    // the anchored one.
    EXPECT_EQ(*document.value(QStringLiteral("copy")), *document.value(QStringLiteral("base")));
    // A key without a value exists and holds a null node; the last check below shows that an
    // absent key gives a null pointer instead.
    EXPECT_TRUE(document.value(QStringLiteral("empty"))->isNull());
    // The plain form 12 would be an integer; the explicit tag overrides that.
    EXPECT_EQ(document.value(QStringLiteral("typed"))->scalarType(), YamlScalarKit::ScalarType::text);
    EXPECT_EQ(document.value(QStringLiteral("missing")), nullptr);
}

TEST(YamlReader, ReadsNoDocumentAsNull)
{
    for (const char *text : {"", "\n\n", "# only a comment\n"})
        EXPECT_TRUE(YamlReader::read(QString::fromLatin1(text)).isNull()) << text;
}

TEST(YamlReader, RejectsWhatIsNotOneWellFormedDocument)
{
    // Line and column count from 1. The second line is a blank, then c, then the colon, so the
    // colon the parser objects to is in column 3.
    EXPECT_EQ(readError(QStringLiteral("a: b\n c: d\n")),
              QStringLiteral("YAML 格式错误（第 2 行，第 3 列）：mapping values are not allowed in this context"));
    EXPECT_TRUE(readError(QStringLiteral("a: [1, 2\n")).startsWith(QStringLiteral("YAML 格式错误")));
    EXPECT_EQ(readError(QStringLiteral("a: 1\n---\nb: 2\n")), QStringLiteral("YAML 文本只能包含一个文档"));
    EXPECT_EQ(readError(QStringLiteral("a: *nowhere\n")), QStringLiteral("YAML 别名“nowhere”没有对应的锚点"));
}

TEST(YamlReader, RefusesNestingAndAliasExpansionThatWouldExhaustTheProcess)
{
    // The 2000 sequences are properly closed, so nothing but their depth can be the reason for the
    // refusal.
    EXPECT_EQ(readError(QStringLiteral("[").repeated(2000) + QStringLiteral("]").repeated(2000)),
              QStringLiteral("YAML 嵌套层数过多"));

    // Each level refers to the previous one ten times: 10^9 nodes if expanded.
    QString laughs = QStringLiteral("l0: &l0 [x, x, x, x, x, x, x, x, x, x]\n");
    // Level 1 becomes l1: &l1 [*l0, *l0, ...], level 2 refers to l1, and so on. The text grows by
    // one short line per level while the expanded tree grows tenfold, so a limit on input length
    // would not catch it.
    for (int level = 1; level <= 9; ++level) {
        laughs += QStringLiteral("l%1: &l%1 [").arg(level);
        // The first nine aliases are followed by a comma and the tenth by nothing.
        for (int i = 0; i < 10; ++i)
            laughs += QStringLiteral("*l%1%2").arg(level - 1).arg(i < 9 ? QStringLiteral(", ") : QString());
        laughs += QStringLiteral("]\n");
    }
    EXPECT_EQ(readError(laughs), QStringLiteral("YAML 文档展开后过大"));
}

TEST(YamlReader, ReadsEveryKindOfKeyTheSameOnEveryRead)
{
    const QString longKey(40, QLatin1Char('k'));
    // Three entries share the key text a, and all of them must be kept in order instead of being
    // merged. The key *k repeats the anchored key b; the blank before its colon keeps the colon
    // out of the alias name.
    const QString text = QStringLiteral("a: 1\n'a': 2\n!!str a: 3\n&k b: 4\n*k : 5\n%1: 6\n时间: 7\n").arg(longKey);
    const struct {
        // A null pointer stands for the 40-character key, which is built at run time.
        const char *key;
        YamlNode::ScalarStyle style;
        const char *tag;
    } expected[] = {
        {"a", YamlNode::ScalarStyle::plain, ""},
        {"a", YamlNode::ScalarStyle::singleQuoted, ""},
        {"a", YamlNode::ScalarStyle::plain, "tag:yaml.org,2002:str"},
        {"b", YamlNode::ScalarStyle::plain, ""},
        {"b", YamlNode::ScalarStyle::plain, ""},
        {nullptr, YamlNode::ScalarStyle::plain, ""},
        {"时间", YamlNode::ScalarStyle::plain, ""},
    };
    const YamlNode first = YamlReader::read(text);
    // Runs the same checks on two separate reads, so a result that depends on what was read before
    // would differ from the table.
    for (const YamlNode &document : {first, YamlReader::read(text)}) {
        // The sizes must agree before the entries are indexed in step with the table.
        ASSERT_EQ(document.entries().size(), std::size(expected));
        for (size_t i = 0; i < std::size(expected); ++i) {
            const YamlNode &key = document.entries()[i].first;
            EXPECT_EQ(key.scalarValue(), expected[i].key ? QString::fromUtf8(expected[i].key) : longKey) << i;
            EXPECT_EQ(key.style(), expected[i].style) << i;
            EXPECT_EQ(key.tag(), QString::fromUtf8(expected[i].tag)) << i;
        }
    }
    // A third read is compared as a whole, which also covers the values that the loop leaves out.
    EXPECT_EQ(YamlReader::read(text), first);
}

// QString::fromUtf8 takes a leading U+FEFF for a byte-order mark; inside a document it is
// part of the text, of values and keys alike.
TEST(YamlReader, KeepsALeadingZeroWidthNoBreakSpaceInScalars)
{
    const QString bom(QChar(0xFEFF));
    // The cases spell the character in two ways: as a YAML escape that the parser resolves, and as
    // its raw UTF-8 bytes EF BB BF. The raw bytes stand after other text, so converting the whole
    // input does not take them for a byte-order mark.
    const struct {
        const char *yaml;
        QString key;
        QString value;
    } cases[] = {
        {"k: \"\\uFEFF\"\n", QStringLiteral("k"), bom},
        {"k: \"\\uFEFFnull\"\n", QStringLiteral("k"), bom + QStringLiteral("null")},
        {"k: \"\\uFEFF\\uFEFFx\"\n", QStringLiteral("k"), bom + bom + QStringLiteral("x")},
        {"k: '\xEF\xBB\xBFname.png'\n", QStringLiteral("k"), bom + QStringLiteral("name.png")},
        {"k: x\xEF\xBB\xBF\n", QStringLiteral("k"), QStringLiteral("x") + bom},
        {"\"\\uFEFFkey\": v\n", bom + QStringLiteral("key"), QStringLiteral("v")},
        {"? \"\\uFEFF\"\n: v\n", bom, QStringLiteral("v")},
    };
    for (const auto &c : cases) {
        const YamlNode document = YamlReader::read(QString::fromUtf8(c.yaml));
        ASSERT_TRUE(document.isMapping()) << c.yaml;
        ASSERT_EQ(document.entries().size(), 1u) << c.yaml;
        EXPECT_EQ(document.entries()[0].first.scalarValue(), c.key) << c.yaml;
        EXPECT_EQ(document.entries()[0].second.scalarValue(), c.value) << c.yaml;
    }
    // A plain key, read through the shared texts of recent keys.
    const YamlNode nested = YamlReader::read(QString::fromUtf8("m:\n  \xEF\xBB\xBFkey: v\n"));
    ASSERT_EQ(nested.value(QStringLiteral("m"))->entries().size(), 1u);
    EXPECT_EQ(nested.value(QStringLiteral("m"))->entries()[0].first.scalarValue(), bom + QStringLiteral("key"));
}
