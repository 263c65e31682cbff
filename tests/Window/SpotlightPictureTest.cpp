#include "Browser/Sidebar/SidebarEntryRow.h"
#include "Core/Ui/VirtualRowArea.h"
#include "Core/Ui/WindowFirstShow.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSFocusRing.h"
#include "DesignSystem/DSKeyboardRules.h"
#include "DesignSystem/DSTransitionOverlay.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedController.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/DayFeed/DayHeaderView.h"
#include "Editor/DayFeed/FeedScrollTargets.h"
#include "Editor/DayFeed/MemoFeedView.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Editor/ViewModel/DayViewModel.h"
#include "Window/ContentView.h"
#include "Settings/SettingsSheet.h"
#include "Window/MainWindowController.h"
#include "Window/SearchFieldKit.h"
#include "Window/SpotlightLayer.h"
#include "Window/SpotlightRow.h"
#include "Window/SpotlightSearchModel.h"
#include "Window/SpotlightSearchView.h"
#include "Window/TitlebarLeadingControls.h"
#include "Window/ToolbarSearchField.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/ManualAnimationClock.h"
#include "support/PaintTimeChanges.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegion>
#include <QRgb>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QWindow>
#include <array>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

using namespace std::chrono_literals;

namespace {

// The search palette over the real window, driven as a user drives it: clicks routed by the
// window to what lies under the pointer, keys typed into whatever holds the focus, and every
// animation on the test's clock. After each step the window's picture is checked against the
// live widgets.
class SpotlightPictureTest : public WindowEndToEndTest {
protected:
    void SetUp() override
    {
        StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("今天的 #旅行 计划")));
        StorageTestKit::put(root, today, StorageTestKit::memo(2, QStringLiteral("写完了周报的第一部分")));
        StorageTestKit::put(root, today.addDays(-1), StorageTestKit::memo(1, QStringLiteral("昨天的 #旅行 回顾")));
        for (int seq = 1; seq <= 4; ++seq)
            StorageTestKit::put(root, today.addDays(-2), StorageTestKit::memo(seq, QStringLiteral("读书 第 %1 章").arg(seq)));
        StorageTestKit::put(root, today.addDays(-2), StorageTestKit::memo(5, QStringLiteral("东京 行程")));
        ASSERT_NO_FATAL_FAILURE(showWindow());
        waitUntil([this] { return feed() && feed()->composer() && feed()->composer()->isVisible(); }, "the composer");
        waitUntil([this] { return shownCard(2) != nullptr; }, "the cards");
        // From here on, every animation waits for the test's clock.
        clock = std::make_unique<ManualAnimationClock>();
        clock->advance(2s);
        paintTimeChanges.clear();
    }
    void TearDown() override { clock.reset(); }

    ContentView *content() { return window().content(); }
    SpotlightLayer *layer() { return content()->spotlightLayer(); }
    SpotlightSearchView *panel() { return layer() ? layer()->panel() : nullptr; }
    DayFeedView *feed() { return window().findChild<DayFeedView *>(); }
    QTextEdit *composer() { return feed()->composer()->editor(); }
    bool paletteUp() { return layer() && layer()->isVisible(); }
    QWidget *magnifier() { return window().findChild<TitlebarLeadingControls *>()->searchButton(); }
    QWidget *sidebarRow(const QString &title)
    {
        for (SidebarEntryRow *row : window().findChildren<SidebarEntryRow *>())
            if (row->title() == title && row->isVisible())
                return row;
        return nullptr;
    }
    QWidget *allNotes()
    {
        for (QWidget *widget : window().findChildren<QWidget *>())
            if (widget->accessibleName() == QLatin1String("zavelo.sidebar.allNotes"))
                return widget;
        return nullptr;
    }
    // A day's 浏览 (or 退出浏览) the feed shows whole; none while no day shows one.
    QWidget *browseButton()
    {
        for (DayHeaderView *header : window().findChildren<DayHeaderView *>()) {
            QWidget *button = header->browseButton();
            if (button->isVisible() && button->visibleRegion() == QRegion(button->rect()))
                return button;
        }
        return nullptr;
    }

    // A click where the user clicks: the window hands it to what lies there.
    void clickAt(QWidget *widget, QPoint at)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(window().windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window(), at));
        QCoreApplication::processEvents();
    }
    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        clickAt(widget, widget->rect().center());
    }
    QWidget *typedInto() { return QApplication::focusWidget() ? QApplication::focusWidget() : &window(); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(typedInto(), key, modifiers);
        QCoreApplication::processEvents();
    }
    void type(const QString &text)
    {
        // The toolbar's search answers a moment later: the next step waits for it.
        m_awaitToolbar = typedInto() == window().searchField()->field();
        for (const QChar letter : text)
            QTest::sendKeyEvent(QTest::Click, typedInto(), Qt::Key_unknown, QString(letter), {});
        QCoreApplication::processEvents();
    }

    // Waits for what a step set off beyond the test's clock: the palette's answer, the toolbar
    // search's timeline, a load, and the feed bringing a chosen memo into view. So a run
    // always goes through the same states, and no later step meets an answer on its way.
    void settle()
    {
        QCoreApplication::processEvents();
        DayViewModel &model = app->viewModel();
        waitUntil(
            [&] {
                const QString toolbarQuery = SearchFieldKit::normalisedQuery(window().searchField()->field()->text());
                const bool toolbarDone = !m_awaitToolbar || toolbarQuery.isEmpty()
                    || model.activeSearchQuery() == std::optional<QString>(toolbarQuery);
                const FeedScrollTargets &targets = feed()->controller().scrollTargets();
                const bool targetShown = !feed()->isVisible() || !targets.externalTargetKey()
                    || targets.newlyInsertedKey() == targets.externalTargetKey() || !m_awaitTarget;
                return (!panel() || !panel()->model()->awaitsAnswer()) && toolbarDone && targetShown
                    && !model.isLoadingTimeline() && !model.isLoadingTrash();
            },
            "the step's answers");
        m_awaitTarget = false;
        m_awaitToolbar = false;
        QCoreApplication::processEvents();
    }
    // The feed will bring the chosen memo into view (after a pick, or as it comes back).
    void awaitTarget() { m_awaitTarget = true; }

    // Two pictures alike but for the rounding of blended pixels, which differs by a level
    // between a paint clipped to what changed and one of the whole window.
    static bool sameLook(const QImage &a, const QImage &b)
    {
        const QImage left = a.convertToFormat(QImage::Format_RGB32);
        const QImage right = b.convertToFormat(QImage::Format_RGB32);
        if (left.size() != right.size())
            return false;
        for (int y = 0; y < left.height(); ++y)
            for (int x = 0; x < left.width(); ++x) {
                const QRgb p = left.pixel(x, y);
                const QRgb q = right.pixel(x, y);
                if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2
                    || std::abs(qBlue(p) - qBlue(q)) > 2)
                    return false;
            }
        return true;
    }

    // Whether the screen shows `part` of `widget` (the whole widget for a null one) as the
    // widget draws it now, once the window has drawn what it was asked to. An answer from
    // another thread (the composer's count) that lands while the screen is read shows at the
    // next paint: the screen is read again before it counts as behind.
    bool screenShows(QWidget &widget, QRect part = QRect())
    {
        if (part.isNull())
            part = widget.rect();
        const QRect onWindow(widget.mapTo(&window(), part.topLeft()), part.size());
        for (int read = 0; read < 3; ++read) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            const QImage screen = window().screen()->grabWindow(window().winId()).toImage();
            if (sameLook(screen.copy(onWindow), widget.grab(part).toImage()))
                return true;
        }
        return false;
    }

    // What the screen shows of the palette, after `trace`: the window as it is now while the
    // palette comes or goes, the panel as it is while it stands still, the feed once it has
    // gone; no picture left once its animation is over; and no widget moved, raised, added or
    // taken away in the middle of a paint on the way.
    void expectPictureOfThePalette(const std::string &trace)
    {
        SCOPED_TRACE(trace);
        QCoreApplication::processEvents();
        bool moving = false;
        for (DSTransitionOverlay *overlay : window().findChildren<DSTransitionOverlay *>()) {
            if (!overlay->isVisible())
                continue;
            moving = true;
            EXPECT_TRUE(clock->isAnimating() && overlay->progress() < 1.0) << "a picture outlives its animation";
        }
        if (moving) {
            EXPECT_TRUE(screenShows(window())) << "the screen shows the palette coming or going as it is now";
        } else if (paletteUp()) {
            ASSERT_NE(panel(), nullptr);
            EXPECT_TRUE(screenShows(*panel(), panel()->rect().adjusted(12, 12, -12, -12)))
                << "the screen shows the panel with its query " << panel()->queryField()->text().toStdString();
            // Once the window's widgets have windows of their own, so has the panel: one with an
            // alpha channel is never shown by an X server without a compositor.
            const QWindow *own = panel()->windowHandle();
            EXPECT_FALSE(own && own->requestedFormat().hasAlpha()) << "the panel's window asks for an alpha channel";
        } else {
            for (SpotlightSearchView *gone : window().findChildren<SpotlightSearchView *>())
                EXPECT_FALSE(gone->isVisible());
            if (feed()->isVisible()) {
                EXPECT_TRUE(screenShows(*feed())) << "nothing lies over the feed";
            }
        }
        EXPECT_EQ(paintTimeChanges.seen(), QStringList()) << "widgets changed while the window painted";
        paintTimeChanges.clear();
    }

    // Once the palette has gone, the feed takes clicks where they are aimed: the caret into the
    // composer, 浏览 into browse mode (and out again).
    void expectTheFeedTakesClicks(const std::string &trace)
    {
        SCOPED_TRACE(trace);
        clickAt(composer(), QPoint(12, composer()->height() / 2));
        EXPECT_EQ(QApplication::focusWidget(), composer()) << "the caret in the composer";
        QWidget *browse = browseButton();
        if (!browse)
            return;
        click(browse);
        clock->advanceLaidOut(400ms);
        EXPECT_TRUE(feed()->controller().isBrowseMode()) << "浏览 entered browse mode";
        // Back to writing for the steps that follow, as the user would leave it.
        if (QWidget *leave = browseButton())
            click(leave);
        else
            feed()->controller().toggleBrowseMode();
        clock->advanceLaidOut(400ms);
        EXPECT_FALSE(feed()->controller().isBrowseMode());
    }

    std::unique_ptr<ManualAnimationClock> clock;
    PaintTimeChanges paintTimeChanges;
    bool m_awaitTarget = false;
    bool m_awaitToolbar = false;
};

