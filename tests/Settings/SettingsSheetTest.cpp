#include "Core/Extensions/UserDefaults.h"
#include "Core/Storage/FileError.h"
#include "DesignSystem/DSAnimation.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "Import/Dedao/Views/DedaoSyncSection.h"
#include "DesignSystem/DSAlert.h"
#include "Settings/AiTab.h"
#include "Settings/ColorThemeRow.h"
#include "Settings/DataHealthReport.h"
#include "Settings/FeishuTab.h"
#include "Settings/HealthReportView.h"
#include "Settings/ImportTab.h"
#include "Settings/SettingsBlocks.h"
#include "Settings/SettingsTabBar.h"
#include "Settings/VoicePanel.h"
#include "SettingsSheetFixture.h"
#include "support/ButtonPress.h"
#include "support/ManualAnimationClock.h"
#include "support/QtTestPrinters.h"
#include "support/StorageTestKit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGraphicsEffect>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPromise>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTextDocument>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <functional>
#include <sys/stat.h>

using namespace std::chrono_literals;

TEST_F(SettingsSheetTest, TabsBuildTheirPagesWhenChosenAndAnUnregisteredTabIsAnEmptyPage)
{
    SettingsSheet &shown = openSheet();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    EXPECT_NE(appearance(), nullptr);
    EXPECT_EQ(shown.page(SettingsTab::ai), nullptr);
    QTest::mouseClick(shown.tabBar(), Qt::LeftButton, {}, shown.tabBar()->tabRect(SettingsTab::ai).center());
    EXPECT_EQ(shown.model().selectedTab(), SettingsTab::ai);
    EXPECT_TRUE(qobject_cast<QScrollArea *>(shown.page(SettingsTab::ai)));
    QTest::mouseClick(shown.tabBar(), Qt::LeftButton, {}, shown.tabBar()->tabRect(SettingsTab::dataSafety).center());
    EXPECT_EQ(shown.currentPage(), dataSafety());
}

TEST_F(SettingsSheetTest, AChosenPageShowsAtOnceUnderAFadingPictureOfThePageLeft)
{
    ManualAnimationClock animationClock;
    SettingsSheet &shown = openSheet();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QWidget *pages = appearance()->parentWidget();
    const QRect area(pages->mapTo(&shown, QPoint()), pages->size());
    // The pages' area as the window system was last given it, and as the widgets draw it now.
    const auto onScreen = [&] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return shown.screen()->grabWindow(shown.winId()).toImage().copy(area).convertToFormat(QImage::Format_RGB32);
    };
    const auto drawnNow = [&] { return shown.grab(area).toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage appearancePage = onScreen();
    ASSERT_EQ(appearancePage, drawnNow());

    QTest::mouseClick(shown.tabBar(), Qt::LeftButton, {}, shown.tabBar()->tabRect(SettingsTab::ai).center());
    QWidget *aiPage = shown.page(SettingsTab::ai);
    ASSERT_EQ(shown.currentPage(), aiPage);
    // The pointer reaches the new page at once, while the old one still shows over it.
    EXPECT_TRUE(aiPage->isAncestorOf(shown.childAt(area.center())));
    EXPECT_EQ(onScreen(), appearancePage);
    const std::chrono::milliseconds half = DS::Anims::contentFade().duration / 2;
    animationClock.advance(half);
    const QImage halfway = onScreen();
    EXPECT_NE(halfway, appearancePage);
    EXPECT_EQ(halfway, drawnNow());

    animationClock.advance(half);
    const QImage aiShown = onScreen();
    EXPECT_EQ(aiShown, drawnNow()) << "the screen shows the page chosen";
    EXPECT_NE(aiShown, appearancePage);
    EXPECT_NE(aiShown, halfway);
    EXPECT_EQ(shown.screen()->grabWindow(shown.winId()).toImage().convertToFormat(QImage::Format_RGB32),
              shown.grab().toImage().convertToFormat(QImage::Format_RGB32))
        << "the whole sheet, the frame around the tab bar and \"完成\" included";
    EXPECT_FALSE(animationClock.isAnimating()) << "nothing runs once the fade is over";
    // Nothing is composed through a graphics effect, which a window system without a
    // compositor may never show.
    for (QWidget *widget : shown.findChildren<QWidget *>())
        EXPECT_EQ(widget->graphicsEffect(), nullptr) << widget->metaObject()->className();
}

