/*
 * Covers what a card does with its attachments: splitting images from files, building the viewer's
 * list, reordering, describing, removing and opening. The first tests call static functions that
 * return a new value and need no card. The removal tests use a card model over a real day folder,
 * where the save callback returns a future that the test finishes itself. That makes the order
 * visible: the memo is saved first, and the file goes to the trash after that save has succeeded.
 */
#include "Editor/Card/MemoCardAttachmentActions.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/AttachmentManager.h"
#include "Core/Storage/DataWriteCoordinator.h"
#include "Editor/Card/MemoCardModel.h"
#include "Editor/Media/AttachmentOpener.h"
#include "support/TempRoot.h"

#include <QCoreApplication>
#include <QPromise>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QDate day(2026, 5, 26);

Memo memoWith(const QStringList &attachments)
{
    Memo memo;
    memo.seqNumber = 1;
    memo.time = QStringLiteral("09:30");
    memo.body = QStringLiteral("附件");
    memo.setAttachments(attachments);
    return memo;
}

TEST(MemoCardAttachmentActions, ImagesAreTheNineExtensionsInAnyCase)
{
    // The text after the last dot decides, so "d.jpeg.txt" is a file, and so is "README", which
    // has no dot. Both lists keep the order of the input.
    const auto split =
        MemoCardAttachmentActions::split({"a.JPG", "report.pdf", "b.PNG", "README", "c.heic", "d.jpeg.txt"});
    EXPECT_EQ(split.images, (QStringList{"a.JPG", "b.PNG", "c.heic"}));
    EXPECT_EQ(split.files, (QStringList{"report.pdf", "README", "d.jpeg.txt"}));
}

TEST(MemoCardAttachmentActions, TheViewerGetsTheMemosImagesAtTheClickedOne)
{
    TempRoot root;
    const AttachmentManager manager{DiskPaths(root.path())};
    MemoCardInputs inputs;
    inputs.memo = memoWith({"voice.m4a", "one.png", "file.pdf", "two.jpg", "three.png"});
    inputs.attachmentManager = &manager;
    inputs.date = day;

    const ImagePreviewItem item = MemoCardAttachmentActions::previewItem(inputs, QStringLiteral("three.png"));
    // The index counts images only: one.png is 0, two.jpg is 1 and three.png is 2, although it is
    // the fifth attachment.
    EXPECT_EQ(item.startIndex, 2);
    ASSERT_EQ(item.filePaths.size(), 3);
    EXPECT_EQ(item.filePaths.at(0), manager.filePath(QStringLiteral("one.png"), day));
    EXPECT_EQ(item.filePaths.at(2), manager.filePath(QStringLiteral("three.png"), day));
    // A name that is not among the images falls back to the first one.
    EXPECT_EQ(MemoCardAttachmentActions::previewItem(inputs, QStringLiteral("gone.png")).startIndex, 0);
}

TEST(MemoCardAttachmentActions, DraggingOneNameOntoAnotherTakesItsPlace)
{
    struct Case {
        const char *dragged;
        const char *target;
        std::optional<QStringList> result;
    };
    // The dragged name ends up at the index the target had before the move. A onto C: without A
    // the list is B, C, D, and A goes in at index 2, giving B, C, A, D. D onto B goes in at index
    // 1. A name dropped on itself, or one the memo does not have, gives no memo at all.
    const QList<Case> cases = {
        {"A", "C", QStringList{"B", "C", "A", "D"}},
        {"D", "B", QStringList{"A", "D", "B", "C"}},
        {"A", "A", std::nullopt},
        {"X", "B", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.dragged) + " onto " + c.target);
        const std::optional<Memo> moved = MemoCardAttachmentActions::reordered(
            memoWith({"A", "B", "C", "D"}), QString::fromLatin1(c.dragged), QString::fromLatin1(c.target));
        EXPECT_EQ(moved ? std::optional(moved->attachments()) : std::nullopt, c.result);
    }
}

