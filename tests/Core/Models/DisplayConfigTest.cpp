/*
 * Covers the display settings as they travel between the YAML text and the config value, and the
 * stored names of the link modes. Text goes through the YAML reader into fromYaml, and toYaml goes
 * through the writer, so the tests see both layers together. Font sizes are required numbers that
 * get pulled into a range, whereas the other keys may be left out but must be valid when given.
 */
#include "Core/Models/DisplayConfig.h"

#include "Core/Extensions/DecodingError.h"
#include "Core/Yaml/YamlReader.h"
#include "Core/Yaml/YamlWriter.h"

#include <gtest/gtest.h>

namespace {
DisplayConfig read(const char *yaml)
{
    return DisplayConfig::fromYaml(YamlReader::read(QString::fromUtf8(yaml)));
}

// Gives the message of the decoding error, or an empty string when the text is accepted. Other
// exceptions pass through and fail the test.
QString errorOf(const char *yaml)
{
    try {
        read(yaml);
    } catch (const DecodingError &error) {
        return error.message();
    }
    return QString();
}
} // namespace

TEST(DisplayConfig, WritesTheDefaultFileAndReadsItBack)
{
    const QString text = YamlWriter::write(DisplayConfig::defaultConfig().toYaml());
    // Sizes are written in exponent form, 12 as 1.2e+1, and the keys come in a fixed order; the
    // comparison is on the exact text.
    EXPECT_EQ(text, QStringLiteral("tagFontSize: 1.2e+1\n"
                                   "bodyFontSize: 1.4e+1\n"
                                   "seriesNumberAscending: false\n"
                                   "defaultShowsSeriesNumber: false\n"
                                   "linkDisplayMode: text\n"));
    EXPECT_EQ(DisplayConfig::fromYaml(YamlReader::read(text)), DisplayConfig::defaultConfig());

    // Each field differs from its default, so one that is dropped on the way out or in cannot pass
    // unnoticed.
    const DisplayConfig custom{13.5, 16, true, true, LinkDisplayMode::card};
    EXPECT_EQ(DisplayConfig::fromYaml(YamlReader::read(YamlWriter::write(custom.toYaml()))), custom);
}

TEST(DisplayConfig, FillsOptionalKeysAndAcceptsAnyNumber)
{
    EXPECT_EQ(read("tagFontSize: 11\nbodyFontSize: 15.5\n"), (DisplayConfig{11, 15.5, false, false, LinkDisplayMode::text}));
    // A null value (~) counts as an absent key and gives the default, and the unknown key is
    // ignored.
    EXPECT_EQ(read("tagFontSize: 1.2e+1\nbodyFontSize: 14\nseriesNumberAscending: ~\nlinkDisplayMode: card\nother: 1\n"),
              (DisplayConfig{12, 14, false, false, LinkDisplayMode::card}));
}

// A hand-edited file must not break the window: sizes are read within the range the settings
// offer, and a size that is no number at all falls back to its default.
TEST(DisplayConfig, ReadsFontSizesWithinTheRangeTheViewsDraw)
{
    // Tag sizes are held to 10 to 20 and body sizes to 12 to 24, so the same stored 9 gives 10 and
    // 12, and 30 gives 20 and 24. Infinities land on the nearer bound. NaN has no nearer bound, so
    // it becomes the defaults 12 and 14.
    const struct {
        const char *stored;
        double tag;
        double body;
    } cases[] = {
        {"13.5", 13.5, 13.5},
        {"1e9", 20, 24},
        {".inf", 20, 24},
        {"-.inf", 10, 12},
        {"0", 10, 12},
        {"-3", 10, 12},
        {"9", 10, 12},
        {"30", 20, 24},
        {".nan", 12, 14},
    };
    for (const auto &c : cases) {
        const QByteArray yaml = QByteArray("tagFontSize: ") + c.stored + "\nbodyFontSize: " + c.stored + "\n";
        const DisplayConfig config = read(yaml.constData());
        EXPECT_EQ(config.tagFontSize, c.tag) << c.stored;
        EXPECT_EQ(config.bodyFontSize, c.body) << c.stored;
    }
}

TEST(DisplayConfig, RefusesAFileWithoutFontSizesOrWithAnUnknownMode)
{
    EXPECT_EQ(errorOf("tagFontSize: 12\n"), QString::fromUtf8("缺少键“bodyFontSize”"));
    EXPECT_EQ(errorOf("tagFontSize: 12\nbodyFontSize: 14\nlinkDisplayMode: chip\n"),
              QString::fromUtf8("“linkDisplayMode”的值“chip”无效"));
    EXPECT_EQ(errorOf("tagFontSize: big\nbodyFontSize: 14\n"), QString::fromUtf8("“tagFontSize”的值应为数字"));
    // The number 1 is not taken as true.
    EXPECT_EQ(errorOf("tagFontSize: 12\nbodyFontSize: 14\ndefaultShowsSeriesNumber: 1\n"),
              QString::fromUtf8("“defaultShowsSeriesNumber”的值应为布尔值"));
    // Empty text has no mapping at its top level, so it is refused before any key is looked up.
    EXPECT_EQ(errorOf(""), QString::fromUtf8("文档的顶层应为映射"));
}

TEST(DisplayConfig, ListsTheLinkModesWithTheirStoredValues)
{
    EXPECT_EQ(LinkDisplayModeKit::allCases(), (QList<LinkDisplayMode>{LinkDisplayMode::text, LinkDisplayMode::card}));
    for (const LinkDisplayMode mode : LinkDisplayModeKit::allCases())
        EXPECT_EQ(LinkDisplayModeKit::fromStoredValue(LinkDisplayModeKit::storedValue(mode)), mode);
    // Stored names are matched by exact case.
    EXPECT_EQ(LinkDisplayModeKit::fromStoredValue(QStringLiteral("Card")), std::nullopt);
}
