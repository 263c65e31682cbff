/*
 * Drives the memo composer's view with pasted pictures, picked files and drops, then checks the
 * composer, its tile bar, the day's folder and the draft on disk. An input event may first need
 * picture data written to a temporary file; the file is then copied into a day's folder and
 * becomes a pending attachment with its tile. That work waits on executors until the test lets it
 * go, so the state can be checked before and after settleView(). Several tests stop halfway to
 * cancel, send or begin another edit. The last two tests need no composer: they check thumbnail
 * reading and the bar's sideways scrolling directly.
 */
#include "ComposerViewFixture.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSSpinner.h"
#include "Editor/DayFeed/AttachmentThumbnail.h"
#include "Editor/DayFeed/ComposerToolbar.h"
#include "Editor/DayFeed/PendingAttachmentTile.h"
#include "Editor/DayFeed/PendingAttachmentsBar.h"
#include "Editor/TextViews/PastedImageReader.h"
#include "Editor/TextViews/QuickInputTextView.h"
#include "support/EmptyOffers.h"
#include "support/HeicTestFile.h"
#include "support/HeldExecutor.h"
#include "support/SidewaysScrollChecks.h"
#include "support/SpecialFiles.h"

#include "Core/Concurrency/Background.h"
#include "Core/Storage/AttachmentManager.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <memory>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Encodes a picture of one flat colour. The size must not be empty, since a QImage of an empty
// size is null and has nothing to encode.
QByteArray pngBytes(QSize size = {40, 20}, QColor color = Qt::red)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return *PastedImageReader::pngData(image);
}

// Adds ways to look at the tile bar, a day's folder and the temporary files, and to send a drop.
// All but dayFolder() go through view, so a test calls shownView() before using them.
class ComposerAttachmentsViewTest : public ComposerViewTest {
protected:
    PendingAttachmentsBar &bar() const { return *view->attachmentsBar(); }
    // Cuts the folder out of the path the manager gives for a made-up name, so the tests need not
    // know how days are laid out on disk. No file of that name has to exist.
    QString dayFolder(const QDate &day) const
    {
        return QFileInfo(model->attachmentManager().filePath(QStringLiteral("x"), day)).path();
    }
    // A folder that does not exist gives an empty list as well, so an empty result says only that
    // no file is left over.
    QStringList temporaryFiles() const { return QDir(view->intake().temporaryFolder()).entryList(QDir::Files); }

    // Sends the enter and the drop straight to the view, both offering a copy only. sendEvent()
    // returns after the handlers have run, but an import they started may still be waiting, so
    // callers settle the view before they look for the attachment.
    void drop(QMimeData &mime)
    {
        const QPoint at = view->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &dropped);
    }
};

TEST_F(ComposerAttachmentsViewTest, PastedPictureDataIsWrittenAwayFromTheMainThreadImportedAndItsTemporaryFileRemoved)
{
    shownView();
    // Emitting the editor's signal directly leaves the clipboard out: the test begins where the
    // editor hands the pictures to the view.
    Q_EMIT view->editor()->imagesPasted(
        {PastedImageAttachment::png(pngBytes()), PastedImageAttachment::png(pngBytes())});
    EXPECT_TRUE(composer->pendingAttachments().isEmpty()) << "the bytes are written on the pool first";
    EXPECT_GT(pool.pending(), 0);

    settleView();
    const QStringList names = composer->pendingAttachments();
    ASSERT_EQ(names.size(), 2);
    for (const QString &name : names) {
        EXPECT_TRUE(name.endsWith(QStringLiteral(".png")));
        EXPECT_TRUE(QFileInfo::exists(model->attachmentManager().filePath(name, clock.now().date())));
        // Pasted bytes bring no file name, so a made-up one with this prefix becomes the original
        // name. Picture data that is dropped gets a bare UUID instead.
        EXPECT_TRUE(composer->pendingOriginalNames().value(name).startsWith(QStringLiteral("zavelo-paste-")));
    }
    EXPECT_TRUE(temporaryFiles().isEmpty());
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("已粘贴 2 张图片"));
    EXPECT_TRUE(view->statusLine()->isVisibleTo(&window));
    const auto draft = draftOnDisk();
    ASSERT_TRUE(draft.has_value()) << "saved at once, not 700 ms later";
    EXPECT_EQ(draft->pendingAttachments, names);
    EXPECT_TRUE(bar().isVisibleTo(&window));
    EXPECT_EQ(bar().tiles().size(), 2);
}