TEST(MemoCardAttachmentActions, DescriptionsAreTrimmedAndABlankOneRemovesTheEntry)
{
    Memo memo = memoWith({"A.png"});
    // The old text makes the blank cases meaningful: the entry has to be removed, not merely left
    // out.
    memo.editAttachmentDescriptions().insert(QStringLiteral("A.png"), QStringLiteral("旧的"));
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {" \t新的说明\t ", QStringLiteral("新的说明")},
        {" \t ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[typed, stored] : cases) {
        // Each case starts from the same memo, because the change comes back as a separate value.
        const Memo changed = MemoCardAttachmentActions::withDescription(memo, QStringLiteral("A.png"), typed);
        const auto found = changed.attachmentDescriptions().find(QStringLiteral("A.png"));
        EXPECT_EQ(found != changed.attachmentDescriptions().end() ? std::optional(found.value()) : std::nullopt, stored)
            << typed.toStdString();
    }
}

TEST(MemoCardAttachmentActions, RemovalDropsEveryEntryOfTheNameButKeepsItsDescription)
{
    // The name is listed twice, so removing just the first match would leave one behind.
    Memo memo = memoWith({"A.png", "B.pdf", "A.png"});
    memo.editAttachmentDescriptions().insert(QStringLiteral("A.png"), QStringLiteral("封面"));
    memo.editOriginalNames().insert(QStringLiteral("A.png"), QStringLiteral("cover.png"));
    const Memo removed = MemoCardAttachmentActions::withoutAttachment(memo, QStringLiteral("A.png"));
    EXPECT_EQ(removed.attachments(), QStringList{QStringLiteral("B.pdf")});
    EXPECT_EQ(removed.attachmentDescriptions().value(QStringLiteral("A.png")), QStringLiteral("封面"));
    EXPECT_FALSE(removed.originalNames().contains(QStringLiteral("A.png")));
}

// A card over a real day folder whose saves the test finishes by hand.
class MemoCardAttachmentRemovalTest : public ::testing::Test {
protected:
    MemoCardAttachmentRemovalTest()
    {
        root.write(QStringLiteral("2026-05-26/A.png"), QByteArray("png bytes"));
        MemoCardInputs inputs;
        inputs.memo = memoWith({"A.png", "B.pdf"});
        inputs.attachmentManager = &manager;
        inputs.date = day;
        // Records the memo and its baseline, then returns a future that stays pending until a test
        // finishes `save`. A further save replaces that promise.
        inputs.callbacks.onSave = [this](const Memo &memo, const Memo &baseline) {
            saved.append({memo, baseline});
            save = std::make_shared<QPromise<void>>();
            save->start();
            return save->future();
        };
        inputs.callbacks.onError = [this](const QString &message) { errors << message; };
        card.setInputs(inputs);
    }

    // Lets the save's continuation and the file move run to their end.
    void settle()
    {
        // One pass is not enough: processing events can run the save's continuation, which may
        // start work on the pool, whose result may need the event loop again. The last pass after
        // the loop handles what the final wait left queued.
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            Background::waitForDone();
        }
        QCoreApplication::processEvents();
    }

    bool inDay() const { return root.exists(QStringLiteral("2026-05-26/A.png")); }
    bool inTrash() const
    {
        // Only the start and the end of the path are compared, so the folder between them may have
        // any name.
        for (const QString &file : root.files())
            if (file.startsWith(QLatin1String(".trash/_attachments/")) && file.endsWith(QLatin1String("/A.png")))
                return true;
        return false;
    }

    TempRoot root;
    AttachmentManager manager{DiskPaths(root.path())};
    MemoCardModel card;
    // Built from the card, so the card stays declared above it.
    MemoCardAttachmentActions actions{card};
    QList<std::pair<Memo, Memo>> saved;
    std::shared_ptr<QPromise<void>> save;
    QStringList errors;
};

