/*
 * Runs the library view and its model over memo files in a temporary root and checks what the user
 * would see: loading and empty states, chips, selection, deletion and focus. A test writes its
 * memos first, then calls showView and waitLoaded, because the model loads in the background and
 * the end of the load arrives through the event loop. Tests then act by click or model call, and
 * wait where the change comes later. Several also grab pictures in each theme.
 */
#include "Import/Dedao/Views/DedaoLibraryView.h"
#include "Core/Concurrency/Background.h"
#include "Core/Storage/Search/SearchIndex.h"
#include "DedaoLibraryTestKit.h"
#include "DesignSystem/DSButton.h"
#include "DesignSystem/DSTheme.h"
#include "Editor/MarkdownViews/MarkdownTextView.h"
#include "Import/Dedao/DedaoNoteConverter.h"
#include "Import/Dedao/Views/DedaoChip.h"
#include "Import/Dedao/Views/DedaoLibraryRowDelegate.h"
#include "support/FieldOwnedButtons.h"
#include "support/PrivateUserDefaults.h"
#include "support/SelfTurningButtons.h"
#include "support/SidewaysScrollChecks.h"

#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
using DedaoLibraryTestKit::put;
using DedaoLibraryTestKit::syncedMemo;

class DedaoLibraryViewTest : public ::testing::Test {
protected:
    DedaoLibraryViewTest() { usePrivateUserDefaults(); }
    // The body runs before the members are destroyed, so background work started by the view ends
    // while index, paths and root still exist. The view goes first so that it cannot start more
    // work during the wait.
    ~DedaoLibraryViewTest() override
    {
        view.reset();
        Background::waitForDone();
        // Puts morning back, since the picture loops below leave the last theme of allCases
        // stored.
        DS::Theme::store(DS::Theme::morning);
    }

    // May be called again within a test: the new model works on the same paths, index and error
    // list, so it sees the files as the earlier view left them.
    void showView()
    {
        auto *model = new DedaoLibraryModel(
            DayStore(paths), index, [this](const QString &text) { errors.append(text); }, Background::sharedExecutor());
        view = std::make_unique<DedaoLibraryView>(model, 14, nullptr);
        view->resize(1000, 560);
        view->show();
    }
    void waitLoaded()
    {
        // qWaitFor keeps events running, which the load needs to report its end. A timeout is a
        // fatal failure that leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view->model().isLoading(); }, 10000));
    }
    // The grab and its null check happen on each call; a file is written only when
    // ZAVELO_DEDAO_SCREENSHOTS names a folder. That folder must exist, as QImage::save creates
    // none and the assertion would fail.
    void save(QWidget *widget, const QString &name)
    {
        QCoreApplication::processEvents();
        const QImage image = widget->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const QString folder = qEnvironmentVariable("ZAVELO_DEDAO_SCREENSHOTS");
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }
    // Searches the view's present chips by text at each call, since a press can replace the chip
    // widgets and leave an earlier pointer stale. Null when no label matches.
    DedaoChip *chip(const QString &label) const
    {
        for (DedaoChip *candidate : view->chips())
            if (candidate->text() == label)
                return candidate;
        return nullptr;
    }

    TempRoot root;
    DiskPaths paths{root.path()};
    SearchIndex index{paths};
    QStringList errors;
    std::unique_ptr<DedaoLibraryView> view;
};

TEST_F(DedaoLibraryViewTest, TheFirstFrameLoadsThenAnEmptyRootShowsTheEmptyState)
{
    showView();
    // These checks stand before waitLoaded, whose event processing could let the load finish and
    // replace the loading text.
    EXPECT_EQ(view->summaryLabel()->text(), QStringLiteral("正在加载…"));
    EXPECT_TRUE(view->showsLoadingPlaceholder());
    EXPECT_FALSE(view->showsEmptyState());
    waitLoaded();
    EXPECT_EQ(view->summaryLabel()->text(), QStringLiteral("暂无笔记"));
    EXPECT_TRUE(view->showsEmptyState());
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        view->update();
        save(view.get(), QStringLiteral("dedao-library-empty-") + theme.rawValue() + QStringLiteral(".png"));
    }
}

