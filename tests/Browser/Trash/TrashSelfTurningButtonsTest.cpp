#include "DesignSystem/DSButton.h"
#include "TrashViewFixture.h"
#include "support/SelfTurningButtons.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

namespace {

// The trash in a window behind a toolbar search field, as the main window shows it.
class TrashSelfTurningButtonsTest : public TrashViewTest {
protected:
    // A fresh window over a trash with two more entries, of a day of their own, the first
    // of them selected.
    TrashBrowserView &openTrash()
    {
        window.reset();
        ++opened;
        const QString selected = QStringLiteral("one %1").arg(opened);
        const QDate day = today.addDays(-opened);
        trash({{day, selected, {QStringLiteral("x")}}, {day, QStringLiteral("two %1").arg(opened)}});
        window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        toolbarSearch = new QLineEdit(window.get());
        toolbarSearch->setPlaceholderText(QStringLiteral("toolbar"));
        column->addWidget(toolbarSearch);
        trashView = new TrashBrowserView(setup(), window.get());
        column->addWidget(trashView);
        window->resize(760, 600);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        settle();
        trashView->model().toggleSelected(idOf(selected));
        return *trashView;
    }

    std::string state()
    {
        TrashBrowserModel &browser = trashView->model();
        QStringList selected(browser.selectedIds().cbegin(), browser.selectedIds().cend());
        selected.sort();
        return (bodiesOf(model->trashEntries()).join(QLatin1Char(',')) + QLatin1Char('|')
                + selected.join(QLatin1Char(',')) + QLatin1Char('|') + browser.searchText() + QLatin1Char('|')
                + toolbarSearch->text() + QLatin1Char('|') + QString::number(int(browser.searchMode()))
                + QString::number(int(browser.sortOrder())) + QLatin1Char('|')
                + backedUpOperations.join(QLatin1Char(',')) + QLatin1Char('|')
                + (trashView->confirmation() ? QStringLiteral("asking") : QString())
                + (trashView->dateRangeSheet() ? QStringLiteral("range sheet") : QString()))
            .toStdString();
    }

    int opened = 0;
    std::unique_ptr<QWidget> window;
    QLineEdit *toolbarSearch = nullptr;
    TrashBrowserView *trashView = nullptr;
};

// The trash's buttons that an operation turns off or its end hides, pressed by mouse and
// Space: meanwhile and afterwards the letters, blanks and Returns typed restore, delete,
// select and search nothing, and no window field takes them; the focus stays in the
// button's place (never on "按日期范围删除" or "清空回收站"), and Tab goes on from there.
TEST_F(TrashSelfTurningButtonsTest, EveryButtonThatTurnsItselfOffKeepsTheFocusInItsPlace)
{
    using SelfTurningButtons::Row;
    using Way = ButtonPress::Way;
    const std::vector<Way> designButton{Way::mouse, Way::space, Way::returnKey};
    const auto settling = [this] { return [this] { settle(); }; };
    const Row rows[] = {
        {.what = "恢复选中",
         .open = [this] { return openTrash().restoreSelectedButton(); },
         .steps = {settling()},
         .focusBack = false,
         .ways = designButton},
        {.what = "删除选中",
         .open = [this] { return openTrash().deleteSelectedButton(); },
         .confirm = [this] { answerMessageBox(trashView->confirmation(), QStringLiteral("删除")); },
         .steps = {settling()},
         .focusBack = false,
         .ways = designButton},
        {.what = "全不选",
         .open = [this] { return openTrash().selectNoneButton(); },
         .focusBack = false,
         .ways = designButton},
        {.what = "清空回收站",
         .open = [this] { return openTrash().emptyButton(); },
         .confirm = [this] { answerMessageBox(trashView->confirmation(), QStringLiteral("清空")); },
         .steps = {settling()},
         .focusBack = false,
         .ways = designButton},
    };
    for (const Row &row : rows)
        SelfTurningButtons::check(row, [this] { return state(); });
}

} // namespace
