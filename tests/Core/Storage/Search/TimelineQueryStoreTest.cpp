/*
 * Holds the timeline filters to one answer whether they read from a loaded SearchIndex or straight
 * from the day folders. Tests first write memos to disk through the fixture, then run a query
 * against both sources and compare the ordered list of date and number pairs. Writing has to come
 * first, since an index that has already loaded does not notice later files. The last two tests
 * treat the sources separately: one shows that a given index is not backed up by the folders, the
 * other that a broken day leaves the rest readable.
 */
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/Search/TimelineQueryStore.h"
#include "MemoFilesFixture.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {
using Keys = QList<std::pair<QDate, int>>;
using Query = std::function<QList<MemoEntry>(const TimelineQueryStore &)>;

// Numbers restart on each day, so the date is part of the key. The order of the entries is kept,
// which makes every comparison of keys a check of sorting too.
Keys keysOf(const QList<MemoEntry> &entries)
{
    Keys keys;
    for (const MemoEntry &entry : entries)
        keys.append({entry.date, entry.memo->seqNumber});
    return keys;
}

class TimelineQueryStoreTest : public ::testing::Test, protected MemoFilesFixture {
protected:
    // Puts the memo on disk at once, so call it before loading an index that should contain it.
    Memo write(const QDate &day, int seq, const QString &time, const QString &body, const QStringList &tags = {},
               const QStringList &attachments = {}, bool pinned = false)
    {
        Memo m = memo(seq, time, body, tags);
        m.setAttachments(attachments);
        m.pinned = pinned;
        writeOutside(day, m);
        return m;
    }

    // Runs the query on the index and on the day folders; both must give `expected`.
    void expectBothSources(const char *name, const Query &query, const Keys &expected)
    {
        // A fresh index for each call picks up whatever has been written by then.
        SearchIndex index(paths);
        // The store is a temporary that lives until the end of this full expression, so keysOf has
        // followed the memo pointers before it goes.
        EXPECT_EQ(keysOf(query(TimelineQueryStore(DayStore(paths), &index))), expected) << name << " (index)";
        EXPECT_EQ(keysOf(query(TimelineQueryStore(DayStore(paths), nullptr))), expected) << name << " (day folders)";
    }

    // Gives the file its length through resize, with no content to write. QFile does not create
    // folders, so the attachment folder of that day must exist already. A failed ASSERT leaves
    // only this helper, not the calling test.
    void sizedFile(const QDate &day, const QString &name, qint64 bytes)
    {
        QFile file(paths.attachmentDir(day) + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(bytes));
    }
};

const QDate mar13(2025, 3, 13);
const QDate mar14(2025, 3, 14);
} // namespace

