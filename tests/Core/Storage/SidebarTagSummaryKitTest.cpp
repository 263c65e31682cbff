/*
 * Pins down how memo tags become the sidebar's rows, each with a tag, a count of memos and the
 * latest date, plus a total for the section. The first three tests pass hand-made lists straight
 * to the summary functions. The last one writes memos to a temporary root, rebuilds the index and
 * reads the same kinds of summary through TagManagementStore. The total counts memos, not tags, so
 * it need not equal the sum of the rows.
 */
#include "Core/Storage/SidebarTagSummaryKit.h"

#include "Core/Storage/TagManagementStore.h"
#include "support/StorageTestKit.h"
#include "support/Utf8Text.h"

#include <gtest/gtest.h>

namespace {

using namespace StorageTestKit;
using SidebarTagSummaryKit::Summary;
using SidebarTagSummaryKit::TagRow;
using Utf8Text::l;

SearchIndex::EntryTags entry(const QDate &day, std::initializer_list<const char *> tags)
{
    return {day, l(tags)};
}

TagRow row(const char *tag, int count, const char *latest)
{
    return {QString::fromUtf8(tag), count, QString::fromUtf8(latest)};
}

// Rows with equal counts come in no defined order: compare them as a set, counts first.
void expectSummary(const Summary &actual, const QList<TagRow> &rows, int count, const char *what)
{
    // Sorts a copy, so the original order of the actual rows is still there for the loop below.
    const auto sorted = [](QList<TagRow> list) {
        std::stable_sort(list.begin(), list.end(), [](const TagRow &a, const TagRow &b) {
            return a.count != b.count ? a.count > b.count : a.tag < b.tag;
        });
        return list;
    };
    EXPECT_EQ(actual.count, count) << what;
    EXPECT_EQ(sorted(actual.tags), sorted(rows)) << what;
    // Checks the unsorted result: counts may stay level or fall from row to row, but not rise.
    // Lists of zero or one row pass without a comparison.
    for (qsizetype i = 1; i < actual.tags.size(); ++i)
        EXPECT_GE(actual.tags.at(i - 1).count, actual.tags.at(i).count) << what;
}

const QDate jan1(2025, 1, 1);
const QDate jan9(2025, 1, 9);
const QDate feb2(2025, 2, 2);

TEST(SidebarTagSummaryKit, NotesFileEveryTagOfTheirMemosUnderTheNotesRoot)
{
    // The first five memos carry the marker or the root and make the total of 5. In the first, 读书
    // is filed as 备忘录/读书 and meets the tag already there, so the memo counts once; the second memo
    // brings that row to 2, with the later date of 9 January. The bare root and the marker add to
    // the total but get no row.
    const QList<SearchIndex::EntryTags> entries = {
        entry(jan9, {"_notes_import", "读书", "备忘录/读书"}), // one memo, one count
        entry(jan1, {"备忘录/读书", "_notes_import"}),
        entry(feb2, {"备忘录"}),
        entry(jan1, {"_notes_import"}),
        entry(jan1, {"个人专栏/书单", "备忘录"}),
        entry(feb2, {"读书"}), // not a note: no marker, no root
        entry(feb2, {"备忘录日记"}),
    };
    expectSummary(SidebarTagSummaryKit::notesSummary(entries),
                  {row("备忘录/读书", 2, "2025-01-09"), row("备忘录/个人专栏/书单", 1, "2025-01-01")}, 5, "notes");
    expectSummary(SidebarTagSummaryKit::notesSummary({}), {}, 0, "empty");
}

TEST(SidebarTagSummaryKit, ColumnsCountOnlyTheDeepestTagOfEachMemo)
{
    for (const QString &root : {QStringLiteral("个人专栏"), QStringLiteral("得到大脑")}) {
        // Suffixes are joined without adding a slash: an empty one gives the root itself, and "外"
        // gives a different name that merely begins like the root.
        const auto tags = [&](std::initializer_list<const char *> suffixes) {
            QStringList list;
            for (const char *suffix : suffixes)
                list.append(root + QString::fromUtf8(suffix));
            return list;
        };
        // The first memo counts only for /月度总结/2025-01, since its other two tags are ancestors of
        // that one. The second has two separate branches and counts once in each, despite the
        // repeated /书单. The fourth has just the root, so it adds to the total of 4 without a row.
        // The last two do not belong to the column.
        const QList<SearchIndex::EntryTags> entries = {
            {jan1, tags({"", "/月度总结", "/月度总结/2025-01"})},
            {feb2, tags({"/月度总结", "/书单", "/书单"})},
            {jan9, tags({"/月度总结/2025-01"}) << QStringLiteral("_notes_import") << QStringLiteral("生活")},
            {feb2, tags({""})},
            {feb2, tags({"外"})}, // a lookalike root
            {jan1, {QStringLiteral("_notes_import")}},
        };
        const auto expected = [&](const char *suffix, int count, const char *latest) {
            return TagRow{root + QString::fromUtf8(suffix), count, QString::fromUtf8(latest)};
        };
        expectSummary(SidebarTagSummaryKit::columnSummary(entries, root),
                      {expected("/月度总结/2025-01", 2, "2025-01-09"), expected("/月度总结", 1, "2025-02-02"),
                       expected("/书单", 1, "2025-02-02")},
                      4, root.toUtf8().constData());
    }
}

TEST(SidebarTagSummaryKit, TheUserTagListLeavesOutReservedMarkersOnly)
{
    const QList<TagRow> rows = {row("备忘录/读书", 3, "2025-02-02:000004"), row("_notes_import", 9, "2025-02-02:000003"),
                                row("工作", 1, "2025-01-01:000001"), row("_hidden", 1, "2024-12-31:000001")};
    // Both names with a leading underscore go, however high their count; the remaining rows keep
    // their values and order.
    EXPECT_EQ(SidebarTagSummaryKit::userTags(rows), QList<TagRow>({rows.at(0), rows.at(2)}));
}

TEST(SidebarTagSummaryKit, TheStoreReadsItsListsFromTheIndex)
{
    TempRoot root;
    const DiskPaths paths(root.path());
    SearchIndex index(paths);
    // The store is built before any memo exists and later returns the rebuilt content, so it works
    // on this index and not on a snapshot of it.
    TagManagementStore store(DayStore(paths), index);
    expectSummary(store.sidebarNotesSummary(), {}, 0, "empty notes");
    EXPECT_TRUE(store.loadAllTags().isEmpty());

    const auto write = [&](const QDate &day, int seq, std::initializer_list<const char *> tags) {
        Memo m = memo(seq, QStringLiteral("x"));
        m.tags = l(tags);
        put(root, day, m);
    };
    write(day1, 1, {"_notes_import", "读书"});
    write(day2, 2, {"个人专栏/书单", "工作"});
    write(day2, 3, {"得到大脑/笔记/摘录", "得到大脑/笔记"});
    // The lists were already read while the root was empty, so the new files have to be brought in
    // by an explicit rebuild.
    index.rebuildIndex();

    QStringList tags;
    for (const TagRow &tagRow : store.loadAllTags())
        tags.append(tagRow.tag);
    // Rows with equal counts have no fixed order, so the names are sorted before comparing.
    tags.sort();
    // The full list keeps both 得到大脑/笔记 and its sub-tag and shows 读书 under its own name. The
    // summaries below differ: the column keeps only the deepest tag, and the notes move 读书 under
    // their root.
    EXPECT_EQ(tags, l({"个人专栏/书单", "工作", "得到大脑/笔记", "得到大脑/笔记/摘录", "读书"}));
    expectSummary(store.sidebarNotesSummary(), {row("备忘录/读书", 1, "2024-03-05")}, 1, "notes");
    expectSummary(store.sidebarPersonalColumnSummary(), {row("个人专栏/书单", 1, "2024-03-06")}, 1, "column");
    expectSummary(store.sidebarDedaoSummary(), {row("得到大脑/笔记/摘录", 1, "2024-03-06")}, 1, "dedao");
}

} // namespace
