/*
 * Drives MemoCardModel without a widget. Inputs go in through setInputs, user actions through
 * trigger and the direct methods, and results are read back from the model's getters or from the
 * lists the fixture's callbacks fill. Time is moved by hand through a ManualScheduler, so delays
 * are exact. A change to the fixture's inputs reaches the model only with the next setInputs,
 * which is why the tests call it after every edit. The last test also uses the worker pool, whose
 * answers arrive through the event loop.
 */
#include "Editor/Card/MemoCardModel.h"
#include "Core/Concurrency/Background.h"
#include "Core/ScrollActivityTracker.h"
#include "Editor/Card/ActiveMemoBinding.h"
#include "Editor/Card/MemoCardText.h"
#include "FakeSpeechServices.h"
#include "support/ManualScheduler.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

class MemoCardModelTest : public ::testing::Test {
protected:
    // Sets up a plain unhidden memo with only the update, delete, import and date callbacks.
    // Pinning, locking, history, the composer, AI and speech are left out, and
    // AbsentCallbacksAndConfigsHideTheirEntries relies on that.
    MemoCardModelTest()
    {
        inputs.date = QDate(2026, 5, 26);
        inputs.memo.seqNumber = 1;
        inputs.memo.time = QStringLiteral("14:03");
        inputs.memo.body = QStringLiteral("Hello 世界");
        inputs.callbacks.onUpdate = [this](const Memo &memo) { updates.append(memo); };
        inputs.callbacks.onDelete = [this] { ++deletes; };
        inputs.callbacks.onImportAttachment = [this](const QString &path) { imported.append(path); };
        inputs.callbacks.onChangeDate = [this](const QDate &day) { movedTo.append(day); };
    }

    // Tooltips stand in for the toolbar items, so one list comparison checks both which items are
    // present and their order.
    QStringList toolbarTooltips() const
    {
        QStringList tips;
        for (const MemoCardToolbarItem &item : model.toolbarItems())
            tips.append(item.tooltip);
        return tips;
    }
    // Dividers are written as a dash, so that their places in the menu are compared along with the
    // titles.
    QStringList menuTitles() const
    {
        QStringList titles;
        for (const MemoCardMenuEntry &entry : model.menuEntries())
            titles.append(entry.action == MemoCardAction::divider ? QStringLiteral("—") : entry.title);
        return titles;
    }

    // The clock has to be declared before the model: members are built in this order, the model
    // takes its scheduler from the clock, and the model is destroyed first.
    ManualScheduler clock;
    MemoCardModel model{clock.scheduler()};
    MemoCardInputs inputs;
    QList<Memo> updates;
    int deletes = 0;
    QStringList imported;
    QList<QDate> movedTo;
};

TEST_F(MemoCardModelTest, HiddenMemoShowsTheShowContentButtonAndNoHideItem)
{
    // The reserved tag appears twice on purpose. Showing the content must drop both copies, since
    // one left behind would keep the memo hidden.
    inputs.memo.tags = {QStringLiteral("_hidden"), QStringLiteral("读书"), QStringLiteral("_hidden")};
    inputs.memo.setAttachments({QStringLiteral("a.mp3"), QStringLiteral("b.png")});
    model.setInputs(inputs);
    EXPECT_TRUE(model.isHidden());
    EXPECT_FALSE(toolbarTooltips().contains(QStringLiteral("隐藏内容")));

    model.trigger(MemoCardAction::showContent);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].tags, QStringList{QStringLiteral("读书")});
}

TEST_F(MemoCardModelTest, HidingAppendsTheReservedTagAfterTheOthers)
{
    // The tags are out of alphabetical order, so the check would notice if hiding sorted them
    // instead of adding the reserved one at the end.
    inputs.memo.tags = {QStringLiteral("b"), QStringLiteral("a")};
    model.setInputs(inputs);
    model.trigger(MemoCardAction::hide);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates[0].tags, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("_hidden")}));
    EXPECT_EQ(updates[0].body, inputs.memo.body);
}

TEST_F(MemoCardModelTest, PartitionsAttachmentsKeepingTheirOrder)
{
    // Audio and other files alternate, and one extension is in capitals, so the test covers a
    // match that ignores case as well as the order within each group.
    inputs.memo.setAttachments(
        {QStringLiteral("x.png"), QStringLiteral("b.MP3"), QStringLiteral("doc.pdf"), QStringLiteral("a.m4a")});
    model.setInputs(inputs);
    EXPECT_EQ(model.audioFiles(), (QStringList{QStringLiteral("b.MP3"), QStringLiteral("a.m4a")}));
    EXPECT_EQ(model.otherFiles(), (QStringList{QStringLiteral("x.png"), QStringLiteral("doc.pdf")}));
}