TEST_F(SettingsSheetTest, PanelsShowEveryLineOfTheirTextsWithinTheirEdges)
{
    // The largest sizes: the preview's body line needs both of its two lines.
    stored.displayConfig.tagFontSize = 20;
    stored.displayConfig.bodyFontSize = 24;
    SettingsSheet &shown = openSheet();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    for (SettingsTab tab : {SettingsTab::appearance, SettingsTab::dataSafety}) {
        shown.model().selectTab(tab);
        QCoreApplication::processEvents();
        int wrapped = 0;
        for (SettingsBlocks::Panel *panel : shown.currentPage()->findChildren<SettingsBlocks::Panel *>()) {
            for (QLabel *label : panel->findChildren<QLabel *>()) {
                if (!label->isVisible())
                    continue;
                const QRect inPanel(label->mapTo(panel, QPoint()), label->size());
                EXPECT_LE(inPanel.right(), panel->width() - 1) << label->text().toStdString();
                if (label->wordWrap()) {
                    ++wrapped;
                    EXPECT_GE(label->height(), qMin(label->heightForWidth(label->width()), label->maximumHeight()))
                        << label->text().toStdString();
                }
            }
        }
        EXPECT_GE(wrapped, 2) << int(tab);
    }
}

TEST_F(SettingsSheetTest, DuringARestoreEscapeDoneAndTheTabsDoNothing)
{
    SettingsSheet &shown = openSheet();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    shown.model().setRestoring(true);
    QTest::keyClick(&shown, Qt::Key_Escape);
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(shown.doneButton()->isEnabled());
    QTest::mouseClick(shown.tabBar(), Qt::LeftButton, {}, shown.tabBar()->tabRect(SettingsTab::ai).center());
    EXPECT_EQ(shown.model().selectedTab(), SettingsTab::appearance);

    shown.model().setRestoring(false);
    QTest::keyClick(&shown, Qt::Key_Escape);
    EXPECT_FALSE(shown.isVisible());
    EXPECT_EQ(saves, 0);
}

TEST_F(SettingsSheetTest, SlidersShowWholePointsAndNeverWriteBackAStoredValueOutsideTheirRange)
{
    stored.displayConfig.tagFontSize = 13.9;
    stored.displayConfig.bodyFontSize = 30;
    SettingsSheet &shown = openSheet();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    clock.advance(1s);
    EXPECT_EQ(appearance()->tagSizeRow()->valueText(), QStringLiteral("13pt"));
    EXPECT_EQ(appearance()->bodySizeRow()->valueText(), QStringLiteral("30pt"));
    EXPECT_EQ(stored.displayConfig.bodyFontSize, 30);
    EXPECT_EQ(stored.displayConfig.tagFontSize, 13.9);
    EXPECT_EQ(saves, 0);

    appearance()->bodySizeRow()->slider()->setValue(18);
    EXPECT_EQ(stored.displayConfig.bodyFontSize, 18);
    EXPECT_EQ(appearance()->bodySizeRow()->valueText(), QStringLiteral("18pt"));
    clock.advance(500ms);
    EXPECT_EQ(saves, 1);
}

TEST_F(SettingsSheetTest, ThemeRowsMarkOnlyAStoredValidThemeAndShowTheirOwnPalette)
{
    UserDefaults::standard()->setValue(DS::Theme::storageKey, QString());
    SettingsSheet &shown = openSheet();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    ColorThemeRow *morning = appearance()->themeRow(DS::Theme::morning);
    ColorThemeRow *ink = appearance()->themeRow(DS::Theme::ink);
    EXPECT_FALSE(morning->isSelected());
    EXPECT_FALSE(ink->isSelected());
    EXPECT_EQ(ink->swatchColors().at(2), DS::Theme(DS::Theme::ink).palette().accent);
    EXPECT_NE(ink->swatchColors().at(2), DS::Theme(DS::Theme::morning).palette().accent);

    QTest::mouseClick(ink, Qt::LeftButton, {}, QPoint(ink->width() - 4, 4));
    EXPECT_TRUE(ink->isSelected());
    EXPECT_FALSE(morning->isSelected());
    EXPECT_EQ(DS::Theme::current(), DS::Theme::ink);
}

