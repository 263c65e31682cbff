/*
 * Pins the review prompts to recorded bytes and checks the lookups around the styles. Monthly and
 * annual prompts are compared by UTF-8 length and SHA-256, so one changed character, space or line
 * break fails. The second test walks all() once and collects raw values, labels and pro flags, so
 * its expected lists depend on that order.
 */
#include "AI/Reviews/ReviewStyle.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace ReviewStyleKit;

TEST(ReviewStyle, PromptsAreSentByteForByte)
{
    struct Case {
        ReviewStyle style;
        bool annual;
        // Chinese text mostly takes three bytes a character in UTF-8, so this is not a character
        // count; 0 marks a style whose annual prompt is empty.
        int bytes; // UTF-8
        // Lower-case hex, because toHex() writes it so and the comparison is byte by byte.
        QByteArray sha256; // of the UTF-8 bytes
    };
    const QList<Case> cases{
        {ReviewStyle::diary, false, 1180, "a4b8ab0177eec92d6fc1a087892c9ed2c6fe07b21ee5f290bf03bac03f6edd89"},
        {ReviewStyle::warm, false, 1313, "8230966fd21596cc19184a11ee0b34993679e14ec4cc919ea9596ceda7f11918"},
        {ReviewStyle::proPattern, false, 1002, "86f5abc3da002da5acc4b815f4a7de350bf32c119486940bc485641ea74e413a"},
        {ReviewStyle::proValue, false, 808, "7eb0c03605f3ee3f943c613dc714a81a82f59c2f0b167f8fc3ec33ebb816e70c"},
        {ReviewStyle::proSecondOrder, false, 854, "ca02bad2797c88708d758bbf691f0d9d74180c548bde24170b53de3a0ddd0c4a"},
        {ReviewStyle::diary, true, 737, "0b2e4b4b0ba21c62a1deb4748aeda611775f977405fa48bb81809d055261d8de"},
        {ReviewStyle::warm, true, 481, "a9f62d97aa601d15ee16ffe3ac9285521629f3cd6cf2e1c090017f236eed973e"},
        {ReviewStyle::proPattern, true, 686, "48266c48b88381b2a1abb8f8491ebd20e9a08b4c945a2917ad6d594602c39397"},
        {ReviewStyle::proValue, true, 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {ReviewStyle::proSecondOrder, true, 0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    };
    for (const Case &c : cases) {
        const QString prompt = c.annual ? annualPrompt(c.style) : monthlyPrompt(c.style);
        EXPECT_EQ(prompt.toUtf8().size(), c.bytes) << rawValue(c.style).toStdString() << " annual " << c.annual;
        EXPECT_EQ(QCryptographicHash::hash(prompt.toUtf8(), QCryptographicHash::Sha256).toHex(), c.sha256)
            << rawValue(c.style).toStdString() << " annual " << c.annual;
    }

    const QString diary = monthlyPrompt(ReviewStyle::diary);
    EXPECT_EQ(diary.count(QLatin1Char('"')), 2);
    EXPECT_EQ(diary.count(QLatin1Char('`')), 2);
    // The brackets hold two full-width spaces (U+3000); an editor that turns them into ASCII
    // blanks breaks this.
    EXPECT_TRUE(monthlyPrompt(ReviewStyle::warm).contains(QStringLiteral("「　　」")));
}

TEST(ReviewStyle, RawValuesLabelsAndProFlags)
{
    EXPECT_EQ(all(), (QList<ReviewStyle>{ReviewStyle::diary, ReviewStyle::warm, ReviewStyle::proPattern,
                                         ReviewStyle::proValue, ReviewStyle::proSecondOrder}));
    QStringList raw, labels, pro;
    for (ReviewStyle style : all()) {
        raw << rawValue(style);
        labels << label(style);
        pro << (isPro(style) ? "pro" : "-");
        EXPECT_EQ(fromRawValue(rawValue(style)), style);
    }
    EXPECT_EQ(raw, (QStringList{"diary", "warm", "proPattern", "proValue", "proSecondOrder"}));
    EXPECT_EQ(labels, (QStringList{"日记版", "温情版", "模式洞察", "价值澄清", "二阶思考"}));
    EXPECT_EQ(pro, (QStringList{"-", "-", "pro", "pro", "pro"}));
    // Lookup is exact: another case, another spelling and a null string give nullopt rather than a
    // default style.
    for (const QString &other : {QStringLiteral("Diary"), QStringLiteral("pro_pattern"), QString()})
        EXPECT_EQ(fromRawValue(other), std::nullopt) << other.toStdString();
    // The two styles left out are the ones whose annual prompt has 0 bytes in the table above.
    EXPECT_EQ(offered(true), (QList<ReviewStyle>{ReviewStyle::diary, ReviewStyle::warm, ReviewStyle::proPattern}));
}
