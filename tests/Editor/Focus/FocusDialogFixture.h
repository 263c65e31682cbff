#pragma once

#include "Editor/Focus/FocusEditorFixture.h"
#include "Editor/Focus/FocusMemoEditorDialog.h"
#include "Editor/TextViews/FocusTextView.h"
#include "Editor/Focus/FocusEditorPane.h"

#include <QApplication>

// The focus editor's dialog over the fixture's model setup, shown offscreen.
class FocusDialogTest : public FocusEditorTest {
protected:
    std::unique_ptr<FocusMemoEditorDialog> dialog;

    ~FocusDialogTest() override { dialog.reset(); }

    FocusMemoEditorDialog &show(const Memo &memo, RewriteChatPresenterFactory rewrite = {})
    {
        dialog.reset();
        recorder = nullptr;
        dialog = std::make_unique<FocusMemoEditorDialog>(requestFor(memo), environment(), std::move(rewrite));
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return *dialog;
    }

    FocusMemoEditorModel &shown() { return dialog->model(); }
    FocusTextView *textView() { return dialog->pane()->textView(); }

    // Types into the text view as the user does, in the editor pane.
    void typeInEditor(const QString &text)
    {
        if (shown().isPreviewMode())
            shown().setPreviewMode(false);
        textView()->setFocus();
        QTest::keyClicks(textView(), text);
    }

    void finishDialogSave()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                settle();
                return !shown().isSaving();
            },
            10000));
    }
};