TEST_F(ComposerAttachmentsViewTest, PastedPictureFileStaysWhereItLiesAndKeepsItsName)
{
    shownView();
    const QString file = outsideFile(QStringLiteral("Screenshot 1.png"), pngBytes());
    // Here the attachment names a file that belongs to the user, unlike the temporary file made
    // for pasted bytes, so the import has to copy it and leave it in place.
    Q_EMIT view->editor()->imagesPasted({PastedImageAttachment::file(file)});
    settleView();
    ASSERT_EQ(composer->pendingAttachments().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(composer->pendingOriginalNames().value(composer->pendingAttachments().first()),
              QStringLiteral("Screenshot 1.png"));
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("已粘贴 1 张图片"));
}

// A copied file pasted into the quick input is looked at and imported away from the main
// thread: a folder, pipe, socket or device is no picture, so it is never imported and the
// paste goes on as a text paste, a picture without extension beside it comes.
TEST_F(ComposerAttachmentsViewTest, APastedFileThatIsNoRegularFileIsLeftOutAndTheTextPasted)
{
    shownView();
    const QString picture = outsideFile(QStringLiteral("照片"), pngBytes());
    // The special files are made in the ordinary picture's folder, so they differ from it in kind
    // and not in place.
    const SpecialFiles special(QFileInfo(picture).path());
    // Takes one paste from the real clipboard to its end. The input is cleared first, so whatever
    // it holds afterwards came from this paste. The order of the waits matters: the look at the
    // files ends in the background, its answer arrives through the event loop, and only then is
    // there an import to settle.
    const auto paste = [this](const QList<QUrl> &urls, const QString &text) {
        composer->setInputText(QString());
        // The clipboard takes ownership of the mime data, so it is not deleted here.
        auto *clipboard = new QMimeData;
        clipboard->setUrls(urls);
        clipboard->setText(text);
        QGuiApplication::clipboard()->setMimeData(clipboard);
        view->editor()->paste();
        Background::waitForDone();
        QCoreApplication::processEvents();
        settleView();
    };
    QList<QUrl> everySpecial;
    // Each kind is pasted alone, so that a failure names it, and is also collected for the mixed
    // paste after the loop.
    for (const SpecialFiles::Entry &entry : special.entries()) {
        SCOPED_TRACE(entry.label);
        everySpecial.append(QUrl::fromLocalFile(entry.path));
        paste({QUrl::fromLocalFile(entry.path)}, QStringLiteral("复制的字"));
        EXPECT_EQ(composer->inputText(), QStringLiteral("复制的字"));
        EXPECT_EQ(model->lastError(), std::nullopt);
        EXPECT_EQ(composer->aiError(), std::nullopt);
        EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    }
    paste(everySpecial + QList<QUrl>{QUrl::fromLocalFile(picture)}, QStringLiteral("复制的字"));
    EXPECT_EQ(model->lastError(), std::nullopt);
    // The same text was inserted while no picture was found. One usable picture among the files is
    // enough to keep it out.
    EXPECT_TRUE(composer->inputText().isEmpty()) << "the picture is what is pasted";
    ASSERT_EQ(composer->pendingAttachments().size(), 1);
    EXPECT_EQ(composer->pendingOriginalNames().value(composer->pendingAttachments().first()), QStringLiteral("照片"));
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("已粘贴 1 张图片"));
}

TEST_F(ComposerAttachmentsViewTest, PictureThatCannotBeWrittenIsSkippedWithItsReasonAndTheRestGoesOn)
{
    shownView();
    // The private folder is gone and a file stands in its place: nothing can be written there.
    const QString folder = view->intake().temporaryFolder();
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // An empty file under the folder's own name makes every path below it impossible to create.
    // Unlike a missing write permission, this also holds when the tests run as root.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString file = outsideFile(QStringLiteral("kept.png"), pngBytes());
    // The picture that fails comes first, so the second one arrives only if a failure does not end
    // the whole batch.
    Q_EMIT view->editor()->imagesPasted({PastedImageAttachment::png(pngBytes()), PastedImageAttachment::file(file)});
    settleView();
    EXPECT_EQ(composer->pendingAttachments().size(), 1);
    ASSERT_TRUE(composer->aiError().has_value());
    EXPECT_TRUE(composer->aiError()->startsWith(QStringLiteral("粘贴图片失败：")))
        << composer->aiError()->toStdString();
    EXPECT_GT(composer->aiError()->size(), QStringLiteral("粘贴图片失败：").size()) << "the reason follows";
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("已粘贴 1 张图片"));
    // The blocking file stands where the intake has its folder, so it is taken away before the
    // fixture is torn down.
    QFile::remove(folder);
}

