#include "Core/Feishu/FeishuLogRow.h"
#include "Core/Feishu/FeishuLogStore.h"
#include "Core/Feishu/FeishuLogView.h"
#include "Window/ContentView.h"
#include "Window/WindowEndToEndFixture.h"

#include <QLabel>

namespace {

// The bot's log page of the real window over the application's own root.
using FeishuLogEndToEndTest = WindowEndToEndTest;

TEST_F(FeishuLogEndToEndTest, TheLogPageShowsTheRootsLogAndFollowsNewEntries)
{
    const auto entry = FeishuLogEntry::make(FeishuLogEntry::Direction::incoming, QDateTime::currentDateTime(), "早");
    root.write(".meta/feishu-log.jsonl", entry.toJsonLine() + '\n');
    ASSERT_NO_FATAL_FAILURE(showWindow());

    window().content()->controller().openDetail(MainWindowController::Detail::feishuLog);
    FeishuLogView *page = nullptr;
    waitUntil([&] { return (page = window().findChild<FeishuLogView *>()) && page->isVisible(); }, "the log page");
    ASSERT_NE(page, nullptr);
    waitUntil([&] { return page->rows().size() == 1; }, "the logged message");
    EXPECT_EQ(page->rows().first()->textLabel()->text(), "早");

    // As the bridge logs a reply, from any thread.
    FeishuLogStore &store = FeishuLogStore::shared(DiskPaths(root.path() + "/"));
    store.append(FeishuLogEntry::make(FeishuLogEntry::Direction::outgoing, QDateTime::currentDateTime(), "收到"));
    FeishuLogStore::notifyChange();
    waitUntil([&] { return page->rows().size() == 2; }, "the reply on top");
    EXPECT_EQ(page->rows().first()->textLabel()->text(), "收到");
}

} // namespace
