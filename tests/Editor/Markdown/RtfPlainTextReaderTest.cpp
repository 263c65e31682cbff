/*
 * Verifies the extraction of plain text from RTF bytes: a reader returns the text, or nullopt for
 * input it refuses. Two realistic documents check the whole path through groups, fonts, code pages
 * and skipped parts, and small cases isolate single rules. Limits on size and nesting are tested
 * at their edges. The same two documents then serve as seeds for random edits, where the text's
 * length is checked against the input's.
 */
#include "Editor/Markdown/RtfPlainTextReader.h"
#include "SelectionMarkup.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// A document as a word processor writes it: GBK through the font's character set, a
// stylesheet, document information, a picture with binary data, a field and a list.
const QByteArray wordDocument = QByteArrayLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe2052"
    "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}"
    "{\\stylesheet{\\s0 Normal;}{\\s1\\b heading 1;}}"
    "{\\*\\generator Riched20 10.0;}{\\info{\\author \\'d5\\'c5\\'c8\\'fd}{\\title x}}"
    "\\viewkind4\\uc1\\pard\\f0\\fs24 Caf\\'e9 {\\f1 \\'d6\\'d0\\'ce\\'c4}\\par\n"
    "{\\pict\\pngblip\\picw10\\pich10\\bin5 {}}\\\\}after picture\\par\n"
    "{\\field{\\*\\fldinst{HYPERLINK \"https://x.cn\"}}{\\fldrslt{\\ul link}}}\\tab tab\\line next\\par\n"
    "{\\listtext\\f0 1.\\tab}item\\par\n"
    "\\ldblquote q\\rdblquote  \\emdash  \\{braces\\} back\\\\slash\\~nbsp}");

const QByteArray textEditDocument = QByteArrayLiteral(
    "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n\\cocoatextscaling0\\cocoaplatform0"
    "{\\fonttbl\\f0\\fswiss\\fcharset0 Helvetica;}\n{\\colortbl;\\red255\\green255\\blue255;}\n"
    "{\\*\\expandedcolortbl;;}\n\\pard\\tx566\\pardirnatural\\partightenfactor0\n\n"
    "\\f0\\fs24 \\cf0 \\uc0\\u20320 \\u22909 \\u-10179 \\u-8704 \\\nnext line}");

std::optional<QString> read(const QByteArray &rtf)
{
    return RtfPlainTextReader::plainText(rtf);
}

} // namespace

TEST(RtfPlainTextReader, DocumentsBecomeTheirPlainText)
{
    // The picture's \bin5 claims the next five bytes, {}}\}, as raw data, and the brace after them
    // closes the group. Read as syntax they would unbalance the groups and spoil the text that
    // follows. Of the field just the result is kept, not its instruction, while the list number
    // counts as text.
    EXPECT_EQ(read(wordDocument),
              QStringLiteral("Café 中文\nafter picture\nlink\ttab\nnext\n1.\titem\n“q” — {braces} back\\slash\u00A0nbsp"));
    EXPECT_EQ(read(textEditDocument), QStringLiteral("你好😀\nnext line"));
}