// A quick user, each step while the last one still moves: the magnifier, the toolbar's
// search field, a letter there, Escape twice, the magnifier again, a tag query, Tab to its
// clear button and Space. Every picture the window shows on the way is the palette as it is,
// and every later opening shows the palette anew.
TEST_F(SpotlightPictureTest, AQuickRoundThroughTheToolbarSearchShowsThePaletteAsItIs)
{
    click(composer());
    type(QStringLiteral("aq bbbb"));
    std::string trace;
    const auto step = [&](const char *what, const std::function<void()> &act) {
        trace += std::string(what) + " ";
        act();
        clock->advance(40ms);
        settle();
        expectPictureOfThePalette(trace);
    };
    for (int round = 0; round < 2; ++round) {
        step("magnifier", [&] { click(magnifier()); });
        step("toolbar search", [&] { click(window().searchField()->field()); });
        step("I", [&] { type(QStringLiteral("I")); });
        step("Escape", [&] { key(Qt::Key_Escape); });
        step("Escape", [&] { key(Qt::Key_Escape); });
        step("magnifier", [&] { click(magnifier()); });
        step("#旅", [&] { type(QStringLiteral("#旅")); });
        step("Tab", [&] { key(Qt::Key_Tab); });
        step("Space", [&] { key(Qt::Key_Space); });
        EXPECT_TRUE(panel() && panel()->queryField()->text().isEmpty());
        step("Escape", [&] { key(Qt::Key_Escape); });
        clock->advance(1s);
        expectPictureOfThePalette(trace + "at rest");
        expectTheFeedTakesClicks(trace);
    }
}

