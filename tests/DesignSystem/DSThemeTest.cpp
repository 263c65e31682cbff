/*
 * Pins how the stored theme text picks a theme, and how colours, callouts, tags and icons follow
 * from it. The theme lives in the process-wide UserDefaults::standard(), so tests that need a
 * certain theme hold a StoredTheme, whose destructor stores morning again. Colours are read anew
 * from that setting, whereas callout colours are settled once per process, which makes their first
 * use matter. Tag colours go from the tag's own entry to its root's and then to a hash, and an
 * entry that cannot be read ends in the accent.
 */
#include "Core/Extensions/UserDefaults.h"
#include "DesignSystem/DS.h"
#include "StoredTheme.h"

#include <gtest/gtest.h>

namespace {

// Drops the alpha, so translucent colours need a separate alphaF() check; the upper case matches
// the literals below.
QString hexOf(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}

TEST(DSThemeTest, StoredTextChoosesTheThemeAndAnythingElseIsMorning)
{
    // Matching is exact: case, a leading space, an unknown word or a number all lead to morning,
    // as does no value at all.
    const struct {
        QVariant stored;
        DS::Theme::Value expected;
    } cases[] = {
        {QVariant(), DS::Theme::morning},
        {QStringLiteral(""), DS::Theme::morning},
        {QStringLiteral("Ink"), DS::Theme::morning},
        {QStringLiteral(" ink"), DS::Theme::morning},
        {QStringLiteral("dusk"), DS::Theme::morning},
        {QVariant(1), DS::Theme::morning},
        {QStringLiteral("morning"), DS::Theme::morning},
        {QStringLiteral("ink"), DS::Theme::ink},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DS::Theme::fromStoredValue(c.stored).value(), c.expected) << c.stored.toString().toStdString();

    // What store() writes is what the user defaults hold and what current() gives.
    const StoredTheme stored(DS::Theme::ink);
    EXPECT_EQ(UserDefaults::standard()->value(DS::Theme::storageKey).toString(), QStringLiteral("ink"));
    EXPECT_EQ(DS::Theme::current(), DS::Theme::ink);
}

TEST(DSThemeTest, ThemesListInSettingsOrderWithTheirTexts)
{
    const QList<DS::Theme> all = DS::Theme::allCases();
    // Asserted, since the indexed reads below need both entries.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].id(), "morning");
    EXPECT_EQ(all[0].displayName(), "鼠尾草绿");
    EXPECT_EQ(all[0].subtitle(), "自然 · 清新");
    EXPECT_EQ(all[1].id(), "ink");
    EXPECT_EQ(all[1].displayName(), "墨蓝石墨");
    EXPECT_EQ(all[1].subtitle(), "冷静 · 专业");
    EXPECT_FALSE(DS::Theme::fromRawValue(QStringLiteral("INK")).has_value());
}

TEST(DSThemeTest, ColoursFollowTheStoredThemeAtTheNextAccess)
{
    const StoredTheme stored(DS::Theme::ink);
    EXPECT_EQ(hexOf(DS::Colors::accent()), "#3A5573");
    EXPECT_EQ(hexOf(DS::Colors::separator()), "#D8DDE4");
    // The tolerance leaves room for 8-bit alpha: 0.45 becomes 115/255, about 0.451.
    EXPECT_NEAR(DS::Colors::separator().alphaF(), 0.45, 0.005);
    EXPECT_EQ(hexOf(DS::Colors::appBackground()), "#F4F5F7");

    // Storing again inside the guard is fine, as its destructor stores morning whatever was set in
    // between.
    DS::Theme::store(DS::Theme::morning);
    EXPECT_EQ(hexOf(DS::Colors::accent()), "#4F7C67");
    EXPECT_EQ(hexOf(DS::Colors::separator()), "#DDE3DD");
    EXPECT_EQ(hexOf(DS::Colors::inputBackground()), "#FFFFFF");
    EXPECT_NEAR(DS::Colors::overlayBackground().alphaF(), 0.96, 0.005);
    EXPECT_EQ(hexOf(DS::Colors::overlayBackground()), "#F1F4F0");
}

TEST(DSThemeTest, CalloutColoursKeepTheThemeOfTheirFirstUse)
{
    // Morning must be stored before the first shared() call in the process. Had anything used it
    // under ink earlier, note would not be morning's accent here.
    const StoredTheme stored(DS::Theme::morning);
    EXPECT_EQ(hexOf(DS::CalloutColors::shared().note), "#4F7C67");
    DS::Theme::store(DS::Theme::ink);
    // Still morning's accent, although DS::Colors::accent() would now give ink's #3A5573.
    EXPECT_EQ(hexOf(DS::CalloutColors::shared().note), "#4F7C67");
    EXPECT_EQ(hexOf(DS::CalloutColors::shared().important), "#7D6CC7");
    EXPECT_EQ(hexOf(DS::CalloutColors::shared().caution), "#C44D3F");
}

TEST(DSThemeTest, TagColourTakesOwnThenRootThenStableFallback)
{
    // The accent expected for unreadable entries is morning's, #4F7C67.
    const StoredTheme stored(DS::Theme::morning);
    const QMap<QString, QString> colors{
        {QStringLiteral("旅行"), QStringLiteral("#112233")},
        {QStringLiteral("工作"), QStringLiteral("#445566")},
        {QStringLiteral("工作/坏"), QStringLiteral("not a colour")},
        {QStringLiteral("读书"), QStringLiteral("12345")},
    };
    const struct {
        const char *tag;
        const char *expected;
    } cases[] = {
        {"旅行", "#112233"},
        {"旅行/东京", "#112233"},   // a sub-tag takes its root's colour
        {"工作/坏", "#4F7C67"},     // its own bad colour gives the accent, not the root's
        {"读书", "#4F7C67"},
        {"读书/小说", "#4F7C67"},   // an unreadable root colour also gives the accent
    };
    for (const auto &c : cases)
        EXPECT_EQ(hexOf(DS::tagColor(QString::fromUtf8(c.tag), colors)), c.expected) << c.tag;

    // Without any entry: the fallback colour of a hash that does not change between runs.
    const QStringList fallbackHexes{"#C15F2E", "#4F8A67", "#7D6CC7", "#2F7CA8", "#A45F7A", "#8A6A30"};
    EXPECT_EQ(hexOf(DS::tagColor(QStringLiteral("work"), colors)), fallbackHexes[2]);
    EXPECT_EQ(hexOf(DS::tagColor(QStringLiteral("生活"), {})), fallbackHexes[DS::tagFallbackIndex(QStringLiteral("生活"))]);
    EXPECT_EQ(DS::tagFallbackIndex(QStringLiteral("旅行")), 4);
    // The hash takes the whole tag, not its root: without entries, 旅行 gets index 4 and its sub-tag
    // index 1.
    EXPECT_EQ(DS::tagFallbackIndex(QStringLiteral("旅行/东京")), 1);
    // Canonically equal spellings share a colour.
    EXPECT_EQ(DS::tagFallbackIndex(QStringLiteral("cafe\u0301")), DS::tagFallbackIndex(QStringLiteral("caf\u00e9")));
}

TEST(DSThemeTest, FallbackColoursSpreadOverAllSix)
{
    QSet<qsizetype> used;
    for (char c = 'a'; c <= 'z'; ++c) {
        const qsizetype index = DS::tagFallbackIndex(QString(QLatin1Char(c)));
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 6);
        used.insert(index);
    }
    // With each index held to 0..5 above, six distinct values mean that no fallback colour goes
    // unused.
    EXPECT_EQ(used.size(), 6);
}

TEST(DSThemeTest, EveryBundledSymbolDrawsInTheGivenColour)
{
    for (const char *name : {"magnifyingglass", "xmark.circle", "xmark.circle.fill", "gearshape", "sidebar.left", "tag.fill"}) {
        const QString symbol = QString::fromLatin1(name);
        ASSERT_TRUE(DS::Icons::exists(symbol)) << name;
        const QImage image = DS::Icons::tinted(symbol, QSize(24, 24), QColor("#3A5573"), 2.0).toImage();
        // 24 points at a scale of 2.0 make 48 pixels a side.
        ASSERT_EQ(image.size(), QSize(48, 48)) << name;
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only opaque pixels are compared, because smoothed edges are partly transparent
                // and their colour may be rounded.
                if (pixel.alpha() == 255) {
                    ++inked;
                    EXPECT_EQ(hexOf(pixel), "#3A5573") << name;
                }
            }
        // Without this count a blank image would pass, as the colour check would never run.
        EXPECT_GT(inked, 40) << name;
    }
    EXPECT_TRUE(DS::Icons::tinted(QStringLiteral("no.such.symbol"), QSize(24, 24), Qt::black).isNull());
}

} // namespace
