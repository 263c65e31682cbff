/*
 * Puts memo cards in a real window, sends them pointer, key and click events, and checks which
 * parts appear, where they sit and what the model holds. The fixture hands its cards a hand-driven
 * clock, so timed work waits until a test advances it; the scroll tests add a second clock for the
 * scroll tracker. Parts such as the toolbar, the search banner and the search bar are null until
 * something calls for them, so a hover has to come before the toolbar is used. The paint tests at
 * the end render widgets without showing them.
 */
#include "Editor/Card/MemoCardView.h"
#include "Core/ScrollActivityTracker.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSThemeChange.h"
#include "Editor/Card/MemoCardAttachmentGrid.h"
#include "Editor/Card/MemoCardAudioSection.h"
#include "Editor/Card/MemoCardBody.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardLabelButton.h"
#include "Editor/Card/MemoCardSearchBanner.h"
#include "Editor/Card/MemoCardSearchBar.h"
#include "Editor/Card/MemoCardTagRow.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/Card/MemoLinkChip.h"
#include "Editor/MarkdownViews/CopyableCodeBlockView.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Editor/MarkdownViews/PlainLabel.h"
#include "Editor/Sharing/MemoShareCard.h"
#include "FakeSpeechServices.h"
#include "LongMemoBody.h"
#include "support/ManualScheduler.h"
#include "support/QtPoolHold.h"
#include "support/StrikeLineProbe.h"

#include <QDialog>
#include <QEnterEvent>
#include <QMenu>
#include <QPaintEngine>
#include <QPainterPath>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Gives the smallest inputs a card works with: a fixed date and time, and callbacks that do
// nothing. Tags, attachments, configs, search and the edit-in-input callback stay at their
// defaults, so a test that needs one sets it on the returned copy. The sequence number is what
// tells one memo from another when a card is reused.
MemoCardInputs inputsFor(int seqNumber, const QString &body)
{
    MemoCardInputs inputs;
    inputs.date = QDate(2026, 5, 26);
    inputs.memo.seqNumber = seqNumber;
    inputs.memo.time = QStringLiteral("14:03");
    inputs.memo.body = body;
    inputs.callbacks.onUpdate = [](const Memo &) {};
    inputs.callbacks.onDelete = [] {};
    inputs.callbacks.onImportAttachment = [](const QString &) {};
    return inputs;
}

// Delivers the event straight to the widget and leaves the real pointer where it is. Tests in
// which the card looks up the pointer's position have to move it with QCursor as well.
void sendEnter(QWidget *widget)
{
    QEnterEvent enter(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), widget->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(widget, &enter);
}