// A long round of the palette's keys and quick toggles, after what a session brings between
// two openings (an alert closed with Return, a card's sheet, the settings gone through by
// keys): each opening reaches the screen, the panel growing in and then standing still as it
// is, and Return on a query opens the memo it found.
TEST_F(SpotlightPictureTest, EveryOpeningReachesTheScreenAfterALongRound)
{
    const struct {
        const char *before;
        std::function<void()> act;
    } sessions[] = {
        {"nothing", [] {}},
        {"a failure alert closed with Return",
         [this] {
             app->viewModel().reportError(QStringLiteral("朗读失败"));
             QMessageBox *alert = nullptr;
             waitUntil(
                 [&] {
                     alert = window().findChild<QMessageBox *>();
                     return alert && alert->isVisible() && alert->isActiveWindow();
                 },
                 "the alert");
             clock->advance(1s);
             key(Qt::Key_Return);
             waitUntil([this] { return !window().findChild<QMessageBox *>(); }, "the alert closes");
         }},
        {"a card's sheet opened and closed",
         [this] {
             // Shown as every card's sheet is, which gives the window's own widgets windows of
             // their own, and the focus ring carries that on to the widgets it passes through.
             auto *sheet = new QDialog(&window());
             sheet->setAttribute(Qt::WA_DeleteOnClose);
             WindowFirstShow::open(sheet);
             waitUntil([sheet] { return sheet->isVisible(); }, "the sheet");
             sheet->reject();
         }},
        {"a keyboard round of the settings",
         [this] {
             SettingsSheet *sheet = openSettingsSheet();
             ASSERT_NE(sheet, nullptr);
             for (int tab = 0; tab < 6; ++tab)
                 key(Qt::Key_Tab);
             key(Qt::Key_Escape);
             waitUntil([this] { return !window().scene().isSettingsShown(); }, "the sheet closes");
         }},
    };
    for (const auto &session : sessions) {
        SCOPED_TRACE(session.before);
        session.act();
        clock->advance(1s);
        settle();
        // The window the sheet or alert left is active again, as a window manager makes it.
        window().activateWindow();
        waitUntil([this] { return window().isActiveWindow(); }, "the window is active");
        // The keys on the feed, as a click on it leaves them: a text field would take Ctrl+K.
        feed()->feed()->area()->setFocus(Qt::MouseFocusReason);
        std::string trace;
        const auto step = [&](const std::string &what, const std::function<void()> &act) {
            trace += what + " ";
            act();
            clock->advance(40ms);
            settle();
            expectPictureOfThePalette(trace);
        };
        const auto toggle = [&] { key(Qt::Key_K, Qt::ControlModifier); };
        step("Ctrl+K", toggle);
        step("读书", [&] { type(QStringLiteral("读书")); });
        for (int tab = 0; tab < 5; ++tab)
            step("Tab", [&] { key(Qt::Key_Tab); });
        step("k", [&] { type(QStringLiteral("k")); });
        for (int back = 0; back < 4; ++back)
            step("Shift+Tab", [&] { key(Qt::Key_Backtab, Qt::ShiftModifier); });
        step("Escape", [&] { key(Qt::Key_Escape); });
        for (int quick = 0; quick < 7; ++quick)
            step("Ctrl+K", toggle);
        ASSERT_TRUE(paletteUp());
        clock->advance(1s);
        expectPictureOfThePalette(trace + "at rest");
        step("东京", [&] { type(QStringLiteral("东京")); });
        ASSERT_EQ(panel()->rows().size(), 1);
        const SearchIndex::SearchResult found = panel()->model()->results().at(0);
        awaitTarget();
        step("Return", [&] { key(Qt::Key_Return); });
        EXPECT_FALSE(paletteUp());
        EXPECT_EQ(app->viewModel().selectedDate(), found.date) << "Return opened the memo found";
        clock->advance(1s);
        expectPictureOfThePalette(trace + "at rest");
        if (HasFailure())
            return;
    }
}

