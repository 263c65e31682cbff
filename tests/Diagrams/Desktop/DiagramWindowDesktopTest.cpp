#include "Diagrams/MermaidBlockView.h"
#include "Diagrams/MermaidDiagrams.h"
#include "Diagrams/MermaidRenderCache.h"
#include "Diagrams/MermaidTestWait.h"
#include "Editor/DayFeed/ComposerModel.h"
#include "Editor/DayFeed/ComposerView.h"
#include "Editor/DayFeed/DayFeedView.h"
#include "Editor/Focus/FocusEditorToolbar.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "Window/WindowEndToEndFixture.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWindow>

namespace {

const auto desktopFlowchart = QStringLiteral("```mermaid\nflowchart TD\n  起床[早上起床] --> 跑步[公园五公里]\n```");

// The real window on a real X server, with the diagram seams filled as the application's main
// fills them. Only here does a window get a native window that can be made anew, and a
// keyboard that stays where the window system leaves it.
class DiagramWindowDesktopTest : public WindowEndToEndTest {
protected:
    DiagramWindowDesktopTest() { MermaidDiagrams::install(); }
    ~DiagramWindowDesktopTest() override { MermaidRenderCache::shared().clear(); }

    ComposerView *composer() { return window().findChild<DayFeedView *>()->composer(); }

    // The first diagram `parent` shows, once its page has drawn it at the height it reported.
    static MermaidBlockView *drawnDiagramIn(const QWidget &parent)
    {
        MermaidBlockView *block = nullptr;
        mermaidTestWaitFor(
            [&] {
                block = parent.findChild<MermaidBlockView *>();
                return block && block->isVisible() && block->renderedHeight() != 260 && block->showsPictureForItsWidth();
            },
            // The first diagram starts the renderer; on a busy machine that takes a while.
            mermaidTestRenderLimit);
        return block && block->renderedHeight() != 260 && block->showsPictureForItsWidth() ? block : nullptr;
    }

    // The window's geometry once the window manager (if any) has placed it: unchanged for
    // half a second of polls.
    QRect settledGeometry()
    {
        QRect last = window().geometry();
        int unchanged = 0;
        mermaidTestWaitFor(
            [&] {
                unchanged = window().geometry() == last ? unchanged + 1 : 0;
                last = window().geometry();
                return unchanged >= 25;
            },
            30000);
        return last;
    }

    // What the screen shows where `widget` is, and what the widget draws, alike in form.
    static QImage onScreen(const QWidget &widget)
    {
        const QPoint place = widget.mapToGlobal(QPoint(0, 0));
        return widget.screen()
            ->grabWindow(0, place.x(), place.y(), widget.width(), widget.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    static QImage drawn(QWidget &widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

// Sending the first memo with a diagram leaves the maximised window as it was: the same native
// window, still maximised, in the same place, drawing without OpenGL. (A window made anew loses
// all three under a window manager, and its id changes under any.) The diagram is a picture:
// the window holds no web view and this process makes no OpenGL context.
TEST_F(DiagramWindowDesktopTest, AWindowShownMaximisedKeepsItsNativeWindowWhenItsFirstDiagramAppears)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("早上好")));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    window().showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    waitUntil([&] { return composer() && composer()->isVisible(); }, "the composer");
    ASSERT_TRUE(mermaidTestWaitFor([&] { return window().windowState().testFlag(Qt::WindowMaximized); }, 30000));
    const QRect geometry = settledGeometry();
    const WId native = window().windowHandle()->winId();

    composer()->model().setInputText(QStringLiteral("计划\n") + desktopFlowchart);
    QTest::keyClick(composer()->editor(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_NE(drawnDiagramIn(window()), nullptr);

    EXPECT_EQ(window().windowHandle()->winId(), native);
    EXPECT_TRUE(window().windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(window().geometry(), geometry);
    EXPECT_EQ(window().windowHandle()->surfaceType(), QSurface::RasterSurface);
    EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
    for (const QWidget *widget : window().findChildren<QWidget *>()) {
        EXPECT_FALSE(widget->inherits("QQuickWidget") || widget->inherits("QWebEngineView"))
            << widget->metaObject()->className();
    }
}

// The focus editor opened from a card whose memo holds a diagram: a key pressed in the window
// while it opens does nothing there; the editor keeps its native window while its preview draws
// the diagram, shows its own content and has the keyboard, so Escape closes it.
TEST_F(DiagramWindowDesktopTest, TheFocusEditorOnADiagramMemoKeepsItsWindowAndTakesTheKeyboardAsItShows)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("今天的计划：\n") + desktopFlowchart));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    MemoCardView *card = nullptr;
    waitUntil([&] { return (card = onlyCard()) != nullptr; }, "the memo's card");
    ASSERT_NE(card, nullptr);
    ASSERT_NE(drawnDiagramIn(*card), nullptr);
    QuickInputTextView *composerEditor = composer()->editor();
    composerEditor->setFocus();

    ASSERT_TRUE(chooseFromMoreMenu(card, QStringLiteral("编辑")));
    QTest::keyClick(composerEditor, Qt::Key_X);
    FocusMemoEditorDialog *dialog = nullptr;
    waitUntil([&] { return (dialog = window().findChild<FocusMemoEditorDialog *>()) && dialog->isVisible(); },
              "the focus editor");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    const WId native = dialog->windowHandle()->winId();
    ASSERT_NE(drawnDiagramIn(*dialog), nullptr);

    EXPECT_EQ(dialog->windowHandle()->winId(), native);
    EXPECT_TRUE(mermaidTestWaitFor([&] { return onScreen(*dialog->toolbar()) == drawn(*dialog->toolbar()); }, 30000))
        << "the editor's toolbar is on the screen";
    ASSERT_TRUE(mermaidTestWaitFor([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }, 30000));
    EXPECT_EQ(composer()->model().inputText(), QString()) << "the key pressed meanwhile went to the window";

    const QPointer<FocusMemoEditorDialog> editor(dialog);
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    EXPECT_TRUE(mermaidTestWaitFor([&] { return !editor || !editor->isVisible(); }, 30000));
}

} // namespace
