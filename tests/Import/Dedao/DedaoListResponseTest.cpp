/*
 * Checks how a page of the note list is decoded from JSON: which values are converted, which read
 * as absent and which make the decoder return nothing. Ids and cursors are lenient, while a wrong
 * type in the other fields tried here rejects the whole page.
 */
#include "Import/Dedao/DedaoListResponse.h"

#include <gtest/gtest.h>

namespace {

TEST(DedaoListResponseTest, ReadsNotesWithFlexibleIdsAndCursorsAndExactIntegers)
{
    // The id and the cursor arrive as numbers and must come out as text. The unknown key extra
    // does no harm, and the null ref_content reads as absent.
    const auto page = DedaoListResponse::decode(R"({"success": true, "data": {
        "notes": [{"note_id": 987, "title": "T", "content": "C", "ref_content": null, "created_at": "2024-03-01 08:00:00",
                   "tags": [{"name": "读书", "type": "custom"}], "extra": 1}],
        "has_more": true, "next_cursor": 12345, "total": 9007199254740993}})");
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->data && page->data->notes);
    const DedaoNote &note = page->data->notes->first();
    EXPECT_EQ(note.noteId, QStringLiteral("987"));
    EXPECT_EQ(note.title, QStringLiteral("T"));
    EXPECT_FALSE(note.refContent);
    EXPECT_EQ(note.tags->first().name, QStringLiteral("读书"));
    EXPECT_TRUE(page->data->hasMore);
    EXPECT_EQ(page->data->nextCursor, QStringLiteral("12345"));
    // The value is 2^53 + 1, the first whole number a double cannot hold; through a double it
    // would become 9007199254740992.
    EXPECT_EQ(page->data->total, Q_INT64_C(9007199254740993)) << "read as an integer, not through a double";
}

TEST(DedaoListResponseTest, OddValuesEitherReadAsAbsentOrSpoilThePage)
{
    struct Case {
        const char *name;
        QByteArray body;
        bool decodes;
    };
    // One bad value inside a single note or tag is enough to lose the page, as the created_at and
    // tag rows show.
    const QList<Case> cases{
        {"empty data object", R"({"success": true, "data": {}})", true},
        {"boolean cursor reads as none", R"({"success": true, "data": {"next_cursor": true}})", true},
        {"fractional note id reads as none", R"({"success": true, "data": {"notes": [{"note_id": 1.5}]}})", true},
        {"not JSON", "<html>", false},
        {"no success", R"({"data": {}})", false},
        {"success as text", R"({"success": "true"})", false},
        {"created_at as a number", R"({"success": true, "data": {"notes": [{"created_at": 1700000000}]}})", false},
        {"tag without a name", R"({"success": true, "data": {"notes": [{"tags": [{"type": "x"}]}]}})", false},
        {"has_more as text", R"({"success": true, "data": {"has_more": "yes"}})", false},
        {"fractional total", R"({"success": true, "data": {"total": 2.5}})", false},
        {"error code as text", R"({"success": false, "error": {"code": "10202"}})", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DedaoListResponse::decode(c.body).has_value(), c.decodes) << c.name;

    // The table's second row has the same body and shows that it decodes. Here the missing
    // has_more, the missing notes and the boolean cursor must test false.
    const auto empty = DedaoListResponse::decode(R"({"success": true, "data": {"next_cursor": true}})");
    EXPECT_FALSE(empty->data->hasMore);
    EXPECT_FALSE(empty->data->nextCursor);
    EXPECT_FALSE(empty->data->notes);
}

} // namespace
