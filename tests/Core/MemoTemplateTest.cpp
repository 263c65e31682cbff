/*
 * Checks how a memo template is read from JSON and written back. Name and content must be present
 * as strings, the flags fall back to enabled and not pinned, and a wrong type throws
 * DecodingError. The id is neither written nor kept, so each decoding yields a new one.
 */
#include "Core/MemoTemplate.h"

#include "Core/Extensions/DecodingError.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
QJsonObject json(const char *text)
{
    // Text that is not valid JSON gives an empty object here instead of an error, so a slip in a
    // literal looks like missing fields.
    return QJsonDocument::fromJson(QByteArray(text)).object();
}
} // namespace

TEST(MemoTemplate, DecodesWithDefaultsAndAFreshIdentity)
{
    const QJsonObject minimal = json(R"({"name": "日记", "content": "## 今天\n"})");
    const MemoTemplate first = MemoTemplate::fromJson(minimal);
    EXPECT_EQ(first.name, QStringLiteral("日记"));
    EXPECT_EQ(first.content, QStringLiteral("## 今天\n"));
    EXPECT_TRUE(first.isEnabled);
    EXPECT_FALSE(first.isPinned);
    EXPECT_NE(first, MemoTemplate::fromJson(minimal)); // a new id each time

    const MemoTemplate flags = MemoTemplate::fromJson(json(R"({"name": "a", "content": "", "isEnabled": false, "isPinned": true, "id": "x"})"));
    EXPECT_FALSE(flags.isEnabled);
    EXPECT_TRUE(flags.isPinned);
}

TEST(MemoTemplate, EncodingKeepsEverythingButTheIdentity)
{
    MemoTemplate original;
    original.name = QStringLiteral("周报");
    original.content = QStringLiteral("- 完成\n- 计划");
    original.isEnabled = false;
    original.isPinned = true;
    const QJsonObject encoded = original.toJson();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. The id must not
    // be among them.
    EXPECT_EQ(encoded.keys(), QStringList({QStringLiteral("content"), QStringLiteral("isEnabled"),
                                           QStringLiteral("isPinned"), QStringLiteral("name")}));
    MemoTemplate decoded = MemoTemplate::fromJson(encoded);
    EXPECT_NE(decoded.id, original.id);
    // The id takes part in equality, so it is copied over before the other fields can be compared
    // as a whole.
    decoded.id = original.id;
    EXPECT_EQ(decoded, original);
    EXPECT_EQ(qHash(decoded), qHash(original));
}

TEST(MemoTemplate, RejectsMissingOrMistypedFields)
{
    const char *broken[] = {
        R"({"name": "a"})",
        R"({"content": "b"})",
        R"({"name": 1, "content": "b"})",
        R"({"name": "a", "content": null})",
        R"({"name": "a", "content": "b", "isPinned": "yes"})",
    };
    for (const char *text : broken)
        EXPECT_THROW(MemoTemplate::fromJson(json(text)), DecodingError) << text;
}
