#include "Window/MainWindow.h"
#include "Core/Extensions/NotificationCenter.h"
#include "Core/Extensions/NotificationNames.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "Core/Storage/StartupCoordinator.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSAlert.h"
#include "DesignSystem/DSButton.h"
#include "RecordingViewModel.h"
#include "Window/SettingsToolbarButton.h"
#include "Window/SpotlightLayer.h"
#include "Window/TitlebarLeadingControls.h"
#include "Window/ToastView.h"
#include "Window/ToolbarSearchField.h"
#include "support/FieldOwnedButtons.h"
#include "support/HomeOverride.h"
#include "support/ManualAnimationClock.h"
#include "support/TempRoot.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Detail = MainWindowController::Detail;

class MainWindowTest : public ::testing::Test {
protected:
    MainWindowTest()
    {
        DS::Theme::store(DS::Theme::morning);
        services.searchIndex = &index;
        services.startup = &startup;
        services.viewModel = &viewModel;
        services.startMaintenance = [this](bool loaded) { maintenanceCalls.append(loaded); };
        services.views.feishuLog = [this](const DiskPaths &logRoot, QWidget *parent) {
            feishuLogRoots.append(logRoot.rootPath());
            return new QWidget(parent);
        };
        services.views.trash = [](MainWindowController &, QWidget *parent) {
            auto *trash = new QWidget(parent);
            trash->setObjectName(QStringLiteral("trash"));
            return trash;
        };
    }
    ~MainWindowTest() override { DS::Theme::store(DS::Theme::morning); }

    std::unique_ptr<MainWindow> shownWindow()
    {
        auto window = std::make_unique<MainWindow>(services);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        return window;
    }

    TempRoot root;
    SearchIndex index{DiskPaths(root.path())};
    StartupCoordinator startup;
    RecordingViewModel viewModel;
    QList<bool> maintenanceCalls;
    QStringList feishuLogRoots;
    MainWindow::Services services;
};

// The bot's log page shows the default data root's log, also while the window works on
// another root (a test root's).
TEST_F(MainWindowTest, BotLogReadsTheDefaultDataRoot)
{
    const TempRoot home;
    const HomeOverride override(home.path());
    auto window = shownWindow();
    window->content()->controller().openDetail(Detail::feishuLog);
    EXPECT_EQ(feishuLogRoots, QStringList{home.filePath(QStringLiteral("ZaveloData"))});
}

// The desktop reads the window's name from its title and shows the application's mark.
TEST_F(MainWindowTest, WindowCarriesTheApplicationsNameAndMark)
{
    auto window = shownWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Zavelo"));
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Zavelo"));
    const QImage mark = window->windowIcon().pixmap(64, 64).toImage();
    ASSERT_FALSE(mark.isNull());
    int accent = 0;
    for (int y = 0; y < mark.height(); ++y)
        for (int x = 0; x < mark.width(); ++x)
            accent += mark.pixelColor(x, y) == DS::Theme(DS::Theme::morning).palette().accent;
    EXPECT_GT(accent, mark.width() * mark.height() / 5) << "mostly the accent colour";
}

// The menu bar's menus draw their Chinese titles in the window's font, not in the platform's
// menu font with a fallback face of their own.
TEST_F(MainWindowTest, MenusDrawInTheWindowsFont)
{
    auto window = shownWindow();
    auto *goCommand = new QAction(QStringLiteral("今天"), window.get());
    window->installMenuCommands(new QAction(QStringLiteral("新建"), window.get()), QStringLiteral("前往"), {goCommand});
    const QList<QMenu *> menus = window->menuBar()->findChildren<QMenu *>();
    ASSERT_EQ(menus.size(), 2);
    for (const QMenu *menu : menus)
        EXPECT_EQ(menu->font(), window->font()) << qPrintable(menu->title());
}