TEST_F(DedaoLibraryViewTest, HeaderSymbolsHaveTheirSizes)
{
    // The header is there as soon as the view is built, so nothing waits for the load. If it is
    // still running at the end, the fixture's destructor waits for it.
    showView();
    const struct {
        const char *name;
        int size;
    } symbols[] = {{"dedaoTitleSymbol", 15}, {"dedaoSearchSymbol", 11}};
    for (const auto &symbol : symbols) {
        auto *label = view->findChild<QLabel *>(QLatin1String(symbol.name));
        ASSERT_TRUE(label) << symbol.name;
        EXPECT_EQ(label->size(), QSize(symbol.size, symbol.size)) << symbol.name;
    }
    auto *clear = view->findChild<QToolButton *>(QStringLiteral("dedaoClearSearch"));
    ASSERT_TRUE(clear);
    EXPECT_EQ(clear->iconSize(), QSize(11, 11));
    EXPECT_EQ(view->reloadButton()->iconSize(), QSize(12, 12));
}

TEST_F(DedaoLibraryViewTest, ChipsWiderThanTheListAreReachedByTheBarAndShiftWheel)
{
    showView();
    waitLoaded();
    // An empty library still has the 全部 chip, which gives the height check its single chip.
    ASSERT_TRUE(chip(QStringLiteral("全部")));
    // The chips' bar keeps the height it had before it could scroll.
    SidewaysScrollChecks::expectFits(SidewaysScrollChecks::areaAround(chip(QStringLiteral("全部"))), 40, "one chip");

    // A library read once keeps its index: the wide row gets one of its own.
    TempRoot wideRoot;
    DiskPaths widePaths{wideRoot.path()};
    SearchIndex wideIndex{widePaths};
    QStringList tags;
    // Twelve tags plus 全部 make the thirteen chips named below; 标签11 is the last tag added.
    for (int i = 0; i < 12; ++i)
        tags.append(QStringLiteral("标签%1").arg(i));
    put(wideRoot, QDate(2024, 3, 1), syncedMemo(1, QStringLiteral("## 笔记\n\n正文"), tags));
    // The new view is built before the assignment destroys the old one, so both exist for a
    // moment, each with its own index.
    view = std::make_unique<DedaoLibraryView>(
        new DedaoLibraryModel(DayStore(widePaths), wideIndex, [](const QString &) {}, Background::sharedExecutor()),
        14, nullptr);
    view->resize(1000, 560);
    view->show();
    waitLoaded();
    ASSERT_TRUE(chip(QStringLiteral("标签11")));
    SidewaysScrollChecks::expectReachable(SidewaysScrollChecks::areaAround(chip(QStringLiteral("全部"))),
                                          "thirteen chips");
    // The wide root, paths and index are locals and die at the closing brace, before the fixture's
    // destructor runs. The view must go and its background work must end here, or that work could
    // reach an index already destroyed.
    view.reset();
    Background::waitForDone();
}

