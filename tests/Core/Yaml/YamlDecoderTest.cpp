/*
 * Checks how a parsed YAML mapping is turned into typed C++ values, and which message comes out
 * when a value is absent or of another kind. The tests share one document text; they parse it anew
 * and put a decoder over the root, then ask for values by key. Calls that fit are compared
 * directly, while calls meant to fail go through a helper that turns the thrown error into its
 * message. Nested mappings and lists give further decoders, whose messages carry the path from the
 * root.
 */
#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlReader.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Several values have a plain YAML type other than the one a test asks for. time is a base-60
// integer, 10 * 60 + 0 = 600, and count is hexadecimal, 16. badTags puts a list at index 1, where
// a text is wanted.
const QString document = QStringLiteral("time: 10:00\n"
                                        "count: 0x10\n"
                                        "size: 12\n"
                                        "ratio: 1.5e+0\n"
                                        "flag: yes\n"
                                        "quotedFlag: 'true'\n"
                                        "nothing: ~\n"
                                        "empty: ''\n"
                                        "tags: [a, 1, yes]\n"
                                        "badTags: [a, [b]]\n"
                                        "names: {x.png: 'a', y.png: 2}\n"
                                        "record: {text: hi}\n"
                                        "records: [{text: a}, {text: b}]\n"
                                        "word: chip\n");

// Returns a null QString when the call throws nothing. No expected message in the table is empty,
// so a call that succeeds by mistake fails its comparison as well.
QString errorOf(const std::function<void()> &decode)
{
    try {
        decode();
    } catch (const DecodingError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

TEST(YamlDecoder, ReadsTypedValuesFromAnyScalar)
{
    const YamlNode root = YamlReader::read(document);
    const YamlDecoder decoder(root);
    // The text comes back as it was written. The same key gives 600 when it is read as an integer
    // below.
    EXPECT_EQ(decoder.text(QStringLiteral("time")), QStringLiteral("10:00"));
    EXPECT_EQ(decoder.text(QStringLiteral("size")), QStringLiteral("12"));
    EXPECT_EQ(decoder.integer(QStringLiteral("count")), 16);
    EXPECT_EQ(decoder.integer(QStringLiteral("time")), 600);
    EXPECT_DOUBLE_EQ(decoder.real(QStringLiteral("size")), 12.0);
    EXPECT_DOUBLE_EQ(decoder.real(QStringLiteral("ratio")), 1.5);
    EXPECT_TRUE(decoder.boolean(QStringLiteral("flag")));
    // The quotes make this scalar a text, but the decoder goes by its characters when a boolean is
    // asked for.
    EXPECT_TRUE(decoder.boolean(QStringLiteral("quotedFlag")));
    EXPECT_EQ(decoder.optionalText(QStringLiteral("empty")), QString());
    // The items 1 and yes would resolve to an integer and a boolean; as list texts they keep their
    // written form.
    EXPECT_EQ(decoder.optionalTextList(QStringLiteral("tags")),
              QStringList({QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("yes")}));
    EXPECT_EQ(decoder.mapping(QStringLiteral("record")).text(QStringLiteral("text")), QStringLiteral("hi"));
    const QList<YamlDecoder> records = decoder.mappingList(QStringLiteral("records"));
    // Must stop the test on a short list, because records[1] is indexed next.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[1].text(QStringLiteral("text")), QStringLiteral("b"));
}

TEST(YamlDecoder, ReadsNullAsMissing)
{
    const YamlNode root = YamlReader::read(document);
    const YamlDecoder decoder(root);
    // A key whose value is ~ counts as not there, whereas a quoted empty text counts as present.
    EXPECT_FALSE(decoder.contains(QStringLiteral("nothing")));
    EXPECT_TRUE(decoder.contains(QStringLiteral("empty")));
    EXPECT_EQ(decoder.optionalText(QStringLiteral("nothing")), std::nullopt);
    EXPECT_EQ(decoder.optionalInteger(QStringLiteral("nothing")), std::nullopt);
    EXPECT_EQ(decoder.optionalTextList(QStringLiteral("nothing")), std::nullopt);
    EXPECT_EQ(decoder.optionalMapping(QStringLiteral("unknown")).has_value(), false);
}

TEST(YamlDecoder, NamesTheKeyAndTheExpectedKindWhenAValueDoesNotFit)
{
    const YamlNode root = YamlReader::read(document);
    const YamlDecoder decoder(root);
    // The lambdas capture the decoder by reference, so they have to run while this test body is
    // still active. Paths join keys with a point and add list indexes in brackets, as in
    // records[0].start.
    const struct {
        std::function<void()> decode;
        QString message;
    } cases[] = {
        {[&] { decoder.text(QStringLiteral("nothing")); }, QStringLiteral("缺少键“nothing”")},
        {[&] { decoder.real(QStringLiteral("absent")); }, QStringLiteral("缺少键“absent”")},
        {[&] { decoder.integer(QStringLiteral("ratio")); }, QStringLiteral("“ratio”的值应为整数")},
        {[&] { decoder.real(QStringLiteral("word")); }, QStringLiteral("“word”的值应为数字")},
        {[&] { decoder.boolean(QStringLiteral("size")); }, QStringLiteral("“size”的值应为布尔值")},
        {[&] { decoder.text(QStringLiteral("tags")); }, QStringLiteral("“tags”的值应为文本")},
        {[&] { decoder.optionalTextList(QStringLiteral("word")); }, QStringLiteral("“word”的值应为列表")},
        {[&] { decoder.optionalTextList(QStringLiteral("badTags")); }, QStringLiteral("“badTags[1]”的值应为文本")},
        {[&] { decoder.optionalTextMap(QStringLiteral("tags")); }, QStringLiteral("“tags”的值应为映射")},
        {[&] { decoder.mapping(QStringLiteral("record")).integer(QStringLiteral("text")); },
         QStringLiteral("“record.text”的值应为整数")},
        {[&] { decoder.mappingList(QStringLiteral("records"))[0].text(QStringLiteral("start")); },
         QStringLiteral("缺少键“records[0].start”")},
        {[&] { YamlDecoder(YamlReader::read(QStringLiteral("- a\n"))); }, QStringLiteral("文档的顶层应为映射")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.decode), c.message);
}

TEST(YamlDecoder, ReadsTextMapsWithAnyScalarValue)
{
    const YamlNode root = YamlReader::read(document);
    // The value of y.png is the integer 2 in the document and has to arrive as the text "2".
    const std::optional<QMap<QString, QString>> names = YamlDecoder(root).optionalTextMap(QStringLiteral("names"));
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (QMap<QString, QString>{{QStringLiteral("x.png"), QStringLiteral("a")},
                                             {QStringLiteral("y.png"), QStringLiteral("2")}}));
}