TEST_F(SettingsSheetTest, PickersWriteTheDisplayConfiguration)
{
    SettingsSheet &shown = openSheet();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    appearance()->orderPicker()->button(1)->click();
    appearance()->cornerPicker()->button(1)->click();
    appearance()->linkPicker()->button(1)->click();
    EXPECT_TRUE(stored.displayConfig.seriesNumberAscending);
    EXPECT_TRUE(stored.displayConfig.defaultShowsSeriesNumber);
    EXPECT_EQ(stored.displayConfig.linkDisplayMode, LinkDisplayMode::card);
    clock.advance(500ms);
    EXPECT_EQ(saves, 1);
}

TEST_F(SettingsSheetTest, TheDataSafetyTabListsFiveArchivesAndReportsTheHealthCheck)
{
    for (int i = 0; i < 6; ++i)
        root.write(QStringLiteral(".backups/zavelo-hand-%1.zip").arg(i), QByteArray(1536, 'x'));
    SettingsSheet &shown = openSheet();
    shown.model().selectTab(SettingsTab::dataSafety);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    EXPECT_EQ(dataSafety()->listedArchives().size(), 5);
    dataSafety()->openFolderButton()->click();
    EXPECT_EQ(opened, QStringList{backups.backupsDir()});

    dataSafety()->checkButton()->click();
    EXPECT_FALSE(dataSafety()->checkButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return health->report().has_value(); }, 20000));
    EXPECT_TRUE(dataSafety()->checkButton()->isEnabled());
    EXPECT_EQ(dataSafety()->reportView()->issueCount()->text(), QStringLiteral("问题 0"));
    EXPECT_EQ(dataSafety()->reportView()->title()->text(), QStringLiteral("状态良好"));
}

// A restore brings the old backups folder, with the safety backup made just before it,
// into the restored root: the list shows what is there now.
TEST_F(SettingsSheetTest, TheArchiveListIsReadAgainAfterARestore)
{
    StorageTestKit::put(root, StorageTestKit::day1, StorageTestKit::memo(1, QStringLiteral("备份里的")));
    for (int i = 0; i < 3; ++i)
        backups.backup();
    const QString oldest = backups.backupsDir() + QLatin1Char('/') + backups.listBackups().last().name;
    SettingsSheet &shown = openSheet();
    shown.model().selectTab(SettingsTab::dataSafety);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    EXPECT_EQ(dataSafety()->listedArchives().size(), 3);

    QSignalSpy asked(backupModel, &BackupRestoreModel::restoreConfirmationRequested);
    QSignalSpy restored(backupModel, &BackupRestoreModel::restoreSucceeded);
    backupModel->chooseArchive(oldest);
    ASSERT_TRUE(asked.wait(30000));
    backupModel->performRestore();
    ASSERT_TRUE(restored.wait(60000));

    EXPECT_EQ(backups.listBackups().size(), 4) << "the safety backup spared the archive being restored";
    EXPECT_EQ(dataSafety()->listedArchives().size(), 4);
}

namespace {

// The "定位" in the row of the archive of that name; none when it is not listed.
QAbstractButton *revealOf(const DataSafetyTab &tab, const QString &archive)
{
    for (const QLabel *name : tab.findChildren<QLabel *>()) {
        if (name->toolTip() != archive)
            continue;
        for (QAbstractButton *button : name->parentWidget()->findChildren<QAbstractButton *>())
            if (button->text() == QStringLiteral("定位"))
                return button;
    }
    return nullptr;
}

} // namespace

