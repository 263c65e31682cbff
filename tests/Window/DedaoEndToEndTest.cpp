/*
 * Runs the application object in-process and checks both the result texts it reports and what ends
 * up on disk. In the sync test a canned reply travels from the loopback service through the import
 * action into the day store, then back out through the library page, whose delete dialog moves one
 * note to the trash. The service root and credentials have to be set before the sync starts.
 * Import actions return futures, so both tests wait through one shared helper.
 */
#include "Core/Storage/DayStore.h"
#include "DesignSystem/DSButton.h"
#include "Shell/GuardedImportActions.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Import/Dedao/Views/DedaoLibraryView.h"
#include "Import/FlomoExportFixture.h"
#include "Window/ContentView.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"
#include "support/LoopbackHttpServer.h"
#include "support/PrivateUserDefaults.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The Dedao sync, the notes library and the guarded flomo import in the real application
// on a test root of their own, against a loopback notes service.
class DedaoEndToEndTest : public ::testing::Test {
protected:
    DedaoEndToEndTest() { usePrivateUserDefaults(); }
    ~DedaoEndToEndTest() override { usePrivateUserDefaults(); }

    // Waits with qWaitFor, which keeps the event loop turning, so work that needs this thread can
    // still finish.
    template <typename T>
    static T resultOf(QFuture<T> future)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 60000));
        // After a timeout the failure is only recorded, and this call then blocks until the future
        // finishes.
        return future.result();
    }

    TempRoot root;
    // Keeps the archive to import outside the data root.
    TempRoot exports;
};

TEST_F(DedaoEndToEndTest, SyncedNotesAreListedInTheLibraryAndOneIsDeletedThroughItsDialog)
{
    LoopbackHttpServer service;
    // The ids come as a number and as a string. The second note has no title or tags and only an
    // image as content, so it is the one the outcome text counts as image-only.
    service.answer(200, R"json({"success": true, "data": {"has_more": false, "total": 2, "notes": [
        {"note_id": 11, "title": "第一条", "content": "正文一", "created_at": "2024-03-01 09:00:00", "tags": [{"name": "读书"}]},
        {"note_id": "n12", "content": "![](x.png)", "created_at": "2024-03-02 21:30:00"}]}})json");
    ZaveloApp app(DiskPaths(root.path()), true);
    app.setDedaoServiceRoot(QUrl(service.url()));
    AppConfiguration configuration = app.configuration();
    configuration.dedaoConfig = DedaoConfig{QStringLiteral("cli_1"), QStringLiteral("gk_live_test")};
    app.setConfiguration(configuration);
    WindowScene scene(app);
    scene.show();

    QStringList progress;
    const std::optional<QString> outcome =
        resultOf(app.importActions().syncDedao([&](const QString &line) { progress.append(line); }));
    EXPECT_EQ(outcome, QStringLiteral("✅ 同步完成：新增 2 条。其中 1 条原笔记只有图片，正文留了说明。"));
    EXPECT_EQ(progress, QStringList{QStringLiteral("已拉取 2/2 条，新增 2 条…")});
    ASSERT_EQ(service.requests().size(), 1);
    EXPECT_EQ(service.requests()[0].headers.value("authorization"), "gk_live_test");
    // A fresh store reads the disk, not the app's state; the day is the note's created_at, not the
    // day of the sync.
    const QList<Memo> first = DayStore(DiskPaths(root.path())).listMemos(QDate(2024, 3, 1));
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0].source, QStringLiteral("dedao"));
    EXPECT_EQ(first[0].sourceId(), QStringLiteral("11"));
    EXPECT_EQ(QDir(app.backupManager().backupsDir()).entryList({QStringLiteral("*.zip")}, QDir::Files).size(), 1)
        << "a backup archive was made first";

    scene.window().content()->controller().openDetail(MainWindowController::Detail::dedaoLibrary);
    auto *library = scene.window().content()->findChild<DedaoLibraryView *>();
    ASSERT_NE(library, nullptr);
    // Not loading is also true before a load begins, so the row count is checked too.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !library->model().isLoading() && library->model().items().size() == 2; }, 20000));
    EXPECT_EQ(library->summaryLabel()->text(), QStringLiteral("共 2 条 · 2024-03-01 ~ 2024-03-02"));

    // The shown body follows a change of the font size, as the feed does.
    ASSERT_TRUE(library->showsDetail());
    AppConfiguration larger = app.configuration();
    larger.displayConfig.bodyFontSize = 19;
    app.setConfiguration(larger);
    // Read without a wait: the new size must be applied by the time setConfiguration returns.
    EXPECT_EQ(library->detailBody()->options().baseFontSize, 19);

    QTest::mouseClick(library->deleteButton(), Qt::LeftButton);
    // Reached only if the click returns while the confirmation is still open, so the dialog must
    // not block in a loop of its own.
    ASSERT_TRUE(library->deleteConfirmation());
    for (QAbstractButton *button : library->deleteConfirmation()->buttons())
        if (button->text() == QStringLiteral("移入回收站"))
            button->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return library->model().items().size() == 1; }, 20000));
    EXPECT_EQ(DayStore(DiskPaths(root.path())).listTrash().size(), 1);
    EXPECT_FALSE(app.viewModel().lastError());
}

TEST_F(DedaoEndToEndTest, AGuardedFlomoImportReportsItsCounts)
{
    using namespace FlomoExportFixture;
    // Both memos fall on 2024-01-02 and one names file/a.png, relative to index.html: 2 notes, 1
    // day, 1 attachment.
    const QString archive = ZipBuilder()
                                .entry({"flomo/index.html",
                                        page({memoHtml("2024-01-02 09:00", "<p>第一条</p>", {"file/a.png"}),
                                              memoHtml("2024-01-02 10:00", "<p>第二条</p>")})
                                            .toUtf8()})
                                .entry({"flomo/file/a.png", pngBytes('a')})
                                .writeTo(exports, "flomo.zip");
    ZaveloApp app(DiskPaths(root.path()), true);
    WindowScene scene(app);
    scene.show();
    EXPECT_EQ(resultOf(app.importActions().importFlomo(archive)),
              QStringLiteral("✅ 导入成功！共导入 2 条笔记，涉及 1 天。 导入 1 个附件。"));
}

} // namespace
