#include "Core/Concurrency/Background.h"
#include "Core/Storage/DiskPaths.h"
#include "Editor/Card/MemoCardAttachmentGrid.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Window/WindowScene.h"
#include "ZaveloApp.h"
#include "support/PrivateUserDefaults.h"
#include "support/StorageTestKit.h"
#include "support/TempRoot.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Removing an attachment from a card's grid in the real window, over a real data root.
class AttachmentGridEndToEndTest : public ::testing::Test {
protected:
    AttachmentGridEndToEndTest() { usePrivateUserDefaults(); }
    ~AttachmentGridEndToEndTest() override { usePrivateUserDefaults(); }

    QByteArray memoBytes(int seqNumber) const
    {
        QFile file(root.filePath(StorageTestKit::dayRelative(today, DiskPaths::memoFileName(seqNumber))));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool inDay(const QString &name) const { return root.exists(StorageTestKit::dayRelative(today, name)); }
    bool inAttachmentTrash(const QString &name) const
    {
        for (const QString &file : root.files())
            if (file.startsWith(QLatin1String(".trash/_attachments/")) && file.endsWith(QLatin1Char('/') + name))
                return true;
        return false;
    }
    static void waitUntil(const std::function<bool()> &condition, const char *what)
    {
        EXPECT_TRUE(QTest::qWaitFor(condition, 10000)) << what;
    }

    TempRoot root;
    const QDate today = QDate::currentDate();
};

MemoCardView *shownCard(QWidget &window, int seqNumber)
{
    for (MemoCardView *card : window.findChildren<MemoCardView *>())
        if (card->isVisible() && card->inputs().memo.seqNumber == seqNumber)
            return card;
    return nullptr;
}

// Hovers the cell and clicks its remove badge, as the pointer would.
void clickRemoveBadge(MemoCardView *card, const QString &storedName)
{
    AttachmentCardView *cell = card->attachmentGrid()->cell(storedName);
    ASSERT_NE(cell, nullptr);
    QEnterEvent enter(QPointF(10, 10), cell->mapToGlobal(QPointF(10, 10)), cell->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(cell, &enter);
    ASSERT_TRUE(cell->content().showRemoveButton);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->badgeRect().center());
}

TEST_F(AttachmentGridEndToEndTest, ARemovedImageGoesToTheAttachmentTrashUnlessAnotherMemoOfTheDayListsIt)
{
    StorageTestKit::put(root, today,
                        StorageTestKit::memo(1, QStringLiteral("两张照片"), {"A1B2C3D4.png", "C5D6E7F8.png"}));
    StorageTestKit::put(root, today, StorageTestKit::memo(2, QStringLiteral("同一张照片"), {"A1B2C3D4.png"}));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QDir().mkpath(root.filePath(today.toString(QStringLiteral("yyyy-MM-dd"))));
    for (const QString &name : {QStringLiteral("A1B2C3D4.png"), QStringLiteral("C5D6E7F8.png")})
        ASSERT_TRUE(picture.save(root.filePath(StorageTestKit::dayRelative(today, name))));

    ZaveloApp app(DiskPaths(root.path()), true);
    WindowScene scene(app);
    scene.show();
    QWidget &window = scene.window();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    MemoCardView *card = nullptr;
    waitUntil([&] { return (card = shownCard(window, 1)) && card->attachmentGrid(); }, "the first memo's grid");
    ASSERT_NE(card, nullptr);

    clickRemoveBadge(card, QStringLiteral("C5D6E7F8.png"));
    waitUntil([&] { return !memoBytes(1).contains("C5D6E7F8.png"); }, "the memo file no longer lists it");
    waitUntil([&] { return inAttachmentTrash(QStringLiteral("C5D6E7F8.png")); }, "the file in the attachment trash");
    EXPECT_FALSE(inDay(QStringLiteral("C5D6E7F8.png")));

    waitUntil(
        [&] {
            return (card = shownCard(window, 1)) && card->attachmentGrid()
                && !card->attachmentGrid()->cell(QStringLiteral("C5D6E7F8.png"));
        },
        "the card without it");
    ASSERT_NE(card, nullptr);
    clickRemoveBadge(card, QStringLiteral("A1B2C3D4.png"));
    waitUntil([&] { return !memoBytes(1).contains("A1B2C3D4.png"); }, "the memo file no longer lists the shared one");
    // The removal's last step runs once the save has answered: let it finish.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
        Background::waitForDone();
    }
    // Memo 2 still lists it: it stays in the day.
    EXPECT_TRUE(memoBytes(2).contains("A1B2C3D4.png"));
    EXPECT_TRUE(inDay(QStringLiteral("A1B2C3D4.png")));
    EXPECT_FALSE(inAttachmentTrash(QStringLiteral("A1B2C3D4.png")));
}

} // namespace