// The archive list changes its rows in place: a 定位 holding the focus keeps it through a
// new list with the same archives, one more, and a finished backup with its alert answered
// from the keyboard, so the next Space reveals that archive instead of closing the sheet.
TEST_F(SettingsSheetTest, AFocusedRevealKeepsTheFocusThroughNewListsAndTheBackupAlert)
{
    const auto hand = [this](int i) {
        const QString name = QStringLiteral("zavelo-hand-%1.zip").arg(i);
        root.write(QStringLiteral(".backups/") + name, QByteArray(1536, 'x'));
        return name;
    };
    const QString focused = hand(1);
    const QString newer = hand(2);
    auto *tab = qobject_cast<DataSafetyTab *>(openActiveOn(SettingsTab::dataSafety));
    ASSERT_TRUE(tab);
    const QPointer<QAbstractButton> reveal = revealOf(*tab, focused);
    ASSERT_TRUE(reveal);
    reveal->setFocus(Qt::TabFocusReason);

    Q_EMIT backupModel->changed();
    EXPECT_EQ(QApplication::focusWidget(), reveal.data()) << "the same archives";
    const QString newest = hand(3);
    Q_EMIT backupModel->changed();
    EXPECT_EQ(tab->listedArchives(), (QStringList{newest, newer, focused}));
    EXPECT_EQ(QApplication::focusWidget(), reveal.data()) << "one more archive";
    ASSERT_TRUE(reveal) << "the row stays";

    ManualAnimationClock animationClock;
    QSignalSpy result(backupModel, &BackupRestoreModel::backupResultReady);
    backupModel->runImmediateBackup();
    ASSERT_TRUE(result.wait(30000));
    DSAlert *alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = sheet->findChild<DSAlert *>()) && alert->isVisible(); }, 5000));
    EXPECT_EQ(tab->listedArchives().size(), 4) << "the new archive is listed";
    // It came by itself as the backup ended: it takes keys once the user can have seen it.
    animationClock.advance(std::chrono::milliseconds(DSAlert::quietBeforeKeysMs));
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == reveal.data(); }, 5000))
        << ButtonPress::describe(QApplication::focusWidget());
    QTest::keyClick(reveal.data(), Qt::Key_Space);
    EXPECT_EQ(revealed, QStringList{backups.backupsDir() + QLatin1Char('/') + focused});
    EXPECT_TRUE(sheet->isVisible());

    // Tab goes through the rows in list order, the one made last included.
    tab->openFolderButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tab->openFolderButton(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), revealOf(*tab, newest));
}

// The sheet is a window of its own, which a window manager leaves where it is when the
// window under it moves. It stands over its window as a sheet opened then would: after the
// window moved, shrank to its least size or was maximised.
TEST_F(SettingsSheetTest, TheSheetStaysOverItsWindowAsTheWindowMovesOrChangesSize)
{
    struct Change {
        const char *what;
        std::function<void(QWidget &)> apply;
    };
    const Change changes[] = {
        {"moved",
         [](QWidget &window) {
             window.windowHandle()->setPosition(window.windowHandle()->position() + QPoint(150, 20));
         }},
        {"shrunk to its least size", [](QWidget &window) { window.windowHandle()->resize(window.minimumSize()); }},
        {"maximised", [](QWidget &window) { window.showMaximized(); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        sheet.reset();
        owner = std::make_unique<QWidget>();
        owner->setMinimumSize(320, 240);
        owner->setGeometry(10, 10, 640, 480);
        owner->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(owner.get()));
        openSheet().open();
        const QRect firstPlace = sheet->geometry();

        const QRect before = owner->geometry();
        change.apply(*owner);
        ASSERT_TRUE(QTest::qWaitFor([&] { return owner->geometry() != before; }));
        const QRect followed = sheet->geometry();
        sheet.reset();
        openSheet().open();
        EXPECT_NE(sheet->geometry(), firstPlace) << "a sheet opened now stands elsewhere";
        EXPECT_EQ(followed, sheet->geometry());
    }
}

// The sheet opens with the focus on its page: Space and Return there press nothing, "完成"
// included, which a key presses only once Tab has reached it.
TEST_F(SettingsSheetTest, TheSheetOpensOnItsPageAndOnlyTabReachesDone)
{
    SettingsSheet &shown = openSheet();
    shown.show();
    shown.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    EXPECT_EQ(QApplication::focusWidget(), appearance()) << ButtonPress::describe(QApplication::focusWidget());
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        QTest::keyClick(focus, key);
        ASSERT_TRUE(shown.isVisible()) << ButtonPress::describe(focus);
    }
    EXPECT_EQ(saves, 0);

    for (int tabs = 0; tabs < 60 && QApplication::focusWidget() != shown.doneButton(); ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), shown.doneButton());
    QTest::keyClick(shown.doneButton(), Qt::Key_Space);
    EXPECT_FALSE(shown.isVisible());
    EXPECT_EQ(saves, 1);
}

