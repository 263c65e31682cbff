/*
 * Removes two images from a memo's attachment grid through hover and click, then follows the
 * result on disk. An image no other memo lists moves to the attachment trash, while one that a
 * second memo of the same day still lists stays in the day folder. Saving and moving happen after
 * the click returns, so each step polls before the next one starts.
 */
#include "Core/Concurrency/Background.h"
#include "Editor/Card/MemoCardAttachmentGrid.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Window/WindowEndToEndFixture.h"

#include <QDir>
#include <QEnterEvent>

namespace {

// Removing an attachment from a card's grid in the real window, over a real data root.
using AttachmentGridEndToEndTest = WindowEndToEndTest;

// Hovers the cell and clicks its remove badge, as the pointer would.
void clickRemoveBadge(MemoCardView *card, const QString &storedName)
{
    AttachmentCardView *cell = card->attachmentGrid()->cell(storedName);
    ASSERT_NE(cell, nullptr);
    // The enter event is sent straight to the cell, so the real pointer's position does not
    // matter. The badge can be clicked only once hovering has turned showRemoveButton on.
    QEnterEvent enter(QPointF(10, 10), cell->mapToGlobal(QPointF(10, 10)), cell->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(cell, &enter);
    ASSERT_TRUE(cell->content().showRemoveButton);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->badgeRect().center());
}

TEST_F(AttachmentGridEndToEndTest, ARemovedImageGoesToTheAttachmentTrashUnlessAnotherMemoOfTheDayListsIt)
{
    // Memo 1 lists both images and memo 2 only A1B2C3D4.png, which makes C5D6E7F8.png the one
    // without another user.
    StorageTestKit::put(root, today,
                        StorageTestKit::memo(1, QStringLiteral("两张照片"), {"A1B2C3D4.png", "C5D6E7F8.png"}));
    StorageTestKit::put(root, today, StorageTestKit::memo(2, QStringLiteral("同一张照片"), {"A1B2C3D4.png"}));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // QImage::save() does not create folders, so the day folder has to be there first.
    QDir().mkpath(root.filePath(today.toString(QStringLiteral("yyyy-MM-dd"))));
    for (const QString &name : {QStringLiteral("A1B2C3D4.png"), QStringLiteral("C5D6E7F8.png")})
        ASSERT_TRUE(picture.save(root.filePath(StorageTestKit::dayRelative(today, name))));

    ASSERT_NO_FATAL_FAILURE(showWindow());
    MemoCardView *card = nullptr;
    // The condition also assigns: each poll looks the card up anew and leaves the latest one in
    // `card`.
    waitUntil([&] { return (card = shownCard(1)) && card->attachmentGrid(); }, "the first memo's grid");
    ASSERT_NE(card, nullptr);

    clickRemoveBadge(card, QStringLiteral("C5D6E7F8.png"));
    waitUntil([&] { return !memoBytes(1).contains("C5D6E7F8.png"); }, "the memo file no longer lists it");
    waitUntil([&] { return trashedAttachments().contains(QStringLiteral("C5D6E7F8.png")); },
              "the file in the attachment trash");
    EXPECT_FALSE(inDay(QStringLiteral("C5D6E7F8.png")));

    waitUntil(
        [&] {
            return (card = shownCard(1)) && card->attachmentGrid()
                && !card->attachmentGrid()->cell(QStringLiteral("C5D6E7F8.png"));
        },
        "the card without it");
    ASSERT_NE(card, nullptr);
    clickRemoveBadge(card, QStringLiteral("A1B2C3D4.png"));
    waitUntil([&] { return !memoBytes(1).contains("A1B2C3D4.png"); }, "the memo file no longer lists the shared one");
    // The removal's last step runs once the save has answered: let it finish.
    for (int round = 0; round < 3; ++round) {
        // Event handling can start background work and finished work can report back to the event
        // loop, so the two alternate. There is no change to poll for here, because the expected
        // outcome is that the file stays put.
        QCoreApplication::processEvents();
        Background::waitForDone();
    }
    // Memo 2 still lists it: it stays in the day.
    EXPECT_TRUE(memoBytes(2).contains("A1B2C3D4.png"));
    EXPECT_TRUE(inDay(QStringLiteral("A1B2C3D4.png")));
    EXPECT_FALSE(trashedAttachments().contains(QStringLiteral("A1B2C3D4.png")));
}

} // namespace