// Asked for while the trash or the month overview shows, the palette comes with the feed:
// at once, its query field taking the keys and keeping them when the feed, come back to a
// memo chosen in the overview, brings it into view; Escape closes it and leaves nothing over
// the feed.
TEST_F(SpotlightPictureTest, APaletteAskedForOverAnotherPageComesWithTheFeed)
{
    const struct {
        const char *page;
        bool byMagnifier;
        bool backByAMemo;
    } ways[] = {
        {"回收站", true, false},
        {"本月俯瞰", false, true},
        {"本月俯瞰", true, false},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.page);
        click(composer());
        type(QStringLiteral("aq bbbb"));
        click(sidebarRow(QString::fromUtf8(way.page)));
        clock->advance(300ms);
        settle();
        if (way.byMagnifier)
            click(magnifier());
        else
            key(Qt::Key_K, Qt::ControlModifier);
        clock->advance(50ms);
        ASSERT_FALSE(paletteUp());
        if (way.backByAMemo) {
            awaitTarget();
            content()->controller().selectMemoInOverview(today, 1);
        } else {
            click(allNotes());
        }
        ASSERT_TRUE(paletteUp());
        expectPictureOfThePalette("back to the feed");
        settle();
        clock->advance(300ms);
        expectPictureOfThePalette("the feed settled");
        EXPECT_TRUE(panel()->isAncestorOf(QApplication::focusWidget())) << "the keys stay in the palette";
        type(QStringLiteral("的"));
        EXPECT_EQ(panel()->queryField()->text(), QStringLiteral("的"));
        key(Qt::Key_Escape);
        clock->advance(1s);
        expectPictureOfThePalette("closed");
        expectTheFeedTakesClicks("closed");
        composer()->clear();
    }
}