// One picked file and what its tile should hold. The extension is that of the stored copy and is
// empty for a name without a dot; the symbol is left empty for pictures, where it is not compared.
struct PickCase {
    QString fileName;
    QString storedExtension;
    PendingAttachmentEntry::Kind kind;
    QString symbol;
};

TEST_F(ComposerAttachmentsViewTest, PickedFilesBecomeTilesByTheirLowerCasedExtension)
{
    const QList<PickCase> cases{
        {QStringLiteral("README"), QString(), PendingAttachmentEntry::Kind::other, QStringLiteral("doc")},
        {QStringLiteral("Photo.JPG"), QStringLiteral("jpg"), PendingAttachmentEntry::Kind::image, {}},
        {QStringLiteral("memo.m4a"), QStringLiteral("m4a"), PendingAttachmentEntry::Kind::audio,
         QStringLiteral("waveform")},
        {QStringLiteral("report.pdf"), QStringLiteral("pdf"), PendingAttachmentEntry::Kind::other,
         QStringLiteral("doc.richtext")},
    };
    // The picker answers with this list, so it is filled before the button is clicked. Its order
    // counts, because the tiles are matched with the cases by index.
    for (const PickCase &c : cases)
        picked.append(QUrl::fromLocalFile(outsideFile(c.fileName)));
    shownView();
    view->toolbar()->attachButton()->click();
    settleView();

    ASSERT_EQ(bar().tiles().size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const PendingAttachmentEntry &entry = bar().tiles()[i]->entry();
        // Photo.JPG must be stored with the suffix jpg. README has no suffix, and the empty string
        // found for it equals the null QString of its case.
        EXPECT_EQ(QFileInfo(entry.storedName).suffix(), cases[i].storedExtension) << cases[i].fileName.toStdString();
        EXPECT_EQ(entry.kind, cases[i].kind) << cases[i].fileName.toStdString();
        if (entry.kind != PendingAttachmentEntry::Kind::image) {
            EXPECT_EQ(entry.symbol, cases[i].symbol) << cases[i].fileName.toStdString();
        }
    }
    EXPECT_EQ(bar().tiles()[0]->entry().displayName, QStringLiteral("README"));
    EXPECT_TRUE(view->statusLine()->isHidden()) << "picking says nothing";

    // The toolbar's button opened the picker once, so this click makes two openings. The same
    // files are picked again, but the test does not wait for their copies.
    bar().addTile()->click();
    EXPECT_EQ(pickerOpenings, 2) << "the add tile opens the same picker";
}

TEST_F(ComposerAttachmentsViewTest, FilesAddedWhileEditingAnEarlierMemoGoIntoItsDay)
{
    const QDate earlier = clock.now().date().addDays(-3);
    const Memo memo = put(earlier, 1, QStringLiteral("earlier"));
    picked = {QUrl::fromLocalFile(outsideFile(QStringLiteral("a.txt")))};
    shownView();
    ASSERT_TRUE(editInComposer(memo, earlier));
    view->toolbar()->attachButton()->click();
    settleView();
    ASSERT_EQ(composer->pendingAttachments().size(), 1);
    // The day comes from the memo being edited and not from the clock. With three days between
    // them, a copy put into today's folder would not be found here.
    EXPECT_TRUE(
        QFileInfo::exists(model->attachmentManager().filePath(composer->pendingAttachments().first(), earlier)));
    EXPECT_EQ(bar().tiles().first()->entry().filePath,
              model->attachmentManager().filePath(composer->pendingAttachments().first(), earlier));
}

// The pictures of an earlier day's memo taken into the composer lie in that day's folder:
// their tiles show them from there, never wait on a file of today's folder.
TEST_F(ComposerAttachmentsViewTest, PicturesOfAnEarlierMemoTakenIntoTheComposerShowFromItsDay)
{
    const QDate earlier = clock.now().date().addDays(-3);
    root.write(StorageTestKit::dayRelative(earlier, QStringLiteral("AAAA0001.png")), pngBytes({400, 200}));
    const Memo memo =
        put(earlier, StorageTestKit::memo(1, QStringLiteral("带图的一天"), {QStringLiteral("AAAA0001.png")}));
    shownView();

    ASSERT_TRUE(editInComposer(memo, earlier));
    ASSERT_EQ(bar().tiles().size(), 1);
    EXPECT_EQ(bar().tiles().first()->entry().filePath,
              model->attachmentManager().filePath(QStringLiteral("AAAA0001.png"), earlier));
    // The tile knows its path at once, but the picture is read later. Only after settling can the
    // thumbnail be there and the spinner gone.
    settleView();
    EXPECT_TRUE(bar().tiles().first()->hasThumbnail());
    EXPECT_EQ(bar().tiles().first()->findChild<DSSpinner *>(), nullptr);
}

