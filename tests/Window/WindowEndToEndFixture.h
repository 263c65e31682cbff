#pragma once

#include "Core/Storage/DiskPaths.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/Card/MemoCardView.h"
#include "Settings/SettingsSheet.h"
#include "Window/SettingsToolbarButton.h"
#include "Window/WindowScene.h"
#include "Shell/ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/ProcessStopGuard.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// The real window with the application's view model over a data root of the test's own,
// and the waits and looks at the disk its tests share.
class WindowEndToEndTest : public ::testing::Test {
protected:
    WindowEndToEndTest() { usePrivateUserDefaults(); }
    ~WindowEndToEndTest() override
    {
        // The window goes before the application it was built for, both before the defaults move.
        scene.reset();
        app.reset();
        usePrivateUserDefaults();
    }

    // Opens the window over the root as the test left it; wrap in ASSERT_NO_FATAL_FAILURE.
    void showWindow()
    {
        app.emplace(DiskPaths(root.path()), true);
        scene.emplace(*app);
        scene->show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    }
    MainWindow &window() { return scene->window(); }
    // Opens the window anew on the composer, without the last window's draft, once the day's
    // one card shows; wrap in ASSERT_NO_FATAL_FAILURE.
    void openOnTheComposer()
    {
        scene.reset();
        app.reset();
        // The letters typed in the last window's composer stay in its draft.
        QFile::remove(QDir(root.path()).filePath(QStringLiteral(".drafts/quick-input.json")));
        ASSERT_NO_FATAL_FAILURE(showWindow());
        waitUntil(
            [this] {
                const auto *feed = window().findChild<DayFeedView *>();
                return feed && feed->composer() && feed->composer()->isVisible();
            },
            "the composer");
        waitUntil([this] { return onlyCard() != nullptr; }, "the memo's card");
    }

    static void waitUntil(const std::function<bool()> &condition, const char *what)
    {
        EXPECT_TRUE(QTest::qWaitFor(condition, 10000)) << what;
    }

    // Clicks the toolbar's gear and waits for the sheet; null when it never shows.
    SettingsSheet *openSettingsSheet()
    {
        window().settingsButton()->click();
        SettingsSheet *sheet = nullptr;
        waitUntil(
            [&] {
                sheet = window().findChild<SettingsSheet *>();
                return sheet && sheet->isVisible();
            },
            "the settings sheet opens");
        return sheet;
    }

    // The pointer coming to rest on the card, which shows its toolbar; right after the feed's
    // rows moved (a save that resized a card), the card takes the hover when they stop.
    static void hoverCard(MemoCardView *card)
    {
        const QPointF inside(card->width() / 2.0, 20);
        QCursor::setPos(card->mapToGlobal(inside).toPoint());
        QEnterEvent enter(inside, card->mapToGlobal(inside), card->mapToGlobal(inside));
        QApplication::sendEvent(card, &enter);
        waitUntil([card] { return card->model().isHovering(); }, "the card hovers");
    }
    // Hovers the card and picks the item with this title from its toolbar's "more" menu;
    // false when the toolbar, the menu or the item is missing.
    static bool chooseFromMoreMenu(MemoCardView *card, const QString &title)
    {
        hoverCard(card);
        MemoCardToolbar *toolbar = card->header()->toolbar();
        if (!toolbar)
            return false;
        toolbar->openMoreMenu();
        QMenu *menu = toolbar->moreMenu();
        if (!menu)
            return false;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == title)
                chosen = action;
        if (chosen)
            chosen->trigger();
        menu->close();
        return chosen;
    }

    // The one card the feed shows (a feed may keep hidden cards for reuse).
    MemoCardView *onlyCard()
    {
        QList<MemoCardView *> shown;
        for (MemoCardView *card : window().findChildren<MemoCardView *>())
            if (card->isVisible())
                shown.append(card);
        return shown.size() == 1 ? shown.first() : nullptr;
    }
    MemoCardView *shownCard(int seqNumber)
    {
        for (MemoCardView *card : window().findChildren<MemoCardView *>())
            if (card->isVisible() && card->inputs().memo.seqNumber == seqNumber)
                return card;
        return nullptr;
    }

    QString memoRelative(int seqNumber) const
    {
        return StorageTestKit::dayRelative(today, DiskPaths::memoFileName(seqNumber));
    }
    QByteArray memoBytes(int seqNumber) const { return root.read(memoRelative(seqNumber)); }
    bool inDay(const QString &name) const { return root.exists(StorageTestKit::dayRelative(today, name)); }
    // The names of the files in the attachment trash, whatever folder each went to.
    QStringList trashedAttachments() const
    {
        QStringList names;
        for (const QString &file : root.files())
            if (file.startsWith(QLatin1String(".trash/_attachments/")))
                names.append(file.section(QLatin1Char('/'), -1));
        return names;
    }

    // A test that quits has asked every long job to stop; the next one starts unasked.
    ProcessStopGuard quits;
    // In a folder of its own: a restore the window runs puts its folders beside the root, where
    // another suite's start on a root of the shared temporary folder would find them.
    TempRoot root{QStringLiteral("ZaveloData")};
    const QDate today = QDate::currentDate();
    std::optional<ZaveloApp> app;
    std::optional<WindowScene> scene;
};
