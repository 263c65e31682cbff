/*
 * Checks the spotlight's widgets on screen: the rows a typed query produces, the keys and clicks
 * they answer to, the line for no match, and the size of the panel in its host. The fixture joins
 * a real view and model to a searcher that answers at once from a table, and to a manual clock, so
 * that advancing the clock is what brings a typed query's rows. Input goes into the widgets and
 * the outcome is read from the view, the model or its signals. The last two tests need no model
 * and build a row or a layer directly.
 */
#include "Window/SpotlightSearchView.h"
#include "DesignSystem/DSButton.h"
#include "FutureKit.h"
#include "Window/SpotlightLayer.h"
#include "Window/SpotlightResultRow.h"
#include "Window/SpotlightSearchModel.h"
#include "Window/SpotlightTagRow.h"
#include "support/FieldOwnedButtons.h"
#include "support/ManualScheduler.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class SpotlightSearchViewTest : public ::testing::Test {
protected:
    // The searcher reads members through this, so the members it uses are declared before the
    // model.
    SpotlightSearchViewTest()
        : model([this](const QString &query) {
              // The text is recorded before it is looked up. A query without an entry gets a
              // default Answer, that is, no tags and no memos.
              searched << query;
              return QtFuture::makeReadyFuture(answers.value(query));
          },
              clock.scheduler()),
          view(&model)
    {
        SearchIndex::SearchResult memo;
        memo.id = QUuid::createUuid();
        memo.date = QDate(2024, 4, 2);
        memo.time = QStringLiteral("08:15");
        memo.body = QStringLiteral("东京的早晨\n第二行");
        memo.snippet = QStringLiteral("...>>>东京<<<的早晨");
        // The key must be exactly the text the model passes to its searcher, or the lookup falls
        // back to an empty answer.
        answers.insert(QStringLiteral("#旅 东京"), {{QStringLiteral("旅居"), QStringLiteral("旅行")}, {memo}});
        view.show();
    }

    void type(const QString &text)
    {
        // Inserts at the cursor and keeps what is there, so a second call in one test would
        // lengthen the query.
        view.queryField()->insert(text); // as typed: the field announces every edit
        clock.advance(200ms);
    }

    ManualScheduler clock;
    QStringList searched;
    QHash<QString, SpotlightSearchModel::Answer> answers;
    // The view holds a pointer to the model, so the model is declared first and destroyed last of
    // the two.
    SpotlightSearchModel model;
    SpotlightSearchView view;
};

TEST_F(SpotlightSearchViewTest, TypedQueryShowsTagRowsBeforeMemoRows)
{
    type(QStringLiteral("#旅 东京"));
    EXPECT_EQ(searched, QStringList{QStringLiteral("#旅 东京")});
    ASSERT_EQ(view.rows().size(), 3);
    EXPECT_EQ(qobject_cast<SpotlightTagRow *>(view.rows()[0])->tag(), QStringLiteral("旅居"));
    EXPECT_EQ(qobject_cast<SpotlightTagRow *>(view.rows()[1])->tag(), QStringLiteral("旅行"));
    auto *memoRow = qobject_cast<SpotlightResultRow *>(view.rows()[2]);
    ASSERT_NE(memoRow, nullptr);
    // The row is named after the first line of the body, not after the snippet with its markers.
    EXPECT_EQ(memoRow->accessibleName(), QStringLiteral("东京的早晨"));
    EXPECT_TRUE(view.rows()[0]->isSelected());
    EXPECT_FALSE(view.showsNoMatch());
}

// The query's clear button leaves the focus in the query field: what is typed next is the
// new query.
TEST_F(SpotlightSearchViewTest, TheClearButtonLeavesTheFocusInTheQueryField)
{
    FieldOwnedButtons::check({.what = "the query's clear button",
                              .open = [this]() -> std::pair<QAbstractButton *, QLineEdit *> {
                                  // Keyboard focus belongs to the active window, so the window has
                                  // to be active before focus can be checked.
                                  view.activateWindow();
                                  EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
                                  type(QStringLiteral("东京"));
                                  return {view.clearButton(), view.queryField()};
                              },
                              .settle = [this] { clock.advance(200ms); }});
    clock.advance(200ms);
    // The search text is "ab" alone, with nothing of 东京 in front: the field was emptied and the
    // following keys went into it.
    EXPECT_EQ(searched.last(), QStringLiteral("ab"));
}