// A file added to an edit of an earlier memo is copied into that day in the background.
// Should the edit go before the copy lands (取消 on the banner), the copy goes to the
// attachment trash of that day, never into the emptied composer or its draft, and the files
// of the same pick not copied yet are not copied at all.
TEST_F(ComposerAttachmentsViewTest, ACopyThatLandsAfterItsEditIsGoneGoesToTheAttachmentTrash)
{
    const QDate earlier = clock.now().date().addDays(-3);
    struct Adding {
        const char *name;
        // Adds a file, and lets it go as far as its copy into the day, which waits.
        std::function<void()> add;
    };
    // The three ways reach the waiting copy in different numbers of steps. The click alone queues
    // the copy of a picked file, pasted bytes must first be written to a file on the pool, and a
    // drop is followed by a turn of the event loop.
    const Adding addings[] = {
        {"two files picked",
         [&] {
             picked = {QUrl::fromLocalFile(outsideFile(QStringLiteral("a.txt"))),
                       QUrl::fromLocalFile(outsideFile(QStringLiteral("b.txt")))};
             view->toolbar()->attachButton()->click();
         }},
        {"picture data pasted",
         [&] {
             Q_EMIT view->editor()->imagesPasted({PastedImageAttachment::png(pngBytes())});
             // Running the pool writes the temporary file, and the event loop then brings the
             // result back, after which the copy is queued on the other executor. Without both
             // steps there would be no waiting copy to cancel.
             pool.runAll();
             QCoreApplication::processEvents();
         }},
        {"a file dropped",
         [&] {
             // The mime data ends with this function, before the waiting copy is let go.
             QMimeData files;
             files.setUrls({QUrl::fromLocalFile(outsideFile(QStringLiteral("c.txt")))});
             drop(files);
             QCoreApplication::processEvents();
         }},
    };
    // Looks only for the suffixes the three cases bring, so other files of the day do not count.
    const auto attachmentsOfEarlier = [&] {
        return QDir(dayFolder(earlier)).entryList({QStringLiteral("*.txt"), QStringLiteral("*.png")}, QDir::Files);
    };
    const auto inAttachmentTrash = [&] { return root.files().filter(QStringLiteral(".trash/_attachments/")); };
    shownView();
    int seqNumber = 0;
    for (const Adding &adding : addings) {
        SCOPED_TRACE(adding.name);
        // Each round edits a memo of its own, numbered 1, 2 and 3, so an attachment left by one
        // round cannot pass for that of another.
        const Memo memo = put(earlier, ++seqNumber, QStringLiteral("earlier"));
        ASSERT_TRUE(editInComposer(memo, earlier));
        // The trash keeps the copies of earlier rounds, so each round is measured against the
        // count it started with.
        const qsizetype trashedBefore = inAttachmentTrash().size();
        adding.add();
        ASSERT_GT(background->pending(), 0) << "the copy waits";
        ASSERT_TRUE(composer->pendingAttachments().isEmpty());

        composer->cancelInputMemoEditing();
        // Only now is the held copy let go, so it finishes when there is no edit left for it to
        // join.
        settleView();
        Background::waitForDone();
        EXPECT_TRUE(composer->pendingAttachments().isEmpty());
        EXPECT_TRUE(bar().tiles().isEmpty());
        // After the cancel there may be no draft at all or one without attachments; either way the
        // copy has stayed out of it.
        const std::optional<DraftStore::QuickInputDraft> draft = draftOnDisk();
        EXPECT_TRUE(!draft || draft->pendingAttachments.isEmpty());
        EXPECT_EQ(attachmentsOfEarlier(), QStringList());
        // Two picked files raise the count by one and not two: a.txt was already under way, while
        // b.txt was still waiting its turn. The paste and the drop bring a single file, so one is
        // right for them too.
        EXPECT_EQ(inAttachmentTrash().size(), trashedBefore + 1) << "one copy landed, the next never began";
        EXPECT_TRUE(onDisk(earlier, seqNumber)->attachments().isEmpty());
        EXPECT_EQ(model->lastError(), std::nullopt);
    }
}

