/*
 * Draws a memo card in four states under each theme, grabs every state as an image and checks one
 * pixel of the plain picture against the theme's card colour. The test builds the inputs and hands
 * them to shoot with a callback that brings the card into its state; the picture that comes back
 * goes to CardPictureWindow::save. Animated motions are ended by advancing a manual clock, so no
 * picture waits on real time. Each card lives in a window made for that one call, and only the
 * stored theme is shared between pictures.
 */
#include "DesignSystem/DS.h"
#include "Editor/Card/CardPictureWindow.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardSearchBar.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/Card/MemoCardView.h"
#include "support/ManualAnimationClock.h"
#include "support/ManualScheduler.h"

#include <QDialog>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The card in its states, both themes. With ZAVELO_CARD_SCREENSHOTS set to a folder, each
// picture is saved there as "card-<state>-<theme>.png".
class MemoCardScreenshotTest : public ::testing::Test {
protected:
    // The stored theme outlives the fixture, so it is set back to morning here, even when an
    // assertion ended the test early.
    ~MemoCardScreenshotTest() override { DS::Theme::store(DS::Theme::morning); }

    static MemoCardInputs inputs(const QString &body, const QStringList &tags)
    {
        MemoCardInputs in;
        in.date = QDate(2026, 5, 26);
        in.memo.seqNumber = 1;
        in.memo.time = QStringLiteral("14:03");
        in.memo.mood = 1;
        in.memo.pinned = true;
        in.memo.body = body;
        in.memo.tags = tags;
        in.seriesNumber = 12;
        // The callbacks are set but do nothing, so the memo stays as built; onEditInInput answers
        // false.
        in.callbacks.onUpdate = [](const Memo &) {};
        in.callbacks.onDelete = [] {};
        in.callbacks.onImportAttachment = [](const QString &) {};
        in.callbacks.onEditInInput = [](const Memo &) { return false; };
        in.callbacks.onTogglePin = [] {};
        in.callbacks.onToggleLock = [] {};
        in.callbacks.onShowHistory = [] {};
        in.aiConfig = AIConfig();
        in.ttsConfig = TTSConfig();
        in.displayConfig.linkDisplayMode = LinkDisplayMode::card;
        return in;
    }

    // The card alone in a window the colour of the feed, after `prepare`, with its "more" menu
    // open over it when `withMenu`.
    QImage shoot(const MemoCardInputs &in, const std::function<void(MemoCardView &)> &prepare, bool withMenu = false)
    {
        // The window and its card live only for this call. The QImage returned at the end is a
        // picture of its own and outlives them.
        CardPictureWindow shot(in, clock.scheduler());
        QWidget &window = shot.window;
        MemoCardView *card = shot.card;
        // The two presenters return empty dialogs owned by the parent they are given, in place of
        // real editor and chat windows.
        MemoCardPresenters presenters;
        presenters.focusEditor = [](const FocusEditorRequest &, QWidget *parent) { return new QDialog(parent); };
        presenters.rewriteChat = [](const RewriteChatRequest &, QWidget *parent) { return new QDialog(parent); };
        card->setPresenters(presenters);
        window.resize(CardPictureWindow::width, 200);
        window.show();
        window.activateWindow();
        // The platform activates a window some time after the request, so this waits before
        // prepare acts on the card.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        prepare(*card);
        // Every motion the preparation started (the hover toolbar coming in) at its end.
        animations.advance(std::chrono::seconds(1));
        // deleteLater only posts an event, and processEvents does not deliver it at this level.
        // Without this line, widgets dropped during the preparation could still take part in the
        // layout and the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The menu is painted into this same image, and whatever falls outside the image is lost,
        // hence the larger value when there is a menu.
        shot.fit(withMenu ? 300 : 0);
        QApplication::processEvents();
        // Opened once the window has its size: a window that changes its size closes its menus.
        if (withMenu)
            card->header()->toolbar()->openMoreMenu();
        QImage image = window.grab().toImage();
        if (withMenu) {
            QMenu *menu = card->header()->toolbar()->moreMenu();
            // EXPECT carries on after a failure, so the pointer is tested again before use; with
            // no menu the picture is returned without it.
            EXPECT_TRUE(menu && menu->isVisible());
            if (menu) {
                // The menu is a window of its own: drawn where it stands over the card.
                QPainter painter(&image);
                // A menu's position is in screen coordinates, the picture's in window coordinates.
                // With the window at (100, 50) and the menu at (130, 90), the menu is drawn at
                // (30, 40).
                painter.drawImage(window.mapFromGlobal(menu->pos()), menu->grab().toImage());
                menu->close();
            }
        }
        return image;
    }

