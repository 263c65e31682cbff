/*
 * Drives the log page through its widgets: entries go into the fixture's store, the page is built
 * over it, and rows, labels and buttons are read back. The page's reads wait in a held executor,
 * so an entry reaches the rows only once settle() has run that read. Tests therefore log first and
 * call shownView() after, or announce a later change and settle again. Times are offsets from the
 * fixture's fixed now, which keeps the expected texts stable.
 */
#include "DesignSystem/DSButton.h"
#include "FeishuLogViewFixture.h"
#include "support/SelfTurningButtons.h"

#include <QScrollArea>

namespace {

using Direction = FeishuLogEntry::Direction;

TEST_F(FeishuLogViewTest, AnEmptyLogShowsTheEmptyStateWithoutAClearButton)
{
    shownView();
    EXPECT_EQ(view->countLabel()->text(), "共 0 条");
    EXPECT_FALSE(view->clearButton()->isVisible());
    EXPECT_TRUE(view->emptyState()->isVisible());
    EXPECT_FALSE(view->list()->isVisible());
    const auto labels = view->emptyState()->findChildren<QLabel *>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel *label) { return label->text() == "还没有日志，给飞书发条消息试试"; }));
}

TEST_F(FeishuLogViewTest, ListsEntriesNewestFirstWithSenderTimeAndLiteralText)
{
    // With now at 10:00 on 14 March, a day and 3600 seconds earlier is 2025-03-13 09:00. It is the
    // one entry from another day, and the one whose expected time carries a date.
    log(Direction::incoming, now.addDays(-1).addSecs(-3600), "A");
    log(Direction::outgoing, now.addSecs(-600), "B");
    log(Direction::incoming, now.addSecs(-60), "<b>x</b>\n第二行");
    shownView();
    EXPECT_EQ(view->countLabel()->text(), "共 3 条");
    EXPECT_TRUE(view->clearButton()->isVisible());
    EXPECT_EQ(view->clearButton()->toolTip(), "清空日志");
    // The loop below indexes rows 0 to 2, so a wrong number of rows has to end the test here.
    ASSERT_EQ(shownTexts(), (QStringList{"<b>x</b>\n第二行", "B", "A"}));

    const struct {
        QString arrow, sender, time;
    } expected[] = {{"→", "我", "09:59"}, {"←", "机器人", "09:50"}, {"→", "我", "2025-03-13 09:00"}};
    for (int i = 0; i < 3; ++i) {
        const FeishuLogRow *row = view->rows()[i];
        EXPECT_EQ(row->arrowLabel()->text(), expected[i].arrow);
        EXPECT_EQ(row->senderLabel()->text(), expected[i].sender);
        EXPECT_EQ(row->timeLabel()->text(), expected[i].time);
    }
    const QLabel *text = view->rows().first()->textLabel();
    // text() returns the raw string whatever the format, so the comparison above would pass even
    // if the tags were rendered as bold. The format is what proves the text is shown literally.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_TRUE(text->wordWrap());
    EXPECT_TRUE(text->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
}

TEST_F(FeishuLogViewTest, ALongTextWrapsAndGrowsItsRow)
{
    log(Direction::incoming, now, "短");
    log(Direction::incoming, now, QString(400, QChar(u'长')));
    shownView(QSize(420, 600));
    // Both entries carry the same time, so the one appended later, the long one, is on top.
    const FeishuLogRow *longRow = view->rows()[0];
    const FeishuLogRow *shortRow = view->rows()[1];
    EXPECT_GT(longRow->height(), 3 * shortRow->height());
    EXPECT_LE(longRow->width(), view->list()->viewport()->width());
}

TEST_F(FeishuLogViewTest, CancelKeepsTheLogAndClearDeletesIt)
{
    log(Direction::incoming, now, "A");
    shownView();
    view->clearButton()->click();
    // click() has to return with the question still open: a box running its own event loop would
    // hold the test before it could answer.
    ASSERT_NE(view->confirmation(), nullptr);
    EXPECT_EQ(view->confirmation()->text(), "清空全部日志？");
    answerMessageBox(view->confirmation(), "取消");
    EXPECT_EQ(shownTexts(), QStringList{"A"});
    EXPECT_TRUE(root.exists(".meta/feishu-log.jsonl"));

    view->clearButton()->click();
    answerMessageBox(view->confirmation(), "清空");
    settle();
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(view->countLabel()->text(), "共 0 条");
    EXPECT_FALSE(root.exists(".meta/feishu-log.jsonl"));
    EXPECT_TRUE(view->emptyState()->isVisible());
}

TEST_F(FeishuLogViewTest, AMessageLoggedWhileShownAppearsOnTop)
{
    log(Direction::incoming, now, "A");
    shownView();
    log(Direction::outgoing, now, "B");
    // The test announces the change itself after appending; settle() then runs the read that
    // brings the new row.
    FeishuLogStore::notifyChange();
    settle();
    EXPECT_EQ(shownTexts(), (QStringList{"B", "A"}));
    EXPECT_EQ(view->countLabel()->text(), "共 2 条");
}

// The first read parses the whole file: it is handed to the executor, and the page shows
// the entries only once that read is back.
TEST_F(FeishuLogViewTest, TheLogIsReadAwayFromThePage)
{
    log(Direction::incoming, now, "A");
    // Built by hand because shownView() ends in settle(), which would run the read before it could
    // be counted.
    view = std::make_unique<FeishuLogView>(
        store, [this] { return now; }, nullptr, &reads);
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(reads.count(), 1);
    EXPECT_TRUE(shownTexts().isEmpty());
    settle();
    EXPECT_EQ(shownTexts(), QStringList{"A"});
}

// "清空" hides once the log it cleared is empty, pressed by mouse and Space: the focus stays
// in its place, the letters, blanks and Returns typed then clear and ask nothing, and Tab
// goes on from there.
TEST_F(FeishuLogViewTest, TheClearButtonGoneKeepsTheFocusInItsPlace)
{
    const SelfTurningButtons::Row clear{.what = "清空",
                                        .open =
                                            [this] {
                                                // The button is hidden while the log is empty, so
                                                // there must be an entry before the page opens.
                                                log(Direction::incoming, now, "A");
                                                shownView();
                                                view->activateWindow();
                                                EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
                                                return view->clearButton();
                                            },
                                        .offWhileRunning = false,
                                        .confirm = [this] { answerMessageBox(view->confirmation(), "清空"); },
                                        .steps = {[this] { settle(); }},
                                        .focusBack = false};
    // Sums up the page in one string: "A|asking" while the question is open over one entry, "|"
    // once the log is cleared. A key that brought the question back would show up in it.
    SelfTurningButtons::check(clear, [this] {
        return (shownTexts().join(QLatin1Char(',')) + (view->confirmation() ? "|asking" : "|")).toStdString();
    });
}

} // namespace
