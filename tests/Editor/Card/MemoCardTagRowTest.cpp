/*
 * Works a MemoCardTagRow in a real window by mouse, keys and input-method events, so focus,
 * clipping and layout are checked together with the tag rules. showWith gives the row its memo and
 * callbacks, then its content, and waits until the window is active; the tests reach the chips and
 * fields through the row. Saved memos arrive through onUpdate and collect in saved. The theme test
 * sets the row up itself, because it changes the stored theme and the window's palette in each
 * round.
 */
#include "Editor/Card/MemoCardTagRow.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSTheme.h"
#include "Editor/Card/MemoCardTagChip.h"
#include "support/SidewaysScrollChecks.h"

#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Text as an input method commits it, the way Chinese is typed.
void type(QWidget *field, const QString &text)
{
    // The whole string arrives in one event, with no key press for each character. A line edit
    // inserts it at the cursor, or in place of the selection.
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

// A card-coloured window holding one tag row, the way a card lays it out.
class MemoCardTagRowTest : public ::testing::Test {
protected:
    MemoCardTagRowTest()
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, DS::Colors::cardBackground());
        window.setPalette(palette);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(16, 16, 16, 16);
        row = new MemoCardTagRow(&window);
        layout->addWidget(row);
        layout->addStretch(1);
        window.resize(480, 140);
    }
    // The theme test leaves another theme stored, and that would carry over into later tests.
    ~MemoCardTagRowTest() override { DS::Theme::store(DS::Theme::morning); }

    // Replaces onUpdate in its own copy of the callbacks and keeps the others, such as a test's
    // onTagClick. The ASSERT at the end leaves only this helper, so the calling test goes on after
    // a failure.
    void showWith(const QStringList &tags, MemoCardCallbacks callbacks = {})
    {
        memo.tags = tags;
        callbacks.onUpdate = [this](const Memo &updated) { saved.append(updated); };
        row->setMemo(memo, callbacks);
        MemoCardTagRow::Content content;
        content.visibleTags = MemoCardTagEditor::visibleTags(tags);
        content.count = 3;
        content.tagColors = {{u("读书"), u("#2F54EB")}};
        row->setContent(content);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // findChildren returns hidden chips too. isVisibleTo asks whether a chip would show if the row
    // did, so the answer does not depend on the window being shown.
    QList<MemoCardTagChip *> chips() const
    {
        QList<MemoCardTagChip *> visible;
        for (MemoCardTagChip *chip : row->findChildren<MemoCardTagChip *>())
            if (chip->isVisibleTo(row))
                visible.append(chip);
        return visible;
    }

    QWidget window;
    MemoCardTagRow *row = nullptr;
    Memo memo;
    QList<Memo> saved;
};

