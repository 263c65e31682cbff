/*
 * Drives the attachment grid of a real card view through the events a user would cause: hovering,
 * dragging, editing a description and clicking. The fixture stores three drawn pictures and two
 * files, and changes made by the card arrive as memos in a list. Tests send events straight to a
 * cell and then read the cell, the list or a replaced platform opener. The last test waits for the
 * thumbnails and takes a picture in each theme.
 */
#include "Editor/Card/MemoCardAttachmentGrid.h"
#include "Core/Storage/AttachmentManager.h"
#include "DesignSystem/DS.h"
#include "Editor/Card/CardPictureWindow.h"
#include "Editor/Card/MemoCardDescriptionEditor.h"
#include "Editor/Card/MemoCardView.h"
#include "Editor/Media/AsyncThumbnail.h"
#include "Editor/Media/AttachmentCardView.h"
#include "Editor/Media/AttachmentOpener.h"
#include "support/EmptyOffers.h"
#include "support/ManualScheduler.h"
#include "support/TempRoot.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

const QDate day(2026, 5, 26);

// A card with three pictures and two files in a real day folder.
class MemoCardAttachmentGridTest : public ::testing::Test {
protected:
    MemoCardAttachmentGridTest()
    {
        // One extension is in capitals, so the grid also has to recognise ".PNG" as a picture.
        const QList<std::pair<QString, QColor>> pictures = {{"1A2B3C4D.jpg", QColor("#E59866")},
                                                            {"5E6F7A8B.PNG", QColor("#5DADE2")},
                                                            {"9C0D1E2F.png", QColor("#58D68D")}};
        for (const auto &[name, color] : pictures) {
            QImage image(320, 240, QImage::Format_RGB32);
            image.fill(color);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(Qt::white);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(160, 120), 60, 60);
            painter.end();
            // Saving an image does not create missing folders, so the day folder has to exist
            // first.
            QDir().mkpath(root.filePath(QStringLiteral("2026-05-26")));
            image.save(root.filePath(QStringLiteral("2026-05-26/") + name));
        }
        root.write(QStringLiteral("2026-05-26/AB12CD34.pdf"), QByteArray("%PDF-1.7"));
        root.write(QStringLiteral("2026-05-26/EF56AB78.docx"), QByteArray("PK"));
    }

    // The card's changes land in `updates`.
    MemoCardInputs inputs()
    {
        MemoCardInputs in;
        in.date = day;
        in.attachmentManager = &manager;
        in.memo.seqNumber = 1;
        in.memo.time = QStringLiteral("14:03");
        in.memo.body = QStringLiteral("周末去海边，拍了几张照片，顺手整理了行程单。");
        // Pictures and files are mixed on purpose for the checks: the grid shows pictures first,
        // while a reorder works on this full list.
        in.memo.setAttachments({"1A2B3C4D.jpg", "AB12CD34.pdf", "5E6F7A8B.PNG", "9C0D1E2F.png", "EF56AB78.docx"});
        in.memo.editAttachmentDescriptions().insert(QStringLiteral("5E6F7A8B.PNG"), QStringLiteral("日落"));
        in.memo.editOriginalNames().insert(QStringLiteral("AB12CD34.pdf"), QStringLiteral("海边三日游行程单.pdf"));
        in.memo.editOriginalNames().insert(QStringLiteral("EF56AB78.docx"),
                                           QStringLiteral("一份名字很长很长的出行准备清单与预算表格终稿.docx"));
        in.callbacks.onUpdate = [this](const Memo &memo) { updates << memo; };
        return in;
    }

    // Sends the event directly to the widget, without moving a real pointer. Nothing sends the
    // matching leave, so a test has to do that itself.
    static void enter(QWidget *widget)
    {
        QEnterEvent event(QPointF(10, 10), widget->mapToGlobal(QPointF(10, 10)), widget->mapToGlobal(QPointF(10, 10)));
        QApplication::sendEvent(widget, &event);
    }
    static void leave(QWidget *widget)
    {
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(widget, &event);
    }

    TempRoot root;
    AttachmentManager manager{DiskPaths(root.path())};
    // The views built in the tests use this clock and the manager; as locals of the test body they
    // are gone before the fixture's members.
    ManualScheduler clock;
    QList<Memo> updates;
};

