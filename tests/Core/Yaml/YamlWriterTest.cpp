/*
 * Checks the exact YAML text written for a tree, and that reading this text gives the original
 * values back. Small documents are built by a helper, written, compared character for character,
 * and in several tests read again through reader and decoder. The table of plain and quoted texts
 * mirrors the resolving rules of the reader: quotes appear where the plain form would mean
 * something else. Characters above U+FFFF are tested by comparison with a document that uses a CJK
 * character in their place.
 */
#include "Core/Yaml/YamlDecoder.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

#include <gtest/gtest.h>

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The value is taken by value and moved into the new mapping, so callers can hand over a temporary
// or keep their own node.
YamlNode single(const QString &key, YamlNode value)
{
    YamlNode document = YamlNode::mapping();
    document.insert(key, std::move(value));
    return document;
}

// Goes through the whole reading path. text() accepts scalars of other types, so this shows that
// the characters survived; whether the quotes are right is left to the comparison of the written
// text.
QString readBackText(const QString &yaml, const QString &key)
{
    const YamlNode document = YamlReader::read(yaml);
    return YamlDecoder(document).text(key);
}

} // namespace

TEST(YamlWriter, QuotesATextOnlyWhenItsPlainFormWouldReadAsSomethingElse)
{
    // 10:00 needs quotes because it would read as the integer 600, while 09:30 is a text anyway
    // and stays plain. Quotes inside single quotes are doubled. A line break in single quotes is
    // written as an empty line, since a lone break would fold into a blank. A tab, or blanks after
    // a line break, lead to double quotes with escapes.
    const struct {
        const char *text;
        const char *written; // the value as it appears after "k: "
    } cases[] = {
        {"", "''"},
        {"~", "'~'"},
        {"null", "'null'"},
        {"yes", "'yes'"},
        {"ON", "'ON'"},
        {"Off", "'Off'"},
        {"y", "y"},
        {"0x1F", "'0x1F'"},
        {"012", "'012'"},
        {"0b11", "'0b11'"},
        {"12:30", "'12:30'"},
        {"10:00", "'10:00'"},
        {"09:30", "09:30"},
        {"1.5", "'1.5'"},
        {"1e5", "'1e5'"},
        {".inf", "'.inf'"},
        {"2024-03-05", "'2024-03-05'"},
        {"2024-03-05T09:30:12+08:00", "'2024-03-05T09:30:12+08:00'"},
        {"1.2.3", "1.2.3"},
        {"#FF8800", "'#FF8800'"},
        {"a: b", "'a: b'"},
        {"a #b", "'a #b'"},
        {"a#b", "a#b"},
        {"- item", "'- item'"},
        {"'q'", "'''q'''"},
        {"it's", "it's"},
        {" leading space", "' leading space'"},
        {"trailing space ", "'trailing space '"},
        {"a\tb", "\"a\\tb\""},
        {"😀 emoji 🎉", "😀 emoji 🎉"},
        {"😀", "😀"},
        {"今天的想法", "今天的想法"},
        {"line one\nline two", "'line one\n\n  line two'"},
        {"line\n  indented", "\"line\\n  indented\""},
    };
    for (const auto &c : cases) {
        const QString yaml = YamlWriter::write(single(QStringLiteral("k"), YamlNode::text(u(c.text))));
        // Compares the whole output, so the key, the separator and the final line feed are fixed
        // too.
        EXPECT_EQ(yaml, QStringLiteral("k: ") + u(c.written) + QLatin1Char('\n')) << c.text;
        EXPECT_EQ(readBackText(yaml, QStringLiteral("k")), u(c.text)) << c.text;
    }
}

TEST(YamlWriter, WritesRecordsInBlockStyleInTheirKeyOrder)
{
    YamlNode tags = YamlNode::sequence();
    tags.append(YamlNode::text(u("工作")));
    tags.append(YamlNode::text(QStringLiteral("yes")));
    YamlNode segment = YamlNode::mapping();
    segment.insert(QStringLiteral("text"), YamlNode::text(QStringLiteral("hi")));
    segment.insert(QStringLiteral("start"), YamlNode::real(0));
    segment.insert(QStringLiteral("duration"), YamlNode::real(3.5));
    YamlNode segments = YamlNode::sequence();
    segments.append(segment);
    YamlNode nested = YamlNode::mapping();
    nested.insert(QStringLiteral("segments"), segments);
    // An empty sequence has no items to show in block style, so the expected output has [] for it,
    // as it has {} for the empty mapping below.
    nested.insert(QStringLiteral("none"), YamlNode::sequence());

    YamlNode document = YamlNode::mapping();
    // zeta goes in before alpha, so sorting the keys would change the output.
    document.insert(QStringLiteral("zeta"), YamlNode::integer(2));
    document.insert(QStringLiteral("alpha"), YamlNode::boolean(true));
    document.insert(QStringLiteral("tags"), tags);
    document.insert(QStringLiteral("nested"), nested);
    document.insert(QStringLiteral("map"), YamlNode::mapping());
    document.insert(QStringLiteral("nothing"), YamlNode::null());

    // The dashes of a sequence stand in the same column as the key that holds it, and the further
    // keys of a record line up with the first one after its dash.
    EXPECT_EQ(YamlWriter::write(document), u("zeta: 2\n"
                                             "alpha: true\n"
                                             "tags:\n"
                                             "- 工作\n"
                                             "- 'yes'\n"
                                             "nested:\n"
                                             "  segments:\n"
                                             "  - text: hi\n"
                                             "    start: 0e+0\n"
                                             "    duration: 3.5e+0\n"
                                             "  none: []\n"
                                             "map: {}\n"
                                             "nothing: null\n"));
}