TEST_F(MemoCardTagRowTest, ChipsOpenTheEditorWhoseFieldsAddRenameAndSave)
{
    showWith({u("_flomo_import"), u("工作/周报"), u("读书")});
    QSignalSpy opened(row, &MemoCardTagRow::editorOpenChanged);
    // Three tags give two chips, since the underscore tag has none.
    ASSERT_EQ(chips().size(), 2);
    EXPECT_EQ(chips()[0]->tag(), u("工作/周报"));
    EXPECT_FALSE(chips()[1]->visibleRegion().isEmpty()) << "drawn, not clipped away";
    EXPECT_FALSE(row->editorRow()->isVisible());

    QTest::mouseClick(chips()[1], Qt::LeftButton);
    EXPECT_EQ(opened.count(), 1);
    ASSERT_TRUE(row->editorRow()->isVisible());
    EXPECT_EQ(row->addField()->placeholderText(), u("添加标签"));
    // The add field has the focus although the clicked chip has just become a rename field.
    EXPECT_TRUE(row->addField()->hasFocus());
    ASSERT_NE(row->renameField(), nullptr) << "the clicked chip is shown as its rename field";
    EXPECT_EQ(row->renameField()->text(), u("读书"));
    EXPECT_FALSE(row->renameField()->visibleRegion().isEmpty());

    // With everything selected, the committed text replaces 读书; otherwise it would be inserted
    // beside it.
    row->renameField()->selectAll();
    type(row->renameField(), u("阅读"));
    // Adding a tag meanwhile keeps what the rename field holds.
    type(row->addField(), u("#新标签，"));
    QTest::keyClick(row->addField(), Qt::Key_Return);
    EXPECT_TRUE(row->addField()->text().isEmpty());
    ASSERT_NE(row->renameField(), nullptr);
    EXPECT_EQ(row->renameField()->text(), u("阅读"));
    QTest::keyClick(row->renameField(), Qt::Key_Return);
    // Delivers pending deletions, so that widgets dropped by the rename are gone before the row is
    // used again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The renamed tag keeps its place and the added one goes to the end.
    EXPECT_EQ(row->editor().editingTags(), (QStringList{u("工作/周报"), u("阅读"), u("新标签")}));
    QTest::keyClicks(row->addField(), u("a//b"));
    QTest::keyClick(row->addField(), Qt::Key_Return);
    EXPECT_EQ(row->addField()->text(), u("a//b")) << "a tag that cleans to nothing stays typed";
    // Adding and renaming have changed only the editor's list; the memo has not been written yet.
    EXPECT_TRUE(saved.isEmpty());

    // The refused text is cleared first, so the save has no pending tag to deal with.
    row->addField()->clear();
    QTest::keyClick(row->addField(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(saved.size(), 1);
    // The underscore tag came first in the memo and is saved last.
    EXPECT_EQ(saved[0].tags, (QStringList{u("工作/周报"), u("阅读"), u("新标签"), u("_flomo_import")}));
    EXPECT_FALSE(row->editorRow()->isVisible());
    // The signal is sent for closing as well as for opening, hence two.
    EXPECT_EQ(opened.count(), 2);
}

TEST_F(MemoCardTagRowTest, AHostsTagClickOnlyCallsIt)
{
    QStringList clicked;
    MemoCardCallbacks callbacks;
    callbacks.onTagClick = [&](const QString &tag) { clicked.append(tag); };
    showWith({u("读书")}, callbacks);
    QTest::mouseClick(chips()[0], Qt::LeftButton);
    EXPECT_EQ(clicked, QStringList{u("读书")});
    EXPECT_FALSE(row->editorRow()->isVisible());
}

TEST_F(MemoCardTagRowTest, TheCountAreaShowsTheCountOrTheSeriesNumber)
{
    // With no tags, the count of 3 is what keeps the row shown.
    showWith({});
    QSignalSpy clicks(row, &MemoCardTagRow::countClicked);
    struct Case {
        std::optional<int> seriesNumber;
        bool showsSeriesNumber;
        int count;
        const char *text;
        const char *toolTip;
        bool visible;
    };
    // The series number is shown only when there is one and it is asked for: 12 with true gives "第
    // 12 篇", while no number with true still gives "3 字". The tooltip depends on the number alone.
    // A count of 0 hides the button even when a series number exists.
    const Case cases[] = {
        {std::nullopt, false, 3, "3 字", "", true},
        {std::nullopt, true, 3, "3 字", "", true},
        {12, false, 3, "3 字", "点按查看期号", true},
        {12, true, 3, "第 12 篇", "点按查看期号", true},
        {12, false, 0, "0 字", "点按查看期号", false},
    };
    for (const Case &c : cases) {
        // Starts from the row's present content, so only the three fields of the case change.
        MemoCardTagRow::Content content = row->content();
        content.seriesNumber = c.seriesNumber;
        content.showsSeriesNumber = c.showsSeriesNumber;
        content.count = c.count;
        row->setContent(content);
        EXPECT_EQ(row->countButton()->text(), u(c.text));
        EXPECT_EQ(row->countButton()->toolTip(), u(c.toolTip));
        EXPECT_EQ(row->countButton()->isVisible(), c.visible) << c.text;
        // The spy keeps counting over all cases, so each case looks at the difference. Without a
        // series number the click must report nothing.
        const int before = int(clicks.count());
        if (c.visible) {
            QTest::mouseClick(row->countButton(), Qt::LeftButton);
            EXPECT_EQ(clicks.count() - before, c.seriesNumber ? 1 : 0) << c.text;
        }
    }
}

// The open editor in both themes. With ZAVELO_CARD_SCREENSHOTS set to a folder, each
// picture is saved there as "card-tageditor-<theme>.png".
TEST_F(MemoCardTagRowTest, BothThemesShowTheOpenEditor)
{
    // Empty when the variable is not set. The layout checks below run either way; only the saving
    // is left out.
    const QString folder = qEnvironmentVariable("ZAVELO_CARD_SCREENSHOTS");
    for (const DS::Theme theme : DS::Theme::allCases()) {
        // The theme is stored before the palette is filled, because cardBackground() answers for
        // the stored theme.
        DS::Theme::store(theme);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, DS::Colors::cardBackground());
        window.setPalette(palette);
        MemoCardTagRow::Content content;
        content.visibleTags = {u("工作/周报"), u("读书"), u("灵感")};
        content.count = 128;
        content.seriesNumber = 12;
        content.tagColors = {{u("读书"), u("#2F54EB")}};
        // The content is the same in each round. Emptying the row first makes setting it a real
        // change under the new theme too.
        row->setContent({});
        row->setContent(content);
        memo.tags = content.visibleTags;
        row->setMemo(memo, {});
        // The round before leaves the editor open with text in its field, so it is reset before
        // the click opens it afresh.
        row->editor().reset();
        window.show();
        row->editor().clickChip(u("读书"));
        type(row->addField(), u("旅行"));
        // Gives the window exactly the height its layout asks for at this width, margins included.
        // A row that reported too little height would be cut off here.
        window.resize(480, window.layout()->totalHeightForWidth(480));
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        // The chip row and the editor row both fit: nothing is cut off at the bottom.
        EXPECT_LE(row->geometry().bottom(), window.height());
        // In whole pixels this means at least the field's own height: for a hint of 24, a row of
        // 24 passes and one of 23 fails.
        EXPECT_GT(row->editorRow()->height(), row->addField()->sizeHint().height() - 1);
        if (!folder.isEmpty()) {
            ASSERT_TRUE(shot.save(QDir(folder).filePath(QStringLiteral("card-tageditor-%1.png").arg(theme.rawValue()))));
        }
    }
}

TEST_F(MemoCardTagRowTest, ChipsWiderThanTheCardAreReachedByTheBarAndShiftWheel)
{
    showWith({u("读书"), u("日记")});
    // This area is used again after both later showWith calls, so the row has to keep the same one
    // when its content changes.
    QScrollArea *area = SidewaysScrollChecks::areaAround(chips().first());
    // Measured while the chips fit, and compared again at the end, when the bar must have given
    // its space back.
    const int chipHeight = chips().first()->height();
    SidewaysScrollChecks::expectFits(area, chipHeight, "two chips");

    QStringList many;
    // The number at the end keeps the thirty tags distinct, and together they are far wider than
    // the 480 pixel window.
    for (int i = 0; i < 30; ++i)
        many.append(u("很长的标签名字") + QString::number(i));
    showWith(many);
    SidewaysScrollChecks::expectReachable(area, "thirty chips");
    // bottom() is the last pixel inside the area, so for a row 50 high it may be 49 at most.
    EXPECT_LE(area->geometry().bottom(), row->height() - 1) << "the row grows by the bar";

    showWith({u("读书")});
    SidewaysScrollChecks::expectFits(area, chipHeight, "one chip again");
}

} // namespace