TEST_F(MemoCardModelTest, TagRowFollowsVisibleTagsEditorAndCount)
{
    struct Case {
        QStringList tags;
        QString body;
        bool editorOpen;
        bool shown;
    };
    // The row shows when there is a visible tag, an open editor or a count above zero. The first
    // case has none of them: its tag starts with an underscore and its body holds only digits and
    // punctuation. The second differs from it only in the open editor.
    const Case cases[] = {
        {{QStringLiteral("_flomo_import")}, QStringLiteral("123 !!"), false, false},
        {{QStringLiteral("_flomo_import")}, QStringLiteral("123 !!"), true, true},
        {{QStringLiteral("读书")}, QString(), false, true},
        {{}, QStringLiteral("Hello 世界"), false, true},
        // The kept comment's Base64 is no English word.
        {{}, QStringLiteral("12\n\n---\n<!-- original-base64:SGVsbG8gd29ybGQ= -->"), false, false},
    };
    for (const Case &c : cases) {
        inputs.memo.tags = c.tags;
        inputs.memo.body = c.body;
        // A new sequence number makes each case another memo, so no state is carried over from the
        // case before.
        inputs.memo.seqNumber += 1;
        model.setInputs(inputs);
        model.setTagEditorOpen(c.editorOpen);
        EXPECT_EQ(model.showsTagRow(), c.shown) << c.body.toStdString();
    }
    inputs.memo.body = QStringLiteral("Hello 世界");
    model.setInputs(inputs);
    // One English word and two Chinese characters make three.
    EXPECT_EQ(model.meaningfulCount(), 3);
}

TEST_F(MemoCardModelTest, AbsentCallbacksAndConfigsHideTheirEntries)
{
    model.setInputs(inputs);
    EXPECT_EQ(toolbarTooltips(),
              (QStringList{QStringLiteral("复制内容"), QStringLiteral("添加附件"), QStringLiteral("隐藏内容"),
                           QStringLiteral("在当前 memo 内搜索"), QStringLiteral("删除"), QStringLiteral("分享卡片"),
                           QStringLiteral("更多操作")}));
    // The two dashes stand next to each other because the group between them, for pinning, locking
    // and history, is empty here. The dividers are kept even then.
    EXPECT_EQ(menuTitles(),
              (QStringList{QStringLiteral("复制内容"), QStringLiteral("复制 MD 文档"), QStringLiteral("导出为 HTML"),
                           QStringLiteral("导出为 Markdown"), QStringLiteral("导出图片 — 卡片原样"),
                           QStringLiteral("导出图片 — 极简海报"), QStringLiteral("—"), QStringLiteral("—"),
                           QStringLiteral("删除")}));

    inputs.callbacks.onEditInInput = [](const Memo &) { return true; };
    inputs.callbacks.onTogglePin = [] {};
    inputs.callbacks.onToggleLock = [] {};
    inputs.callbacks.onShowHistory = [] {};
    // A pinned memo turns the menu entry into its opposite, so the list below expects the title
    // for unpinning, while the unlocked memo still offers locking.
    inputs.memo.pinned = true;
    inputs.aiConfig = AIConfig();
    inputs.ttsConfig = TTSConfig();
    const FakeSpeechServices speech; // read-aloud is offered only with a synthesiser
    model.setInputs(inputs);
    // The first flag stands for the focus editor and the second for the rewrite chat. The menu's
    // edit entry needs the first, the AI item needs the second as well as the AI configuration.
    model.setPresenters(true, true);
    EXPECT_EQ(toolbarTooltips(),
              (QStringList{QStringLiteral("复制内容"), QStringLiteral("添加附件"), QStringLiteral("回到输入框继续编辑"),
                           QStringLiteral("隐藏内容"), QStringLiteral("AI 美化"), QStringLiteral("在当前 memo 内搜索"),
                           QStringLiteral("删除"), QStringLiteral("分享卡片"), QStringLiteral("朗读笔记"),
                           QStringLiteral("更多操作")}));
    EXPECT_EQ(
        menuTitles(),
        (QStringList{QStringLiteral("编辑"), QStringLiteral("回到输入框继续编辑"), QStringLiteral("复制内容"),
                     QStringLiteral("复制 MD 文档"), QStringLiteral("导出为 HTML"), QStringLiteral("导出为 Markdown"),
                     QStringLiteral("导出图片 — 卡片原样"), QStringLiteral("导出图片 — 极简海报"), QStringLiteral("—"),
                     QStringLiteral("取消置顶"), QStringLiteral("锁定在最前"), QStringLiteral("版本历史"),
                     QStringLiteral("—"), QStringLiteral("删除")}));

    // An empty body cannot be read aloud; without the rewrite presenter there is no AI item.
    inputs.memo.body.clear();
    model.setInputs(inputs);
    // The AI configuration is still set, so the missing presenter alone takes the AI item away.
    model.setPresenters(true, false);
    EXPECT_FALSE(toolbarTooltips().contains(QStringLiteral("朗读笔记")));
    EXPECT_FALSE(toolbarTooltips().contains(QStringLiteral("AI 美化")));
}

