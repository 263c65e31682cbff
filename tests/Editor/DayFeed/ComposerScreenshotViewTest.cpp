/*
 * Draws the composer in a few typical states and grabs each as an image, with a handful of checks
 * on the way. Every test loops over the themes, and each turn has to keep its order: SetUp(),
 * build(), drive the model or the widgets, let the work and motions finish, grab, takeDown().
 * Timers, the assistant's answers and, in most tests, the animations are moved on by hand, so that
 * a picture shows a finished state and not a moment on the way there.
 */
#include "ComposerViewFixture.h"
#include "DesignSystem/DS.h"
#include "DesignSystem/DSButton.h"
#include "Editor/DayFeed/ComposerAIPopover.h"
#include "Editor/DayFeed/ComposerResizeDivider.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/PendingAttachmentsBar.h"
#include "Editor/TextViews/PastedImageReader.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "support/ManualAnimationClock.h"
#include "support/RoundedWindows.h"

#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The composer in its states, both themes, above a strip of the feed's background. With
// ZAVELO_COMPOSER_SCREENSHOTS set to a folder, each picture is saved there as
// "composer-<state>-<theme>.png".
class ComposerScreenshotViewTest : public ComposerViewTest {
protected:
    QWidget *feed = nullptr;

    // With the variable unset or empty nothing is written and the test still runs its other
    // checks. A folder that can't be written to fails the test, but the assertion returns only
    // from this helper, so the caller still goes on to takeDown().
    static void save(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("ZAVELO_COMPOSER_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }

    static QString themeName(DS::Theme theme) { return theme.rawValue(); }

    // The composer over a feed strip, laid out as the feed column does.
    void build(DS::Theme theme)
    {
        // Stored before anything is built, so that the view and the strip's colour below are made
        // with this theme in force.
        DS::Theme::store(theme);
        shownView();
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(view);
        feed = new QWidget(&window);
        // A plain child widget paints its palette's Window colour only with this on.
        feed->setAutoFillBackground(true);
        QPalette colors = feed->palette();
        colors.setColor(QPalette::Window, DS::Colors::appBackground());
        feed->setPalette(colors);
        // The stretch gives the strip the height the composer leaves over.
        column->addWidget(feed, 1);
        window.resize(720, 520);
        // The same 520 as the window's height above; change the two together.
        view->setContainerHeight(520);
        window.activateWindow();
        QCoreApplication::processEvents();
    }

    // The composer and the feed strip out of the window again, for the next theme's build().
    void takeDown()
    {
        // The layout has to go as well: a widget that still has one does not accept the new layout
        // that the next build() makes. The view and strip are deleted first, which takes them out
        // of it.
        delete view;
        view = nullptr;
        delete feed;
        delete window.layout();
    }

    // The typing's pause run out, the view's work delivered and every motion at its end.
    void settleAll(ManualAnimationClock &motions)
    {
        // The order matters: the timers release work, and delivering that work can start motions,
        // so the animation clock moves last. Moved earlier, it would leave those motions at their
        // first frame.
        timers.advance(1s);
        settleView();
        motions.advance(1s);
    }

    void picture(const QString &name, QSize size, QColor color)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        QPainter painter(&image);
        // A darker band over the lowest third. For a height of 480 it starts at y = 320 and,
        // having the full image size, reaches to 800; the painter clips it at the image's edge.
        painter.fillRect(QRect(QPoint(0, size.height() * 2 / 3), size), color.darker(140));
        painter.end();
        root.write(StorageTestKit::dayRelative(clock.now().date(), name), *PastedImageReader::pngData(image));
    }

    void addAttachments()
    {
        // The two images are written into the day's folder first, so that the names adopted below
        // have files behind them.
        picture(QStringLiteral("A1B2C3D4.png"), {640, 480}, QColor(0x7a, 0xa6, 0xc2));
        picture(QStringLiteral("B2C3D4E5.jpg"), {480, 640}, QColor(0xe0, 0xa4, 0x6a));
        // The attach button's click below takes its files from here, so this must be set before
        // it.
        picked = {QUrl::fromLocalFile(outsideFile(QStringLiteral("季度报告.pdf"))),
                  QUrl::fromLocalFile(outsideFile(QStringLiteral("晨间散步.m4a")))};
        for (const QString &name : {QStringLiteral("A1B2C3D4.png"), QStringLiteral("B2C3D4E5.jpg")})
            composer->adoptAttachment({name, name});
        view->toolbar()->attachButton()->click();
        settleView();
    }
};

TEST_F(ComposerScreenshotViewTest, ToolbarAndTiles)
{
    // The send button's pop and the tiles' arrival are pictured where they end, as in the
    // other pictures.
    ManualAnimationClock motions;
    for (DS::Theme theme : DS::Theme::allCases()) {
        // Runs for each theme on top of the call gtest makes before the test body, which is why
        // takeDown() has to leave the window empty at the end of each turn.
        SetUp();
        build(theme);
        composer->setInputText(QStringLiteral("今天去了 **湖边**，风很大。\n#散步 记下几张照片"));
        addAttachments();
        // The count is made on the worker once the typing has paused.
        settleAll(motions);
        // Two adopted images and two files from the attach button.
        EXPECT_EQ(view->attachmentsBar()->tiles().size(), 4);
        save(window.grab().toImage(), QStringLiteral("composer-toolbar-tiles-%1.png").arg(themeName(theme)));
        takeDown();
    }
}

TEST_F(ComposerScreenshotViewTest, EditBannerWithKeptTextAndLines)
{
    ManualAnimationClock motions;
    for (DS::Theme theme : DS::Theme::allCases()) {
        SetUp();
        const QDate day(2026, 5, 26);
        const Memo memo = put(day, 3, QStringLiteral("周二的读书笔记：第三章讲的是习惯的回路。"));
        build(theme);
        ASSERT_TRUE(editInComposer(memo, day));
        settleComposer();
        composer->setInputText(QStringLiteral("周二的读书笔记：第三章讲习惯的回路——提示、惯常行为、奖赏。"));
        composer->performAI(ComposerAIAction::polish);
        // Answers the request performAI() has just made. The text typed above becomes the kept
        // original, so the toggle comes only after this has settled.
        assistant.answer(QStringLiteral("读书笔记（周二）：第三章讨论习惯回路的三个环节——提示、惯常行为与奖赏。"));
        settleComposer();
        composer->toggleOriginalText();
        // Put straight into the model: no recording or transcription runs here.
        composer->setAiError(QStringLiteral("录音已保存，已完成 3/5 段转写"));
        settleAll(motions);
        save(window.grab().toImage(), QStringLiteral("composer-edit-banner-%1.png").arg(themeName(theme)));
        takeDown();
    }
}

TEST_F(ComposerScreenshotViewTest, ReturnedEditBesideAHeldNewMemo)
{
    ManualAnimationClock motions;
    for (DS::Theme theme : DS::Theme::allCases()) {
        SetUp();
        const QDate day = clock.now().date().addDays(-1);
        build(theme);
        // Leaves the edit in the composer and the new memo in a held row beside it, so one picture
        // shows both.
        editAndNewMemoComeBack(put(day, 1, QStringLiteral("昨天的读书笔记")), day,
                               QStringLiteral("昨天的读书笔记：补上第三章的摘录。"),
                               QStringLiteral("晚上去湖边散步，风很大，记下几张照片的位置和光线。"));
        settleAll(motions);
        save(window.grab().toImage(), QStringLiteral("composer-held-send-%1.png").arg(themeName(theme)));
        takeDown();
    }
}

TEST_F(ComposerScreenshotViewTest, AIPopover)
{
    for (DS::Theme theme : DS::Theme::allCases()) {
        SetUp();
        build(theme);
        composer->setInputText(QStringLiteral("周末计划：整理书架，去市场买菜，晚上看一部老电影。"));
        composer->setAiError(QStringLiteral("请求超时，请检查网络后重试"));
        // The composer takes its height for the text (a few layout passes) before the panel
        // opens below its toolbar.
        for (int pass = 0; pass < 4; ++pass)
            QCoreApplication::processEvents();
        view->toolbar()->aiButton()->click();
        ComposerAIPopover *popover = view->toolbar()->aiPopover();
        ASSERT_NE(popover, nullptr);
        popover->setError(QStringLiteral("请求超时，请检查网络后重试"));
        QCoreApplication::processEvents();
        // The panel is a window of its own that reaches below the composer's window.
        const QRect panel(window.mapFromGlobal(popover->mapToGlobal(QPoint(0, 0))), popover->size());
        // The canvas grows only as far as the panel needs, plus 12 below it: a panel ending at y =
        // 600 makes it 612 high, one ending at 400 leaves it at the window's 520. The painting
        // starts at the window's origin, so the panel must not begin left of it or above it.
        const QRect canvas = window.rect().united(panel.adjusted(0, 0, 0, 12));
        // Sized in device pixels, then given the ratio so that the painter works in the window's
        // coordinates: at a ratio of 2, 720 by 612 becomes 1440 by 1224.
        QImage shot(canvas.size() * window.devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(window.devicePixelRatioF());
        shot.fill(DS::Colors::appBackground());
        QPainter painter(&shot);
        // The window's grab does not contain the panel, so the panel is drawn over it afterwards.
        painter.drawPixmap(QPoint(0, 0), window.grab());
        RoundedWindows::drawAsShown(painter, panel.topLeft(), *popover);
        painter.end();
        save(shot, QStringLiteral("composer-ai-popover-%1.png").arg(themeName(theme)));
        // Closed while the toolbar it came from still exists, as takeDown() deletes the view.
        popover->close();
        takeDown();
    }
}

TEST_F(ComposerScreenshotViewTest, DividerDrag)
{
    ManualAnimationClock motions;
    for (DS::Theme theme : DS::Theme::allCases()) {
        SetUp();
        build(theme);
        composer->setInputText(QStringLiteral("拖动下边缘调整输入框高度"));
        settleAll(motions);
        // Applies any pending layout now, so that the divider does not move between the press and
        // the mapped positions below.
        window.layout()->activate();
        ComposerResizeDivider *divider = view->divider();
        const QPoint middle = divider->rect().center();
        QTest::mousePress(divider, Qt::LeftButton, {}, middle);
        // Built by hand to carry the left button as held during the move, 60 pixels below the
        // press. sendEvent() delivers it at once, so the preview can be read on return.
        QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(0, 60)),
                         QPointF(divider->mapTo(divider->window(), middle + QPoint(0, 60))),
                         QPointF(divider->mapToGlobal(middle + QPoint(0, 60))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(divider, &move);
        EXPECT_EQ(divider->preview()->badgeText(), QStringLiteral("约 12 行"));
        // Brings the preview's motion to its end while the button is still down, so the grab shows
        // the drag itself.
        motions.advance(1s);
        save(window.grab().toImage(), QStringLiteral("composer-divider-drag-%1.png").arg(themeName(theme)));
        // Released where the move ended, so the drag is over before the divider is deleted with
        // the view.
        QTest::mouseRelease(divider, Qt::LeftButton, {}, middle + QPoint(0, 60));
        takeDown();
    }
}

} // namespace
