#include "Core/Feishu/FeishuLogRow.h"
#include "Core/Feishu/FeishuLogStore.h"
#include "Core/Feishu/FeishuLogView.h"
#include "Window/ContentView.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/HomeOverride.h"

#include <QLabel>

namespace {

// The bot's log page of the real window, which runs on a test root: it shows the log of the
// default data root, never the test root's.
using FeishuLogEndToEndTest = WindowEndToEndTest;

TEST_F(FeishuLogEndToEndTest, TheLogPageShowsTheDefaultRootsLogAndFollowsNewEntries)
{
    const TempRoot home;
    const HomeOverride override(home.path());
    const auto logged = [](const char *text) {
        return FeishuLogEntry::make(FeishuLogEntry::Direction::incoming, QDateTime::currentDateTime(), text)
                   .toJsonLine()
            + '\n';
    };
    home.write("ZaveloData/.meta/feishu-log.jsonl", logged("早"));
    root.write(".meta/feishu-log.jsonl", logged("测试数据目录的消息"));
    ASSERT_NO_FATAL_FAILURE(showWindow());

    window().content()->controller().openDetail(MainWindowController::Detail::feishuLog);
    FeishuLogView *page = nullptr;
    waitUntil([&] { return (page = window().findChild<FeishuLogView *>()) && page->isVisible(); }, "the log page");
    ASSERT_NE(page, nullptr);
    waitUntil([&] { return page->rows().size() == 1; }, "the logged message");
    EXPECT_EQ(page->rows().first()->textLabel()->text(), "早");

    // As the bridge logs a reply, from any thread.
    FeishuLogStore &store = FeishuLogStore::shared(DiskPaths(home.filePath("ZaveloData") + "/"));
    store.append(FeishuLogEntry::make(FeishuLogEntry::Direction::outgoing, QDateTime::currentDateTime(), "收到"));
    FeishuLogStore::notifyChange();
    waitUntil([&] { return page->rows().size() == 2; }, "the reply on top");
    EXPECT_EQ(page->rows().first()->textLabel()->text(), "收到");
}

} // namespace