// F10 opens the menu bar's first menu, as in Linux desktop applications, and the arrow keys
// walk the menus from there to a command; while a sheet blocks the window, F10 opens none.
TEST_F(MainWindowTest, F10OpensTheFirstMenuAndTheArrowKeysWalkTheMenus)
{
    services.settingsSheet = [](QWidget *parent) { return new QDialog(parent); };
    // The menus are in place before the window shows, as the application puts them.
    MainWindow window(services);
    auto *today = new QAction(QStringLiteral("今天"), &window);
    QSignalSpy todayChosen(today, &QAction::triggered);
    window.installMenuCommands(new QAction(QStringLiteral("新建"), &window), QStringLiteral("前往"), {today});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QList<QAction *> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), 2);
    // Where the window system sends what is typed.
    const auto type = [](Qt::Key key) { QTest::keyClick(QGuiApplication::focusWindow(), key); };

    type(Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), menus.at(0)->menu());
    type(Qt::Key_Right);
    EXPECT_EQ(QApplication::activePopupWidget(), menus.at(1)->menu());
    type(Qt::Key_Left);
    EXPECT_EQ(QApplication::activePopupWidget(), menus.at(0)->menu());
    type(Qt::Key_Right);
    type(Qt::Key_Down);
    type(Qt::Key_Return);
    EXPECT_EQ(todayChosen.size(), 1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    window.scene().showSettings();
    auto *sheet = window.findChild<QDialog *>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
    type(Qt::Key_F10);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(window.menuBar()->activeAction(), nullptr);
}

// One Escape from a menu of the menu bar, opened by F10 or by a click, gives the keyboard back
// to the field that had it, as a click elsewhere does: the letters typed next land there, and
// the menu bar keeps no menu for Return to open again.
TEST_F(MainWindowTest, EscapeFromAMenuGivesTheKeyboardBackToTheFieldThatHadIt)
{
    // Typed into the window, as an X server sends the keys: a popup only grabs them while it
    // shows (the offscreen platform would go on sending them to the closed menu's window).
    const auto type = [](QWidget &window, Qt::Key key) { QTest::keyClick(window.windowHandle(), key); };
    const auto typeText = [](QWidget &window, const QString &text) {
        for (const QChar letter : text)
            QTest::keyClick(window.windowHandle(), letter.toLatin1());
    };
    const auto clickFile = [](QMainWindow &window) {
        QMenuBar &bar = *window.menuBar();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(bar.actions().constFirst()).center());
    };
    const auto clickField = [](QMainWindow &window, QLineEdit &field) {
        // Through the window system, which hands a press outside a popup to the popup.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, field.mapTo(&window, field.rect().center()));
    };
    struct Way {
        const char *what;
        std::function<void(QMainWindow &)> open;
        std::function<void(QMainWindow &, QLineEdit &)> close;
    };
    const Way ways[] = {
        {"F10, then Escape", [&](QMainWindow &window) { type(window, Qt::Key_F10); },
         [&](QMainWindow &window, QLineEdit &) { type(window, Qt::Key_Escape); }},
        {"a click on the menu, then Escape", clickFile,
         [&](QMainWindow &window, QLineEdit &) { type(window, Qt::Key_Escape); }},
        {"F10, then a click on the field", [&](QMainWindow &window) { type(window, Qt::Key_F10); }, clickField},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        MainWindow window(services);
        window.installMenuCommands(new QAction(QStringLiteral("新建"), &window), QStringLiteral("前往"),
                                   {new QAction(QStringLiteral("今天"), &window)});
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QMenuBar &bar = *window.menuBar();
        QLineEdit &field = *window.searchField()->field();
        field.setFocus();
        ASSERT_TRUE(field.hasFocus());

        typeText(window, QStringLiteral("A"));
        way.open(window);
        ASSERT_EQ(QApplication::activePopupWidget(), bar.actions().constFirst()->menu());
        way.close(window, field);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(bar.activeAction(), nullptr);
        EXPECT_EQ(window.focusWidget(), &field);
        typeText(window, QStringLiteral("bcd"));
        EXPECT_EQ(field.text(), QStringLiteral("Abcd"));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(MainWindowTest, SidebarColumnIs280PointsAndHidesOnTheSidebarToggle)
{
    auto window = shownWindow();
    QWidget *column = window->content()->sidebarColumn();
    EXPECT_EQ(column->width(), ContentView::sidebarWidth);
    EXPECT_TRUE(column->isVisible());
    auto *controls = window->findChild<TitlebarLeadingControls *>();
    ASSERT_NE(controls, nullptr);
    QTest::mouseClick(controls->sidebarButton(), Qt::LeftButton);
    EXPECT_TRUE(window->scene().isSidebarHidden());
    EXPECT_FALSE(column->isVisible());
    QApplication::processEvents();
    EXPECT_EQ(window->content()->findChild<QWidget *>(QStringLiteral("detailArea"))->width(), window->content()->width());
    window->scene().toggleSidebar();
    EXPECT_TRUE(column->isVisible());
}

TEST_F(MainWindowTest, PaletteFlagSetOverTheTrashIsDrawnWhenTheFeedReturns)
{
    auto window = shownWindow();
    MainWindowController &controller = window->content()->controller();
    controller.openDetail(Detail::trash);
    EXPECT_EQ(window->content()->currentDetailPage()->objectName(), QStringLiteral("trash"));
    auto *controls = window->findChild<TitlebarLeadingControls *>();
    QTest::mouseClick(controls->searchButton(), Qt::LeftButton);
    EXPECT_TRUE(controller.isSpotlightShown());
    EXPECT_TRUE(controls->isSpotlightVisible());
    SpotlightLayer *layer = window->content()->spotlightLayer();
    EXPECT_TRUE(!layer || !layer->isShown());

    controller.selectDate(QDate(2024, 5, 1));
    layer = window->content()->spotlightLayer();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->isShown());
    ASSERT_NE(layer->panel(), nullptr);
    EXPECT_EQ(viewModel.calls.last(), QStringLiteral("loadDay 2024-05-01"));

    // Escape in the palette closes it and the title-bar symbol follows.
    QTest::keyClick(layer->panel()->queryField(), Qt::Key_Escape);
    EXPECT_FALSE(controller.isSpotlightShown());
    EXPECT_FALSE(controls->isSpotlightVisible());
}