// A click on the backdrop gives the keys to what lies beneath it, also when the user had put
// them outside the palette meanwhile (the sidebar, the toolbar's search field).
TEST_F(SpotlightPictureTest, ABackdropClickGivesTheKeysToWhatLiesBeneath)
{
    const struct {
        const char *where;
        std::function<QWidget *()> target;
    } places[] = {
        {"the sidebar", [this] { return sidebarRow(QStringLiteral("回收站"))->parentWidget(); }},
        {"the toolbar's search field", [this] { return window().searchField()->field(); }},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.where);
        click(magnifier());
        clock->advance(1s);
        clickAt(place.target(), QPoint(4, 4));
        ASSERT_TRUE(paletteUp());
        ASSERT_FALSE(panel()->isAncestorOf(QApplication::focusWidget()));
        const QPoint overComposer =
            layer()->mapFromGlobal(composer()->mapToGlobal(QPoint(12, composer()->height() / 2)));
        ASSERT_FALSE(panel()->geometry().contains(overComposer));
        clickAt(layer(), overComposer);
        EXPECT_FALSE(paletteUp());
        EXPECT_EQ(QApplication::focusWidget(), composer());
        type(QStringLiteral("w"));
        EXPECT_EQ(composer()->toPlainText(), QStringLiteral("w"));
        composer()->clear();
        clock->advance(1s);
    }
}

// A row Tab reaches is the selection, drawn as selected, with its focus ring whole: Return
// opens the memo the row shows. The clear button's ring goes as Tab leaves it.
TEST_F(SpotlightPictureTest, TheRowTabReachesIsTheSelectionAndShowsItsWholeRing)
{
    click(magnifier());
    clock->advance(1s);
    type(QStringLiteral("的"));
    settle();
    ASSERT_EQ(panel()->rows().size(), 3);
    // The ring's marks by the four sides of a control: what the window shows with the ring
    // and without it.
    const auto mark = [this](QWidget &control) {
        const QRect box(control.mapTo(&window(), QPoint(-6, -6)), control.size() + QSize(12, 12));
        DSFocusRing *ring = DSKeyboardRules::ring();
        const QImage on = window().grab(box).toImage();
        ring->hide();
        const QImage off = window().grab(box).toImage();
        ring->show();
        int left = 0, right = 0, top = 0, bottom = 0;
        for (int y = 0; y < on.height(); ++y)
            for (int x = 0; x < on.width(); ++x)
                if (on.pixel(x, y) != off.pixel(x, y)) {
                    left += x < on.width() / 4;
                    right += x > on.width() * 3 / 4;
                    top += y < on.height() / 4;
                    bottom += y > on.height() * 3 / 4;
                }
        return std::array<int, 4>{left, right, top, bottom};
    };
    key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), panel()->clearButton());
    DSButton *clear = panel()->clearButton();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        key(Qt::Key_Tab);
        SpotlightRow *reached = panel()->rows().at(row);
        ASSERT_EQ(QApplication::focusWidget(), reached);
        EXPECT_EQ(panel()->model()->selection(), row);
        EXPECT_TRUE(reached->isSelected());
        for (const int side : mark(*reached))
            EXPECT_GT(side, 20) << "a side of the ring is missing";
        // What the screen shows by the clear button is what it paints now: no ring left there.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QRect box(clear->mapTo(&window(), QPoint(-6, -6)), clear->size() + QSize(12, 12));
        const QImage onScreen = window().screen()->grabWindow(window().winId()).toImage().copy(box);
        EXPECT_TRUE(onScreen.convertToFormat(QImage::Format_RGB32)
                    == window().grab(box).toImage().convertToFormat(QImage::Format_RGB32))
            << "the clear button's ring stays";
    }
    const SearchIndex::SearchResult second = panel()->model()->results().at(1);
    key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), panel()->rows().at(2)) << "the keys move with the selection";
    key(Qt::Key_Up);
    key(Qt::Key_Return);
    EXPECT_FALSE(paletteUp());
    EXPECT_TRUE(content()->controller().targetMemoKey().value_or(QString()).endsWith(
        QStringLiteral("_%1").arg(second.seqNumber)));
    EXPECT_EQ(app->viewModel().selectedDate(), second.date);
}