// Files added to what the composer holds, an edit or a new memo, are copied in the
// background; sent before they all landed, it would go without them, so the send is refused,
// everything kept, until the last one lands, and then takes them all.
TEST_F(ComposerAttachmentsViewTest, ASendWaitsUntilTheFilesAddedToItAreCopiedIn)
{
    const QDate earlier = today.addDays(-3);
    const Memo memo = put(earlier, 1, QStringLiteral("earlier"));
    shownView();
    // The edit goes first. Its successful send ends the edit and empties the composer, which is
    // the state the new memo of the second round needs.
    for (const bool editing : {true, false}) {
        SCOPED_TRACE(editing ? "an edit" : "a new memo");
        const QDate day = editing ? earlier : today;
        if (editing) {
            ASSERT_TRUE(editInComposer(memo, earlier));
        }
        composer->setInputText(QStringLiteral("带两个附件"));
        picked = {QUrl::fromLocalFile(outsideFile(QStringLiteral("a.txt"))),
                  QUrl::fromLocalFile(outsideFile(QStringLiteral("b.txt")))};
        view->toolbar()->attachButton()->click();
        ASSERT_GT(background->pending(), 0) << "the first copy waits";

        // The refusal has to come within the call itself: nothing is settled between it and the
        // checks below.
        composer->submitMemo();
        // Typed a moment ago, the text is in no draft on the disk yet: nothing is promised.
        EXPECT_EQ(composer->aiError(), QStringLiteral("附件还在导入，请稍候再发送。"));
        EXPECT_FALSE(composer->isSubmitting());
        EXPECT_EQ(composer->inputText(), QStringLiteral("带两个附件"));
        // The first copy lands; the second is on its way still.
        background->runNext();
        QCoreApplication::processEvents();
        // One of the two files has landed. A send accepted now would carry one attachment instead
        // of two, so a pick that is half done must block it just as an untouched one does.
        composer->submitMemo();
        EXPECT_FALSE(composer->isSubmitting());

        settleView();
        // The refusal's message goes once the last copy has landed, without another send or a
        // change of the text.
        EXPECT_EQ(composer->aiError(), std::nullopt);
        ASSERT_EQ(composer->pendingAttachments().size(), 2);
        composer->submitMemo();
        settleView();
        // Number 1 fits both rounds: the edited memo keeps its number in the earlier day, and the
        // new memo is the first of today.
        const std::optional<Memo> sent = onDisk(day, 1);
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->body, QStringLiteral("带两个附件"));
        EXPECT_EQ(sent->attachments().size(), 2);
        EXPECT_FALSE(composer->inputEditContext());
        EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    }
}

// A copy for a new memo is the composer's content until it lands, so no edit of another
// memo takes the composer's place, to get a file of another day.
TEST_F(ComposerAttachmentsViewTest, ACopyForANewMemoIsTheComposersContentUntilItLands)
{
    const QDate earlier = clock.now().date().addDays(-3);
    const Memo memo = put(earlier, 1, QStringLiteral("earlier"));
    shownView();
    // Returns with the copy still queued, since nothing in here lets it run. The caller decides
    // what happens before it lands.
    const auto pickAndHoldItsCopy = [&](const QString &name) {
        picked = {QUrl::fromLocalFile(outsideFile(name))};
        view->toolbar()->attachButton()->click();
        ASSERT_GT(background->pending(), 0) << "the copy waits";
    };

    pickAndHoldItsCopy(QStringLiteral("b.txt"));
    // Nothing is typed and no attachment is listed yet, so the waiting copy is the only content
    // that can make the composer refuse this edit.
    EXPECT_FALSE(composer->beginInputMemoEditing(memo, earlier));
    EXPECT_FALSE(composer->inputEditContext());
    settleView();
    ASSERT_EQ(composer->pendingAttachments().size(), 1);
    const QString copy = composer->pendingAttachments().first();
    EXPECT_EQ(composer->pendingOriginalNames().value(copy), QStringLiteral("b.txt"));
    EXPECT_EQ(composer->pendingAttachmentDates().value(copy).date(), today);
    EXPECT_TRUE(QFileInfo::exists(model->attachmentManager().filePath(copy, today)));
    EXPECT_FALSE(composer->inputEditContext());
}

