#include "Window/WindowScene.h"
#include "Core/Storage/StartupCoordinator.h"
#include "DesignSystem/DSButton.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerRowsArea.h"
#include "Editor/DayFeed/ComposerSaveStatusView.h"
#include "Editor/DayFeed/ComposerSeams.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/PendingAttachmentsBar.h"
#include "Editor/DayFeed/RecordingControlBar.h"
#include "Window/ContentView.h"
#include "Window/ToastView.h"
#include "Shell/ZaveloApp.h"
#include "support/FakeRecordingController.h"
#include "support/FakeSecretStore.h"
#include "support/PrivateUserDefaults.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>

namespace {

using Mode = DayViewModel::TimelineMode;

const QDate today(2025, 3, 14);

class WindowSceneTest : public ::testing::Test {
protected:
    // A test root moves the process's user defaults into itself; they come back here.
    WindowSceneTest() { usePrivateUserDefaults(); }
    ~WindowSceneTest() override { usePrivateUserDefaults(); }

    // The day view model as the application builds it, on a clock the test sets.
    ZaveloApp::ViewModelEnvironment environment() const
    {
        return [now = clock.clock()] {
            DayViewModel::Environment environment = DayViewModel::Environment::standard();
            environment.clock = now;
            return environment;
        };
    }

    static void waitUntil(const std::function<bool()> &condition, const char *what, int timeoutMs = 10000)
    {
        EXPECT_TRUE(QTest::qWaitFor(condition, timeoutMs)) << what;
    }

    // Shows the window and makes it smaller than its columns need, as a window system without
    // a window manager (a bare X server) lets happen; returns its smallest size once it has
    // taken that size back.
    static QSize shownAtItsSmallest(WindowScene &scene)
    {
        scene.show();
        MainWindow &window = scene.window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QSize least = window.minimumSize();
        window.windowHandle()->resize(least.width() / 2, least.height() / 2);
        waitUntil([&] { return window.size() == least; }, "the window takes its smallest size back");
        return least;
    }

    static QStringList bodies(const QList<MemoEntry> &entries)
    {
        QStringList result;
        for (const MemoEntry &entry : entries)
            result.append(entry.memo->body);
        return result;
    }

    TempRoot root;
    StorageTestKit::ManualClock clock{QDateTime(today, QTime(10, 0))};
};

// Every menu of the bar with its items: "title shortcut", a separator as "—".
QStringList describe(QMenuBar *bar)
{
    QStringList lines;
    for (QAction *menuAction : bar->actions()) {
        lines.append(menuAction->text());
        for (QAction *item : menuAction->menu()->actions())
            lines.append(item->isSeparator() ? QStringLiteral("—")
                                             : QStringLiteral("  %1 %2").arg(item->text(), item->shortcut().toString()));
    }
    return lines;
}

QAction *goItem(QMenuBar *bar, const QString &title)
{
    for (QAction *menuAction : bar->actions()) {
        if (menuAction->text() != EntryCommands::goMenuTitle)
            continue;
        for (QAction *item : menuAction->menu()->actions()) {
            if (item->text() == title)
                return item;
        }
    }
    return nullptr;
}

TEST_F(WindowSceneTest, WindowFollowsTheApplicationObjectAndTellsItAboutMaintenance)
{
    ZaveloApp app(DiskPaths(root.path()), true);
    WindowScene scene(app);
    scene.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window()));

    Q_EMIT app.orphanRecordingsRestored(QStringLiteral("自动恢复 2 段录音，已挂在「语音」标签下"));
    EXPECT_EQ(scene.window().recoveryToast()->text(), QStringLiteral("自动恢复 2 段录音，已挂在「语音」标签下"));

    scene.window().maintenance().begin();
    EXPECT_TRUE(app.dataMaintenance());
    scene.window().maintenance().end();
    EXPECT_FALSE(app.dataMaintenance());
}