TEST_F(MemoCardModelTest, HeaderTextMoodAndPinBadge)
{
    struct Case {
        std::optional<qint64> mood;
        bool pinned;
        bool locked;
        QString moodText;
        MemoCardModel::PinBadge badge;
    };
    // The first memo is both pinned and locked, and the lock decides the badge. A mood of 6 has no
    // symbol and gives empty text, the same as a memo with no mood.
    const Case cases[] = {
        {1, true, true, QStringLiteral("\U0001F60A"), MemoCardModel::PinBadge::lockedOnTop},
        {6, true, false, QString(), MemoCardModel::PinBadge::pinned},
        {std::nullopt, false, false, QString(), MemoCardModel::PinBadge::none},
    };
    for (const Case &c : cases) {
        inputs.memo.mood = c.mood;
        inputs.memo.pinned = c.pinned;
        inputs.memo.lockedOnTop = c.locked;
        model.setInputs(inputs);
        // Month and day carry no leading zeros: 26 May is written 5.26.
        EXPECT_EQ(model.headerDateText(), QStringLiteral("2026.5.26 14:03"));
        EXPECT_EQ(model.moodText(), c.moodText);
        EXPECT_EQ(model.pinBadge(), c.badge);
    }
}

TEST_F(MemoCardModelTest, CountAreaSwitchesToTheSeriesNumberAfterATenthOfASecond)
{
    inputs.seriesNumber = 12;
    model.setInputs(inputs);
    model.toggleSeriesNumber();
    EXPECT_TRUE(model.isSeriesNumberFading());
    // The number changes only at the end of the fade: at 99 ms the count is still showing, and one
    // more millisecond completes the switch.
    clock.advance(99ms);
    EXPECT_FALSE(model.showsSeriesNumber());
    clock.advance(1ms);
    EXPECT_TRUE(model.showsSeriesNumber());
    EXPECT_FALSE(model.isSeriesNumberFading());
    // Going back to the count takes the same 100 ms.
    model.toggleSeriesNumber();
    clock.advance(100ms);
    EXPECT_FALSE(model.showsSeriesNumber());

    inputs.seriesNumber.reset();
    model.setInputs(inputs);
    model.toggleSeriesNumber();
    // With no series number the toggle must do nothing, and an empty scheduler proves that no
    // switch is waiting to run later.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(MemoCardModelTest, SeriesNumberStartsFromTheSettingAndFollowsIt)
{
    inputs.displayConfig.defaultShowsSeriesNumber = true;
    model.setInputs(inputs);
    EXPECT_TRUE(model.showsSeriesNumber());
    // The memo stays the same here, so the changed setting alone has to move the display.
    inputs.displayConfig.defaultShowsSeriesNumber = false;
    model.setInputs(inputs);
    EXPECT_FALSE(model.showsSeriesNumber());
}

TEST_F(MemoCardModelTest, SameMemoKeepsStateAnotherMemoResetsIt)
{
    QString longBody;
    // Thirty lines make the body long enough to collapse, and each holds the searched character
    // exactly once, so the match count equals the line count.
    for (int line = 0; line < 30; ++line)
        longBody += QStringLiteral("第 %1 行的内容\n").arg(line);
    inputs.memo.body = longBody;
    model.setInputs(inputs);
    ASSERT_TRUE(model.isCollapsible());
    model.toggleBodyExpanded();
    model.toggleMemoSearch();
    model.setMemoSearchQuery(QStringLiteral("行"));
    EXPECT_EQ(model.memoSearchMatchCount(), 30);

    // An edit to the same memo keeps it expanded and its search open, but the matches are counted
    // again in the new body: 30 plus the one in the added line.
    inputs.memo.body += QStringLiteral("再来一行");
    model.setInputs(inputs);
    EXPECT_TRUE(model.isBodyExpanded());
    EXPECT_EQ(model.memoSearchMatchCount(), 31);

    // Only the sequence number changes, while the body stays as it was, so the reset comes from
    // the memo's identity and not from its text.
    inputs.memo.seqNumber = 2;
    model.setInputs(inputs);
    EXPECT_FALSE(model.isBodyExpanded());
    EXPECT_FALSE(model.showMemoSearch());
    EXPECT_TRUE(model.memoSearchQuery().isEmpty());
}

TEST_F(MemoCardModelTest, ClosingTheSearchClearsTheQueryAndOpeningItAsksForFocus)
{
    model.setInputs(inputs);
    QSignalSpy focus(&model, &MemoCardModel::memoSearchFocusRequested);
    model.trigger(MemoCardAction::memoSearch);
    EXPECT_EQ(focus.count(), 1);
    // Blanks alone count as no query, so the count is 0 whatever spaces the body contains.
    model.setMemoSearchQuery(QStringLiteral("   "));
    EXPECT_EQ(model.memoSearchMatchCount(), 0);
    model.trigger(MemoCardAction::memoSearch);
    EXPECT_FALSE(model.showMemoSearch());
    EXPECT_TRUE(model.memoSearchQuery().isEmpty());
    // Still 1: closing the search must not ask for the focus again.
    EXPECT_EQ(focus.count(), 1);
}

TEST_F(MemoCardModelTest, BodyPipeline)
{
    // Each case gives a body and a link mode, then the text shown, whether link chips appear,
    // whether the AI marker appears, and the original that can be recovered. Marker and original
    // are separate, as a comment typed by hand sets the first without giving the second.
    struct Case {
        QString body;
        LinkDisplayMode mode;
        QString display;
        bool chips;
        bool marker;
        std::optional<QString> original;
    };
    // A body in the stored form: the visible text, a separator, then the earlier text as Base64 in
    // a comment at the very end.
    const QString kept = QStringLiteral("新的 #标签 文本\n\n---\n<!-- original-base64:")
        + QString::fromLatin1(QStringLiteral("旧文本").toUtf8().toBase64()) + QStringLiteral(" -->");
    // In card mode bare links leave the text because the chips show them, but a body that is
    // nothing but a link keeps it, or the card would be empty. In the second case the two spaces
    // left around the first link become one, while the space before the last link stays. Text mode
    // keeps the links and shows no chips.
    const Case cases[] = {
        {QStringLiteral("https://example.com"), LinkDisplayMode::card, QStringLiteral("https://example.com"), true,
         false, std::nullopt},
        {QStringLiteral("读 https://a.com 和 https://b.com"), LinkDisplayMode::card, QStringLiteral("读 和 "), true,
         false, std::nullopt},
        {QStringLiteral("读 https://a.com"), LinkDisplayMode::text, QStringLiteral("读 https://a.com"), false, false,
         std::nullopt},
        {kept, LinkDisplayMode::text, QStringLiteral("新的 文本"), false, true, QStringLiteral("旧文本")},
        // A comment typed inside the body is text, not a kept original.
        {QStringLiteral("前 <!-- original:我写的 --> 后"), LinkDisplayMode::text,
         QStringLiteral("前 <!-- original:我写的 --> 后"), false, true, std::nullopt},
        {QStringLiteral("<!-- original:我写的 -->\n正文\n\n---\n<!-- original-base64:")
             + QString::fromLatin1(QStringLiteral("旧文本").toUtf8().toBase64()) + QStringLiteral(" -->"),
         LinkDisplayMode::text, QStringLiteral("<!-- original:我写的 -->\n正文"), false, true,
         QStringLiteral("旧文本")},
    };
    for (const Case &c : cases) {
        inputs.memo.body = c.body;
        inputs.displayConfig.linkDisplayMode = c.mode;
        model.setInputs(inputs);
        EXPECT_EQ(model.displayText(), c.display) << c.body.toStdString();
        EXPECT_EQ(model.showsLinkChips(), c.chips) << c.body.toStdString();
        EXPECT_EQ(model.showsAIMarker(), c.marker);
        EXPECT_EQ(model.originalText(), c.original);
    }
}

TEST_F(MemoCardModelTest, SearchBannerFallsBackToTheTagsForABlankSnippet)
{
    inputs.memo.tags = {QStringLiteral("咖啡/手冲")};
    // An empty query hides the banner, while a query of blanks, tested next, still shows it.
    inputs.searchQuery = QString();
    model.setInputs(inputs);
    EXPECT_FALSE(model.showsSearchBanner());

    inputs.searchQuery = QStringLiteral("  ");
    model.setInputs(inputs);
    EXPECT_TRUE(model.showsSearchBanner());

    inputs.searchQuery = QStringLiteral("咖啡");
    // A snippet of blanks and a newline counts as missing, so the banner names the matching tag
    // instead. The real snippet further down is trimmed at both ends and keeps its match markers.
    inputs.searchSnippet = QStringLiteral("  \n ");
    model.setInputs(inputs);
    EXPECT_TRUE(model.bannerIsTagFallback());
    EXPECT_EQ(model.bannerText(), QStringLiteral("标签命中 #咖啡/手冲"));

    inputs.searchSnippet = QStringLiteral(" 一杯>>>咖啡<<< ");
    model.setInputs(inputs);
    EXPECT_FALSE(model.bannerIsTagFallback());
    EXPECT_EQ(model.bannerText(), QStringLiteral("一杯>>>咖啡<<<"));
}

TEST_F(MemoCardModelTest, HoverIgnoresEnteringWhileScrollingAndEverythingWhileSharing)
{
    // Scrolling gets a clock of its own, so a test can end the idle time without running the
    // model's timers.
    ManualScheduler scrollClock;
    ScrollActivityTracker scroll(scrollClock.scheduler());
    inputs.scrollActivity = &scroll;
    model.setInputs(inputs);

    // Cards slide under a resting pointer during a scroll, so entering is ignored until the scroll
    // stops. scrollDidStop then reports whether the pointer is over the card.
    scroll.markScrolling();
    model.pointerMoved(true);
    EXPECT_FALSE(model.isHovering());
    scrollClock.advance(ScrollActivityTracker::idleInterval);
    model.scrollDidStop(true);
    EXPECT_TRUE(model.isHovering());
    // Leaving counts while scrolling.
    scroll.markScrolling();
    model.pointerMoved(false);
    EXPECT_FALSE(model.isHovering());
    model.scrollDidStop(false);
    EXPECT_FALSE(model.isHovering());
    // A card that slid away from the still pointer gets no leave event: the stop clears it.
    model.scrollDidStop(true);
    ASSERT_TRUE(model.isHovering());
    model.scrollDidStop(false);
    EXPECT_FALSE(model.isHovering());

    // Ignored, because the tracker still counts as scrolling from the mark above. Only the second
    // move, after the idle time, starts the hover.
    model.pointerMoved(true);
    scrollClock.advance(ScrollActivityTracker::idleInterval);
    model.pointerMoved(true);
    model.trigger(MemoCardAction::share);
    // While the share card is open, leaving does not end the hover. shareCardClosed brings the
    // pointer's real place, here outside, and the hover is set from that.
    model.pointerMoved(false);
    EXPECT_TRUE(model.isHovering());
    model.shareCardClosed(false);
    EXPECT_FALSE(model.showShareCard());
    EXPECT_FALSE(model.isHovering());
}

TEST_F(MemoCardModelTest, EscapeCollapsesOnlyWhileHoveredAndExpanded)
{
    model.setInputs(inputs);
    model.toggleBodyExpanded();
    // The pointer is not over the card yet, so this does nothing. Without that rule one key press
    // could fold other expanded cards too.
    model.collapseBody();
    EXPECT_TRUE(model.isBodyExpanded());
    model.pointerMoved(true);
    model.collapseBody();
    EXPECT_FALSE(model.isBodyExpanded());
}

TEST_F(MemoCardModelTest, ActionsReachTheirCallbacks)
{
    ActiveMemoBinding active;
    inputs.activeMemo = &active;
    model.setInputs(inputs);

    // Tried before any presenter is set, so the request to open the editor must be dropped and not
    // remembered.
    model.openFocusEditor();
    EXPECT_FALSE(model.showFocusEditor()) << "no editor presenter";
    model.setPresenters(true, false);
    model.trigger(MemoCardAction::edit);
    EXPECT_TRUE(model.showFocusEditor());
    // Opening the editor also marks this memo as the active one in the shared binding.
    EXPECT_EQ(active.value(), inputs.memo.id);

    model.trigger(MemoCardAction::remove);
    EXPECT_EQ(deletes, 1);

    model.importAttachments({QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")});
    EXPECT_EQ(imported, (QStringList{QStringLiteral("/a"), QStringLiteral("/b"), QStringLiteral("/c")}));

    model.openDatePicker();
    EXPECT_EQ(model.pendingDate(), inputs.date);
    // Confirming the unchanged date still closes the picker and calls the callback, so the host
    // has to cope with a move to the same day.
    model.confirmDatePicker(inputs.date);
    EXPECT_FALSE(model.showDatePicker());
    EXPECT_EQ(movedTo, QList<QDate>{inputs.date});

    QList<MemoCardAction> sharing;
    QObject::connect(&model, &MemoCardModel::sharingRequested, &model,
                     [&sharing](MemoCardAction action) { sharing.append(action); });
    // Exports are passed on through a signal and not carried out by the model, so the test only
    // records the action.
    model.trigger(MemoCardAction::exportMarkdown);
    EXPECT_EQ(sharing, QList<MemoCardAction>{MemoCardAction::exportMarkdown});
}

} // namespace

namespace {

// Lets the card's background derivation of a long body finish and its answer arrive.
void finishBackgroundWork()
{
    // The order matters: the worker has to finish before the events are processed, or its answer
    // might not be in the queue yet.
    Background::waitForDone();
    QCoreApplication::processEvents();
}

} // namespace

// A long body (a pasted log of megabytes) is derived at once only as far as the collapsed
// card shows it; the rest of it (links, the count, the kept text) and the text of the
// expanded card come from the worker pool, and the card shows the start meanwhile.
TEST_F(MemoCardModelTest, ALongBodyIsDerivedAtOnceOnlyAsFarAsTheCollapsedCardShows)
{
    QString body = QStringLiteral("第一行 #标签\n第二行 https://example.com/first\n");
    // Stops as soon as the body is longer than the limit, so the test follows longBody if that
    // value changes. The links sit at the start and the very end, so finding both takes the whole
    // text.
    while (body.size() <= MemoCardBodyFacts::longBody)
        body += QStringLiteral("一行又一行的日志内容 #tag\n");
    body += QStringLiteral("最后 https://example.com/last");
    inputs.memo.body = body;
    inputs.displayConfig.linkDisplayMode = LinkDisplayMode::card;

    model.setInputs(inputs);
    // The same facts worked out in one go on this thread, as the measure for what the model
    // reaches in two steps.
    const MemoCardBodyFacts whole = MemoCardBodyFacts::of(body, true, true);
    EXPECT_TRUE(model.isCollapsible());
    EXPECT_EQ(model.displayText(), whole.preview) << "the start alone gives the same preview";
    EXPECT_FALSE(model.isBodyDerived());
    EXPECT_TRUE(model.detectedLinks().isEmpty()) << "nothing of the whole body yet";
    EXPECT_EQ(model.meaningfulCount(), 0);

    finishBackgroundWork();
    EXPECT_TRUE(model.isBodyDerived());
    EXPECT_EQ(model.detectedLinks(), whole.links);
    EXPECT_EQ(model.meaningfulCount(), whole.meaningfulCount);
    // The shown text changes once the body is derived: only then are the links known and taken out
    // of the text in favour of chips.
    EXPECT_EQ(model.displayText(), MemoCardText::stripBareURLs(whole.preview));

    // Expanding waits for the whole text, showing the start; folding lets it go again.
    model.toggleBodyExpanded();
    EXPECT_FALSE(model.isBodyDerived());
    EXPECT_EQ(model.displayText(), whole.preview);
    finishBackgroundWork();
    EXPECT_EQ(model.displayText(), *whole.expandedText);
    // Folding needs no new background work: the collapsed text is back at once, without another
    // wait.
    model.toggleBodyExpanded();
    EXPECT_TRUE(model.isBodyDerived());
    EXPECT_EQ(model.displayText(), MemoCardText::stripBareURLs(whole.preview));

    // Binding the same memo again derives nothing again.
    model.setInputs(inputs);
    EXPECT_TRUE(model.isBodyDerived());
}