TEST_F(ComposerAttachmentsViewTest, DropsTakeLocalFilesAndPictureDataAndIgnoreTheRest)
{
    shownView();
    QMimeData text;
    text.setText(QStringLiteral("just words"));
    drop(text);
    settleView();
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    EXPECT_FALSE(view->isDragTargeted());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(outsideFile(QStringLiteral("notes.txt"))),
                   QUrl(QStringLiteral("https://example.com/remote.png"))});
    const QPoint at = view->rect().center();
    // The enter is sent by hand to look at the view between entering and dropping. drop() then
    // sends another enter of its own, so the view gets two in a row and the one drop must still
    // end the highlight.
    QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view->isDragTargeted()) << "the frame shows it takes the drop";
    drop(files);
    EXPECT_FALSE(view->isDragTargeted());
    settleView();
    ASSERT_EQ(composer->pendingAttachments().size(), 1) << "the remote address is left out";
    EXPECT_EQ(composer->pendingOriginalNames().value(composer->pendingAttachments().first()),
              QStringLiteral("notes.txt"));

    QMimeData picture;
    // This drop has no addresses, only picture data. It therefore needs a made-up name, and it
    // must leave no temporary file behind.
    picture.setImageData(QImage::fromData(pngBytes()));
    drop(picture);
    settleView();
    ASSERT_EQ(composer->pendingAttachments().size(), 2);
    const QString original = composer->pendingOriginalNames().value(composer->pendingAttachments().last());
    EXPECT_TRUE(original.endsWith(QStringLiteral(".png")));
    // A UUID without braces has 32 hex digits and 4 hyphens, which makes 36 characters; with the
    // extension the name has 40.
    EXPECT_EQ(original.size(), 36 + 4) << "a UUID and .png";
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

// A file manager deletes the original of a drop answered as a move: the composer takes a copy,
// and refuses a drag that offers none.
TEST_F(ComposerAttachmentsViewTest, AFileDroppedIsTakenAsACopyAndADragOfferingOnlyAMoveIsRefused)
{
    shownView();
    const QPoint at = view->rect().center();
    const struct {
        Qt::DropActions offered;
        bool taken;
    } cases[] = {{Qt::CopyAction | Qt::MoveAction, true}, {Qt::MoveAction, false}};
    for (const auto &drag : cases) {
        SCOPED_TRACE(int(drag.offered));
        // Attachments add up over the two cases: the first goes from 0 to 1, and the second has to
        // stay at 1.
        const qsizetype before = composer->pendingAttachments().size();
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(outsideFile(QStringLiteral("keep.txt")))});
        QDragEnterEvent enter(at, drag.offered, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &enter);
        EXPECT_EQ(enter.isAccepted(), drag.taken);
        // The drop is sent even when the enter was refused, so the view has to turn a drop away by
        // itself and not rely on none arriving.
        QDropEvent dropped(QPointF(at), drag.offered, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &dropped);
        settleView();
        if (drag.taken) {
            EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
            EXPECT_TRUE(dropped.isAccepted());
            EXPECT_EQ(dropped.dropAction(), Qt::CopyAction) << "never a move the source would finish by deleting";
        }
        EXPECT_EQ(composer->pendingAttachments().size(), before + (drag.taken ? 1 : 0));
    }
}

// An offer with nothing to take, pasted with Ctrl+V into the composer or dropped on it,
// neither ends the application nor brings an attachment, a message or a change of the text.
TEST_F(ComposerAttachmentsViewTest, AnOfferWithNothingToTakeChangesNothingByPasteOrDrop)
{
    shownView();
    QuickInputTextView &editor = *view->editor();
    for (const EmptyOffers::Offer &offer : EmptyOffers::all()) {
        SCOPED_TRACE(offer.label);
        composer->setInputText(QStringLiteral("abcd"));
        // Pasting replaces the selection, so even an empty paste that went through would delete
        // characters here. With nothing selected it would leave no trace.
        editor.setSelectedRange({1, 2});
        // The clipboard takes ownership of what it is given, so each offer makes a new object for
        // it.
        QGuiApplication::clipboard()->setMimeData(offer.make());
        // The key press takes the editor's own way to a paste, shortcut included, where the test
        // of special files calls paste() directly.
        QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
        Background::waitForDone();
        QCoreApplication::processEvents();
        // This drop lands on the editor's viewport, the widget under the pointer when dropping on
        // the text, while drop() addresses the whole view.
        EmptyOffers::dropAtCentre(editor.viewport(), offer);
        settleView();

        EXPECT_EQ(composer->inputText(), QStringLiteral("abcd"));
        EXPECT_EQ(editor.selectedRange(), (TextRange{1, 2}));
        EXPECT_TRUE(composer->pendingAttachments().isEmpty());
        EXPECT_EQ(composer->aiError(), std::nullopt);
        EXPECT_EQ(composer->aiStatusMessage(), std::nullopt);
        EXPECT_EQ(model->lastError(), std::nullopt);
        EXPECT_FALSE(view->isDragTargeted());
        EXPECT_TRUE(temporaryFiles().isEmpty());
    }
}