// Random steps from a fixed seed: the palette opened by the magnifier, by Ctrl+K and from
// another page, typing, Tab, Space, Escape, clicks on the backdrop, the composer, the
// toolbar's search field and the sidebar, and page switches, each followed by a random time
// on the clock. After every step the window shows the palette as it is, and no picture left
// over; each time it closes, the feed takes its clicks.
TEST_F(SpotlightPictureTest, RandomStepsAlwaysShowThePaletteAsItIs)
{
    std::mt19937 random(20261217);
    const auto pick = [&](int count) { return int(random() % unsigned(count)); };
    const QString typed[] = {QStringLiteral("的"), QStringLiteral("#旅"), QStringLiteral("I")};
    const int pauses[] = {0, 16, 60, 150, 400};
    const auto openSomehow = [&] {
        if (pick(2))
            click(magnifier());
        else
            key(Qt::Key_K, Qt::ControlModifier);
    };
    const auto visitAPage = [&](bool askOnTheWay) {
        click(sidebarRow(pick(2) ? QStringLiteral("回收站") : QStringLiteral("本月俯瞰")));
        clock->advance(std::chrono::milliseconds(pauses[pick(5)]));
        settle();
        if (askOnTheWay)
            openSomehow();
        awaitTarget();
        click(allNotes());
    };
    std::string trace;
    for (int step = 0; step < 80; ++step) {
        const bool wasUp = paletteUp();
        switch (pick(11)) {
        case 0: trace += "open "; openSomehow(); break;
        case 1: trace += "fromAnotherPage "; visitAPage(true); break;
        case 2: trace += "pageSwitch "; visitAPage(false); break;
        case 3: {
            const QString text = typed[pick(3)];
            trace += "type" + text.toStdString() + " ";
            type(text);
            break;
        }
        case 4: trace += "Tab "; key(Qt::Key_Tab); break;
        case 5:
            trace += "Space ";
            awaitTarget();
            key(Qt::Key_Space);
            break;
        case 6: trace += "Escape "; key(Qt::Key_Escape); break;
        case 7:
            trace += "backdrop ";
            if (paletteUp())
                clickAt(layer(), QPoint(30 + pick(40), layer()->height() - 30 - pick(200)));
            break;
        case 8: trace += "composer "; clickAt(composer(), QPoint(10 + pick(20), composer()->height() / 2)); break;
        case 9: trace += "toolbarSearch "; click(window().searchField()->field()); break;
        case 10: trace += "sidebar "; click(sidebarRow(QStringLiteral("回收站"))->parentWidget()); break;
        }
        clock->advance(std::chrono::milliseconds(pauses[pick(5)]));
        settle();
        expectPictureOfThePalette(trace);
        if (paletteUp() && !wasUp) {
            EXPECT_TRUE(panel()->isAncestorOf(QApplication::focusWidget())) << trace << ": the keys in the palette";
        }
        if (wasUp && !paletteUp() && feed()->isVisible()) {
            clock->advance(1s);
            expectTheFeedTakesClicks(trace);
        }
        if (HasFailure())
            break;
    }
}

} // namespace