// A tab clicked while Tab had reached "完成" takes the keyboard to its page: the Space typed
// next presses nothing, and "完成" is pressed again only once Tab reaches it again.
TEST_F(SettingsSheetTest, ATabClickedTakesTheKeysOffDone)
{
    SettingsSheet &shown = openSheet();
    shown.show();
    shown.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    for (const SettingsTab tab : {SettingsTab::ai, SettingsTab::appearance, SettingsTab::dataSafety}) {
        for (int tabs = 0; tabs < 60 && QApplication::focusWidget() != shown.doneButton(); ++tabs)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), shown.doneButton());
        QTest::mouseClick(shown.tabBar(), Qt::LeftButton, {}, shown.tabBar()->tabRect(tab).center());
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(shown.currentPage()->isAncestorOf(focus) || focus == shown.currentPage())
            << ButtonPress::describe(focus);
        QTest::keyClick(focus, Qt::Key_Space);
        ASSERT_TRUE(shown.isVisible()) << SettingsTabKit::title(tab).toStdString();
    }
    EXPECT_EQ(saves, 0);
}

// A page chosen takes the focus itself, neither "完成" nor a button: a backup clicked there
// and its alert answered with Return leave the focus on the page, where the next Space
// presses nothing. So does a page chosen again after Tab reached one of its buttons.
TEST_F(SettingsSheetTest, AfterAClickedBackupAndItsAlertSpacePressesNothing)
{
    // The page itself, or the holder it keeps the focus on for no control.
    const auto onPage = [](QWidget *page) {
        QWidget *focus = QApplication::focusWidget();
        return focus == page
               || (focus && page->isAncestorOf(focus) && focus->objectName() == QStringLiteral("zavelo.focusHolder"));
    };
    SettingsSheet &shown = openSheet();
    shown.show();
    shown.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    // A click of the user's own, in a turn of the event loop of its own.
    const auto choose = [&](SettingsTab tab) {
        QTest::mouseClick(shown.tabBar(), Qt::LeftButton, {}, shown.tabBar()->tabRect(tab).center());
        QCoreApplication::processEvents();
    };
    choose(SettingsTab::dataSafety);
    DataSafetyTab *tab = dataSafety();
    ASSERT_TRUE(tab);
    EXPECT_TRUE(onPage(tab)) << ButtonPress::describe(QApplication::focusWidget());

    ManualAnimationClock animationClock;
    QSignalSpy result(backupModel, &BackupRestoreModel::backupResultReady);
    QTest::mouseClick(tab->backupButton(), Qt::LeftButton);
    ASSERT_TRUE(result.wait(30000));
    DSAlert *alert = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (alert = sheet->findChild<DSAlert *>()) && alert->isVisible(); }, 5000));
    animationClock.advance(std::chrono::milliseconds(DSAlert::quietBeforeKeysMs));
    QTest::keyClick(alert, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return onPage(tab); }, 5000)) << ButtonPress::describe(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(shown.isVisible());
    EXPECT_FALSE(backupModel->isBackingUp()) << "no second backup";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(qobject_cast<QAbstractButton *>(QApplication::focusWidget()));
    choose(SettingsTab::appearance);
    EXPECT_TRUE(onPage(appearance())) << ButtonPress::describe(QApplication::focusWidget());
    choose(SettingsTab::dataSafety);
    EXPECT_TRUE(onPage(tab)) << ButtonPress::describe(QApplication::focusWidget());
    EXPECT_EQ(saves, 0);
}

