/*
 * Drives the AI rewrite from both of its entrances, the toolbar of a memo card and the focus
 * editor, against a local HTTP server that gives a canned answer. Each test stores a memo and sets
 * the answer first, then brings up the window, opens the rewrite sheet and hands over to a shared
 * helper that types, sends and applies. The two ends differ: the card's result is checked in the
 * stored memo, with the original text kept, the editor's in its own unsaved model.
 */
#include "AI/Views/BeautifyChatPanel.h"
#include "AI/Views/BeautifyChatView.h"
#include "Core/MemoTextUtilities.h"
#include "Core/Storage/MemoStore.h"
#include "DesignSystem/DSButton.h"
#include "Editor/Card/MemoCardHeader.h"
#include "Editor/Card/MemoCardToolbar.h"
#include "Editor/Focus/FocusInspector.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/Focus/FocusMemoEditorModel.h"
#include "Window/WindowEndToEndFixture.h"
#include "support/LoopbackHttpServer.h"

#include <QInputMethodEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>

namespace {

// Builds the smallest reply in the chat completions shape: the text sits in
// choices[0].message.content.
QByteArray rewriteChatAnswer(const QString &text)
{
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", QJsonObject{{"content", text}}}}}}})
        .toJson();
}

// The rewrite chat as the real window opens it from a card and from the focus editor,
// talking to a loopback chat service: the applied result reaches the memo.
class RewriteChatEndToEndTest : public WindowEndToEndTest {
protected:
    // The window over an application whose AI settings name the loopback service.
    void showWindowWithAI()
    {
        // The settings go into the application before the scene is built on it, so the window
        // starts out with them. The memo a test needs must already be in the root, because the
        // wait below expects exactly its card.
        app.emplace(DiskPaths(root.path()), true);
        AppConfiguration configuration = app->configuration();
        configuration.aiConfig.provider = AIConfig::Provider::custom;
        configuration.aiConfig.model = QStringLiteral("local");
        configuration.aiConfig.apiKey = QStringLiteral("k");
        configuration.aiConfig.baseURL = server.url();
        app->setConfiguration(configuration);
        scene.emplace(*app);
        scene->show();
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        // The condition also stores the card it finds; the null check comes first, so inputs() is
        // not called before a card exists. Waiting for aiConfig matters because a card without it
        // has no AI settings to open the rewrite with.
        waitUntil([&] { return (card = onlyCard()) && card->inputs().aiConfig; }, "the card with the AI settings");
        ASSERT_NE(card, nullptr);
    }

    // Types an instruction into the open sheet, sends it with Return and applies the result.
    void rewriteInSheet(const QString &instruction)
    {
        BeautifyChatView *sheet = nullptr;
        // Looks the sheet up again on each try, as it may be created some time after the click
        // that asked for it.
        waitUntil([&] { return (sheet = window().findChild<BeautifyChatView *>()) && sheet->isVisible(); },
                  "the rewrite sheet");
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isModal());
        QLineEdit *field = sheet->chatPanel()->inputField();
        field->setFocus();
        QInputMethodEvent typed; // Chinese arrives through the input method
        typed.setCommitString(instruction);
        QApplication::sendEvent(field, &typed);
        QTest::keyClick(field, Qt::Key_Return);
        // The apply button becoming enabled is the sign that the answer has arrived; clicking it
        // earlier would do nothing.
        waitUntil([&] { return sheet->applyButton()->isEnabled(); }, "the rewritten text");
        sheet->applyButton()->click();
        // Waits until the sheet is gone from the window's children, not just hidden, so a later
        // lookup cannot return the old one.
        waitUntil([&] { return window().findChild<BeautifyChatView *>() == nullptr; }, "the sheet closed");
    }

    LoopbackHttpServer server;
    // Null until showWindowWithAI() has found the card; the tests use it only after that call.
    MemoCardView *card = nullptr;
};

TEST_F(RewriteChatEndToEndTest, CardAppliesTheRewriteAndKeepsTheOriginal)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("今天 去了 公园")));
    server.answer(200, rewriteChatAnswer(QStringLiteral("# 公园\n\n今天去了公园。")));
    ASSERT_NO_FATAL_FAILURE(showWindowWithAI());

    // The toolbar is looked up only after the pointer is over the card, and the assertion guards
    // the button lookup that follows.
    hoverCard(card);
    ASSERT_NE(card->header()->toolbar(), nullptr);
    DSButton *beautify = card->header()->toolbar()->button(MemoCardAction::beautify);
    ASSERT_NE(beautify, nullptr);
    EXPECT_EQ(beautify->toolTip(), QStringLiteral("AI 美化"));
    QTest::mouseClick(beautify, Qt::LeftButton);
    ASSERT_NO_FATAL_FAILURE(rewriteInSheet(QStringLiteral("整理一下")));

    // The expected body comes from the same helper that joins a rewrite with its original, so the
    // test does not fix the separator between the two.
    const QString expected =
        MemoTextUtilities::appendOriginal(QStringLiteral("今天 去了 公园"), QStringLiteral("# 公园\n\n今天去了公园。"));
    // A second store over the same folder reads what was really written there, independent of the
    // window's own state.
    const MemoStore store(DiskPaths(root.path()));
    waitUntil([&] { return store.read(today, 1) && store.read(today, 1)->body == expected; }, "the rewritten body");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, "/v1/chat/completions");
    // Searches the raw bytes, so the memo's text must travel as plain UTF-8 and not as JSON
    // escapes.
    EXPECT_TRUE(server.requests()[0].body.contains("今天 去了 公园"));
}

TEST_F(RewriteChatEndToEndTest, FocusEditorTakesTheRewriteIntoItsText)
{
    StorageTestKit::put(root, today, StorageTestKit::memo(1, QStringLiteral("草稿 一行")));
    server.answer(200, rewriteChatAnswer(QStringLiteral("草稿，一行。")));
    ASSERT_NO_FATAL_FAILURE(showWindowWithAI());

    // Aims at the middle of the card's width, 12 pixels below its top edge.
    QTest::mouseDClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, 12));
    FocusMemoEditorDialog *editor = nullptr;
    waitUntil([&] { return (editor = window().findChild<FocusMemoEditorDialog *>()) && editor->isVisible(); },
              "the focus editor");
    ASSERT_NE(editor, nullptr);
    DSButton *ai = editor->inspector()->aiButton();
    ASSERT_NE(ai, nullptr);
    ASSERT_TRUE(ai->isVisible());
    ai->click();
    ASSERT_NO_FATAL_FAILURE(rewriteInSheet(QStringLiteral("润色")));
    // Unlike on the card, the rewrite replaces the whole text here and no original is appended.
    EXPECT_EQ(editor->model().bodyText(), QStringLiteral("草稿，一行。"));
    EXPECT_TRUE(editor->isVisible()) << "only the sheet closes";
}

} // namespace