TEST_F(WindowSceneTest, MenuCommandsAreInstalledOnceAndReachTheViewModelAndTheDisplaySettings)
{
    ZaveloApp app(DiskPaths(root.path()), true, nullptr, environment());
    WindowScene scene(app, clock.clock());
    scene.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window()));
    DayViewModel &model = app.viewModel();
    QMenuBar *bar = scene.window().menuBar();

    EXPECT_EQ(describe(bar), (QStringList{"文件", "  跳到今天 Ctrl+N", "—", "  退出 Zavelo Ctrl+Q", "Go",
                                          "  跳到今天 Ctrl+D", "—", "  全部笔记 Ctrl+Shift+L", "—", "  缩小字体 Ctrl+-",
                                          "  放大字体 Ctrl+="}));
    waitUntil([&] { return model.hasLoadedInitialTimeline(); }, "the first timeline loads");
    EXPECT_EQ(model.timelineMode(), Mode::all);

    clock.set(QDateTime(today.addDays(1), QTime(0, 5)));
    goItem(bar, QStringLiteral("跳到今天"))->trigger();
    EXPECT_EQ(model.timelineMode(), Mode::day);
    EXPECT_EQ(model.selectedDate(), today.addDays(1)) << "the day of the command's clock";
    goItem(bar, QStringLiteral("全部笔记"))->trigger();
    EXPECT_EQ(model.timelineMode(), Mode::all);
    // Over another view the timeline commands bring the feed back to show their timeline.
    MainWindowController &content = scene.window().content()->controller();
    for (const char *title : {"跳到今天", "全部笔记"}) {
        content.openDetail(MainWindowController::Detail::overview);
        goItem(bar, QString::fromUtf8(title))->trigger();
        EXPECT_EQ(content.detail(), MainWindowController::Detail::dayFeed) << title;
    }

    const DisplayConfig before = app.configuration().displayConfig;
    int changes = 0;
    QObject::connect(&app, &ZaveloApp::configurationChanged, &app, [&] { ++changes; });
    goItem(bar, QStringLiteral("放大字体"))->trigger();
    EXPECT_EQ(app.configuration().displayConfig.bodyFontSize, before.bodyFontSize + 1);
    EXPECT_EQ(app.configuration().displayConfig.tagFontSize, before.tagFontSize + 1);
    EXPECT_EQ(changes, 2) << "body size, then tag size";
    goItem(bar, QStringLiteral("缩小字体"))->trigger();
    EXPECT_EQ(app.configuration().displayConfig, before);
}

// The window is never smaller than its columns need: when the window system makes it
// smaller anyway (a bare X server has no window manager to hold it), it takes its smallest
// size back, and the composer's controls stand side by side, none cut off.
TEST_F(WindowSceneTest, TheSmallestWindowStillFitsEveryColumn)
{
    ZaveloApp app(DiskPaths(root.path()), true, nullptr, environment());
    WindowScene scene(app, clock.clock());
    const QSize least = shownAtItsSmallest(scene);
    ASSERT_GT(least.width(), 500);
    MainWindow &window = scene.window();

    auto *feed = window.content()->findChild<DayFeedView *>();
    ASSERT_NE(feed, nullptr);
    ComposerToolbar *toolbar = feed->composer()->toolbar();
    for (QWidget *control : toolbar->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible())
            continue;
        const QRect shown(control->mapTo(&window, QPoint()), control->size());
        EXPECT_TRUE(window.rect().contains(shown)) << control->metaObject()->className();
        EXPECT_GE(control->width(), control->sizeHint().width()) << control->metaObject()->className();
    }
}