TEST(RtfPlainTextReader, CharactersAndCodePages)
{
    struct Case {
        const char *name;
        QByteArray rtf;
        QString text;
    };
    const Case cases[] = {
        {"unicode with one fallback", "{\\rtf1\\ansi A\\u20013?B\\uc2\\u25991??C}", QStringLiteral("A中B文C")},
        {"fallback given as a byte", "{\\rtf1\\ansi\\uc1\\u8364\\'80 x}", QStringLiteral("€ x")},
        {"fallback ends with its group", "{\\rtf1\\uc3{\\u20013}x}", QStringLiteral("中x")},
        {"document code page", "{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}", QStringLiteral("中文")},
        {"Big5 font", "{\\rtf1{\\fonttbl{\\f2\\fcharset136 MingLiU;}}\\f2 \\'a4\\'a4}", QStringLiteral("中")},
        {"Shift_JIS font", "{\\rtf1{\\fonttbl{\\f3\\fcharset128 MS Gothic;}}\\f3 \\'93\\'fa}", QStringLiteral("日")},
        {"code page of a font", "{\\rtf1{\\fonttbl{\\f1\\cpg1251 X;}}\\f1 \\'cf}", QStringLiteral("П")},
        {"back to the default font", "{\\rtf1\\deff0{\\fonttbl{\\f0 A;}{\\f1\\fcharset134 B;}}\\f1\\plain \\'e9}", QStringLiteral("é")},
        {"Mac Roman", "{\\rtf1\\mac \\'8e}", QStringLiteral("é")},
        {"UTF-8 code page", "{\\rtf1\\ansicpg65001 \\'f0\\'9f\\'98\\'80}", QStringLiteral("😀")},
        {"unknown code page", "{\\rtf1\\ansicpg99999 \\'e9}", QStringLiteral("é")},
        {"skipped destinations", "{\\rtf1 a{\\*\\unknown b}{\\header c}{\\footnote d}e}", QStringLiteral("ae")},
        {"line breaks of the file are no text", "{\\rtf1 a\r\nb\nc}", QStringLiteral("abc")},
        {"text after the closing brace", "{\\rtf1 a}b", QStringLiteral("a")},
        {"missing closing braces", "{\\rtf1 a{\\b b", QStringLiteral("ab")},
        {"half a byte escape", "{\\rtf1 a\\'4}", QStringLiteral("a4")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(c.rtf), c.text) << c.name;
}

TEST(RtfPlainTextReader, RefusesWhatIsNoRtfOrTooLarge)
{
    // Refusal is nullopt and not an empty string, so callers can tell it from a document without
    // text.
    EXPECT_EQ(read(QByteArrayLiteral("plain text")), std::nullopt);
    EXPECT_EQ(read(QByteArray()), std::nullopt);

    // The first limit is on size, the second on the depth of groups. The document's own brace
    // counts too: 1 + 9 is over 8 and refused, while 1 + 7 just reaches it and is read.
    const RtfPlainTextReader::Limits small{1024, 8};
    EXPECT_EQ(RtfPlainTextReader::plainText(QByteArray("{\\rtf1 ") + QByteArray(2000, 'a') + '}', small), std::nullopt);
    EXPECT_EQ(RtfPlainTextReader::plainText(QByteArray("{\\rtf1 ") + QByteArray(9, '{') + 'x', small), std::nullopt);
    EXPECT_EQ(RtfPlainTextReader::plainText(QByteArray("{\\rtf1 ") + QByteArray(7, '{') + 'x', small), QStringLiteral("x"));

    // Deep nesting is refused without recursion, quickly.
    EXPECT_EQ(read(QByteArray("{\\rtf1 ") + QByteArray(1000000, '{')), std::nullopt);
}

TEST(RtfPlainTextReader, SurvivesMutatedDocuments)
{
    // Bounded mutation fuzzing: random edits of real documents must never crash, hang or
    // produce more text than the input has bytes (every character of the output comes from
    // at least one byte of the input).
    const QByteArray seeds[] = {wordDocument, textEditDocument};
    // Pieces likely to upset the reader's state: lone braces, half escapes, a number beyond 32
    // bits, and a \bin length far larger than the data.
    const QByteArray fragments[] = {"{", "}", "\\", "\\'", "\\'f", "\\u-", "\\u99999999999", "\\bin", "\\bin99999999",
                                    "\\uc9", "\\*", "\\f1", "\\fonttbl", "\\'ff\\'fe", "\\par", "\\ansicpg936", "\\-", "\\~"};
    // The seed is fixed and the values are reduced with a plain remainder, not a library
    // distribution, so the same edits recur on each run and a failing round can be repeated.
    std::mt19937 random(20240501);
    // Yields 0 to bound - 1. A bound of 0, as for data truncated to nothing, is raised to 1 to
    // avoid a remainder by zero.
    const auto below = [&random](qsizetype bound) { return qsizetype(random() % quint32(std::max<qsizetype>(bound, 1))); };
    for (int round = 0; round < 3000; ++round) {
        // A fresh copy each round, so edits never pile up in the seeds; the two documents take
        // turns.
        QByteArray data = seeds[round % 2];
        const int edits = 1 + int(below(8));
        for (int e = 0; e < edits; ++e) {
            const qsizetype at = below(data.size());
            switch (below(5)) {
            case 0:
                data[at] = char(random());
                break;
            case 1:
                data.insert(at, fragments[below(std::size(fragments))]);
                break;
            case 2:
                data.remove(at, below(40));
                break;
            case 3:
                // mid() returns a separate copy, so the piece can go back into the array it came
                // from.
                data.insert(at, data.mid(below(data.size()), below(60)));
                break;
            default:
                data.truncate(at);
                break;
            }
        }
        const std::optional<QString> text = RtfPlainTextReader::plainText(data);
        // Edits may destroy the header, so a refusal is a valid outcome and just accepted text is
        // measured.
        if (text) {
            // The size counts UTF-16 units: four UTF-8 bytes give two. On failure the edited bytes
            // are printed and the test stops at once.
            ASSERT_LE(text->size(), data.size()) << data.toStdString();
        }
    }
}
