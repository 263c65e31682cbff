/*
 * Checks the rules that give a plain scalar its YAML 1.1 type, the conversions from text to
 * integer, real and boolean, and the writing of reals. Most tests walk a table of texts with
 * expected results, where an empty optional means that the text is not of the requested type. The
 * writing tests tie both directions together: a written real must resolve to a real again and
 * convert back to the identical number. The last test switches the process locale for a moment and
 * puts it back before it compares anything.
 */
#include "Core/Yaml/YamlScalarKit.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <random>

using namespace YamlScalarKit;

TEST(YamlScalarKit, ResolvesPlainScalarsAsAYaml11Reader)
{
    // Many rows are near misses. Words count in lower case, capitalised or upper case, so nULL and
    // oN are texts. In the base-60 form the first number may not start with 0 and later ones stay
    // below 60, so 10:00 is an integer while 09:30 and 12:60 are texts. 012 is octal, but 08 has a
    // digit that octal lacks.
    const struct {
        const char *text;
        ScalarType type;
    } cases[] = {
        {"", ScalarType::null},           {"~", ScalarType::null},
        {"null", ScalarType::null},       {"Null", ScalarType::null},
        {"NULL", ScalarType::null},       {"nULL", ScalarType::text},
        {"yes", ScalarType::boolean},     {"No", ScalarType::boolean},
        {"TRUE", ScalarType::boolean},    {"on", ScalarType::boolean},
        {"Off", ScalarType::boolean},     {"oN", ScalarType::text},
        {"y", ScalarType::text},          {"n", ScalarType::text},
        {"0", ScalarType::integer},       {"-12", ScalarType::integer},
        {"+7", ScalarType::integer},      {"1_000", ScalarType::integer},
        {"0b1010", ScalarType::integer},  {"012", ScalarType::integer},
        {"0x1F", ScalarType::integer},    {"12:30", ScalarType::integer},
        {"10:00", ScalarType::integer},   {"1:02:03", ScalarType::integer},
        {"09:30", ScalarType::text},      {"00:00", ScalarType::text},
        {"08", ScalarType::text},         {"12:60", ScalarType::text},
        {"1.5", ScalarType::real},        {"-.5", ScalarType::real},
        {"5.", ScalarType::real},         {"1e5", ScalarType::real},
        {"1.2e+1", ScalarType::real},     {"0e+0", ScalarType::real},
        {"12:30.5", ScalarType::real},    {".inf", ScalarType::real},
        {"-.INF", ScalarType::real},      {".NaN", ScalarType::real},
        {"-.nan", ScalarType::text},      {"1.2.3", ScalarType::text},
        {"2024-03-05", ScalarType::timestamp},
        {"2024-03-05T09:30:12+08:00", ScalarType::timestamp},
        {"2024-3-5 9:30:12.5 Z", ScalarType::timestamp},
        {"2024-03-05x", ScalarType::text},
        {"#FF8800", ScalarType::text},    {"memo_4f0c", ScalarType::text},
        {"工作", ScalarType::text},       {"١٢", ScalarType::text}, // non-ASCII digits are no number
        // A final line feed still reads as the word before it.
        {"\n", ScalarType::null},         {"NULL\n", ScalarType::null},
        {"false\n", ScalarType::boolean}, {"falsey", ScalarType::text},
        {"123456789012345678901234567890", ScalarType::integer},
    };
    for (const auto &c : cases)
        EXPECT_EQ(resolvePlain(QString::fromUtf8(c.text)), c.type) << c.text;
}