// The window never grows by itself: at its smallest, whatever the composer takes on (text
// with its count, an attachment, a recording, a status and an error line) finds room in it,
// and the window keeps its size and its smallest size.
TEST_F(WindowSceneTest, TheSmallestWindowKeepsItsSizeWhateverTheComposerHolds)
{
    FakeRecordingController *recorder = nullptr;
    ComposerSeams::registerRecordingController(
        [&recorder](QObject *parent) { return recorder = new FakeRecordingController(parent); });
    const auto unregister = qScopeGuard([] { ComposerSeams::registerRecordingController({}); });
    ZaveloApp app(DiskPaths(root.path()), true, nullptr, environment());
    WindowScene scene(app, clock.clock());
    const QSize least = shownAtItsSmallest(scene);
    MainWindow &window = scene.window();
    auto *feed = window.content()->findChild<DayFeedView *>();
    ASSERT_NE(feed, nullptr);
    ASSERT_NE(recorder, nullptr);
    ComposerView *composer = feed->composer();
    ComposerModel &model = composer->model();

    const struct {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"typed text", [&] { model.setInputText(QStringLiteral("第一行\n第二行")); }},
        {"an attachment",
         [&] {
             model.adoptAttachment({QStringLiteral("AAAA0001.png"), QStringLiteral("照片.png")});
         }},
        {"a recording", [&] { recorder->setRecording(true); }},
        {"a status and an error line",
         [&] {
             model.setAiStatusMessage(QStringLiteral("已回到输入框编辑"));
             model.setAiError(QStringLiteral("请先结束录音并等待转写完成，草稿会保留。"));
         }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(window.minimumSize(), least);
        EXPECT_EQ(window.size(), least);
        // The toolbar stands whole; the rows above it keep their own heights, one below the
        // other, and scroll where the composer has no room for them.
        EXPECT_TRUE(composer->rect().contains(composer->toolbar()->geometry()));
        QWidget *previous = nullptr;
        for (QWidget *row :
             {static_cast<QWidget *>(composer->attachmentsBar()), static_cast<QWidget *>(composer->recordingBar())}) {
            if (!row->isVisible())
                continue;
            EXPECT_GE(row->height(), row->minimumSizeHint().height()) << row->metaObject()->className();
            if (previous) {
                EXPECT_GT(row->geometry().top(), previous->geometry().bottom()) << row->metaObject()->className();
            }
            previous = row;
        }
    }
    // What scrolled away is a scroll away: the recording's buttons show whole.
    DSButton *finish = composer->recordingBar()->finishButton();
    composer->rowsArea()->ensureWidgetVisible(finish);
    const QRect shown(finish->mapTo(composer->rowsArea()->viewport(), QPoint()), finish->size());
    EXPECT_TRUE(composer->rowsArea()->viewport()->rect().contains(shown));
    EXPECT_TRUE(window.rect().contains(QRect(finish->mapTo(&window, QPoint()), finish->size())));
}

// At the window's smallest size, with the sidebar shown or hidden, the composer's count and
// save status show whole beside its controls.
TEST_F(WindowSceneTest, TheSmallestWindowShowsTheCountAndTheSaveStatus)
{
    ZaveloApp app(DiskPaths(root.path()), true, nullptr, environment());
    WindowScene scene(app, clock.clock());
    shownAtItsSmallest(scene);
    MainWindow &window = scene.window();
    auto *feed = window.content()->findChild<DayFeedView *>();
    ASSERT_NE(feed, nullptr);
    ComposerToolbar *toolbar = feed->composer()->toolbar();
    ComposerModel &model = feed->composer()->model();
    model.setInputText(QStringLiteral("今天"));
    model.submitMemo();
    waitUntil([&] { return toolbar->saveStatus()->text().startsWith(QStringLiteral("已保存 ")); }, "the memo is saved");
    model.setInputText(QStringLiteral("hello world 你好"));
    waitUntil([&] { return toolbar->charCountLabel()->text() == QStringLiteral("4 字"); }, "the text is counted");

    for (const bool sidebarHidden : {false, true}) {
        SCOPED_TRACE(sidebarHidden ? "sidebar hidden" : "sidebar shown");
        if (window.scene().isSidebarHidden() != sidebarHidden)
            window.scene().toggleSidebar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        window.resize(window.minimumSize());
        waitUntil([&] { return window.size() == window.minimumSize(); }, "the window at its smallest");
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
        for (QWidget *information :
             {static_cast<QWidget *>(toolbar->charCountLabel()), static_cast<QWidget *>(toolbar->saveStatus())}) {
            const char *name = information->metaObject()->className();
            ASSERT_TRUE(information->isVisible()) << name;
            EXPECT_GE(information->width(), information->sizeHint().width()) << name;
            const QRect shown(information->mapTo(&window, QPoint()), information->size());
            EXPECT_TRUE(window.rect().contains(shown)) << name;
        }
    }
}