TEST_F(ComposerAttachmentsViewTest, RemovingTheLastTileHidesTheBarAndKeepsTheFile)
{
    picked = {QUrl::fromLocalFile(outsideFile(QStringLiteral("a.txt")))};
    shownView();
    view->toolbar()->attachButton()->click();
    settleView();
    // The name is read before the click, because the list no longer holds it afterwards. It is
    // then used to find the copy, which removing the tile leaves in the day's folder.
    const QString name = composer->pendingAttachments().first();
    ASSERT_EQ(bar().tiles().size(), 1);
    bar().tiles().first()->removeButton()->click();
    EXPECT_TRUE(composer->pendingAttachments().isEmpty());
    EXPECT_FALSE(bar().isVisibleTo(&window));
    EXPECT_TRUE(QFileInfo::exists(model->attachmentManager().filePath(name, clock.now().date())));
}

// Pictures the cards can show (HEIC included) get their tile; one that is missing or does
// not decode keeps its placeholder with the spinner turning over it, as a picture still on
// its way (it used to lose the spinner and show a blank tile).
TEST_F(ComposerAttachmentsViewTest, ThumbnailsLoadOnThePoolAndAnUnreadablePictureKeepsItsPlaceholder)
{
    const QDate day = clock.now().date();
    root.write(StorageTestKit::dayRelative(day, QStringLiteral("AAAA0001.png")), pngBytes({400, 200}));
    // The name says picture but the bytes do not, so the entry gets a picture's tile and only
    // decoding can show that there is nothing to display.
    root.write(StorageTestKit::dayRelative(day, QStringLiteral("AAAA0002.png")), QByteArray("not a picture"));
    ASSERT_TRUE(writeTestHeic(model->attachmentManager().filePath(QStringLiteral("AAAA0003.heic"), day), {320, 240},
                              Qt::darkGreen));
    shownView();
    const auto entry = [&](const QString &name) {
        return PendingAttachmentEntry::make(name, day, std::nullopt, model->attachmentManager());
    };
    // In the order of the table below: a good picture, bytes that do not decode, a HEIC file, and
    // a name for which no file was ever written.
    bar().setEntries({entry(QStringLiteral("AAAA0001.png")), entry(QStringLiteral("AAAA0002.png")),
                      entry(QStringLiteral("AAAA0003.heic")), entry(QStringLiteral("AAAA0004.png"))});
    // The pointer is kept for the end of the test, where the shortened list must still show this
    // very widget.
    PendingAttachmentTile *readable = bar().tiles()[0];
    EXPECT_FALSE(readable->hasThumbnail()) << "nothing is read on the main thread";
    settleView();
    const struct {
        const char *what;
        bool shown;
    } looks[] = {{"a picture", true}, {"not a picture", false}, {"HEIC", true}, {"a missing file", false}};
    for (int i = 0; i < 4; ++i) {
        PendingAttachmentTile *tile = bar().tiles()[i];
        const DSSpinner *spinner = tile->findChild<DSSpinner *>();
        EXPECT_EQ(tile->hasThumbnail(), looks[i].shown) << looks[i].what;
        if (looks[i].shown) {
            EXPECT_EQ(spinner, nullptr) << looks[i].what;
        } else {
            ASSERT_NE(spinner, nullptr) << looks[i].what;
            EXPECT_TRUE(spinner->isVisibleTo(tile)) << looks[i].what;
        }
    }

    bar().setEntries({entry(QStringLiteral("AAAA0001.png"))});
    EXPECT_EQ(bar().tiles().first(), readable) << "a tile that stays keeps its picture";
    // No read is waiting, so the tile that stayed was not loaded a second time.
    EXPECT_EQ(pool.pending(), 0);
}

TEST_F(ComposerAttachmentsViewTest, PictureAddedYesterdayAndRestoredTodayShowsFromYesterdaysFolder)
{
    const QDate yesterday = clock.now().date().addDays(-1);
    clock.set(QDateTime(yesterday, QTime(22, 0)));
    // The import only hands back a future. Its result is asked for after settleComposer(), since
    // asking earlier would make this thread wait for work that it has to let go itself.
    const auto importing = model->importAttachment(outsideFile(QStringLiteral("evening.png"), pngBytes()), yesterday);
    settleComposer();
    const auto imported = importing.result();
    ASSERT_TRUE(imported.has_value());
    composer->adoptAttachment(*imported);
    // The draft has to be on disk before the composer is replaced, because the new one learns of
    // the attachment from it.
    composer->saveQuickInputDraft();
    flushDrafts();

    // Ten hours later, at 8:00, the date has changed. The clock now points to another folder, so
    // the attachment's day must come from the draft.
    clock.set(QDateTime(yesterday.addDays(1), QTime(8, 0)));
    composer = makeComposer(seams());
    composer->restoreQuickInputDraftIfNeeded();
    settleComposer();
    // The view is made last, so that it shows the restored composer and not the one it replaced.
    shownView();
    ASSERT_EQ(bar().tiles().size(), 1);
    EXPECT_EQ(bar().tiles().first()->entry().filePath,
              model->attachmentManager().filePath(imported->filename, yesterday));
    settleView();
    EXPECT_TRUE(bar().tiles().first()->hasThumbnail());
}

