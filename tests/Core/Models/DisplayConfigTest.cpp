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
    EXPECT_EQ(text, QStringLiteral("tagFontSize: 1.2e+1\n"
                                   "bodyFontSize: 1.4e+1\n"
                                   "seriesNumberAscending: false\n"
                                   "defaultShowsSeriesNumber: false\n"
                                   "linkDisplayMode: text\n"));
    EXPECT_EQ(DisplayConfig::fromYaml(YamlReader::read(text)), DisplayConfig::defaultConfig());

    const DisplayConfig custom{13.5, 16, true, true, LinkDisplayMode::card};
    EXPECT_EQ(DisplayConfig::fromYaml(YamlReader::read(YamlWriter::write(custom.toYaml()))), custom);
}

TEST(DisplayConfig, FillsOptionalKeysAndAcceptsAnyNumber)
{
    EXPECT_EQ(read("tagFontSize: 11\nbodyFontSize: 15.5\n"), (DisplayConfig{11, 15.5, false, false, LinkDisplayMode::text}));
    EXPECT_EQ(read("tagFontSize: 1.2e+1\nbodyFontSize: 14\nseriesNumberAscending: ~\nlinkDisplayMode: card\nother: 1\n"),
              (DisplayConfig{12, 14, false, false, LinkDisplayMode::card}));
}

TEST(DisplayConfig, RefusesAFileWithoutFontSizesOrWithAnUnknownMode)
{
    EXPECT_EQ(errorOf("tagFontSize: 12\n"), QString::fromUtf8("缺少键“bodyFontSize”"));
    EXPECT_EQ(errorOf("tagFontSize: 12\nbodyFontSize: 14\nlinkDisplayMode: chip\n"),
              QString::fromUtf8("“linkDisplayMode”的值“chip”无效"));
    EXPECT_EQ(errorOf("tagFontSize: big\nbodyFontSize: 14\n"), QString::fromUtf8("“tagFontSize”的值应为数字"));
    EXPECT_EQ(errorOf("tagFontSize: 12\nbodyFontSize: 14\ndefaultShowsSeriesNumber: 1\n"),
              QString::fromUtf8("“defaultShowsSeriesNumber”的值应为布尔值"));
    EXPECT_EQ(errorOf(""), QString::fromUtf8("文档的顶层应为映射"));
}

TEST(DisplayConfig, ListsTheLinkModesWithTheirStoredValues)
{
    EXPECT_EQ(LinkDisplayModeKit::allCases(), (QList<LinkDisplayMode>{LinkDisplayMode::text, LinkDisplayMode::card}));
    for (const LinkDisplayMode mode : LinkDisplayModeKit::allCases())
        EXPECT_EQ(LinkDisplayModeKit::fromStoredValue(LinkDisplayModeKit::storedValue(mode)), mode);
    EXPECT_EQ(LinkDisplayModeKit::fromStoredValue(QStringLiteral("Card")), std::nullopt);
}