TEST(YamlScalarKit, ReadsIntegersInEveryYaml11Form)
{
    // Worked values: 012 is octal, 1 * 8 + 2 = 10. In 0x_ff the underscore is skipped, giving 255.
    // The sign of -1:02:03 covers the whole sum, -(3600 + 120 + 3) = -3723. The largest and
    // smallest 64-bit values are accepted, and one above the largest gives no value instead of
    // wrapping round.
    const struct {
        const char *text;
        std::optional<qint64> value;
    } cases[] = {
        {"0", 0},
        {"-12", -12},
        {"+7", 7},
        {"1_000", 1000},
        {"0b1010", 10},
        {"-0b1", -1},
        {"012", 10},
        {"0x1F", 31},
        {"0x_ff", 255},
        {"1:30", 90},
        {"10:00", 600},
        {"-1:02:03", -3723},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"1.5", std::nullopt},
        {"ten", std::nullopt},
        {"09", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(toInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(YamlScalarKit, ReadsRealsFromIntegerAndFloatForms)
{
    // Integer forms are accepted as reals too, with the same bases: 0x10 is 16 and -1:30 is -(60 +
    // 30) = -90. A fraction may follow the last base-60 part, so 1:30.5 is 60 + 30.5 = 90.5.
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"1.5", 1.5},   {".5", 0.5},         {"-.5", -0.5},     {"5.", 5.0},
        {"3", 3.0},     {"0x10", 16.0},      {"1e5", 1e5},      {"1.2e+1", 12.0},
        {"2.5e-1", 0.25}, {"1_000.5", 1000.5}, {"1:30.5", 90.5}, {"-1:30", -90.0},
    };
    for (const auto &c : cases) {
        const std::optional<double> value = toReal(QString::fromUtf8(c.text));
        // An empty optional must end the test here, because the next line reads its value.
        ASSERT_TRUE(value.has_value()) << c.text;
        EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
    }
    EXPECT_EQ(toReal(QStringLiteral(".inf")), std::numeric_limits<double>::infinity());
    EXPECT_EQ(toReal(QStringLiteral("-.Inf")), -std::numeric_limits<double>::infinity());
    // NaN is unequal to itself, so a comparison with == could not pass.
    EXPECT_TRUE(std::isnan(*toReal(QStringLiteral(".nan"))));
    EXPECT_FALSE(toReal(QStringLiteral("1.2.3")).has_value());
    EXPECT_FALSE(toReal(QStringLiteral("fast")).has_value());
}

TEST(YamlScalarKit, ReadsBooleansOnlyFromTheirYaml11Words)
{
    // The optional is compared with true itself, so a word that is not recognised fails here
    // instead of passing as something that converts to a bool.
    for (const char *word : {"yes", "Yes", "YES", "true", "True", "on", "ON"})
        EXPECT_EQ(toBoolean(QString::fromLatin1(word)), true) << word;
    for (const char *word : {"no", "NO", "false", "False", "off", "Off"})
        EXPECT_EQ(toBoolean(QString::fromLatin1(word)), false) << word;
    // Neither the single letter y nor the number 1 is a boolean, and tRUE mixes its capitals in a
    // way that is not accepted.
    for (const char *word : {"y", "1", "tRUE", "", "maybe"})
        EXPECT_EQ(toBoolean(QString::fromLatin1(word)), std::nullopt) << word;
}

TEST(YamlScalarKit, WritesRealsInScientificFormWithoutTrailingZeros)
{
    // An exponent is expected on finite values, even on zero, and negative zero keeps its sign.
    // The number of digits depends on the value: one third is written with 16 digits and 0.1 + 0.2
    // with 17, while 0.1 needs just one.
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.0, "0e+0"},
        {-0.0, "-0e+0"},
        {3.5, "3.5e+0"},
        {12.25, "1.225e+1"},
        {0.25, "2.5e-1"},
        {12.0, "1.2e+1"},
        {14.0, "1.4e+1"},
        {-2.0, "-2e+0"},
        {0.1, "1e-1"},
        {1.0 / 3.0, "3.333333333333333e-1"},
        {0.1 + 0.2, "3.0000000000000004e-1"},
        {2.0 / 3.0, "6.666666666666666e-1"},
        {123456789.12345679, "1.2345678912345679e+8"},
        {1e16, "1e+16"},
        {1e20, "1e+20"},                    // "%.17g" already ends in an exponent
        {1e-5, "1.0000000000000001e-05"},   // likewise, kept as printed
        {std::numeric_limits<double>::infinity(), ".inf"},
        {-std::numeric_limits<double>::infinity(), "-.inf"},
        {std::numeric_limits<double>::quiet_NaN(), ".nan"},
    };
    for (const auto &c : cases) {
        const QString text = formatReal(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.text;
        // Written as 12, the value 12.0 would come back as an integer; 1.2e+1 resolves to a real.
        EXPECT_EQ(resolvePlain(text), ScalarType::real) << c.text;
    }
}

// A transcript time must read back as the very number that was written, or the memo no
// longer equals itself after a save.
TEST(YamlScalarKit, WritesRealsThatReadBackAsTheSameNumber)
{
    // Picked from the edges of the double format: the smallest normal, largest finite and smallest
    // subnormal numbers, and quotients with no exact binary form. The literal 9007199254740993.0
    // is 2^53 + 1, which a double cannot hold, so the value tested is its neighbour 2^53.
    const double fixed[] = {1.0 / 3.0, 0.1 + 0.2, 1.0 / 7.0, 1e-4 / 3.0, 1e16 / 3.0, 9007199254740993.0,
                            std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(), -123.456};
    // The comparison is exact, without a tolerance, because a difference in the last bit already
    // makes the number another one.
    for (const double value : fixed)
        EXPECT_EQ(toReal(formatReal(value)), value) << formatReal(value).toStdString();

    // The fixed seed gives the engine the same sequence on each run, so a failure can be repeated.
    std::mt19937_64 random(20240305);
    std::uniform_real_distribution<double> seconds(0.0, 7200.0);
    for (int i = 0; i < 2000; ++i) {
        const double value = seconds(random);
        ASSERT_EQ(toReal(formatReal(value)), value) << formatReal(value).toStdString();
    }
}

TEST(YamlScalarKit, WritesRealsWithAPointWhateverTheProcessLocale)
{
    // Called with a null name, setlocale only reports the current setting. The result is copied
    // because a later setlocale call may overwrite the string it points to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char *commaLocale = nullptr;
    // The names differ between systems. The first one that setlocale accepts is also in force from
    // that moment, so the loop stops there.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            commaLocale = name;
            break;
        }
    }
    // A refused name leaves the locale as it was, so nothing has to be restored before skipping.
    if (!commaLocale)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    // Both numbers are written while the decimal comma is in force. The second is large enough for
    // its printed form to bring its own exponent, which covers the other way of writing.
    const QString written = formatReal(12.25);
    const QString exponent = formatReal(1e20 + 1e5);
    // Restored before the comparisons, so that a failing one cannot leave the comma locale to
    // later tests.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(written, QStringLiteral("1.225e+1"));
    EXPECT_EQ(exponent, QStringLiteral("1.000000000000001e+20"));
}