TEST_F(SpotlightSearchViewTest, ArrowsReturnAndEscapeWorkFromInsideTheQueryField)
{
    QSignalSpy picked(&model, &SpotlightSearchModel::picked);
    QSignalSpy closing(&model, &SpotlightSearchModel::closeRequested);
    type(QStringLiteral("#旅 东京"));
    view.queryField()->setFocus();
    // The keys go to the field, not to the view. With rows 0 to 2 and the selection starting at 0,
    // the third press has nowhere to go and the selection stays at 2.
    QTest::keyClick(view.queryField(), Qt::Key_Down);
    QTest::keyClick(view.queryField(), Qt::Key_Down);
    QTest::keyClick(view.queryField(), Qt::Key_Down);
    EXPECT_EQ(model.selection(), 2);
    EXPECT_TRUE(view.rows()[2]->isSelected());
    QTest::keyClick(view.queryField(), Qt::Key_Return);
    EXPECT_EQ(picked.size(), 1);
    QTest::keyClick(view.queryField(), Qt::Key_Escape);
    EXPECT_EQ(closing.size(), 1);
}

TEST_F(SpotlightSearchViewTest, ClickingARowOpensThatRow)
{
    QSignalSpy tagChosen(&model, &SpotlightSearchModel::tagChosen);
    type(QStringLiteral("#旅 东京"));
    // Row 0 is the selected one, so 旅行 in the signal shows that the click decides and not the
    // selection.
    QTest::mouseClick(view.rows()[1], Qt::LeftButton);
    ASSERT_EQ(tagChosen.size(), 1);
    EXPECT_EQ(tagChosen.first().first().toString(), QStringLiteral("旅行"));
}

TEST_F(SpotlightSearchViewTest, NoMatchLineAndClearButton)
{
    // Inserts directly instead of calling type(), which would also advance the clock past the
    // state checked next.
    view.queryField()->insert(QStringLiteral("无此内容"));
    EXPECT_FALSE(view.showsNoMatch()) << "not before the query was searched";
    clock.advance(200ms);
    EXPECT_TRUE(view.showsNoMatch());
    // The line keeps its 20 points above and below the text, inside the panel.
    QApplication::processEvents();
    const QLabel *line = view.findChild<QLabel *>(QStringLiteral("spotlightNoMatch"));
    ASSERT_NE(line, nullptr);
    EXPECT_GE(line->height(), line->fontMetrics().height() + 40);
    // The lower edge of the line in the view's coordinates: it would lie beyond the view's height
    // if the panel had not grown to hold it.
    EXPECT_LE(line->mapTo(&view, QPoint(0, line->height())).y(), view.height());
    EXPECT_TRUE(view.rows().isEmpty());
    // Clearing takes effect without a clock step, as a blank query waits for no search.
    view.queryField()->clear();
    EXPECT_FALSE(view.showsNoMatch());
    EXPECT_EQ(model.query(), QString());
}

// A snippet's line breaks are spaces in its row: short paragraphs share one line, so the
// hit after them is not pushed out of the row's two lines.
TEST(SpotlightResultRowTest, SnippetLineBreaksFlowAsSpaces)
{
    SearchIndex::SearchResult hit;
    hit.body = QStringLiteral("标题");
    // An empty line turns into two spaces and \r\n into one, which gives the flat text below.
    hit.snippet = QStringLiteral("第一段\n\n第二段\r\n第三段 >>>东京<<<");
    SearchIndex::SearchResult flat = hit;
    flat.snippet = QStringLiteral("第一段  第二段 第三段 >>>东京<<<");
    const SpotlightResultRow withBreaks(hit);
    const SpotlightResultRow withoutBreaks(flat);
    EXPECT_EQ(withBreaks.heightForWidth(SpotlightRow::preferredWidth),
              withoutBreaks.heightForWidth(SpotlightRow::preferredWidth));
}

// In a host narrower than the panel the panel shrinks to the host less its margins and
// stays centred; in a wide host it keeps its width.
TEST(SpotlightLayerTest, PanelFitsANarrowHostAndStaysCentred)
{
    // The margins take 20 on each side: 760 is the narrowest host that still holds the full 720,
    // and 500 leaves 460.
    const struct {
        int hostWidth;
        int panelWidth;
    } cases[] = {{1200, 720}, {760, 720}, {500, 460}};
    for (const auto &c : cases) {
        QWidget host;
        host.resize(c.hostWidth, 700);
        // The layer is a child of the host. Being declared after it, it is destroyed first, so the
        // host does not delete it a second time.
        SpotlightLayer layer([](const QString &) { return QtFuture::makeReadyFuture(SpotlightSearchModel::Answer{}); },
                             TimerKit::mainThreadScheduler(), &host);
        host.show();
        layer.setShown(true);
        const QRect panel = layer.panel()->geometry();
        EXPECT_EQ(panel.width(), c.panelWidth) << c.hostWidth;
        EXPECT_EQ(panel.left(), (c.hostWidth - c.panelWidth) / 2) << c.hostWidth;
        // Resizes with the layer open, so the layer has to follow its host. The narrow case
        // becomes 600 wide and its panel grows too, which is why the centre is compared and not
        // the old geometry.
        host.resize(c.hostWidth + 100, 700);
        EXPECT_EQ(layer.panel()->geometry().center().x(), layer.rect().center().x()) << c.hostWidth;
    }
}

} // namespace
