/*
 * Holds HeaderText to the behaviour of an optional string by running each sample value, and each
 * pair of them, through both and comparing the answers. The samples mix texts held compactly with
 * texts that are not, plus absent and empty ones, because the way a text is held must not show in
 * equality, copying or moving.
 */
#include "Core/Models/HeaderText.h"

#include <gtest/gtest.h>

namespace {

// The 8 after the first sixteen hex digits matters: with a 0 there this id would not be compact.
const QString compactId = QStringLiteral("memo_0123456789abcdef8123456789abcdef");
const QString compactTime = QStringLiteral("2024-03-05T09:30:12+08:00");
const QString otherText = QStringLiteral("2024-03-05T09:30:12.5Z");

} // namespace

// Equality is exact text equality whatever the form, as on an optional string; copies and
// moves keep the text and leave the moved-from value absent.
TEST(HeaderText, ComparesAndCopiesLikeAnOptionalString)
{
    const std::optional<QString> values[] = {std::nullopt,
                                             QString(),
                                             QStringLiteral(""),
                                             compactId,
                                             compactTime,
                                             otherText,
                                             QStringLiteral("memo_0123456789ABCDEF0123456789abcdef")};
    for (const auto &a : values) {
        const HeaderText text(a);
        EXPECT_EQ(text.toOptional(), a);
        EXPECT_EQ(text.has_value(), a.has_value());
        EXPECT_TRUE(text == a);
        for (const auto &b : values) {
            EXPECT_EQ(text == HeaderText(b), a == b)
                << a.value_or("absent").toStdString() << " / " << b.value_or("absent").toStdString();
            if (b) {
                EXPECT_EQ(text == *b, a == b);
            }
        }

        HeaderText copy = text;
        EXPECT_EQ(copy, text);
        HeaderText moved = std::move(copy);
        EXPECT_EQ(moved, text);
        EXPECT_FALSE(copy.has_value()); // NOLINT(bugprone-use-after-move): moving leaves it absent
        copy = moved;
        // Overwriting the source after the copy shows that the two do not share a text that can
        // change.
        moved = HeaderText(otherText);
        EXPECT_EQ(copy, text);
        copy.reset();
        EXPECT_EQ(copy, std::nullopt);
    }
    EXPECT_THROW((void)HeaderText().value(), std::bad_optional_access);
    EXPECT_EQ(HeaderText().value_or(QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_FALSE(HeaderText(compactTime)->isEmpty());
    EXPECT_TRUE(HeaderText(compactId).isCompact() && HeaderText(compactTime).isCompact());
}