    // shoot hands this scheduler to the card's window and does not advance it; only the animation
    // clock below is moved.
    ManualScheduler clock;
    ManualAnimationClock animations;
};

// Sends the enter event straight to the card, so the hover does not depend on where the real
// pointer is. sendEvent is synchronous: the card has handled the event when this returns.
void hover(MemoCardView &card)
{
    QEnterEvent enter(QPointF(5, 5), card.mapToGlobal(QPointF(5, 5)), card.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&card, &enter);
}

TEST_F(MemoCardScreenshotTest, BothThemesShowThePlainHoveredHiddenAndSearchedCard)
{
    const QString plainBody = QStringLiteral(
        "## 周末读书\n今天读完了 **《东京漫步》**，记下几句喜欢的话。#读书\n\n- 早起去公园\n- 下午写读书笔记\n\n"
        "资料：https://zh.wikipedia.org/wiki/东京");
    // The heading and fourteen numbered lines make a long card. The in-memo search word 咖啡 occurs
    // fifteen times in it, the feed's query 耶加雪菲 fourteen times.
    QString longBody = QStringLiteral("咖啡记录：");
    for (int line = 1; line <= 14; ++line)
        longBody += QStringLiteral("\n第 %1 杯咖啡：手冲耶加雪菲，花香明亮，酸度柔和，回甘很长。").arg(line);

    for (const DS::Theme theme : DS::Theme::allCases()) {
        // Stored before any card of this round is built. It must stay stored until the colour
        // check at the end, because cardBackground() takes no theme and answers for the stored
        // one.
        DS::Theme::store(theme);
        const QString name = theme.rawValue();

        const QImage plain =
            shoot(inputs(plainBody, {QStringLiteral("读书"), QStringLiteral("生活/周末")}), [](MemoCardView &) {});
        CardPictureWindow::save(plain, QStringLiteral("card-plain-%1.png").arg(name));

        const QImage hovered = shoot(
            inputs(plainBody, {QStringLiteral("读书")}), [](MemoCardView &card) { hover(card); }, true);
        CardPictureWindow::save(hovered, QStringLiteral("card-hovered-menu-%1.png").arg(name));

        // These inputs differ from the hovered card's only by the underscore tag.
        const QImage hidden =
            shoot(inputs(plainBody, {QStringLiteral("读书"), QStringLiteral("_hidden")}), [](MemoCardView &) {});
        CardPictureWindow::save(hidden, QStringLiteral("card-hidden-%1.png").arg(name));

        // Two searches meet in this picture: the feed's query with its marked snippet, and a
        // search inside the memo for another word.
        MemoCardInputs searched = inputs(longBody, {QStringLiteral("咖啡")});
        searched.searchQuery = QStringLiteral("耶加雪菲");
        searched.searchSnippet = QStringLiteral("第 1 杯咖啡：手冲>>>耶加雪菲<<<，花香明亮");
        const QImage search = shoot(searched, [](MemoCardView &card) {
            // The search is triggered before its field is filled. setText does not emit
            // textEdited, as real typing would, so the query is also given to the model directly.
            card.model().trigger(MemoCardAction::memoSearch);
            card.searchBar()->field()->setText(QStringLiteral("咖啡"));
            card.model().setMemoSearchQuery(QStringLiteral("咖啡"));
        });
        CardPictureWindow::save(search, QStringLiteral("card-search-%1.png").arg(name));

        // The card's background is the theme's card colour.
        EXPECT_EQ(plain.pixelColor(40, 80).name(), DS::Colors::cardBackground().name());
    }
}

} // namespace