TEST_F(TimelineQueryStoreTest, FiltersAgreeOnIndexAndDayFolders)
{
    write(mar13, 1, QStringLiteral("09:30"), QStringLiteral("plain, untagged"));
    write(mar13, 2, QStringLiteral("21:05"), QStringLiteral("at work"), {QStringLiteral("work")});
    write(mar13, 3, QStringLiteral("21:05"), QStringLiteral("deeper"),
          {QStringLiteral("life"), QStringLiteral("work/a/b")});
    // Three near misses for the tag "work": a longer word, another case and a leading space. The
    // filter takes the exact tag or one that goes on with a slash.
    write(mar13, 4, QStringLiteral("08:00"), QStringLiteral("not quite"),
          {QStringLiteral("workshop"), QStringLiteral("Work"), QStringLiteral(" work")});
    // Blank text without attachments keeps this memo out of the visible and untagged lists.
    write(mar13, 5, QStringLiteral("08:10"), QStringLiteral(" \n\t "));
    // Equally blank, but the attachment is enough to make it visible.
    write(mar13, 6, QStringLiteral("08:20"), QStringLiteral(" \n "), {}, {QStringLiteral("Scan.PDF")});
    write(mar14, 1, QStringLiteral("07:00"), QStringLiteral("see https://example.com"), {QStringLiteral("work/2024")},
          {}, true);
    // Neither the upper-case scheme nor the bare www address counts as a link. Its image and audio
    // attachments do not count as files either, although the image filter accepts the upper-case
    // JPG.
    write(mar14, 2, QStringLiteral("07:30"), QStringLiteral("HTTPS://EXAMPLE.COM and www.example.com"), {},
          {QStringLiteral("photo.JPG"), QStringLiteral("voice.M4A")});
    // This memo and the next two are kept out of the visible list by their tags, yet the tag,
    // image, link, file and pinned filters still reach them.
    write(mar14, 3, QStringLiteral("12:00"), QStringLiteral("a note"), {QStringLiteral("得到大脑/书摘")},
          {QStringLiteral("photo.png"), QStringLiteral("report.pdf")});
    write(mar14, 4, QStringLiteral("13:00"), QStringLiteral("imported"), {QStringLiteral("_notes_import")},
          {QStringLiteral("README")}, true);
    write(mar14, 5, QStringLiteral("14:00"), QStringLiteral("http://plain.example"), {QStringLiteral("备忘录")});

    struct Case {
        const char *name;
        Query query;
        Keys expected;
    };
    // Newest day first, then latest time, then highest number. On 13 March that puts 3 before 2,
    // both at 21:05, then 1 at 09:30, 6 at 08:20 and 4 at 08:00.
    const Case cases[] = {
        {"visible",
         [](const auto &store) { return store.visibleEntries(); },
         {{mar14, 2}, {mar14, 1}, {mar13, 3}, {mar13, 2}, {mar13, 1}, {mar13, 6}, {mar13, 4}}},
        {"tag work",
         [](const auto &store) { return store.entriesWithTag(QStringLiteral("work")); },
         {{mar14, 1}, {mar13, 3}, {mar13, 2}}},
        {"sub-tag work/a",
         [](const auto &store) { return store.entriesWithTag(QStringLiteral("work/a")); },
         {{mar13, 3}}},
        {"kept-apart tag",
         [](const auto &store) { return store.entriesWithTag(QStringLiteral("得到大脑")); },
         {{mar14, 3}}},
        {"untagged",
         [](const auto &store) { return store.entriesWithoutTags(); },
         {{mar14, 2}, {mar13, 1}, {mar13, 6}}},
        {"images", [](const auto &store) { return store.entriesWithImages(); }, {{mar14, 3}, {mar14, 2}}},
        {"links", [](const auto &store) { return store.entriesWithLinks(); }, {{mar14, 5}, {mar14, 1}}},
        {"files",
         [](const auto &store) { return store.entriesWithAttachments(); },
         {{mar14, 4}, {mar14, 3}, {mar13, 6}}},
        {"pinned", [](const auto &store) { return store.pinnedEntries(); }, {{mar14, 4}, {mar14, 1}}},
    };
    for (const Case &c : cases)
        expectBothSources(c.name, c.query, c.expected);

    // A single day comes from its folder, highest number first, kept-apart memos included.
    const QList<Memo> day = TimelineQueryStore(DayStore(paths), nullptr).visibleMemos(mar14);
    QList<int> numbers;
    for (const Memo &m : day)
        numbers.append(m.seqNumber);
    EXPECT_EQ(numbers, (QList<int>{5, 4, 3, 2, 1}));
}

TEST_F(TimelineQueryStoreTest, OnThisDayMatchesEarlierYearsOnly)
{
    const QDate days[] = {QDate(2019, 3, 15), QDate(2023, 3, 15), QDate(2024, 3, 15), QDate(2025, 3, 15),
                          QDate(2023, 3, 14), QDate(2020, 2, 29), QDate(2023, 2, 28), QDate(2023, 3, 1)};
    for (const QDate &date : days)
        write(date, 1, QStringLiteral("10:00"), QStringLiteral("x"));
    struct Case {
        QDate reference;
        Keys expected;
    };
    // Month and day must agree exactly, and the year must be earlier: 15 March 2024 finds 2023 and
    // 2019, but neither itself nor 2025. 29 February finds only the 2020 leap day and does not
    // slip to 28 February or 1 March, nor do those two dates pick up the leap day.
    const Case cases[] = {
        {QDate(2024, 3, 15), {{QDate(2023, 3, 15), 1}, {QDate(2019, 3, 15), 1}}},
        {QDate(2024, 2, 29), {{QDate(2020, 2, 29), 1}}},
        {QDate(2025, 2, 28), {{QDate(2023, 2, 28), 1}}},
        {QDate(2025, 3, 1), {{QDate(2023, 3, 1), 1}}},
        {QDate(2019, 3, 15), {}},
    };
    for (const Case &c : cases) {
        // The text behind qPrintable is a temporary that lasts until this call returns, which is
        // as long as the name is needed.
        expectBothSources(qPrintable(c.reference.toString(Qt::ISODate)),
                          [&](const auto &store) { return store.onThisDayEntries(c.reference); }, c.expected);
    }
}