TEST_F(MemoCardAttachmentRemovalTest, TheFileMovesOnlyAfterTheSaveSucceeded)
{
    actions.remove(QStringLiteral("A.png"));
    // No event has been processed yet, so the save must have been requested within remove()
    // itself.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.at(0).first.attachments(), QStringList{QStringLiteral("B.pdf")});
    // The baseline is the memo that the card still holds after the call.
    EXPECT_EQ(saved.at(0).second, card.memo());
    // Gives a move that did not wait for the save the chance to happen, so that the next check
    // would catch it.
    settle();
    EXPECT_TRUE(inDay()); // still waiting for the save

    save->finish();
    settle();
    EXPECT_FALSE(inDay());
    EXPECT_TRUE(inTrash());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MemoCardAttachmentRemovalTest, AFailedSaveKeepsTheFileAndSaysSo)
{
    actions.remove(QStringLiteral("A.png"));
    // The exception has to be set before finish(). Its message is expected after the card's own
    // prefix.
    save->setException(std::make_exception_ptr(ZaveloError(QStringLiteral("笔记已在别处修改"))));
    save->finish();
    settle();
    EXPECT_TRUE(inDay());
    EXPECT_EQ(errors, QStringList{QStringLiteral("移除附件失败：笔记已在别处修改")});
}

TEST_F(MemoCardAttachmentRemovalTest, AFrozenRootKeepsTheFileAfterTheMemoWasSaved)
{
    // The fixture's save callback does not go through the coordinator, so the memo is saved
    // regardless and the freeze is met by the file move.
    DataWriteCoordinator::shared(root.path()).freeze();
    actions.remove(QStringLiteral("A.png"));
    save->finish();
    settle();
    // Still one save: the refused move does not write the attachment back into the memo.
    EXPECT_EQ(saved.size(), 1);
    EXPECT_TRUE(inDay());
    EXPECT_EQ(
        errors,
        QStringList{QStringLiteral("移除附件失败：") + DataWriteCoordinator::WriteError::maintenance().message()});
}

TEST_F(MemoCardAttachmentRemovalTest, OpeningNeverStartsAProgramAndAnUnsafeNameIsMissing)
{
    // The literal is split because E is a hex digit and would otherwise be read as part of the
    // \x7f escape. The length is passed explicitly and covers all six bytes.
    root.write(QStringLiteral("2026-05-26/tool"),
               QByteArray("\x7f"
                          "ELF\x02\x01",
                          6));
    // Exists one level above the day folder, so reporting it as missing shows that the name was
    // refused.
    root.write(QStringLiteral("secret.pdf"), QByteArray("%PDF outside the day"));
    root.write(QStringLiteral("2026-05-26/B.pdf"), QByteArray("%PDF"));
    QStringList opened;
    QStringList revealed;
    AttachmentOpener::Platform platform;
    // The comma operator records the path first and then returns true, which reports success to
    // the opener.
    platform.openFile = [&opened](const QString &path) { return opened << path, true; };
    platform.showInFileManager = [&revealed](const QString &path) { return revealed << path, true; };
    platform.openFolder = [](const QString &) { return true; };
    const AttachmentOpener::Platform previous = AttachmentOpener::setPlatform(platform);

    actions.open(QStringLiteral("tool"), nullptr);
    actions.open(QStringLiteral("../secret.pdf"), nullptr);
    actions.open(QStringLiteral("B.pdf"), nullptr);
    // Put back before the checks, since the replaced functions refer to lists local to this test.
    AttachmentOpener::setPlatform(previous);

    EXPECT_EQ(errors,
              (QStringList{QStringLiteral("出于安全考虑，未直接打开可执行文件：tool"),
                           QStringLiteral("附件不存在：../secret.pdf")}));
    // The executable is shown in the file manager instead of being opened, in addition to the
    // message above.
    EXPECT_EQ(revealed, QStringList{manager.filePath(QStringLiteral("tool"), day)});
    EXPECT_EQ(opened, QStringList{manager.filePath(QStringLiteral("B.pdf"), day)});
}

} // namespace
