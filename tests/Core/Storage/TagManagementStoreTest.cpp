/*
 * Runs tag renames, merges and deletions over memo files in temporary roots and checks the files,
 * the reported errors, the counts and the search index afterwards. Tests that touch the disk build
 * a Journal, put memos into its day folders and call its store; expectEach does this for tables of
 * single memos. An operation picks its memos, sends their changes through the root's
 * DataWriteCoordinator and drops the index, even when nothing matched or the writes were refused.
 * Tests hold or freeze that coordinator to force conflicts and refusals.
 */
#include "Core/Storage/TagManagementStore.h"

#include "Core/Storage/DataWriteCoordinator.h"
#include "Core/Storage/FileError.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "support/StorageTestKit.h"
#include "support/Utf8Text.h"

#include <QFile>
#include <QSemaphore>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace StorageTestKit;
using WriteError = DataWriteCoordinator::WriteError;
using Utf8Text::l;
using Utf8Text::s;

Memo tagged(int seq, const QStringList &tags, const QString &body)
{
    Memo m = memo(seq, body);
    m.tags = tags;
    return m;
}

// A data root with its index and a store whose failures are collected.
struct Journal {
    // The order of these members matters: paths is built from root, index from paths, and store
    // from both paths and index.
    TempRoot root;
    DiskPaths paths{root.path()};
    SearchIndex index{paths};
    TagManagementStore store{DayStore(paths), index};
    QStringList errors;

    Journal()
    {
        // The callback keeps this, so a Journal has to stay where it was built and must not be
        // copied or moved.
        store.setOnError([this](const QString &message) { errors.append(message); });
    }
    // Reads the file through a fresh DayStore, so it shows the disk. The result is dereferenced
    // unchecked: the memo must exist and be readable.
    Memo stored(const QDate &day, int seq) const { return *DayStore(paths).memoStore().read(day, seq); }
    // Loads the index, then changes the disk behind its back: only a dropped index sees it.
    void loadIndexAndAddAMemoBehindIt()
    {
        index.allTags();
        // The memo goes to day2 so that the day1 listing in indexWasDropped() does not include it.
        put(root, day2, tagged(99, {QStringLiteral("后来")}, QStringLiteral("written by another program")));
    }
    // Needs loadIndexAndAddAMemoBehindIt() first and no other memo on day2. With three memos on
    // day1, an index read anew holds 3 + 1 = 4 entries, while a stale one still holds 3.
    bool indexWasDropped() const { return index.allEntryTags().size() == DayStore(paths).listMemos(day1).size() + 1; }
};

// One memo before and after an operation; `after` nothing when the file must stay untouched.
struct Case {
    const char *what;
    QStringList tags;
    QString body;
    // Nothing and an empty list differ: nothing means the file keeps its bytes, an empty list
    // means the memo was rewritten without tags.
    std::optional<QStringList> tagsAfter;
    QString bodyAfter;
};

// Runs the operation on a new Journal for each case, with the memo stored as 001.md of day1, so
// cases cannot affect one another. Errors must stay empty even where the memo is left untouched.
void expectEach(const char *operation, const QList<Case> &cases, const std::function<void(TagManagementStore &)> &run)
{
    for (const Case &c : cases) {
        Journal journal;
        const Memo before = tagged(1, c.tags, c.body);
        put(journal.root, day1, before);
        const QByteArray bytes = journal.root.read(dayRelative(day1, QStringLiteral("001.md")));
        run(journal.store);
        EXPECT_TRUE(journal.errors.isEmpty()) << operation << ": " << c.what;
        if (!c.tagsAfter) {
            // Comparing bytes also catches a needless rewrite that would parse back to the same
            // memo.
            EXPECT_EQ(journal.root.read(dayRelative(day1, QStringLiteral("001.md"))), bytes) << operation << ": " << c.what;
            continue;
        }
        // Starts from the whole memo, so a field other than tags and body that got lost in the
        // rewrite fails the comparison.
        Memo expected = before;
        expected.tags = *c.tagsAfter;
        expected.body = c.bodyAfter;
        EXPECT_EQ(journal.stored(day1, 1), expected)
            << operation << ": " << c.what << "\n  tags " << journal.stored(day1, 1).tags.join(u'|').toStdString()
            << "\n  body [" << journal.stored(day1, 1).body.toStdString() << "]";
    }
}

