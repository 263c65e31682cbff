/*
 * Walks the trash screen through its states once per theme, then opens the version history of an
 * edited and of an untouched memo, and takes a picture of each stop. Without a target folder the
 * pictures are still drawn and checked for being non-null. The steps build on each other: the
 * search and hover set for one picture are cleared before the next, and the selection stays on
 * behind the date sheet. The trash is filled in the first round and reused afterwards, because no
 * step restores or deletes an entry.
 */
#include "Browser/Trash/TrashHoverButtons.h"
#include "Browser/VersionHistory/VersionHistorySheet.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSTheme.h"
#include "TrashViewFixture.h"
#include "support/ManualAnimationClock.h"
#include "support/PrivateUserDefaults.h"

#include <QDir>
#include <QLineEdit>
#include <QPainter>

namespace {

// The trash screen and the two sheets in both themes. With ZAVELO_TRASH_SCREENSHOTS set to
// a folder, each picture is saved there as "<state>-<theme>.png". Motions are shown at their
// end.
class TrashScreenshotTest : public TrashViewTest {
protected:
    // Separate from the fixture's clock, which gives the edits below their times.
    ManualAnimationClock animations;

    TrashScreenshotTest() { usePrivateUserDefaults(); }
    ~TrashScreenshotTest() override
    {
        // The view belongs to the base class and would outlive the animations member, which is
        // destroyed right after this body. Dropping it here also covers a test that stopped at a
        // failed assertion with the view still open.
        view.reset();
        usePrivateUserDefaults();
    }