TEST_F(TimelineQueryStoreTest, AudioComesLargestTotalFirst)
{
    constexpr qint64 megabyte = 1000 * 1000;
    write(mar13, 1, QStringLiteral("09:00"), QStringLiteral("A"), {},
          {QStringLiteral("a1.m4a"), QStringLiteral("a2.mp3"), QStringLiteral("big.mov")});
    write(mar13, 2, QStringLiteral("10:00"), QStringLiteral("B"), {}, {QStringLiteral("b.wav")});
    write(mar14, 1, QStringLiteral("09:00"), QStringLiteral("missing, newer"), {}, {QStringLiteral("gone.aac")});
    write(mar13, 3, QStringLiteral("11:00"), QStringLiteral("missing, older"), {}, {QStringLiteral("gone.ogg")});
    // Naming the same file twice counts its size twice.
    write(mar13, 4, QStringLiteral("12:00"), QStringLiteral("twice"), {},
          {QStringLiteral("c.m4a"), QStringLiteral("c.m4a")});
    sizedFile(mar13, QStringLiteral("a1.m4a"), 3 * megabyte);
    sizedFile(mar13, QStringLiteral("a2.mp3"), 1 * megabyte);
    sizedFile(mar13, QStringLiteral("big.mov"), 50 * megabyte);
    sizedFile(mar13, QStringLiteral("b.wav"), 3500 * 1000);
    sizedFile(mar13, QStringLiteral("c.m4a"), 1900 * 1000);
    // Memo 4 totals 2 x 1.9 = 3.8 MB and so comes before memo 2 with 3.5 MB; counted once, it
    // would come after it. Memo 1 leads because a1 and a2 together already make 4 MB, though a1
    // alone would not be enough. Memos whose audio is missing on disk stay in the list at the end,
    // the newer day first.
    expectBothSources("audio", [](const auto &store) { return store.entriesWithAudioSortedBySize(); },
                      {{mar13, 1}, {mar13, 4}, {mar13, 2}, {mar14, 1}, {mar13, 3}});
}

TEST_F(TimelineQueryStoreTest, AnIndexIsTheOnlySourceOnceGiven)
{
    SearchIndex index(paths);
    // This read also makes the index load while the folder is still empty; without it, the memo
    // written next could be picked up by a later first load.
    ASSERT_TRUE(index.allMemoEntries().isEmpty());
    write(mar13, 1, QStringLiteral("09:00"), QStringLiteral("written after the index loaded"));
    // The memo is on disk by now, but the store neither refreshes the index nor falls back to the
    // folders.
    EXPECT_TRUE(TimelineQueryStore(DayStore(paths), &index).visibleEntries().isEmpty());
    EXPECT_EQ(TimelineQueryStore(DayStore(paths), nullptr).visibleEntries().size(), 1);
}

TEST_F(TimelineQueryStoreTest, AnUnreadableDayContributesNothing)
{
    write(mar13, 1, QStringLiteral("09:00"), QStringLiteral("readable"));
    // A plain file takes the name of the day's folder, so that day cannot be listed. The memo of
    // the day before shows that the failure does not end the whole scan.
    root.write(QStringLiteral("2025-03-14"), QByteArray("a file where a day folder should be"));
    const TimelineQueryStore store(DayStore(paths), nullptr);
    EXPECT_TRUE(store.visibleMemos(mar14).isEmpty());
    EXPECT_EQ(keysOf(store.visibleEntries()), (Keys{{mar13, 1}}));
}