TEST_F(DedaoLibraryViewTest, ChipsFilterTheListAndTheDetailFollowsTheSelection)
{
    const QDate start(2024, 3, 1);
    // Steps of five days put memos 0 to 10 between 2024-03-01 and 2024-04-20. Memo 11 is set apart
    // on 2024-05-20, which makes it the newest and the end of the summary's range. Different days
    // let them share sequence number 1.
    for (int i = 0; i < 12; ++i) {
        QStringList tags{QStringLiteral("读书")};
        if (i % 3 == 0)
            tags.append(QStringLiteral("历史"));
        // 11 % 3 is 2, so memo 11 has no 历史 and its tags are exactly the three the detail line
        // expects.
        if (i == 11)
            tags << QStringLiteral("哲学") << QStringLiteral("随想");
        // The remainder 4 picks i = 4 and i = 9, the two memos counted by the 只有图片 chip. There arg
        // fills the heading before the placeholder is appended.
        const QString body = i % 5 == 4
            ? QStringLiteral("## 图片笔记 %1\n\n").arg(i) + DedaoNoteConverter::imageOnlyPlaceholder
            : QStringLiteral("## 读书笔记 %1\n\n第 %1 条笔记的正文，**重点**在这里。\n\n---\n\n> 原文引用").arg(i);
        put(root, i == 11 ? QDate(2024, 5, 20) : start.addDays(i * 5), syncedMemo(1, body, tags));
    }
    showView();
    waitLoaded();
    EXPECT_EQ(view->summaryLabel()->text(), QStringLiteral("共 12 条 · 2024-03-01 ~ 2024-05-20"));
    ASSERT_TRUE(chip(QStringLiteral("全部")));
    EXPECT_EQ(chip(QStringLiteral("全部"))->count(), 12);
    EXPECT_EQ(chip(QStringLiteral("读书"))->count(), 12);
    ASSERT_TRUE(chip(QStringLiteral("只有图片")));
    EXPECT_EQ(chip(QStringLiteral("只有图片"))->count(), 2);
    EXPECT_TRUE(view->showsDetail());
    EXPECT_EQ(view->detailTags()->text(), QStringLiteral("读书 · 哲学 · 随想")) << "the newest memo is selected";
    // Three tags need no extra text; the fourth brings it, and the number shown is the total, not
    // the count left out.
    EXPECT_EQ(DedaoLibraryRowDelegate::moreTagsText(3), QString());
    EXPECT_EQ(DedaoLibraryRowDelegate::moreTagsText(4), QStringLiteral("等 4 个标签"));

    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        view->update();
        save(view.get(), QStringLiteral("dedao-library-chips-") + theme.rawValue() + QStringLiteral(".png"));
    }
    DS::Theme::store(DS::Theme::morning);

    QTest::mouseClick(chip(QStringLiteral("只有图片")), Qt::LeftButton);
    // The filter must have reached the model before row 0 is clicked below, or the click could
    // land on a memo of the unfiltered list.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return view->model().selectedTag() == DedaoLibraryModel::imageOnlySelection; }, 5000));
    EXPECT_EQ(view->listView()->model()->rowCount(), 2);
    // visualRect is in viewport coordinates and item views take their mouse input on the viewport,
    // so the click goes there and not to the list widget.
    QTest::mouseClick(view->listView()->viewport(), Qt::LeftButton, {},
                      view->listView()->visualRect(view->listView()->model()->index(0, 0)).center());
    ASSERT_TRUE(view->model().selectedItem());
    EXPECT_TRUE(DedaoLibraryModel::isImageOnly(view->model().selectedItem()->memo));
    EXPECT_TRUE(view->detailBody()->text().contains(DedaoNoteConverter::imageOnlyPlaceholder));
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        view->update();
        save(view.get(), QStringLiteral("dedao-library-image-only-") + theme.rawValue() + QStringLiteral(".png"));
    }
}