// The focus on the 定位 of an archive that is no longer listed goes to the 定位 of the row
// now in its place, else to the list's place: never to nothing, never to "完成".
TEST_F(SettingsSheetTest, TheFocusOfAnArchiveNoLongerListedStaysInTheList)
{
    for (int i = 1; i <= 3; ++i)
        root.write(QStringLiteral(".backups/zavelo-hand-%1.zip").arg(i), QByteArray(1536, 'x'));
    auto *tab = qobject_cast<DataSafetyTab *>(openActiveOn(SettingsTab::dataSafety));
    ASSERT_TRUE(tab);
    const auto gone = [this](int i) { QFile::remove(root.filePath(QStringLiteral(".backups/zavelo-hand-%1.zip").arg(i))); };
    const auto reveal = [tab](int i) { return revealOf(*tab, QStringLiteral("zavelo-hand-%1.zip").arg(i)); };

    reveal(2)->setFocus(Qt::TabFocusReason);
    gone(2);
    Q_EMIT backupModel->changed();
    EXPECT_EQ(QApplication::focusWidget(), reveal(1)) << "the row now in its place";
    gone(1);
    Q_EMIT backupModel->changed();
    EXPECT_EQ(QApplication::focusWidget(), reveal(3)) << "the last row went: the one above";
    gone(3);
    Q_EMIT backupModel->changed();
    QWidget *holder = QApplication::focusWidget();
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(tab->isAncestorOf(holder)) << ButtonPress::describe(holder);
    QTest::keyClick(holder, Qt::Key_Space);
    EXPECT_TRUE(sheet->isVisible());
}

// The latest backup's trouble shows under the buttons, whoever made the backup, until a
// backup goes through whole.
TEST_F(SettingsSheetTest, TheLatestBackupsTroubleShowsUnderTheButtons)
{
    root.write(QStringLiteral(".backups"), QByteArray("no folder"));
    EXPECT_THROW(backups.backup(), FileError);
    SettingsSheet &shown = openSheet();
    shown.model().selectTab(SettingsTab::dataSafety);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    QLabel *line = dataSafety()->lastBackupLabel();
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("上次备份失败（"))) << line->text().toStdString();
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("）：无法创建文件夹“.backups”：路径中有一项不是文件夹")))
        << line->text().toStdString();

    QFile::remove(root.filePath(QStringLiteral(".backups")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    QSignalSpy result(backupModel, &BackupRestoreModel::backupResultReady);
    dataSafety()->backupButton()->click();
    ASSERT_TRUE(result.wait(30000));
    EXPECT_EQ(result.first().first().toString(),
              QStringLiteral("已完成一份新的备份（自动备份保留最近 3 份）\n\n这份备份未包含 1 项无法归档的内容：pipe（特殊文件）"));
    EXPECT_TRUE(line->isVisible());
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("）未包含 1 项无法归档的内容：pipe（特殊文件）")))
        << line->text().toStdString();

    QFile::remove(root.filePath(QStringLiteral("pipe")));
    dataSafety()->backupButton()->click();
    ASSERT_TRUE(result.wait(30000));
    EXPECT_FALSE(line->isVisible());
}