TEST(AttachmentThumbnailTest, ReadsAPictureCroppedToTheTileAndNothingForAMissingFile)
{
    TempRoot root;
    QImage wide(900, 300, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    const QString path = root.path() + QStringLiteral("/wide.jpg");
    ASSERT_TRUE(wide.save(path, "JPG"));
    // Fitted whole into the square, a picture of 900 by 300 would come out 92 wide and about 31
    // high. The full 92 by 92 shows that the tile is filled.
    const QImage thumbnail = AttachmentThumbnail::read(path, {92, 92});
    EXPECT_EQ(thumbnail.size(), QSize(92, 92));
    EXPECT_TRUE(AttachmentThumbnail::read(root.path() + QStringLiteral("/gone.png"), {92, 92}).isNull());

    const QString heic = root.path() + QStringLiteral("/photo.heic");
    ASSERT_TRUE(writeTestHeic(heic, {400, 300}, Qt::red));
    const QImage photo = AttachmentThumbnail::read(heic, {92, 92});
    ASSERT_EQ(photo.size(), QSize(92, 92));
    // The middle of 92 by 92 is at 46, 46. HEIC compression is lossy, so the red is only required
    // to be strong and not exactly 255.
    EXPECT_GT(QColor(photo.pixel(46, 46)).red(), 200);

    const QString webp = root.path() + QStringLiteral("/tall.webp");
    // The pixels are left unset because only the size is checked. This picture is tall where the
    // first was wide, so filling the square is tried in the other direction too.
    ASSERT_TRUE(QImage(300, 900, QImage::Format_RGB32).save(webp, "WEBP")) << "the WebP plugin is installed";
    EXPECT_EQ(AttachmentThumbnail::read(webp, {184, 184}).size(), QSize(184, 184));
}

TEST(PendingAttachmentsBarTest, TilesWiderThanTheComposerAreReachedByTheBarAndShiftWheel)
{
    // Declared before the window and so destroyed after it, because the bar, a child of the
    // window, was given this executor.
    HeldExecutor executor;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new PendingAttachmentsBar(executor, &window);
    layout->addWidget(bar);
    layout->addStretch(1);
    // At this width one or two tiles fit and eight do not, and the checks below depend on that.
    window.resize(480, 300);
    const auto entries = [](int count) {
        QList<PendingAttachmentEntry> list;
        for (int i = 0; i < count; ++i)
            list.append({QStringLiteral("file-%1.txt").arg(i), PendingAttachmentEntry::Kind::other, QString(),
                         QStringLiteral("doc"), QStringLiteral("file-%1.txt").arg(i)});
        return list;
    };
    // The tiles and their padding above and below.
    const int fittingHeight = PendingAttachmentTile::tileSize + 20;

    bar->setEntries(entries(1));
    window.show();
    // The scroll range and heights come from the layout of a shown window, so they are measured
    // only after it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The area is looked up once through a tile and used to the end, so it has to outlive the
    // changes of the entries.
    QScrollArea *area = SidewaysScrollChecks::areaAround(bar->tiles().first());
    SidewaysScrollChecks::expectFits(area, fittingHeight, "one tile");

    bar->setEntries(entries(8));
    SidewaysScrollChecks::expectReachable(area, "eight tiles");
    // The composer lies outside the memo list, so a plain wheel has nothing else to move.
    QWheelEvent plain(QPointF(5, 5), area->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area->viewport(), &plain);
    // An angle of -120 is one notch downwards. It has no sideways part and Shift is not held, yet
    // it has to move the bar away from its left end at 0.
    EXPECT_GT(area->horizontalScrollBar()->value(), 0);

    bar->setEntries(entries(2));
    // Going back from eight tiles to two must also give back the height, which a scroll bar left
    // standing would change.
    SidewaysScrollChecks::expectFits(area, fittingHeight, "two tiles again");
}

} // namespace
