#include "AI/Records/AIConfig.h"
#include "AI/Views/BeautifyChatView.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/MarkdownViews/MarkdownDiagramSeams.h"
#include "Window/WindowEndToEndFixture.h"

#include <QList>
#include <QPointer>
#include <algorithm>

namespace {

// Every window whose rendered bodies can show a live diagram asks the diagram subsystem to
// ready it before anything makes its native window: once that window exists, the first
// diagram would make it anew (what that does on a real display is checked by
// DiagramsDesktopTests).
class DiagramReadyWindowsTest : public WindowEndToEndTest {
protected:
    struct Readied {
        QPointer<QWidget> window;
        bool hadNativeWindow = false;
    };
    QList<Readied> readied;

    DiagramReadyWindowsTest()
    {
        MarkdownDiagramSeams::setWindowPreparer([this](QWidget &window) {
            readied.append({&window, window.testAttribute(Qt::WA_WState_Created)});
        });
    }
    ~DiagramReadyWindowsTest() override { MarkdownDiagramSeams::setWindowPreparer({}); }

    // Whether `window` was readied, before its native window was made.
    bool wasReadiedInTime(const QWidget *window) const
    {
        return std::any_of(readied.cbegin(), readied.cend(),
                           [window](const Readied &r) { return r.window == window && !r.hadNativeWindow; });
    }
};

TEST_F(DiagramReadyWindowsTest, TheWindowTheFocusEditorAndTheRewriteSheetAreReadiedBeforeTheyAreMade)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("早上好")));
    ASSERT_NO_FATAL_FAILURE(showWindow());
    EXPECT_TRUE(wasReadiedInTime(&window())) << "the main window";

    MemoCardView *card = nullptr;
    waitUntil([&] { return (card = onlyCard()) != nullptr; }, "the memo's card");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(chooseFromMoreMenu(card, QStringLiteral("编辑")));
    auto *editor = window().findChild<FocusMemoEditorDialog *>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(wasReadiedInTime(editor)) << "the focus editor";
    editor->reject();

    BeautifyChatView rewrite(QStringLiteral("早上好"), AIConfig{}, {}, {});
    EXPECT_TRUE(wasReadiedInTime(&rewrite)) << "the rewrite sheet";
}

} // namespace