// Secrets the keyring gives after the sheet opened (its unlock prompt waited for the user)
// show on every open page that holds them, and the tests they enable can start.
TEST_F(SettingsSheetTest, OpenPagesShowTheSecretsThatArriveWhileTheyAreOpen)
{
    morePages.insert(SettingsTab::ai, &AiTab::sheetPage);
    FeishuSettingsModel::Bridge bridge;
    bridge.setStatusObserver = [](const auto &) {};
    morePages.insert(SettingsTab::feishu, FeishuTab::sheetPage(bridge, [] {}));
    morePages.insert(SettingsTab::importData, ImportTab::sheetPage({}));
    stored.feishuConfig.appId = QStringLiteral("cli_1");
    stored.dedaoConfig.clientId = QStringLiteral("dd-client");
    SettingsSheet &shown = openSheet();
    for (const SettingsTab tab : {SettingsTab::ai, SettingsTab::feishu, SettingsTab::importData})
        shown.model().selectTab(tab);
    auto *ai = qobject_cast<AiTab *>(shown.page(SettingsTab::ai));
    auto *voice = shown.page(SettingsTab::ai)->findChild<VoicePanel *>();
    auto *feishu = qobject_cast<FeishuTab *>(shown.page(SettingsTab::feishu));
    auto *dedao = shown.page(SettingsTab::importData)->findChild<DedaoSyncSection *>();
    ASSERT_TRUE(ai && voice && feishu && dedao);

    AppConfiguration arrived = stored;
    arrived.aiConfig.apiKey = QStringLiteral("sk-late");
    arrived.ttsConfig.appid = QStringLiteral("tts-app");
    arrived.ttsConfig.apiKey = QStringLiteral("tts-late");
    arrived.feishuConfig.appSecret = QStringLiteral("fs-late");
    arrived.dedaoConfig.apiKey = QStringLiteral("dd-late");
    stored = arrived;
    shown.model().configurationChanged();

    const struct {
        const char *what;
        QLineEdit *field;
        QString text;
        QPushButton *enabled;
    } shownSecrets[] = {
        {"AI key", ai->keyField(), QStringLiteral("sk-late"), ai->testButton()},
        {"speech App ID", voice->appIdField(), QStringLiteral("tts-app"), nullptr},
        {"speech key", voice->keyField(), QStringLiteral("tts-late"), voice->testButton()},
        {"Feishu secret", feishu->secretField(), QStringLiteral("fs-late"), feishu->testButton()},
        {"Dedao key", dedao->apiKeyField(), QStringLiteral("dd-late"), dedao->syncButton()},
    };
    for (const auto &c : shownSecrets) {
        EXPECT_EQ(c.field->text(), c.text) << c.what;
        if (c.enabled) {
            EXPECT_TRUE(c.enabled->isEnabled()) << c.what;
        }
    }
    EXPECT_EQ(stored, arrived) << "showing a value writes nothing back";
}

