/*
 * Checks the life of the one dialog a MemoCardSheet holds: opened over the card's window, closed
 * through the sheet, or closed by the user with Escape. openSheet passes a maker that counts its
 * calls and records the parent it was given, which lets a test tell a new dialog from a refused
 * open. Escape is reported through dismissed, while sheet.close() is not.
 */
#include "Editor/Card/MemoCardSheet.h"

#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class MemoCardSheetTest : public ::testing::Test {
protected:
    MemoCardSheetTest()
    {
        window.resize(400, 300);
        card = new QWidget(&window);
        window.show();
    }

    QDialog *openSheet()
    {
        sheet.open(card, [this](QWidget *parent) {
            ++made;
            parentSeen = parent;
            return new QDialog(parent);
        });
        return sheet.dialog();
    }

    // The dialog shows once its drawing buffer is ready.
    static bool waitUntilShown(QDialog *dialog)
    {
        return QTest::qWaitFor([dialog] { return dialog->isVisible(); }, 10000);
    }

    QWidget window;
    QWidget *card = nullptr;
    MemoCardSheet sheet;
    int made = 0;
    QWidget *parentSeen = nullptr;
};

TEST_F(MemoCardSheetTest, OpensOneWindowModalDialogOverTheCardsWindow)
{
    QDialog *dialog = openSheet();
    ASSERT_NE(dialog, nullptr);
    // The sheet was opened with the child widget, yet the maker receives the top-level window.
    EXPECT_EQ(parentSeen, &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(waitUntilShown(dialog));
    openSheet();
    EXPECT_EQ(made, 1) << "a second open while one is shown makes nothing";
}

TEST_F(MemoCardSheetTest, ClosingThroughTheCardReportsNothingAndDropsTheDialog)
{
    // A QPointer turns null when the dialog is deleted, so it can still be asked after the close.
    QPointer<QDialog> dialog = openSheet();
    ASSERT_TRUE(waitUntilShown(dialog));
    QSignalSpy dismissed(&sheet, &MemoCardSheet::dismissed);
    sheet.close();
    EXPECT_FALSE(sheet.isOpen());
    EXPECT_TRUE(dialog->isHidden());
    // The closed dialog is hidden at once but deleted only when its deferred event is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(dismissed.count(), 0);
}

TEST_F(MemoCardSheetTest, ClosingByThePlatformsMeansReportsDismissedOnce)
{
    QDialog *dialog = openSheet();
    ASSERT_TRUE(waitUntilShown(dialog));
    QSignalSpy dismissed(&sheet, &MemoCardSheet::dismissed);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_EQ(dismissed.count(), 1);
    EXPECT_FALSE(sheet.isOpen());
    // The card may open it again afterwards.
    EXPECT_NE(openSheet(), nullptr);
    EXPECT_EQ(made, 2);
}

} // namespace