TEST_F(MemoCardAttachmentGridTest, OnlyTheHoveredCellShowsItsRemoveBadge)
{
    MemoCardView card(inputs(), nullptr, clock.scheduler());
    card.resize(560, 600);
    card.show();
    MemoCardAttachmentGrid *grid = card.attachmentGrid();
    ASSERT_NE(grid, nullptr);
    const QStringList names = {"1A2B3C4D.jpg", "5E6F7A8B.PNG", "AB12CD34.pdf"};
    // Reads the cells anew on each call, in the order of `names` and not in the order of hovering.
    auto badges = [&] {
        QStringList shown;
        for (const QString &name : names)
            if (grid->cell(name)->content().showRemoveButton)
                shown << name;
        return shown;
    };

    enter(grid->cell(QStringLiteral("5E6F7A8B.PNG")));
    EXPECT_EQ(badges(), QStringList{QStringLiteral("5E6F7A8B.PNG")});
    // The new cell is entered before the old one is left. The late leave must clear the old cell's
    // badge and not the one just shown.
    enter(grid->cell(QStringLiteral("AB12CD34.pdf")));
    leave(grid->cell(QStringLiteral("5E6F7A8B.PNG")));
    EXPECT_EQ(badges(), QStringList{QStringLiteral("AB12CD34.pdf")});
    leave(grid->cell(QStringLiteral("AB12CD34.pdf")));
    EXPECT_TRUE(badges().isEmpty());

    // Images first, in memo order, then the files; file cards stay within 280.
    EXPECT_LT(grid->cell(QStringLiteral("1A2B3C4D.jpg"))->x(), grid->cell(QStringLiteral("5E6F7A8B.PNG"))->x());
    EXPECT_GT(grid->cell(QStringLiteral("AB12CD34.pdf"))->y(), grid->cell(QStringLiteral("9C0D1E2F.png"))->y());
    // This file has the longest original name, which makes it the one most likely to push its card
    // past the limit.
    EXPECT_LE(grid->cell(QStringLiteral("EF56AB78.docx"))->cardRect().width(), 280);

    // Builds the menu without opening it, so nothing blocks the test. The test deletes it after
    // reading the entries.
    QMenu *menu = grid->makeMenu(QStringLiteral("1A2B3C4D.jpg"));
    QStringList entries;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            entries << action->text();
    EXPECT_EQ(entries,
              (QStringList{"查看大图", "复制图片", "下载文件", "编辑描述", "在文件管理器中显示", "从笔记移除"}));
    delete menu;
}

TEST_F(MemoCardAttachmentGridTest, DropsReorderAndTheDescriptionEditorStoresWhatIsConfirmed)
{
    MemoCardView card(inputs(), nullptr, clock.scheduler());
    card.resize(560, 600);
    card.show();
    MemoCardAttachmentGrid *grid = card.attachmentGrid();
    ASSERT_NE(grid, nullptr);

    AttachmentCardView *target = grid->cell(QStringLiteral("1A2B3C4D.jpg"));
    // Uses the same data that a dragged card carries. The events below do not take ownership of
    // it, so it has to live until the drop is handled.
    const std::unique_ptr<QMimeData> dragged(AttachmentCardView::dragData(QStringLiteral("9C0D1E2F.png")));
    QDragEnterEvent enterDrag(QPoint(20, 20), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enterDrag);
    EXPECT_TRUE(enterDrag.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The dragged picture moves from index 3 to index 0 of the whole attachment list, so the files
    // shift along with the other pictures.
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.at(0).attachments(),
              (QStringList{"9C0D1E2F.png", "1A2B3C4D.jpg", "AB12CD34.pdf", "5E6F7A8B.PNG", "EF56AB78.docx"}));

    grid->editDescription(QStringLiteral("5E6F7A8B.PNG"));
    auto *editor = card.findChild<MemoCardDescriptionEditor *>();
    // The editor may be a child of the card or a window of its own, so the top level widgets are
    // searched when the card has none.
    if (!editor) {
        for (QWidget *top : QApplication::topLevelWidgets())
            if ((editor = qobject_cast<MemoCardDescriptionEditor *>(top)))
                break;
    }
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->field()->text(), QStringLiteral("日落"));
    editor->field()->setText(QStringLiteral("  海边日落\t"));
    // Finds the button by its label. If no button matched, nothing would be clicked and the count
    // of two updates would fail.
    for (QPushButton *button : editor->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("确定"))
            button->click();
    ASSERT_EQ(updates.size(), 2);
    // The spaces before and the tab after the typed text are gone from the stored description.
    EXPECT_EQ(updates.at(1).attachmentDescriptions().value(QStringLiteral("5E6F7A8B.PNG")), QStringLiteral("海边日落"));
}