TEST(TagManagementStore, TagPathsCoverSubTagsOnly)
{
    // The match ends at a slash: 工作/会议 lies under 工作, while 工作日志 merely begins with the same
    // characters. Spaces are not trimmed here, so " 工作" is another tag.
    const struct {
        const char *tag;
        bool matches;
    } cases[] = {
        {"工作", true}, {"工作/会议", true}, {"工作/会议/纪要", true}, {"工作日志", false},
        {"备忘录/工作", false}, {" 工作", false}, {"工作 ", false}, {"工作/", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TagManagementStore::tagMatches(s(c.tag), s("工作")), c.matches) << c.tag;
    // Canonically equal spellings are one tag: "é" composed and decomposed.
    EXPECT_TRUE(TagManagementStore::tagMatches(QString::fromUtf8("caf\xC3\xA9/x"), QString::fromUtf8("cafe\xCC\x81")));
}

TEST(TagManagementStore, RenamingMovesTheTagTreeAndRemovesOnlyTheOldInlineForm)
{
    // Stored tags pick the memo; an inline #工作 alone does not. The tree under 备忘录/ moves as well,
    // and a tag that lands on one already present collapses into it. In the body just the exact
    // old tag goes, along with one space beside it ("今天 #工作 开会" becomes "今天 开会"), while #工作/会议,
    // code and links stay. A body that already has #项目 keeps even its outer spaces and line break.
    expectEach("rename", {
        {"tree", l({"工作", "工作/会议", "生活"}), s("今天 #工作 开会"), l({"项目", "项目/会议", "生活"}), s("今天 开会")},
        {"notes tree", l({"备忘录/工作/读书", "备忘录/工作"}), s("#备忘录/工作 笔记"), l({"备忘录/项目/读书", "备忘录/项目"}),
         s("笔记")},
        {"onto a tag it has", l({"项目", "工作"}), s("x"), l({"项目"}), s("x")},
        {"lookalikes stay", l({"工作"}), s("#工作日志 `#工作` #工作/会议 https://a.cn/#工作"), l({"项目"}),
         s("#工作日志 `#工作` #工作/会议 https://a.cn/#工作")},
        {"line breaks trimmed", l({"工作"}), s("\n记录 #工作\n"), l({"项目"}), s("记录")},
        {"kept when the new name is written", l({"工作"}), s("  #项目 已有\n"), l({"项目"}), s("  #项目 已有\n")},
        {"only a similar tag", l({"工作日志", " 工作"}), s("#工作"), std::nullopt, {}},
        {"body alone", {}, s("#工作"), std::nullopt, {}},
    }, [](TagManagementStore &store) { store.renameTag(s("工作"), s("项目")); });
}

TEST(TagManagementStore, DeletingRemovesTheTagTreeWhereverTheParserSeesIt)
{
    // Unlike a rename, a deletion also picks memos that carry the tag in the body alone, and it
    // removes inline sub-tags. Spaces and tabs at the ends of the body are trimmed but line breaks
    // are kept: "  正文 #工作\n" becomes "正文 \n". A tag inside a link, code or an HTML attribute does
    // not pick the memo.
    expectEach("delete", {
        {"tree and inline forms", l({"工作", "工作/会议", "生活"}), s("a #工作 b #工作/会议 c #工作日志\t"), l({"生活"}),
         s("a b c #工作日志")},
        {"body alone, code untouched", {}, s("```\n#工作\n```\n#工作 x"), QStringList(), s("```\n#工作\n```\n x")},
        {"line breaks kept", l({"工作"}), s("  正文 #工作\n"), QStringList(), s("正文 \n")},
        {"a longer tag, a link, code", l({"工作日志"}), s("#工作日志 https://x.cn/#工作 `#工作` <a href=\"#工作\">"),
         std::nullopt, {}},
    }, [](TagManagementStore &store) { store.deleteTag(s("工作")); });
}

TEST(TagManagementStore, MergingMapsTheSourceTreeOntoTheTargetWithoutTrimming)
{
    // 旧/子 becomes 新/子, and 旧 falls together with the 新 already there. Inline forms of the source
    // tree are removed, but the outer spaces stay: " #旧 text #旧/子 " becomes " text ". As with a
    // rename, a tag in the body alone picks nothing.
    expectEach("merge", {
        {"tree", l({"新", "旧/子", "旧"}), s(" #旧 text #旧/子 "), l({"新", "新/子"}), s(" text ")},
        {"body alone", {}, s("#旧"), std::nullopt, {}},
        {"lookalike", l({"旧物"}), s("x"), std::nullopt, {}},
    }, [](TagManagementStore &store) { store.mergeTag(s("旧"), s("新")); });
}

TEST(TagManagementStore, DeletingWithMemosTrashesExactlyTheMemosCounted)
{
    // Three memos count: day1's first by its stored sub-tag, day1's second by its inline tag, and
    // day2's first, once despite two matching tags. The longer tag with a link, the fenced code
    // and the tree under 备忘录/ do not.
    Journal journal;
    put(journal.root, day1, tagged(1, l({"工作/会议"}), s("stored sub-tag")));
    put(journal.root, day1, tagged(2, {}, s("inline only #工作")));
    put(journal.root, day1, tagged(3, l({"工作日志"}), s("#工作日志 and https://a.cn/#工作")));
    put(journal.root, day1, tagged(4, l({"生活"}), s("```\n#工作\n```")));
    put(journal.root, day2, tagged(1, l({"工作", "工作/会议"}), s("counted once")));
    put(journal.root, day2, tagged(2, l({"备忘录/工作"}), s("another tree")));

    EXPECT_EQ(journal.store.countNotesWithTag(s("工作")), 3);
    // The count from the files and the count from the index must agree, or the number shown could
    // differ from what gets trashed.
    EXPECT_EQ(journal.store.countIndexedNotesWithTag(s("工作")), 3);
    journal.store.deleteTagWithMemos(s("工作"));
    QStringList trashed;
    for (const DayStore::TrashEntry &entry : DayStore(journal.paths).listTrash())
        trashed.append(entry.trashSubdir);
    // Sorted so that the comparison does not depend on the order in which listTrash returns the
    // entries.
    trashed.sort();
    EXPECT_EQ(trashed, l({"2024-03-05_001", "2024-03-05_002", "2024-03-06_001"}));
    EXPECT_EQ(journal.store.countNotesWithTag(s("工作")), 0);
    // The index was loaded by the count before the deletion, so 0 here shows that it was not
    // reused afterwards.
    EXPECT_EQ(journal.store.countIndexedNotesWithTag(s("工作")), 0);
    EXPECT_EQ(DayStore(journal.paths).listMemos(day1).size(), 2);

    // A reserved marker is never looked for in bodies.
    put(journal.root, day1, tagged(5, l({"_flomo_import"}), s("imported")));
    // This memo names the marker in its text alone, so it must be neither counted nor trashed.
    put(journal.root, day1, tagged(6, {}, s("mentions #_flomo_import")));
    EXPECT_EQ(journal.store.countNotesWithTag(s("_flomo_import")), 1);
    journal.store.deleteTagWithMemos(s("_flomo_import"));
    EXPECT_FALSE(journal.root.exists(dayRelative(day1, QStringLiteral("005.md"))));
    EXPECT_TRUE(journal.root.exists(dayRelative(day1, QStringLiteral("006.md"))));
    EXPECT_TRUE(journal.errors.isEmpty());
}

TEST(TagManagementStore, AMemoSavedDuringTheWalkIsReportedAndLeftAsItsWriterLeftIt)
{
    Journal journal;
    const Memo listed = tagged(1, l({"工作"}), s("#工作 as listed"));
    put(journal.root, day1, listed);
    // The coordinator is shared per root path, so holding it here holds the writes of
    // journal.store.
    DataWriteCoordinator &writes = DataWriteCoordinator::shared(journal.root.path());

    // Hold the write queue, so the walk lists the memo and then waits to write it.
    QSemaphore queueHeld;
    // The job below announces that it is running and then blocks on this semaphore, which keeps
    // later writes waiting.
    QSemaphore release;
    std::thread holder([&] { writes.write([&] { queueHeld.release(); release.acquire(); }); });
    // The walk must not start before the holder's job runs, or its write could get ahead of the
    // hold.
    queueHeld.acquire();
    std::thread walk([&] { journal.store.renameTag(s("工作"), s("项目")); });
    // A pending job means that the walk has listed the memo and queued its write. An edit made
    // earlier could be what the walk lists, and there would be no conflict. The loop relies on
    // pendingJobs() leaving out the job already running.
    while (writes.pendingJobs() == 0)
        std::this_thread::yield();

    Memo edited = listed;
    edited.body = s("#工作 edited in the focus editor meanwhile");
    // put writes beside the held queue, so the edit lands while the walk is still waiting.
    put(journal.root, day1, edited);
    release.release();
    walk.join();
    holder.join();

    // The walk's write finds a file that differs from the memo it listed, so it must give up and
    // leave the edited text alone.
    EXPECT_EQ(journal.stored(day1, 1), edited);
    EXPECT_EQ(journal.errors, QStringList({s("重命名标签时更新笔记失败（第1条）：") + WriteError::conflict().message()}));
}

TEST(TagManagementStore, WhileFrozenEachSelectedMemoIsReportedOnceAndTheIndexIsStillDropped)
{
    // The prefix is the start of the message; the memo's sequence number follows it.
    const struct {
        const char *prefix;
        std::function<void(TagManagementStore &)> run;
    } operations[] = {
        {"删除标签时更新笔记失败（第", [](TagManagementStore &store) { store.deleteTag(s("工作")); }},
        {"重命名标签时更新笔记失败（第", [](TagManagementStore &store) { store.renameTag(s("工作"), s("项目")); }},
        {"合并标签时更新笔记失败（第", [](TagManagementStore &store) { store.mergeTag(s("工作"), s("项目")); }},
        {"删除标签时移入废纸篓失败（第", [](TagManagementStore &store) { store.deleteTagWithMemos(s("工作")); }},
    };
    for (const auto &operation : operations) {
        Journal journal;
        put(journal.root, day1, tagged(3, l({"工作"}), s("a")));
        put(journal.root, day1, tagged(7, l({"工作/会议"}), s("b")));
        put(journal.root, day1, tagged(8, l({"生活"}), s("c")));
        // Comes after the day1 memos, so that the loaded index knows those three and lacks just
        // the one on day2.
        journal.loadIndexAndAddAMemoBehindIt();
        DataWriteCoordinator::shared(journal.root.path()).freeze();
        const auto before = snapshot(journal.root);

        operation.run(journal.store);
        const QString maintenance = QStringLiteral("条）：") + WriteError::maintenance().message();
        // Memo 7 is reported before memo 3, the higher number first, and memo 8 is absent because
        // its tag does not match.
        EXPECT_EQ(journal.errors, QStringList({s(operation.prefix) + QStringLiteral("7") + maintenance,
                                               s(operation.prefix) + QStringLiteral("3") + maintenance}))
            << operation.prefix;
        // The refused writes must leave nothing behind, neither changed memos nor trash entries.
        EXPECT_EQ(snapshot(journal.root), before) << operation.prefix;
        EXPECT_TRUE(journal.indexWasDropped()) << operation.prefix;
    }
}

// A day folder linked to a folder another day shows holds no memos of its own: each
// memo file is counted and changed once, and the copies shown through the link are no
// failures. A folder that only links reach is changed through the earliest of them, which
// is refused, once per memo.
TEST(TagManagementStore, EachMemoFileIsCountedAndChangedOnceWhateverDaysLinkToItsFolder)
{
    using Link = std::pair<const char *, const char *>; // a day of the root and where it leads
    // In the first two layouts the folder is itself a day of the root, so its memos can be changed
    // through that day. In the third, archive/a is no day and two links lead to it; the earlier,
    // 2024-03-05, is the one refused, although 2024-03-06 is linked first.
    const struct {
        const char *what;
        const char *folder; // where the two tagged memos lie
        QList<Link> links;
        const char *refusedDay; // the day each change is refused through, or none
    } layouts[] = {
        {"a day linked to the day after", "2024-03-06", {{"2024-03-05", "2024-03-06"}}, nullptr},
        {"a chain of links", "2024-03-06", {{"2024-03-07", "2024-03-06"}, {"2024-03-05", "2024-03-07"}}, nullptr},
        {"two days linked to one folder", "archive/a", {{"2024-03-06", "archive/a"}, {"2024-03-05", "archive/a"}},
         "2024-03-05"},
    };
    const struct {
        const char *prefix;
        bool trashes;
        std::function<void(TagManagementStore &)> run;
    } operations[] = {
        {"删除标签时更新笔记失败（第", false, [](TagManagementStore &store) { store.deleteTag(s("生活")); }},
        {"重命名标签时更新笔记失败（第", false, [](TagManagementStore &store) { store.renameTag(s("生活"), s("日常")); }},
        {"合并标签时更新笔记失败（第", false, [](TagManagementStore &store) { store.mergeTag(s("生活"), s("日常")); }},
        {"删除标签时移入废纸篓失败（第", true, [](TagManagementStore &store) { store.deleteTagWithMemos(s("生活")); }},
    };
    for (const auto &layout : layouts) {
        for (const auto &operation : operations) {
            SCOPED_TRACE(std::string(layout.what) + ", " + operation.prefix);
            Journal journal;
            for (const int seq : {1, 6}) {
                // Written by path and not with put, because the folder may lie outside the days,
                // as archive/a does.
                journal.root.write(QString::fromUtf8(layout.folder) + QLatin1Char('/') + DiskPaths::memoFileName(seq),
                                   MemoStore::markdownDocument(tagged(seq, l({"生活"}), s("#生活 记录"))).toUtf8());
            }
            for (const auto &[day, target] : layout.links) {
                // QFile::link takes the target first and the new link's name second. The chain is
                // listed from its target outwards, so a link's target exists when the link is
                // made.
                ASSERT_TRUE(QFile::link(journal.root.filePath(QString::fromUtf8(target)),
                                        journal.root.filePath(QString::fromUtf8(day))));
            }
            // In the chain three days show the same two files; counting per day would give 6.
            EXPECT_EQ(journal.store.countNotesWithTag(s("生活")), 2);
            EXPECT_EQ(journal.store.countIndexedNotesWithTag(s("生活")), 2);

            operation.run(journal.store);
            QStringList refusals;
            if (layout.refusedDay) {
                const QString day = journal.root.filePath(QString::fromUtf8(layout.refusedDay));
                const QString refusal = FileError::dayLinkedWithinRoot(day).message();
                // One refusal per memo, higher sequence number first, although two days show the
                // folder.
                for (const char *seq : {"6", "1"})
                    refusals.append(s(operation.prefix) + s(seq) + QStringLiteral("条）：") + refusal);
            }
            EXPECT_EQ(journal.errors, refusals);
            const bool changed = !layout.refusedDay;
            // A refused change leaves the tag in both memos, so the count stays at 2.
            EXPECT_EQ(journal.store.countNotesWithTag(s("生活")), changed ? 0 : 2);
            // Two trash entries appear just where the operation trashes memos and the layout
            // allows the change.
            EXPECT_EQ(DayStore(journal.paths).listTrash().size(), changed && operation.trashes ? 2 : 0);
        }
    }
}

TEST(TagManagementStore, TypedPathsAreCleanedAndOwnSubTagsRefused)
{
    // The path is split at slashes, each part loses its # signs and outer whitespace, and empty
    // parts are dropped: "/ a # /b#c/" gives "a" and "bc", hence "a/bc". "# / #" leaves no part
    // and becomes empty.
    const struct {
        const char *typed;
        const char *cleaned;
    } paths[] = {
        {"读书", "读书"}, {"#读书", "读书"}, {"读书/", "读书"}, {" a//x ", "a/x"}, {"/ a # /b#c/", "a/bc"},
        {"# / #", ""}, {"a\n/ b", "a/b"},
    };
    for (const auto &c : paths)
        EXPECT_EQ(TagManagementStore::cleanedPath(s(c.typed)), s(c.cleaned)) << c.typed;

    // A merge of "a" must not go to nothing, to "a" itself or to a path below it. "ab" is allowed
    // because no slash follows the "a", and "b/a" because it lies in another tree.
    const struct {
        const char *to;
        bool refused;
    } targets[] = {{"", true}, {"a", true}, {"a/b", true}, {"a/b/c", true}, {"ab", false}, {"b/a", false}, {"b", false}};
    for (const auto &c : targets)
        EXPECT_EQ(TagManagementStore::isRefusedTarget(s("a"), s(c.to)), c.refused) << c.to;

    // A rename refuses only nothing and the same path: a path under the tag is a new name.
    const struct {
        const char *to;
        bool refused;
    } renames[] = {{"", true}, {"a", true}, {"a/b", false}, {"ab", false}, {"b/a", false}};
    for (const auto &c : renames)
        EXPECT_EQ(TagManagementStore::isRefusedRename(s("a"), s(c.to)), c.refused) << c.to;
    // Changing just the spelling from composed to decomposed names the same tag, so it is refused
    // like the same path.
    EXPECT_TRUE(
        TagManagementStore::isRefusedRename(QString::fromUtf8("caf\xC3\xA9"), QString::fromUtf8("cafe\xCC\x81")));
}

TEST(TagManagementStore, MergingCleansTheTargetAndRefusesTheSourcesOwnTreeWhileARenameMovesUnderIt)
{
    // The target is cleaned before the tree is mapped: " #读书/ " becomes 读书, so 旧/子 turns into
    // 读书/子.
    expectEach("merge into a typed target", {
        {"cleaned", l({"旧/子", "其他"}), s("x #旧"), l({"读书/子", "其他"}), s("x ")},
    }, [](TagManagementStore &store) { store.mergeTag(s("旧"), s(" #读书/ ")); });
    // " #旧/ " cleans to the source itself and "#" to nothing. A refused merge leaves the file's
    // bytes alone and reports no error.
    for (const char *into : {"旧/子", " #旧/ ", "#", "旧"}) {
        expectEach(into, {{"refused", l({"旧", "旧/子"}), s("#旧"), std::nullopt, {}}},
                   [into](TagManagementStore &store) { store.mergeTag(s("旧"), s(into)); });
    }
    // The new prefix is applied once to each tag: 旧 becomes 旧/old and 旧/子 becomes 旧/old/子. The
    // result lies under 旧 again and must not be moved a second time.
    expectEach("rename under itself",
               {{"moved one level down", l({"旧", "旧/子"}), s("#旧 x"), l({"旧/old", "旧/old/子"}), s("x")}},
               [](TagManagementStore &store) { store.renameTag(s("旧"), s("旧/old")); });
}

TEST(TagManagementStore, TheIndexedCountFindsDecomposedSpellingsInBodies)
{
    // Both spellings of the query must find memos 1 and 2. Memo 3 has a plain "e", so a search
    // that dropped accents would count 3.
    Journal journal;
    put(journal.root, day1, tagged(1, {}, QString::fromUtf8("#cafe\xCC\x81 decomposed")));
    put(journal.root, day1, tagged(2, {}, QString::fromUtf8("#caf\xC3\xA9/x composed sub-tag")));
    put(journal.root, day1, tagged(3, {}, s("#cafe plain")));
    EXPECT_EQ(journal.store.countIndexedNotesWithTag(QString::fromUtf8("caf\xC3\xA9")), 2);
    EXPECT_EQ(journal.store.countIndexedNotesWithTag(QString::fromUtf8("cafe\xCC\x81")), 2);
}

TEST(TagManagementStore, WithNothingToChangeTheIndexIsStillDropped)
{
    const std::function<void(TagManagementStore &)> operations[] = {
        [](TagManagementStore &store) { store.deleteTag(s("工作")); },
        [](TagManagementStore &store) { store.deleteTagWithMemos(s("工作")); },
        [](TagManagementStore &store) { store.renameTag(s("工作"), s("项目")); },
        [](TagManagementStore &store) { store.mergeTag(s("工作"), s("项目")); },
    };
    for (const auto &operation : operations) {
        Journal journal;
        EXPECT_EQ(journal.store.countNotesWithTag(s("工作")), 0);
        // day1 is empty here, so a dropped index shows one entry and a stale one none.
        journal.loadIndexAndAddAMemoBehindIt();
        // The one memo, written behind the index's back, carries none of these tags.
        operation(journal.store);
        EXPECT_TRUE(journal.indexWasDropped());
        EXPECT_TRUE(journal.errors.isEmpty());
    }
}

} // namespace