    // A failed assertion leaves only this function, so the test is marked as failed but goes on to
    // the next picture. The folder has to exist, as QImage::save() does not create it.
    static void save(const QImage &image, const QString &name)
    {
        ASSERT_FALSE(image.isNull());
        const QString folder = qEnvironmentVariable("ZAVELO_TRASH_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }

    // A dialog drawn over the dimmed screen behind it.
    static QImage over(QWidget &behind, QWidget &dialog)
    {
        // The dialog is a window of its own and is missing from the grab of the screen behind, so
        // both are grabbed and put together. It is centred across and starts 60 pixels from the
        // top: a 400 wide dialog over a 720 wide screen is drawn at x = 160.
        QImage shot = behind.grab().toImage();
        QPainter painter(&shot);
        painter.fillRect(shot.rect(), QColor(0, 0, 0, 60));
        const QPixmap front = dialog.grab();
        painter.drawPixmap((shot.width() - front.width()) / 2, 60, front);
        return shot;
    }

    void fill()
    {
        // The entries differ on purpose in what they show: two share a day, one has an empty body,
        // one is very long, and one carries three files.
        trash({{QDate(2025, 3, 12), QStringLiteral("周会纪要：确认下季度的发布计划，**重点**是离线同步和导出。\n负责人下周一给出排期。"),
                {QStringLiteral("工作/会议"), QStringLiteral("_import")}, QStringLiteral("10:20"), {QStringLiteral("board.png")}},
               {QDate(2025, 3, 12), QString(), {}, QStringLiteral("11:02")},
               {QDate(2025, 3, 10), QStringLiteral("读书笔记：好的计划不是把每一天排满，而是给意外留出余地。") + QString(60, QChar(u'长')),
                {QStringLiteral("读书"), QStringLiteral("想法")}, QStringLiteral("22:45")},
               {QDate(2025, 2, 28), QStringLiteral("Grocery list: oat milk, eggs, tomatoes"), {QStringLiteral("life")},
                QStringLiteral("08:15"), {QStringLiteral("a.m4a"), QStringLiteral("b.jpg"), QStringLiteral("c.pdf")}}});
    }
};

TEST_F(TrashScreenshotTest, TrashAndSheetsInBothThemes)
{
    for (const DS::Theme theme : DS::Theme::allCases()) {
        // Stored while no view exists, so the view below is built in this theme from the start.
        DS::Theme::store(theme);
        const QString suffix = QLatin1Char('-') + theme.rawValue() + QStringLiteral(".png");
        if (model->trashEntries().isEmpty())
            fill();
        ASSERT_EQ(model->trashEntries().size(), 4);
        shownView(QSize(720, 620));
        save(view->grab().toImage(), QStringLiteral("trash-flat") + suffix);

        view->model().setSortOrder(TrashBrowserModel::SortOrder::originalDate);
        QCoreApplication::processEvents();
        save(view->grab().toImage(), QStringLiteral("trash-grouped") + suffix);

        view->model().setSortOrder(TrashBrowserModel::SortOrder::deleteTime);
        view->model().setSearchMode(TrashBrowserModel::SearchMode::fullText);
        // Two of the four bodies contain this word, the first and the third, so first() below has
        // an entry to return.
        view->searchField()->setText(QStringLiteral("计划"));
        view->list()->setHoveredId(view->model().filteredEntries().first().id());
        // One second is well past the 200 ms hover motion, so the buttons are shown at full level.
        animations.advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
        ASSERT_TRUE(view->list()->hoverButtons()->isVisible());
        save(view->grab().toImage(), QStringLiteral("trash-hover") + suffix);

        // The search has to go before the selection: with it only two entries pass, and at(2)
        // would be out of range.
        view->searchField()->clear();
        view->list()->setHoveredId({});
        view->model().toggleSelected(view->model().filteredEntries().at(0).id());
        view->model().toggleSelected(view->model().filteredEntries().at(2).id());
        animations.advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
        save(view->grab().toImage(), QStringLiteral("trash-selection") + suffix);

        view->dateRangeButton()->click();
        QCoreApplication::processEvents();
        ASSERT_NE(view->dateRangeSheet(), nullptr);
        save(over(*view, *view->dateRangeSheet()), QStringLiteral("trash-date-sheet") + suffix);
        view->dateRangeSheet()->reject();

        DayStore::NewMemo content;
        content.body = QStringLiteral("今天读完了《城南旧事》。");
        content.tags = {QStringLiteral("读书"), QStringLiteral("_import")};
        const QDate day(2025, 3, 14);
        Memo memo = dayStore.createMemo(day, content);
        const QStringList edits{QStringLiteral("今天读完了《城南旧事》，想起小时候的胡同。"),
                                QStringLiteral("今天读完了《城南旧事》，想起小时候的胡同和冬天的骆驼队。\n\n下一本：《呼兰河传》。")};
        for (const QString &body : edits) {
            // An hour between the commits gives the versions different times.
            clock.set(clock.now().addSecs(3600));
            Memo next = memo;
            next.body = body;
            dayStore.commitMemo(next, day, memo);
            // Each commit is made against the memo as last saved, so the second edit follows the
            // first. Creation and two commits make three texts, of which the sheet is expected to
            // list two as versions.
            memo = next;
        }
        {
            VersionHistorySheet sheet(model->versionStore(), memo, day, {});
            sheet.show();
            // Finished background work may hand its result over through the event loop and start
            // more, so waiting and event handling alternate until the sheet is no longer busy.
            do {
                Background::waitForDone();
                QCoreApplication::processEvents();
            } while (sheet.model().isBusy());
            ASSERT_EQ(sheet.model().versions().size(), 2);
            save(sheet.grab().toImage(), QStringLiteral("version-split") + suffix);
        }
        {
            DayStore::NewMemo fresh;
            fresh.body = QStringLiteral("一条还没有修改过的笔记。");
            const Memo single = dayStore.createMemo(day, fresh);
            VersionHistorySheet sheet(model->versionStore(), single, day, {});
            sheet.show();
            do {
                Background::waitForDone();
                QCoreApplication::processEvents();
            } while (sheet.model().isBusy());
            save(sheet.grab().toImage(), QStringLiteral("version-empty") + suffix);
        }
        view.reset();
    }
}

} // namespace