// The AI tab's fields drawn by the settings themselves: the provider menu reaches the end of
// its row, and the speech sample is edited inset 6 and 5 inside a rounded field of the input
// background, without a frame of its own.
TEST_F(SettingsSheetTest, TheProviderMenuSpansItsRowAndTheSampleIsEditedInARoundedField)
{
    morePages.insert(SettingsTab::ai, &AiTab::sheetPage);
    SettingsSheet &shown = openSheet();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    shown.model().selectTab(SettingsTab::ai);
    auto *ai = qobject_cast<AiTab *>(shown.page(SettingsTab::ai));
    auto *voice = ai->findChild<VoicePanel *>();
    ASSERT_TRUE(ai && voice);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

    QWidget *provider = ai->providerButton();
    auto *panel = qobject_cast<SettingsBlocks::Panel *>(provider->parentWidget()->parentWidget());
    ASSERT_TRUE(panel);
    const int rowEnd = panel->contentsRect().right() - panel->content()->contentsMargins().right();
    EXPECT_EQ(provider->mapTo(panel, QPoint(provider->width() - 1, 0)).x(), rowEnd);

    QPlainTextEdit *sample = voice->sampleEditor();
    QWidget *field = sample->parentWidget();
    EXPECT_EQ(sample->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(sample->geometry(), field->rect().adjusted(6, 5, -6, -5));
    EXPECT_EQ(sample->document()->documentMargin(), 0);
    EXPECT_GE(sample->height(), 68);
    const QImage drawn = field->grab().toImage();
    const qreal ratio = drawn.devicePixelRatio();
    EXPECT_EQ(drawn.pixelColor(QPoint(field->width() / 2, 2) * ratio).rgb(), DS::Colors::inputBackground().rgb());
    EXPECT_NE(drawn.pixelColor(QPoint(0, 0)).rgb(), DS::Colors::inputBackground().rgb()) << "a rounded corner";
}

// The Feishu tab's 测试连接 pressed by mouse, Space or Return with the page scrolled so that
// the switch of the sidebar entry lies below the view: while the bridge holds the test the
// keyboard focus is on no control and the page has not moved; letters and a blank typed then
// change no field and no switch and save nothing; the ended test gives the button its focus
// back. Tab and Shift+Tab meanwhile go on from the button's place, and the control the user
// went to keeps the focus when the test ends.
TEST_F(SettingsSheetTest, TheFeishuTestButtonKeepsTheFocusOffTheControlsAndThePageStill)
{
    using namespace ButtonPress;
    std::shared_ptr<QPromise<std::pair<bool, QString>>> tested;
    FeishuSettingsModel::Bridge bridge;
    bridge.setStatusObserver = [](const auto &) {};
    bridge.testConnection = [&tested] {
        tested = std::make_shared<QPromise<std::pair<bool, QString>>>();
        tested->start();
        return tested->future();
    };
    const auto endTest = [&tested] {
        tested->addResult(std::pair<bool, QString>(false, QStringLiteral("飞书 HTTP 错误 500")));
        tested->finish();
        QCoreApplication::processEvents();
    };
    morePages.insert(SettingsTab::feishu, FeishuTab::sheetPage(bridge, [this] { saver.flushPending(); }));
    stored.feishuConfig = FeishuConfig{QStringLiteral("cli_1"), QStringLiteral("fs"), false, QStringLiteral("ou_1")};
    const AppConfiguration before = stored;
    const auto openFeishuTab = [this] { return qobject_cast<FeishuTab *>(openActiveOn(SettingsTab::feishu)); };
    for (const Case &way : mouseAndKeys) {
        SCOPED_TRACE(way.what);
        FeishuSettingsModel::setShowsLogEntry(true);
        FeishuTab *tab = openFeishuTab();
        ASSERT_TRUE(tab);
        QAbstractButton *button = tab->testButton();
        focusAtBottomEdge(*tab, *button);
        const int scroll = scrolled(*tab);

        press(*button, way.way);
        ASSERT_FALSE(button->isEnabled()) << "the test runs";
        EXPECT_FALSE(takesKeys(QApplication::focusWidget())) << describe(QApplication::focusWidget());
        EXPECT_EQ(scrolled(*tab), scroll);
        typeOn(sheet.get());
        EXPECT_EQ(scrolled(*tab), scroll);
        clock.advance(1s);
        EXPECT_EQ(saves, 0);
        EXPECT_EQ(stored, before);
        EXPECT_TRUE(tab->logEntrySwitch()->isChecked());
        EXPECT_TRUE(FeishuSettingsModel::showsLogEntry());

        endTest();
        ASSERT_TRUE(button->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), button) << describe(QApplication::focusWidget());
    }

    const struct {
        Qt::Key key;
        std::function<QWidget *(FeishuTab &)> reached;
    } moves[] = {
        {Qt::Key_Tab, [](FeishuTab &tab) { return tab.logEntrySwitch(); }},
        {Qt::Key_Backtab, [](FeishuTab &tab) { return tab.openIdField(); }},
    };
    for (const auto &move : moves) {
        SCOPED_TRACE(QKeySequence(move.key).toString().toStdString());
        FeishuTab *tab = openFeishuTab();
        ASSERT_TRUE(tab);
        tab->testButton()->setFocus(Qt::TabFocusReason);
        press(*tab->testButton(), Way::space);
        QTest::keyClick(QApplication::focusWidget(), move.key);
        EXPECT_EQ(QApplication::focusWidget(), move.reached(*tab)) << describe(QApplication::focusWidget());
        endTest();
        EXPECT_EQ(QApplication::focusWidget(), move.reached(*tab)) << describe(QApplication::focusWidget());
    }
}
