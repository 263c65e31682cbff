#include "Core/Extensions/DateKit.h"
#include "Core/Storage/DiskPaths.h"
#include "Core/Storage/Drafts/DraftWriteQueue.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Window/ContentView.h"
#include "Window/ToolbarSearchField.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The composer of the real window on a data root of its own: what is typed there becomes
// today's memo file, or stays as the draft across a restart and a failed write.
class ComposerEndToEndTest : public ::testing::Test {
protected:
    ComposerEndToEndTest() { usePrivateUserDefaults(); }
    ~ComposerEndToEndTest() override { usePrivateUserDefaults(); }

    // The application and its window, shown, with the composer's editor focused.
    struct Session {
        explicit Session(const TempRoot &root) : app(DiskPaths(root.path()), true), scene(app)
        {
            scene.show();
            scene.window().activateWindow();
        }
        DayFeedView *feed() { return scene.window().content()->findChild<DayFeedView *>(); }
        QuickInputTextView *editor() { return feed()->composer()->editor(); }

        ZaveloApp app;
        WindowScene scene;
    };

    static void waitUntil(const std::function<bool()> &condition, const char *what)
    {
        EXPECT_TRUE(QTest::qWaitFor(condition, 10000)) << what;
    }

    static void open(Session &session)
    {
        ASSERT_TRUE(QTest::qWaitForWindowActive(&session.scene.window()));
        ASSERT_NE(session.feed(), nullptr);
        session.editor()->setFocus();
        waitUntil([&] { return session.editor()->hasFocus(); }, "the editor takes the focus");
    }

    // What an input method hands the editor once a phrase is chosen.
    static void commit(QWidget *editor, const QString &text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(editor, &event);
    }

    static void send(QWidget *editor) { QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier); }

    QByteArray todaysFirstMemo() const
    {
        QFile file(root.filePath(StorageTestKit::dayRelative(today, DiskPaths::memoFileName(1))));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Whether the draft file is there once every draft change queued so far has run.
    bool draftExists(Session &session) const
    {
        const DraftStore &store = session.app.viewModel().draftStore();
        DraftWriteQueue::shared().run(store.paths().rootPath(), [] {});
        return QFile::exists(store.draftsDir() + QStringLiteral("/quick-input.json"));
    }

    TempRoot root;
    const QDate today = QDate::currentDate();
};

TEST_F(ComposerEndToEndTest, ControlReturnMakesTodaysFirstMemoAndEmptiesTheComposer)
{
    StorageTestKit::put(root, today.addDays(-1), StorageTestKit::memo(1, QStringLiteral("昨天的记录")));
    Session session(root);
    ASSERT_NO_FATAL_FAILURE(open(session));
    DayFeedView *feed = session.feed();
    waitUntil([&] { return feed->controller().rowCount() == 1; }, "yesterday's memo in the feed");

    commit(session.editor(), QStringLiteral("海边的风很大，"));
    commit(session.editor(), QStringLiteral("晚上吃了面 #散步"));
    EXPECT_EQ(feed->composerModel().inputText(), QStringLiteral("海边的风很大，晚上吃了面 #散步"));
    send(session.editor());

    waitUntil([&] { return todaysFirstMemo().contains("source: zavelo"); }, "today's 001.md");
    const QByteArray written = todaysFirstMemo();
    EXPECT_TRUE(written.contains("海边的风很大，晚上吃了面 #散步")) << written.toStdString();
    EXPECT_TRUE(written.contains("- 散步")) << written.toStdString();
    waitUntil([&] { return feed->controller().rowCount() == 2 && feed->isEnabled(); }, "the new memo in the feed");
    EXPECT_EQ(feed->controller().entry(0).date, today);
    EXPECT_EQ(feed->controller().entry(0).memo->seqNumber, 1);
    EXPECT_TRUE(session.editor()->markdownText().isEmpty());
    EXPECT_TRUE(feed->composerModel().inputText().isEmpty());
    // The draft keeps a send until its memo is written, then goes.
    waitUntil([&] { return !draftExists(session); }, "the draft removed");
    waitUntil([&] { return session.editor()->hasFocus(); }, "the editor keeps the focus");
}

// Someone who opens the window and starts typing writes a memo, not a search.
TEST_F(ComposerEndToEndTest, TheComposerHasTheKeysWhenTheWindowFirstShows)
{
    Session session(root);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&session.scene.window()));
    ASSERT_NE(session.feed(), nullptr);
    waitUntil([&] { return session.editor()->hasFocus(); }, "the editor has the focus");
    QTest::keyClicks(nullptr, QStringLiteral("hi"));
    EXPECT_EQ(session.feed()->composerModel().inputText(), QStringLiteral("hi"));
    EXPECT_TRUE(session.scene.window().searchField()->field()->text().isEmpty());
}

TEST_F(ComposerEndToEndTest, TypedTextSurvivesQuitAndRestart)
{
    const QString typed = QStringLiteral("这段话明天再写完");
    {
        Session session(root);
        ASSERT_NO_FATAL_FAILURE(open(session));
        commit(session.editor(), typed);
        session.scene.window().close();
        // Queued when the window closed, without waiting for the typing pause.
        EXPECT_TRUE(draftExists(session));
    }
    Session restarted(root);
    ASSERT_NO_FATAL_FAILURE(open(restarted));
    waitUntil([&] { return restarted.editor()->markdownText() == typed; }, "the draft back in the editor");
    EXPECT_EQ(restarted.feed()->composerModel().inputText(), typed);
}

TEST_F(ComposerEndToEndTest, FailedCreateKeepsTheDraftAndTheText)
{
    // A file where today's folder should go: the memo cannot be written.
    root.write(DateKit::dayText(today), QByteArray("not a folder"));
    Session session(root);
    ASSERT_NO_FATAL_FAILURE(open(session));
    DayFeedView *feed = session.feed();
    const QString typed = QStringLiteral("写不进去的一条");
    commit(session.editor(), typed);
    send(session.editor());

    QLabel *error = feed->composer()->errorLine();
    waitUntil([&] { return error->isVisible() && feed->isEnabled(); }, "the failure under the editor");
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("保存失败，草稿已保留："))) << error->text().toStdString();
    EXPECT_EQ(session.editor()->markdownText(), typed);
    ASSERT_TRUE(draftExists(session));
    const std::optional<DraftStore::QuickInputDraft> draft = session.app.viewModel().draftStore().loadQuickInputDraft();
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->text, typed);
}

} // namespace