// A theme change repaints the content in the new colours: nothing is built or shown anew,
// so neither the detail view nor the start-up jobs start over.
TEST_F(MainWindowTest, ThemeChangeKeepsTheContentAndItsDetailView)
{
    auto window = shownWindow();
    window->scene().setSidebarHidden(true);
    window->content()->controller().openDetail(Detail::trash);
    ContentView *before = window->content();
    window->scene().setTheme(DS::Theme::ink);
    QApplication::processEvents();
    EXPECT_EQ(window->content(), before);
    EXPECT_EQ(window->content()->controller().detail(), Detail::trash);
    EXPECT_FALSE(window->content()->sidebarColumn()->isVisible());
    EXPECT_EQ(window->findChildren<TitlebarLeadingControls *>().size(), 1);
    EXPECT_EQ(window->palette().color(QPalette::Window), DS::Theme(DS::Theme::ink).palette().appBackground);
    EXPECT_EQ(maintenanceCalls, QList<bool>{false});
}

TEST_F(MainWindowTest, StartUpJobsWaitForTheFirstTimelineOnlyWhenThereIsOne)
{
    auto window = shownWindow();
    EXPECT_EQ(maintenanceCalls, QList<bool>{false});
    EXPECT_EQ(viewModel.calls, QStringList{QStringLiteral("loadAllMemos")}) << "the feed's place asks for it";
    viewModel.initialTimelineLoaded = true;
    Q_EMIT viewModel.hasLoadedInitialTimelineChanged(true);
    EXPECT_EQ(maintenanceCalls, (QList<bool>{false, true}));

    // Without a day view model the content is ready as soon as it shows.
    maintenanceCalls.clear();
    services.viewModel = nullptr;
    auto bare = shownWindow();
    EXPECT_EQ(maintenanceCalls, QList<bool>{true});
}

TEST_F(MainWindowTest, MaintenanceDisablesTheContentUntilItsEnd)
{
    auto window = shownWindow();
    window->maintenance().setMaintenance(true);
    EXPECT_FALSE(window->content()->isEnabled());
    EXPECT_TRUE(window->searchField()->isEnabled());
    window->maintenance().setMaintenance(false);
    EXPECT_TRUE(window->content()->isEnabled());
}

TEST_F(MainWindowTest, UndoToastShowsTheLabelAndItsActionUndoes)
{
    auto window = shownWindow();
    ToastView *toast = window->content()->undoToast();
    EXPECT_FALSE(toast->isPresented());
    viewModel.setPending(WindowViewModel::PendingUndoDelete{QUuid::createUuid(), QStringLiteral("已删除 1 条笔记")});
    EXPECT_TRUE(toast->isPresented());
    EXPECT_EQ(toast->text(), QStringLiteral("已删除 1 条笔记"));
    EXPECT_EQ(toast->actionTitle(), QStringLiteral("撤销"));
    QTest::mouseClick(toast, Qt::LeftButton, {}, toast->actionRect().center().toPoint());
    EXPECT_EQ(viewModel.calls.last(), QStringLiteral("undoDelete"));
    viewModel.setPending(std::nullopt);
    EXPECT_FALSE(toast->isPresented());
}