// On the user's data root the start-up jobs wait for the first timeline, which the content
// asks for when it shows, and the view model takes the application's AI and speech settings.
TEST_F(WindowSceneTest, ShowingTheContentHandsOverTheSettingsAndTheFirstTimelineStartsTheJobs)
{
    FakeSecretStore secrets;
    ZaveloApp app(DiskPaths(root.path()), false, &secrets, environment());
    AppConfiguration configuration = app.configuration();
    configuration.aiConfig.model = QStringLiteral("qwen-max");
    configuration.aiConfig.apiKey = QStringLiteral("sk-test");
    configuration.ttsConfig.speedRatio = 1.5;
    app.setConfiguration(configuration);
    WindowScene scene(app, clock.clock());

    scene.show();
    waitUntil([&] { return scene.window().isVisible(); }, "the window shows once its buffer is ready", 10000);
    EXPECT_EQ(app.viewModel().aiConfig(), configuration.aiConfig);
    EXPECT_EQ(app.viewModel().ttsConfig(), configuration.ttsConfig);
    EXPECT_FALSE(app.viewModel().hasLoadedInitialTimeline());
    EXPECT_EQ(app.startup().state(), StartupCoordinator::State::waitingForContent);

    waitUntil([&] { return app.startup().state() == StartupCoordinator::State::completed; },
              "the start-up jobs run once the first timeline has loaded", 60000);
    EXPECT_TRUE(app.viewModel().hasLoadedInitialTimeline());
    // A change made in the settings reaches the view model, and so the cards, at once.
    configuration.aiConfig.features.beautify = !configuration.aiConfig.features.beautify;
    configuration.ttsConfig.speedRatio = 1.2;
    app.setConfiguration(configuration);
    EXPECT_EQ(app.viewModel().aiConfig(), configuration.aiConfig);
    EXPECT_EQ(app.viewModel().ttsConfig(), configuration.ttsConfig);
}

// What the window does reaches the application's own day view model, and what the view
// model publishes reaches the window.
TEST_F(WindowSceneTest, WindowAndDayViewModelWorkTogetherOnARealDataRoot)
{
    Memo travel = StorageTestKit::memo(1, QStringLiteral("东京的早晨 #旅行"));
    travel.tags = {QStringLiteral("旅行")};
    StorageTestKit::put(root, today, travel);
    StorageTestKit::put(root, today, StorageTestKit::memo(2, QStringLiteral("读书笔记")));
    ZaveloApp app(DiskPaths(root.path()), true, nullptr, environment());
    WindowScene scene(app, clock.clock());
    scene.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scene.window()));
    DayViewModel &model = app.viewModel();
    waitUntil([&] { return model.hasLoadedInitialTimeline(); }, "the first timeline loads");

    // A search from the toolbar shows its hits.
    ToolbarSearchController &search = scene.window().toolbarSearch();
    search.setSearchText(QStringLiteral("东京"));
    search.submit();
    waitUntil([&] { return bodies(model.allMemos()) == QStringList{QStringLiteral("东京的早晨 #旅行")}; },
              "the toolbar search's hits");
    EXPECT_EQ(model.activeSearchQuery(), QStringLiteral("东京"));
    search.clear();
    waitUntil([&] { return bodies(model.allMemos()).size() == 2; }, "all memos again");

    // A deletion offers its undo at the bottom of the window; the toast's action takes it back.
    model.deleteMemo(model.allMemos().first().memo);
    ToastView *toast = scene.window().content()->undoToast();
    waitUntil([&] { return toast->isPresented(); }, "the undo toast");
    EXPECT_EQ(toast->text(), QStringLiteral("已删除 1 条"));
    QTest::mouseClick(toast, Qt::LeftButton, {}, toast->actionRect().center().toPoint());
    waitUntil([&] { return !model.pendingUndoDelete() && bodies(model.allMemos()).size() == 2; },
              "the memo is back");
    EXPECT_FALSE(toast->isPresented());

    // The view model's failure text becomes the error alert; closing it clears the text.
    model.setLastError(QStringLiteral("保存失败：磁盘已满"));
    auto *alert = scene.window().findChild<QMessageBox *>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("出错了"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("保存失败：磁盘已满"));
    alert->buttons().first()->click();
    EXPECT_EQ(model.lastError(), std::nullopt);
}

} // namespace