void sendLeave(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

// Cards in a shown, active window.
class MemoCardViewTest : public ::testing::Test {
protected:
    MemoCardView *addCard(const MemoCardInputs &inputs)
    {
        auto *card = new MemoCardView(inputs, &window, clock.scheduler());
        layout->addWidget(card);
        return card;
    }
    // The window has to be active, not just visible, or the Escape shortcut would not fire. A
    // failed assertion in here ends only this helper; the test that called it runs on.
    void showWindow()
    {
        window.resize(520, 900);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The clock is declared before the window so that it is destroyed after it: the window deletes
    // its cards, and they may still hold the clock's scheduler. The layout comes last because its
    // initialiser takes the window's address.
    ManualScheduler clock;
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
};

TEST_F(MemoCardViewTest, BuildingMakesNoToolbarAndStartsNoTimer)
{
    MemoCardView *card = addCard(inputsFor(1, longMemoBody()));
    EXPECT_EQ(card->header()->toolbar(), nullptr);
    EXPECT_EQ(card->searchBanner(), nullptr);
    EXPECT_EQ(card->searchBar(), nullptr);
    EXPECT_EQ(card->toast(), nullptr);
    // A feed builds many cards, so a card at rest may leave nothing waiting on the clock, even
    // with a body long enough to fold.
    EXPECT_EQ(clock.pendingCount(), 0);
    EXPECT_EQ(card->layout()->spacing(), 12);
    EXPECT_EQ(card->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
}

TEST_F(MemoCardViewTest, HoverShowsTheTenToolbarItemsInOrderWithTooltips)
{
    MemoCardInputs inputs = inputsFor(1, QStringLiteral("正文"));
    // The callback, both configs and the presenters are in place before the hover, so the toolbar
    // has its full list of ten items to offer.
    inputs.callbacks.onEditInInput = [](const Memo &) { return false; };
    inputs.aiConfig = AIConfig();
    inputs.ttsConfig = TTSConfig();
    const FakeSpeechServices speech; // read-aloud is offered only with a synthesiser
    MemoCardView *card = addCard(inputs);
    MemoCardPresenters presenters;
    presenters.focusEditor = [](const FocusEditorRequest &, QWidget *parent) { return new QDialog(parent); };
    presenters.rewriteChat = [](const RewriteChatRequest &, QWidget *parent) { return new QDialog(parent); };
    card->setPresenters(presenters);
    showWindow();

    // Measured before the first enter event, while the toolbar does not exist yet. If the height
    // changed on hover, the rows below the card would jump as the pointer passed over.
    const int heightBefore = card->heightForWidth(480);
    sendEnter(card);
    EXPECT_EQ(card->heightForWidth(480), heightBefore) << "the toolbar fits the header row";
    MemoCardToolbar *toolbar = card->header()->toolbar();
    ASSERT_NE(toolbar, nullptr);
    ASSERT_TRUE(toolbar->isVisible());
    QStringList tips;
    for (DSButton *button : toolbar->buttons()) {
        EXPECT_TRUE(button->isVisible());
        tips.append(button->toolTip());
    }
    EXPECT_EQ(tips,
              (QStringList{QStringLiteral("复制内容"), QStringLiteral("添加附件"), QStringLiteral("回到输入框继续编辑"),
                           QStringLiteral("隐藏内容"), QStringLiteral("AI 美化"), QStringLiteral("在当前 memo 内搜索"),
                           QStringLiteral("删除"), QStringLiteral("分享卡片"), QStringLiteral("朗读笔记"),
                           QStringLiteral("更多操作")}));

    // The "more" menu keeps the card hovered while it is open.
    QTest::mouseClick(toolbar->buttons().last(), Qt::LeftButton);
    ASSERT_NE(toolbar->moreMenu(), nullptr);
    EXPECT_TRUE(toolbar->moreMenu()->isVisible());
    EXPECT_EQ(toolbar->moreMenu()->actions().first()->text(), QStringLiteral("编辑"));
    sendLeave(card);
    EXPECT_TRUE(card->model().isHovering());
    toolbar->moreMenu()->close();

    // The first leave was held back by the open menu. With the menu closed, the same event ends
    // the hover and hides the toolbar.
    sendLeave(card);
    EXPECT_FALSE(toolbar->isVisible());
}

// The share card opens at the toolbar's share button, inside the window, not somewhere
// along the card.
TEST_F(MemoCardViewTest, ShareCardOpensAtItsButton)
{
    addCard(inputsFor(1, QStringLiteral("第一条")));
    // A card above it and twelve paragraphs of body set the toolbar well apart from the card's
    // lower edge and the window's top, so a share card placed by the wrong rectangle misses the
    // checks below.
    MemoCardView *card = addCard(inputsFor(2, QStringLiteral("第二条\n\n").repeated(12)));
    showWindow();
    sendEnter(card);
    DSButton *share = card->header()->toolbar()->button(MemoCardAction::share);
    ASSERT_NE(share, nullptr);
    QTest::mouseClick(share, Qt::LeftButton);

    auto *shareCard = card->findChild<MemoShareCard *>();
    ASSERT_NE(shareCard, nullptr);
    EXPECT_TRUE(shareCard->isVisible());
    // Both rectangles are in screen coordinates, since the share card's frame geometry is that of
    // a window of its own.
    const QRect button(share->mapToGlobal(QPoint(0, 0)), share->size());
    const QRect shown = shareCard->frameGeometry();
    // The gap is 6 pixels, below or above the button. QRect::bottom() is the last row inside,
    // hence the extra 1: a button at top 100 and 24 tall has bottom 123, so a card below it starts
    // at 130, and a card above it has its bottom at 93.
    EXPECT_TRUE(shown.top() == button.bottom() + 1 + 6 || shown.bottom() + 1 + 6 == button.top()) << shown.top();
    EXPECT_TRUE(shown.left() <= button.left() && button.right() <= shown.right()) << shown.left();
    EXPECT_TRUE(window.geometry().contains(shown));
    shareCard->close();
}

// A card the feed lets go of while its share card is open takes the share card along
// without being called back half destroyed.
TEST_F(MemoCardViewTest, ACardDeletedWithItsShareCardOpenIsNotCalledBack)
{
    MemoCardView *card = addCard(inputsFor(1, QStringLiteral("正文")));
    showWindow();
    sendEnter(card);
    QTest::mouseClick(card->header()->toolbar()->button(MemoCardAction::share), Qt::LeftButton);
    // The share card is a child of the memo card. The QPointer turns null by itself when that
    // child is destroyed, so the check after the delete shows that it went too and was not left
    // open.
    QPointer<MemoShareCard> shareCard = card->findChild<MemoShareCard *>();
    ASSERT_NE(shareCard, nullptr);
    delete card;
    EXPECT_EQ(shareCard, nullptr);
}

TEST_F(MemoCardViewTest, AHostAnsweringAtOnceCanChangeTheToolbarUnderTheClick)
{
    MemoCardInputs inputs = inputsFor(1, QStringLiteral("正文"));
    // Declared ahead of the card because the callback needs the card, while the card is built from
    // the inputs that hold the callback. The lambda captures the variable by reference and reads
    // it only when the click arrives, after it has been set.
    MemoCardView *card = nullptr;
    inputs.callbacks.onUpdate = [&card, &inputs](const Memo &memo) {
        MemoCardInputs next = inputs;
        next.memo = memo;
        // This runs inside the click on the hide button: the new inputs drop that very button from
        // the toolbar while its mouse release is still being handled. The card must not touch the
        // button again afterwards.
        card->setInputs(next);
    };
    card = addCard(inputs);
    showWindow();
    sendEnter(card);
    QTest::mouseClick(card->header()->toolbar()->button(MemoCardAction::hide), Qt::LeftButton);
    EXPECT_TRUE(card->hiddenNotice()->isVisible());
    EXPECT_EQ(card->header()->toolbar()->button(MemoCardAction::hide), nullptr);
    // Works through whatever the click left in the event queue, so that a late event for the
    // removed button would surface within this test.
    QApplication::processEvents();
}

TEST_F(MemoCardViewTest, ScrollingUnderAStillPointerDoesNotHover)
{
    // Scrolling has its own clock, so its idle period can run out without setting off any timer of
    // the card.
    ManualScheduler scrollClock;
    ScrollActivityTracker scroll(scrollClock.scheduler());
    MemoCardInputs inputs = inputsFor(1, QStringLiteral("正文"));
    inputs.scrollActivity = &scroll;
    MemoCardView *card = addCard(inputs);
    showWindow();
    // The pointer really has to rest inside the card, because the check at the end of scrolling
    // goes by its position and not by the enter event that was ignored.
    QCursor::setPos(card->mapToGlobal(card->rect().center()));

    scroll.markScrolling();
    sendEnter(card);
    EXPECT_FALSE(card->model().isHovering());
    EXPECT_EQ(card->header()->toolbar(), nullptr);

    // The end of scrolling tests the pointer: it rests inside the card.
    scrollClock.advance(ScrollActivityTracker::idleInterval);
    EXPECT_TRUE(card->model().isHovering());
    ASSERT_NE(card->header()->toolbar(), nullptr);
    EXPECT_TRUE(card->header()->toolbar()->isVisible());
}

// A card that slid under the pointer and took the hover when scrolling stopped was never
// entered as far as the windowing system knows, so no leave event comes for it: it still lets
// go of the hover as soon as the pointer moves off it.
TEST_F(MemoCardViewTest, ACardHoveredWhenScrollingStoppedLetsGoWhenThePointerMovesOff)
{
    ManualScheduler scrollClock;
    ScrollActivityTracker scroll(scrollClock.scheduler());
    MemoCardInputs inputs = inputsFor(1, QStringLiteral("正文"));
    inputs.scrollActivity = &scroll;
    MemoCardView *card = addCard(inputs);
    // The stretch takes the spare height, so the card stays at its own height and leaves empty
    // window below it.
    layout->addStretch(1);
    showWindow();
    // The pointer rests on the empty window below the card; the rows then move the card under it.
    const QPoint resting(card->width() / 2, card->geometry().bottom() + 200);
    // The cursor's position and the move event are set together: the first is what a position
    // query answers, the second is what the widgets get told.
    QCursor::setPos(window.mapToGlobal(resting));
    QTest::mouseMove(&window, resting);
    scroll.markScrolling();
    // Pushes the card down until its middle is near the pointer. With the pointer at y 300 and a
    // card 100 tall the spacer is 250, so the card runs from a little under 250 to a little under
    // 350 and covers the pointer.
    layout->insertSpacing(0, resting.y() - card->height() / 2);
    // Applies the new positions at once instead of when the event loop gets to them; the assertion
    // on the geometry needs them now.
    layout->activate();
    ASSERT_TRUE(card->geometry().contains(resting));
    scrollClock.advance(ScrollActivityTracker::idleInterval);
    ASSERT_TRUE(card->model().isHovering());

    const QPoint below(resting.x(), card->geometry().bottom() + 60);
    QCursor::setPos(window.mapToGlobal(below));
    QTest::mouseMove(&window, below);
    // No leave event is sent here on purpose: the move over the window alone has to end the hover.
    EXPECT_FALSE(card->model().isHovering());
}

TEST_F(MemoCardViewTest, EscapeCollapsesOnlyTheHoveredCard)
{
    MemoCardView *first = addCard(inputsFor(1, longMemoBody()));
    MemoCardView *second = addCard(inputsFor(2, longMemoBody()));
    showWindow();
    // Both cards are unfolded first, so that each of them has something Escape could collapse.
    for (MemoCardView *card : {first, second}) {
        ASSERT_TRUE(card->body()->expandButton()->isVisible());
        QTest::mouseClick(card->body()->expandButton(), Qt::LeftButton);
        ASSERT_TRUE(card->model().isBodyExpanded());
        EXPECT_EQ(card->body()->expandButton()->text(), QStringLiteral("收起"));
    }
    sendEnter(second);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(first->model().isBodyExpanded());
    EXPECT_FALSE(second->model().isBodyExpanded());
    // The shortcut is switched off once its card has nothing left to collapse. Two enabled
    // shortcuts with the same key in one window are ambiguous to Qt, and then neither gets its
    // normal activation.
    EXPECT_FALSE(second->escapeShortcut()->isEnabled());

    // Nothing hovered: Escape does nothing.
    sendLeave(second);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(first->model().isBodyExpanded());
}

// Cards that slide under a still pointer get no enter or leave events: when the rows stop
// moving, only the card under the pointer hovers, so Escape is not torn between two.
TEST_F(MemoCardViewTest, WhenTheRowsStopMovingOnlyTheCardUnderThePointerHovers)
{
    ManualScheduler scrollClock;
    ScrollActivityTracker scroll(scrollClock.scheduler());
    // Ten short lines are enough to make a card fold, yet leave both cards small enough to move
    // about in the window once unfolded.
    QString body;
    for (int line = 0; line < 10; ++line)
        body += QStringLiteral("第 %1 行\n").arg(line);
    QList<MemoCardView *> cards;
    for (int seqNumber : {1, 2}) {
        MemoCardInputs inputs = inputsFor(seqNumber, body);
        inputs.scrollActivity = &scroll;
        cards.append(addCard(inputs));
    }
    layout->addStretch(1);
    showWindow();
    for (MemoCardView *card : cards) {
        ASSERT_TRUE(card->body()->expandButton()->isVisible());
        QTest::mouseClick(card->body()->expandButton(), Qt::LeftButton);
    }
    QApplication::processEvents();
    // Kept in screen coordinates, 40 pixels below the first card's top, so the same point can be
    // tested against the other card after the swap.
    const QPoint pointer = cards[0]->mapToGlobal(QPoint(cards[0]->width() / 2, 40));
    QCursor::setPos(pointer);
    sendEnter(cards[0]);
    ASSERT_TRUE(cards[0]->model().isHovering());

    // The second card moves up to where the first was; the pointer stays.
    layout->removeWidget(cards[1]);
    // Taking a card out of the layout leaves it a child of the window, so the same card comes back
    // in first place with its body still unfolded.
    layout->insertWidget(0, cards[1]);
    layout->activate();
    QApplication::processEvents();
    ASSERT_TRUE(cards[1]->geometry().contains(cards[1]->parentWidget()->mapFromGlobal(pointer)));
    // The tracker reports an end of scrolling only after a start. That report is what makes both
    // cards test the pointer again: the first gives up its hover and the second takes it.
    scroll.markScrolling();
    scrollClock.advance(ScrollActivityTracker::idleInterval);
    EXPECT_FALSE(cards[0]->model().isHovering());
    EXPECT_TRUE(cards[1]->model().isHovering());

    // With one card hovering there is one shortcut to answer the key, so the first card stays
    // unfolded.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_TRUE(cards[0]->model().isBodyExpanded());
    EXPECT_FALSE(cards[1]->model().isBodyExpanded());
}

// The toolbar slides in left of a hidden memo's show-content button: the button stays where
// the pointer found it.
TEST_F(MemoCardViewTest, TheShowContentButtonStaysPutWhenTheToolbarComesIn)
{
    MemoCardInputs inputs = inputsFor(1, QStringLiteral("秘密"));
    inputs.memo.tags = {QStringLiteral("_hidden")};
    MemoCardView *card = addCard(inputs);
    showWindow();
    QWidget *button = card->header()->showContentButton();
    ASSERT_TRUE(button->isVisible());
    // Position and size are taken in the card's coordinates, so a shift of the button inside the
    // header and a shift of the header itself would both show.
    const QRect before(button->mapTo(card, QPoint()), button->size());

    sendEnter(card);
    QApplication::processEvents();
    ASSERT_NE(card->header()->toolbar(), nullptr);
    ASSERT_TRUE(card->header()->toolbar()->isVisible());
    EXPECT_EQ(QRect(button->mapTo(card, QPoint()), button->size()), before);
    EXPECT_LE(card->header()->toolbar()->geometry().right(), button->geometry().left());
}

TEST_F(MemoCardViewTest, HiddenMemoShowsOnlyTheHeaderAndTheNotice)
{
    MemoCardInputs inputs = inputsFor(1, QStringLiteral("秘密 #读书"));
    // The memo is given a normal tag, an audio file and a matching search, so that the missing
    // sections are missing because of the "_hidden" tag and not for want of content.
    inputs.memo.tags = {QStringLiteral("读书"), QStringLiteral("_hidden")};
    inputs.memo.setAttachments({QStringLiteral("a.mp3")});
    inputs.searchQuery = QStringLiteral("秘密");
    MemoCardView *card = addCard(inputs);
    showWindow();
    EXPECT_TRUE(card->hiddenNotice()->isVisible());
    EXPECT_EQ(card->hiddenNotice()->text(), QStringLiteral("内容已隐藏"));
    EXPECT_FALSE(card->body()->isVisible());
    // A section that was never made and one that was made and then hidden are equally good; either
    // way nothing of the memo shows.
    EXPECT_TRUE(card->searchBanner() == nullptr || !card->searchBanner()->isVisible());
    EXPECT_TRUE(card->tagRow() == nullptr || !card->tagRow()->isVisible());
    EXPECT_TRUE(card->header()->showContentButton()->isVisible());
    // Layouts that ask the card's own layout for its height get the notice's height too.
    const int expected = card->header()->sizeHint().height() + 12 + card->hiddenNotice()->sizeHint().height() + 32;
    // The expected height is the header, one gap of 12, the notice and the margins of 16 above and
    // below. It is a lower bound, because the notice may wrap or be padded at this width.
    EXPECT_GE(card->heightForWidth(500), expected);
    EXPECT_GE(card->layout()->totalHeightForWidth(500), expected);
}

// Under the header: the audio rows, the read-aloud progress, the search banner, the in-memo
// search bar, then the body, the attachment grid and the tag row.
TEST_F(MemoCardViewTest, TheSectionsStackInTheirOrder)
{
    MemoCardInputs inputs = inputsFor(1, QStringLiteral("周会记录 #工作"));
    inputs.memo.tags = {QStringLiteral("工作")};
    // The two files part ways: the recording becomes the single audio row, and the document goes
    // to the attachment grid.
    inputs.memo.setAttachments({QStringLiteral("report.pdf"), QStringLiteral("voice.m4a")});
    inputs.searchQuery = QStringLiteral("周会");
    inputs.searchSnippet = QStringLiteral(">>>周会<<<记录");
    MemoCardView *card = addCard(inputs);
    // The search bar and the read-aloud progress are switched on through the model, since no input
    // asks for them.
    card->model().toggleMemoSearch();
    card->model().setTTSSynthesizing(true);
    showWindow();

    ASSERT_NE(card->audioSection(), nullptr);
    ASSERT_EQ(card->audioSection()->rows().size(), 1);
    ASSERT_NE(card->audioSection()->synthesisRow(), nullptr);
    const QList<QWidget *> order = {card->header(),
                                    card->audioSection()->rows().first(),
                                    card->audioSection()->synthesisRow(),
                                    card->searchBanner(),
                                    card->searchBar(),
                                    card->body(),
                                    card->attachmentGrid(),
                                    card->tagRow()};
    // Starts at -1 so that a header at y 0 passes. Each section must then begin strictly lower
    // than the one before, which also catches two sections laid on top of each other.
    int previousTop = -1;
    for (int index = 0; index < order.size(); ++index) {
        QWidget *section = order.at(index);
        ASSERT_NE(section, nullptr) << index;
        ASSERT_TRUE(section->isVisible()) << index;
        // Mapped to the card because some sections, such as the audio rows, sit inside another
        // widget and their own y would not be comparable.
        const int top = section->mapTo(card, QPoint(0, 0)).y();
        EXPECT_GT(top, previousTop) << index;
        previousTop = top;
    }
}

TEST_F(MemoCardViewTest, ToolbarSymbolsAreElevenPointsAndThePinTenPoints)
{
    MemoCardInputs inputs = inputsFor(1, QStringLiteral("正文"));
    inputs.memo.pinned = true;
    MemoCardView *card = addCard(inputs);
    showWindow();
    sendEnter(card);
    ASSERT_NE(card->header()->toolbar(), nullptr);
    for (DSButton *button : card->header()->toolbar()->buttons())
        EXPECT_EQ(button->symbolSize(), 11) << button->toolTip().toStdString();
    // The size is taken without the screen's scale factor: at a ratio of 2 the pixmap has 20 by 20
    // pixels and still counts as 10 by 10.
    EXPECT_EQ(card->header()->pinBadge()->pixmap().deviceIndependentSize(), QSizeF(10, 10));
}

TEST_F(MemoCardViewTest, DoubleClickOpensTheEditorButControlsKeepTheirs)
{
    MemoCardView *card = addCard(inputsFor(1, longMemoBody()));
    int opened = 0;
    MemoCardPresenters presenters;
    // The presenter counts its calls and returns a dialog owned by the parent it is given. The
    // card gets it only after the first double click has been tried without one.
    presenters.focusEditor = [&opened](const FocusEditorRequest &, QWidget *parent) {
        ++opened;
        return new QDialog(parent);
    };
    showWindow();

    // Without an editor the double click does nothing.
    QTest::mouseDClick(card->body()->textView(), Qt::LeftButton);
    EXPECT_FALSE(card->model().showFocusEditor());

    card->setPresenters(presenters);
    // The expand button deals with its own double click; it must not reach the card behind it, or
    // unfolding quickly would open the editor.
    QTest::mouseDClick(card->body()->expandButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 0);
    QTest::mouseDClick(card->body()->textView(), Qt::LeftButton);
    EXPECT_TRUE(card->model().showFocusEditor());
    EXPECT_EQ(opened, 1);
}

TEST_F(MemoCardViewTest, RecycledCardKeepsStateForTheSameMemoOnly)
{
    MemoCardView *card = addCard(inputsFor(1, longMemoBody()));
    showWindow();
    QTest::mouseClick(card->body()->expandButton(), Qt::LeftButton);
    // The sequence number is still 1, so this counts as an edit of the same memo and the body
    // stays unfolded although its text changed.
    card->setInputs(inputsFor(1, longMemoBody() + QStringLiteral("新的一行")));
    EXPECT_TRUE(card->model().isBodyExpanded());
    // Another sequence number means the card now shows another memo, so the unfolded state must
    // not carry over, even though the date is the same.
    card->setInputs(inputsFor(2, longMemoBody()));
    EXPECT_FALSE(card->model().isBodyExpanded());
    EXPECT_EQ(card->body()->expandButton()->text(), QStringLiteral("展开全文"));
}

TEST_F(MemoCardViewTest, CountAreaShowsTheSeriesNumberAfterATenthOfASecond)
{
    MemoCardInputs inputs = inputsFor(1, QStringLiteral("Hello 世界"));
    inputs.seriesNumber = 12;
    MemoCardView *card = addCard(inputs);
    showWindow();
    ASSERT_NE(card->tagRow(), nullptr);
    // A run of Latin letters counts as one and each Chinese character as one: "Hello" gives 1 and
    // "世界" gives 2.
    EXPECT_EQ(card->tagRow()->countText(), QStringLiteral("3 字"));
    QTest::mouseClick(card->tagRow()->countButton(), Qt::LeftButton);
    clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(card->tagRow()->countText(), QStringLiteral("第 12 篇"));
}

TEST_F(MemoCardViewTest, LinkChipsAndTheKeptTextUnderTheBody)
{
    // The body carries four links and, behind the rule, the earlier text as base64 in a comment.
    // The card has to take that tail apart: it shows the marker and a toggle, and decodes the text
    // for display.
    MemoCardInputs inputs = inputsFor(
        1,
        QStringLiteral(
            "读 https://a.com/x 和 https://b.org 还有 https://c.net 与 https://d.io\n\n---\n<!-- original-base64:")
            + QString::fromLatin1(QStringLiteral("改写前").toUtf8().toBase64()) + QStringLiteral(" -->"));
    inputs.displayConfig.linkDisplayMode = LinkDisplayMode::card;
    MemoCardView *card = addCard(inputs);
    showWindow();

    QStringList hosts;
    for (MemoLinkChip *chip : card->body()->linkChips())
        hosts.append(chip->text());
    // Chips are made for the first three links only and show just the host; the fourth link gets
    // none.
    EXPECT_EQ(hosts, (QStringList{QStringLiteral("a.com"), QStringLiteral("b.org"), QStringLiteral("c.net")}));
    // In card mode the links leave the text altogether, the one without a chip included.
    EXPECT_FALSE(card->body()->textView()->text().contains(QStringLiteral("https://")));
    EXPECT_TRUE(card->body()->aiMarker()->isVisible());

    // The kept text starts folded, and its label may not exist before the toggle is first clicked.
    EXPECT_TRUE(card->body()->originalText() == nullptr || !card->body()->originalText()->isVisible());
    QTest::mouseClick(card->body()->originalToggle(), Qt::LeftButton);
    EXPECT_TRUE(card->body()->originalText()->isVisible());
    EXPECT_EQ(card->body()->originalText()->text(), QStringLiteral("改写前"));
}

// The card draws a checked item's text with a strike line that shows, "完成" too.
TEST_F(MemoCardViewTest, ACheckedItemsTextIsStruckThroughAsDrawn)
{
    MemoCardView *checked = addCard(inputsFor(1, QStringLiteral("- [x] 完成")));
    MemoCardView *open = addCard(inputsFor(2, QStringLiteral("- [ ] 完成")));
    showWindow();
    // Grabs just the text view's area out of the whole card, so whatever the card paints over or
    // under the text is in the picture.
    const auto drawing = [](MemoCardView *card) {
        const MarkdownTextView *body = card->body()->textView();
        return card->grab(QRect(body->mapTo(card, QPoint(0, 0)), body->size())).toImage();
    };
    const MarkdownTextView *body = checked->body()->textView();
    const MarkdownBlockBox &item = body->bodyLayout().boxes().at(0);
    // The band runs from the start of the item's text to the right edge and is one line tall,
    // which leaves the checkbox out. Rounding outwards to whole pixels keeps its edge rows in.
    const QRect band = QRectF(item.textOrigin.x(), item.textOrigin.y(), body->width() - item.textOrigin.x(),
                              item.text->firstLineHeight())
                           .toAlignedRect();
    // The open item has the same words at the same place and no strike line, so its picture serves
    // as the comparison.
    EXPECT_GE(StrikeLineProbe::visibleShare(drawing(checked), drawing(open), band), 0.3);
}

// A card is laid out at the height it asks for at its width, as the feed lays it out: a
// memo without a body shows "空笔记" there, a line tall, below its audio rows and above
// its attachment grid.
TEST_F(MemoCardViewTest, AnEmptyBodyShowsItsPlaceholderAboveTheAttachments)
{
    MemoCardInputs inputs = inputsFor(1, QString());
    inputs.memo.setAttachments({QStringLiteral("a.png"), QStringLiteral("x.pdf"), QStringLiteral("v.m4a")});
    // Made without addCard so that the window's layout does not stretch it; the card gets exactly
    // the height it asked for at a width of 500.
    auto *card = new MemoCardView(inputs, &window, clock.scheduler());
    showWindow();
    card->setGeometry(0, 0, 500, card->heightForWidth(500));

    QWidget *placeholder = card->body()->placeholder();
    ASSERT_NE(placeholder, nullptr);
    auto *text = placeholder->findChild<PlainLabel *>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(placeholder->isVisibleTo(card));
    EXPECT_EQ(text->text(), QStringLiteral("空笔记"));
    EXPECT_GE(text->height(), text->fontMetrics().height());
    EXPECT_EQ(placeholder->height(), text->sizeHint().height()) << "one line of its font, no more";
    // The placeholder, the audio section and the grid are compared in the card's coordinates,
    // whatever widget each one sits in.
    const auto inCard = [card](const QWidget *widget) { return QRect(widget->mapTo(card, QPoint()), widget->size()); };
    ASSERT_TRUE(card->audioSection() && card->attachmentGrid());
    EXPECT_LT(inCard(card->audioSection()).bottom(), inCard(placeholder).top());
    EXPECT_LT(inCard(placeholder).bottom(), inCard(card->attachmentGrid()).top());
    EXPECT_GT(inCard(card->attachmentGrid()).height(), 0);
}

TEST_F(MemoCardViewTest, LabelsTakeTheColoursOfANewTheme)
{
    // The theme is shared by the whole process, so the test sets its starting point itself and
    // does not rely on what ran before.
    DS::Theme::store(DS::Theme::morning);
    MemoCardView *card = addCard(inputsFor(1, QString()));
    showWindow();
    auto *empty = card->body()->placeholder()->findChild<PlainLabel *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("空笔记"));
    EXPECT_EQ(empty->palette().color(QPalette::WindowText), DS::Colors::tertiaryText());

    DS::Theme::store(DS::Theme::ink);
    // Storing a theme changes what later lookups return, while labels already on screen take their
    // new colour when the change is announced.
    DSThemeChange::announce();
    // Compared with a palette built from the ink theme directly, so the check does not depend on
    // the stored theme.
    EXPECT_EQ(empty->palette().color(QPalette::WindowText), DS::Theme(DS::Theme::ink).palette().tertiaryText);
    // Puts the shared theme back for the tests that follow.
    DS::Theme::store(DS::Theme::morning);
}

// A paint device that keeps the height of the tallest shape or picture drawn on it.
class TallestShapeDevice : public QPaintDevice {
public:
    // QPaintDevice declares this function const but wants a pointer the painter can change, which
    // is why the engine member is mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    qreal tallest() const { return m_engine.tallest; }

protected:
    // Answers what QPainter and QWidget::render() ask of a device. The scale factor is 1, so
    // recorded heights are in the widget's own units; the scaled variant has to be that 1 in Qt's
    // fixed-point form.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight: return 4000;
        case PdmWidthMM:
        case PdmHeightMM: return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    struct Engine : QPaintEngine {
        // Claims all features, so that QPainter passes shapes on as they are and does not replace
        // them with emulated ones.
        Engine() : QPaintEngine(AllFeatures) {}
        // The painter would not start if this returned false.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        // Clips and transforms are ignored on purpose. A shape 40000 tall counts as 40000 even
        // when the clip lets only 300 rows of it through, which is exactly what the test wants to
        // notice.
        void updateState(const QPaintEngineState &) override {}
        void drawPath(const QPainterPath &path) override { keep(path.boundingRect()); }
        void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
        {
            keep(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
        }
        // The integer variants of rectangles and polygons need no override: QPaintEngine converts
        // them to floating point and calls these.
        void drawRects(const QRectF *rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                keep(rects[i]);
        }
        void drawPixmap(const QRectF &target, const QPixmap &, const QRectF &) override { keep(target); }
        Type type() const override { return User; }
        // Keeps the greatest height and ignores the width. It starts at 0, so a device nothing was
        // drawn on reports 0.
        void keep(const QRectF &drawn) { tallest = std::max(tallest, drawn.height()); }
        qreal tallest = 0;
    };
    mutable Engine m_engine;
};

TEST(MemoCardPaintTest, ATallCardDrawsItsShapeOnlyNearWhatIsExposed)
{
    // A card unfolded over a long body, far taller than any window, of which a band in the
    // middle is painted.
    ManualScheduler clock;
    MemoCardView card(inputsFor(1, longMemoBody()), nullptr, clock.scheduler());
    // Lets the card be laid out and rendered without a window appearing on the screen.
    card.setAttribute(Qt::WA_DontShowOnScreen);
    card.resize(520, 40000);
    TallestShapeDevice device;
    // The empty render flags leave out the child widgets and the window background, so only the
    // card's own painting is measured and not its long text.
    card.render(&device, QPoint(), QRegion(0, 20000, 520, 300), QWidget::RenderFlags());
    // Guards the next check, which would also pass if the card had drawn nothing.
    EXPECT_GT(device.tallest(), 0) << "the card drew its shape";
    // The limit lies between the 300 rows exposed and the 40000 of the card, which leaves room for
    // some overdraw around the band.
    EXPECT_LT(device.tallest(), 1000) << "nothing is drawn over the card's whole height";
}

// A card's outline and a code block's frame run down every row they span. Painted in
// translucent colours, Qt's painter would hand those rows to its pool threads and wait for them
// in every frame of a scroll.
TEST(MemoCardPaintTest, CardsAndCodeBlocksPaintWithoutWaitingForQtsPool)
{
    ManualScheduler clock;
    MemoCardView card(inputsFor(1, QStringLiteral("一行")), nullptr, clock.scheduler());
    CopyableCodeBlockView code(QStringLiteral("int main() {}\n").repeated(40), QStringLiteral("cpp"), 15,
                               clock.scheduler());
    // The list names its type because the two widgets have different classes and share only the
    // QWidget base.
    for (QWidget *widget : std::initializer_list<QWidget *>{&card, &code}) {
        SCOPED_TRACE(widget->metaObject()->className());
        widget->setAttribute(Qt::WA_DontShowOnScreen);
        widget->resize(520, 600);
        // A QImage is painted by Qt's raster engine, the one that can spread wide fills over pool
        // threads. Only whether the painting finishes is checked, not the pixels.
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_TRUE(finishesWithoutQtsPool([&] { widget->render(&image); }));
    }
}

} // namespace