// A card takes only another card of its grid. Whatever else is dragged onto it, a text from
// the composer or another application (even one that reads like a stored name) or an offer
// with nothing to take, is refused: taken as a move, the text would be deleted where it
// came from.
TEST_F(MemoCardAttachmentGridTest, ADropOfAnythingButACardIsRefusedAndReordersNothing)
{
    MemoCardView card(inputs(), nullptr, clock.scheduler());
    card.resize(560, 600);
    card.show();
    AttachmentCardView *target = card.attachmentGrid()->cell(QStringLiteral("1A2B3C4D.jpg"));
    ASSERT_NE(target, nullptr);
    std::vector<EmptyOffers::Offer> offers = EmptyOffers::all();
    // Carries a real stored name but only as plain text, so a cell that trusted the text alone
    // would reorder the memo and fail here.
    offers.push_back({"a text that reads like another card's name", [] {
                          auto *mime = new QMimeData;
                          mime->setText(QStringLiteral("9C0D1E2F.png"));
                          return mime;
                      }});
    for (const EmptyOffers::Offer &offer : offers) {
        SCOPED_TRACE(offer.label);
        // The offer's factory returns a raw pointer that this test owns, so each offer is deleted
        // at the end of its round.
        const std::unique_ptr<QMimeData> dragged(offer.make());
        QDragEnterEvent enter(QPoint(20, 20), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        EXPECT_FALSE(enter.isAccepted());
        // Sent although the enter was refused, so the drop handler has to refuse the data by
        // itself.
        QDropEvent drop(QPointF(20, 20), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        EXPECT_FALSE(drop.isAccepted());
    }
    EXPECT_TRUE(updates.isEmpty());
}

TEST_F(MemoCardAttachmentGridTest, ADoubleClickOnACellOpensItButNotTheEditor)
{
    QStringList opened;
    AttachmentOpener::Platform platform;
    // Records the path and reports success, so no application is launched by the test.
    platform.openFile = [&opened](const QString &path) { return opened << path, true; };
    platform.showInFileManager = [](const QString &) { return true; };
    platform.openFolder = [](const QString &) { return true; };
    const AttachmentOpener::Platform previous = AttachmentOpener::setPlatform(platform);
    MemoCardView card(inputs(), nullptr, clock.scheduler());
    MemoCardPresenters presenters;
    // Returns a plain dialog, so that a request for the editor could be served if the double click
    // wrongly reached the card.
    presenters.focusEditor = [](const FocusEditorRequest &, QWidget *parent) { return new QDialog(parent); };
    card.setPresenters(presenters);
    card.resize(560, 600);
    card.show();
    AttachmentCardView *file = card.attachmentGrid()->cell(QStringLiteral("AB12CD34.pdf"));
    // Clicks in the middle of the drawn card, as the cell widget may be larger than the card
    // inside it.
    QTest::mouseClick(file, Qt::LeftButton, {}, file->cardRect().center());
    QTest::mouseDClick(file, Qt::LeftButton, {}, file->cardRect().center());
    AttachmentOpener::setPlatform(previous);
    EXPECT_FALSE(card.model().showFocusEditor());
    // A click followed by a double click on the same spot must still open the file once, not once
    // per press.
    EXPECT_EQ(opened.size(), 1);
}

// With ZAVELO_CARD_SCREENSHOTS set to a folder, saves "card-attachments-<theme>.png" there.
TEST_F(MemoCardAttachmentGridTest, BothThemesShowTheGridWithAHoveredThumbnail)
{
    for (const DS::Theme theme : DS::Theme::allCases()) {
        // Stored before the window is built, because its constructor reads the background colour
        // for the palette.
        DS::Theme::store(theme);
        CardPictureWindow shot(inputs(), clock.scheduler());
        shot.fit();
        shot.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shot.window));
        MemoCardAttachmentGrid *grid = shot.card->attachmentGrid();
        ASSERT_NE(grid, nullptr);
        for (const QString &name :
             {QStringLiteral("1A2B3C4D.jpg"), QStringLiteral("5E6F7A8B.PNG"), QStringLiteral("9C0D1E2F.png")}) {
            AsyncThumbnail *thumbnail = grid->cell(name)->thumbnail();
            // Thumbnails arrive asynchronously. Waiting up to 5000 ms for each one runs the event
            // loop and keeps the picture from being taken before they are loaded.
            EXPECT_TRUE(QTest::qWaitFor([thumbnail] { return !thumbnail->image().isNull(); }, 5000))
                << name.toStdString();
        }
        enter(grid->cell(QStringLiteral("5E6F7A8B.PNG")));
        // Shown, the body knows its real height.
        shot.fit();
        // Lets pending layout and resize events take effect before the grid is measured and
        // grabbed.
        QApplication::processEvents();
        // The grid must get at least the height it asks for at its current width, or its lower
        // rows would be cut off in the picture.
        EXPECT_GE(grid->height(), grid->heightForWidth(grid->width()));
        CardPictureWindow::save(shot.window.grab().toImage(),
                                QStringLiteral("card-attachments-%1.png").arg(theme.rawValue()));
    }
    // The stored theme outlives the windows of this test, so morning is set again after the last
    // picture.
    DS::Theme::store(DS::Theme::morning);
}

} // namespace