TEST_F(DedaoLibraryViewTest, DeletingThroughTheConfirmationMovesTheMemoToTheTrash)
{
    put(root, QDate(2024, 3, 1), syncedMemo(1, QStringLiteral("## 要删的笔记\n\n正文"), {QStringLiteral("读书")}));
    // The blank first line makes previewTitle look further down for the heading.
    put(root, QDate(2024, 3, 2), syncedMemo(1, QStringLiteral("   \n## 留下的笔记"), {QStringLiteral("读书")}));
    showView();
    waitLoaded();
    // Items run newest first, so index 1 is the memo of 2024-03-01, the one to delete.
    view->model().selectItem(view->model().items()[1].id());
    QTest::mouseClick(view->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(view->deleteConfirmation());
    EXPECT_EQ(view->deleteConfirmation()->text(), QStringLiteral("删除这条笔记？"));
    EXPECT_EQ(view->deleteConfirmation()->informativeText(),
              QStringLiteral("「要删的笔记」会移入回收站，可随时恢复。"));
    for (const DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        save(view->deleteConfirmation(),
             QStringLiteral("dedao-library-confirm-") + theme.rawValue() + QStringLiteral(".png"));
    }
    // The confirming button is found by its text, so the order of the box's buttons does not
    // matter.
    QAbstractButton *trash = nullptr;
    for (QAbstractButton *button : view->deleteConfirmation()->buttons())
        if (button->text() == QStringLiteral("移入回收站"))
            trash = button;
    ASSERT_TRUE(trash);
    trash->click();
    // The deletion may end later than the click. Once one item is left, a fresh DayStore counts
    // the trash on disk, and the selection must have moved to the surviving memo.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model().items().size() == 1; }, 10000));
    EXPECT_EQ(DayStore(paths).listTrash().size(), 1);
    EXPECT_EQ(DedaoLibraryModel::previewTitle(view->model().selectedItem()->memo), QStringLiteral("留下的笔记"));
    EXPECT_TRUE(errors.isEmpty());
}

// The library's buttons that their own press builds anew or turns off, pressed by mouse and
// Space: a chip, built anew by its own press, keeps the focus as its new self; "删除" keeps it
// through its deletion.
TEST_F(DedaoLibraryViewTest, EveryButtonThatTurnsItselfOffKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    // Enough memos for every deletion the table makes.
    for (int day = 1; day <= 8; ++day)
        put(root, QDate(2024, 3, day),
            syncedMemo(1, QStringLiteral("## 笔记 %1").arg(day),
                       {day % 2 ? QStringLiteral("读书") : QStringLiteral("历史")}));
    // Gives a row a new view over the same files; memos deleted earlier stay deleted, so a later
    // opening shows fewer. Keyboard focus needs an active window, hence the last wait.
    const auto open = [&] {
        view.reset();
        showView();
        waitLoaded();
        view->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    };
    // Joins what a press can change into one comparable string: query, field text, tag, item
    // count, trash count and whether the box is open. With nothing searched or chosen and eight
    // memos it reads |||8|0|, and with the box open |||8|0|asking.
    const auto state = [&] {
        DedaoLibraryModel &model = view->model();
        return (model.query() + QLatin1Char('|') + view->searchField()->text() + QLatin1Char('|')
                + model.selectedTag().value_or(QString()) + QLatin1Char('|') + QString::number(model.items().size())
                + QLatin1Char('|') + QString::number(DayStore(paths).listTrash().size())
                + (view->deleteConfirmation() ? "|asking" : "|"))
            .toStdString();
    };
    const auto settled = [] { QCoreApplication::processEvents(); };
    const Row rows[] = {
        {.what = "a chip",
         .open = [&]() -> QAbstractButton * {
             open();
             return chip(QStringLiteral("读书"));
         },
         .offWhileRunning = false,
         .steps = {settled},
         .backOn = [&]() -> QWidget * { return chip(QStringLiteral("读书")); }},
        {.what = "删除",
         .open = [&]() -> QAbstractButton * {
             open();
             return view->deleteButton();
         },
         .offWhileRunning = false,
         .confirm =
             [&] {
                 for (QAbstractButton *button : view->deleteConfirmation()->buttons())
                     if (button->text() == QStringLiteral("移入回收站"))
                         button->click();
             },
         .steps = {[&] {
             // The count is read when the step starts and only a lower one ends the wait, so the
             // step relies on the deletion still being on its way.
             const qsizetype before = view->model().items().size();
             ASSERT_TRUE(QTest::qWaitFor([&] { return view->model().items().size() < before; }, 10000));
         }}},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, state);
}

// The search's clear button leaves the focus in the search field: the next word is the
// next search.
TEST_F(DedaoLibraryViewTest, TheSearchClearButtonLeavesTheFocusInTheSearchField)
{
    put(root, QDate(2024, 3, 1), syncedMemo(1, QStringLiteral("## 笔记"), {QStringLiteral("读书")}));
    FieldOwnedButtons::check(
        {.what = "the search's clear button", .open = [&]() -> std::pair<QAbstractButton *, QLineEdit *> {
             view.reset();
             showView();
             waitLoaded();
             view->activateWindow();
             // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has
             // to return a pair.
             EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
             view->searchField()->setText(QStringLiteral("笔记"));
             return {view->findChild<QAbstractButton *>(QStringLiteral("dedaoClearSearch")), view->searchField()};
         }});
    // The opener sets 笔记, so finding ab shows that the text was replaced during the check and that
    // the model followed the field.
    EXPECT_EQ(view->model().query(), QStringLiteral("ab"));
}

} // namespace