TEST_F(MainWindowTest, ClosingTheErrorAlertClearsTheError)
{
    auto window = shownWindow();
    viewModel.error = QStringLiteral("保存失败：磁盘已满");
    Q_EMIT viewModel.lastErrorChanged();
    auto *alert = window->findChild<QMessageBox *>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("出错了"));
    EXPECT_EQ(alert->informativeText(), QStringLiteral("保存失败：磁盘已满"));
    ASSERT_EQ(alert->buttons().size(), 1);
    EXPECT_EQ(alert->buttons().first()->text(), QStringLiteral("知道了"));
    alert->buttons().first()->click();
    EXPECT_FALSE(viewModel.error.has_value());
}

// A failure comes when a write ends, while the user may still be typing his next memo: the
// Return he types as it shows neither closes it unseen nor clears the error; once it has
// shown for a moment with no key typed, Return closes it.
TEST_F(MainWindowTest, TheErrorAlertTakesNoKeyTypedAsItShows)
{
    ManualAnimationClock clock;
    auto window = shownWindow();
    viewModel.error = QStringLiteral("保存失败：磁盘已满");
    Q_EMIT viewModel.lastErrorChanged();
    QPointer<QMessageBox> alert = window->findChild<QMessageBox *>();
    ASSERT_NE(alert, nullptr);
    for (const Qt::Key key : {Qt::Key_X, Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape})
        QTest::keyClick(alert, key);
    ASSERT_TRUE(alert && alert->isVisible());
    EXPECT_TRUE(viewModel.error.has_value());

    clock.advance(std::chrono::milliseconds(DSAlert::quietBeforeKeysMs));
    QTest::keyClick(alert, Qt::Key_Return);
    EXPECT_FALSE(viewModel.error.has_value());
}

TEST_F(MainWindowTest, SettingsBadgeAndRecoveryToast)
{
    auto window = shownWindow();
    SettingsToolbarButton *settings = window->settingsButton();
    EXPECT_EQ(settings->objectName(), QStringLiteral("zavelo.settings"));
    EXPECT_EQ(settings->toolTip(), QStringLiteral("设置"));
    window->setUpdateAvailable(true);
    EXPECT_EQ(settings->toolTip(), QStringLiteral("设置（有新版本）"));

    window->scene().showRecoveryToast(QStringLiteral("自动恢复 2 段录音，已挂在「语音」标签下"));
    EXPECT_TRUE(window->recoveryToast()->isPresented());
    EXPECT_EQ(window->recoveryToast()->text(), QStringLiteral("自动恢复 2 段录音，已挂在「语音」标签下"));
}

TEST_F(MainWindowTest, FocusRequestPutsTheCaretInTheToolbarField)
{
    auto window = shownWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    NotificationCenter::shared().post(NotificationNames::focusSearchField);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->searchField()->field()->hasFocus(); }, 2000));
}

} // namespace

namespace {

// Escape in the search field empties it and returns to all memos, as its clear button does;
// in an empty field it changes nothing.
TEST_F(MainWindowTest, EscapeInTheSearchFieldClearsIt)
{
    auto window = shownWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QLineEdit *field = window->searchField()->field();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("coffee"));
    ASSERT_EQ(window->toolbarSearch().searchText(), QStringLiteral("coffee"));
    viewModel.calls.clear();

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_TRUE(window->toolbarSearch().searchText().isEmpty());
    EXPECT_EQ(viewModel.calls, QStringList{QStringLiteral("loadAllMemos")});

    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(viewModel.calls.size(), 1);
}

} // namespace

namespace {

// The toolbar search's clear button leaves the focus in the search field: the next word is
// the next search.
TEST_F(MainWindowTest, TheSearchClearButtonLeavesTheFocusInTheSearchField)
{
    std::unique_ptr<MainWindow> window;
    FieldOwnedButtons::check(
        {.what = "the toolbar search's clear button", .open = [&]() -> std::pair<QAbstractButton *, QLineEdit *> {
             window = shownWindow();
             window->activateWindow();
             EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
             QLineEdit *field = window->searchField()->field();
             field->setFocus();
             QTest::keyClicks(field, QStringLiteral("coffee"));
             return {window->searchField()->clearButton(), field};
         }});
    EXPECT_EQ(window->toolbarSearch().searchText(), QStringLiteral("ab"));
}

} // namespace