TEST(YamlWriter, FoldsLongTextsAtTheLineWidthAndReadsThemBackWhole)
{
    // Trimming removes the last blank, leaving 20 words. The first line takes 16 of them, 3 + 16 *
    // 5 - 1 = 82 columns with the key, and breaks at the next blank; reading turns that break back
    // into one blank.
    const QString text = QStringLiteral("word ").repeated(20).trimmed();
    const QString yaml = YamlWriter::write(single(QStringLiteral("k"), YamlNode::text(text)));
    EXPECT_EQ(yaml, QStringLiteral("k: word word word word word word word word word word word word word word word word\n"
                                   "  word word word word\n"));
    EXPECT_EQ(readBackText(yaml, QStringLiteral("k")), text);
}

// Characters above U+FFFF travel through the emitter as private-use stand-ins. Each case
// is written once as it is and once with every such character replaced by a CJK
// character, which the emitter treats alike; the two outputs must differ only in those
// characters, so quoting and folding are exactly the emitter's own decisions.
TEST(YamlWriter, WritesSupplementaryCharactersRawWithTheEmittersOwnDecisions)
{
    const QString emoji = u("😀");
    const QString cjk = u("中");
    // Counting the emoji as one character, a repetition has 7 characters and the text 12 * 7 + 1 =
    // 85, enough to be folded. In UTF-16 the emoji takes two units, so a count of units would fold
    // at another place.
    const QString long_ = QStringLiteral("%1 word ").arg(emoji).repeated(12) + emoji;
    const QString cases[] = {
        emoji,
        emoji + QStringLiteral(" smile ") + u("🎉"),
        QStringLiteral(" ") + emoji,                      // single quotes
        emoji + QStringLiteral("\t") + emoji,             // double quotes: the tab is escaped, the emoji not
        emoji + QStringLiteral("\n") + emoji,             // multi-line
        long_,                                            // folded at the same column
        emoji + QStringLiteral(": ") + emoji,             // indicator inside
    };
    for (const QString &text : cases) {
        // The emoji is the key as well, so keys take the same path as values.
        const QString withEmoji = YamlWriter::write(single(emoji, YamlNode::text(text)));
        // replace() changes the string it is called on, hence the copy of the constant text.
        QString withCjk = YamlWriter::write(single(cjk, YamlNode::text(QString(text).replace(emoji, cjk))));
        // Mapping the CJK character back is unambiguous because none of the texts contains it to
        // begin with.
        EXPECT_EQ(withEmoji, withCjk.replace(cjk, emoji)) << text.toStdString();
        // An escape of the form \U with eight digits would read back correctly, so the reading
        // check below could not notice it.
        EXPECT_FALSE(withEmoji.contains(QStringLiteral("\\U"))) << withEmoji.toStdString();
        EXPECT_EQ(readBackText(withEmoji, emoji), text) << text.toStdString();
    }
    EXPECT_EQ(YamlWriter::write(single(QStringLiteral("k"), YamlNode::text(emoji + QStringLiteral("\t")))),
              u("k: \"😀\\t\"\n"));
}

// A zero width no-break space (U+FEFF) must survive the stand-in pass that a character
// above U+FFFF elsewhere in the document sets off: the texts are written exactly as in a
// document without such a character.
TEST(YamlWriter, KeepsALeadingZeroWidthNoBreakSpaceBesideSupplementaryCharacters)
{
    const QString emoji = u("😀");
    const QString cjk = u("中");
    const QString bom(QChar(0xFEFF));
    const QString cases[] = {
        bom,
        bom + QStringLiteral("null"),
        bom + QStringLiteral("~"),
        bom + bom,
        bom + QStringLiteral("text"),
        bom + emoji,
        emoji + bom,
    };
    for (const QString &text : cases) {
        YamlNode withEmoji = single(QStringLiteral("k"), YamlNode::text(text));
        // The second entry makes sure that a character above U+FFFF is in the document even when
        // the text under test has none.
        withEmoji.insert(QStringLiteral("e"), YamlNode::text(emoji));
        YamlNode withCjk = single(QStringLiteral("k"), YamlNode::text(QString(text).replace(emoji, cjk)));
        withCjk.insert(QStringLiteral("e"), YamlNode::text(cjk));
        EXPECT_EQ(YamlWriter::write(withEmoji), YamlWriter::write(withCjk).replace(cjk, emoji))
            << text.toStdString();
    }
}

TEST(YamlWriter, KeepsPrivateUseCharactersThatAreAlreadyInTheText)
{
    // The first private-use character is taken by the text, so the emoji needs another.
    const QString text = QString(QChar(0xE000)) + u("😀") + QChar(0xE001);
    const QString yaml = YamlWriter::write(single(QStringLiteral("k"), YamlNode::text(text)));
    EXPECT_EQ(yaml, QStringLiteral("k: ") + text + QLatin1Char('\n'));
    EXPECT_EQ(readBackText(yaml, QStringLiteral("k")), text);
}

TEST(YamlWriter, KeepsTheStyleOfScalarsItHasRead)
{
    const QString yaml = QStringLiteral("a: 10:00\nb: '5'\nc: \"x\"\nd: !!str 12\n");
    // 10:00 was read as a plain scalar and stays plain, although a text node with the same
    // characters would be quoted. The tag on 12 is not written; single quotes take over its task
    // of keeping the value a text.
    EXPECT_EQ(YamlWriter::write(YamlReader::read(yaml)), QStringLiteral("a: 10:00\nb: '5'\nc: \"x\"\nd: '12'\n"));
}
