/*
 * Grabs Qt widgets as images and reads their pixels to check that the application style paints
 * them from the stored theme's palette. The first test stores a theme, applies it, and only then
 * builds and grabs its widgets, once per theme. The second test leaves pixels alone and checks
 * which text format labels end up with. The helpers search a rectangle of a grabbed image for an
 * exact colour or for its darkest pixel, so rectangles must lie inside the image.
 */
#include "DesignSystem/DSApplicationStyle.h"
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSTheme.h"
#include "support/ApplicationStyleScope.h"
#include "support/PrivateUserDefaults.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DSApplicationStyleTest : public ::testing::Test {
protected:
    // The style member is constructed before this body runs and destroyed after the destructor
    // body, so resetting the theme and defaults happens while the style scope still exists.
    DSApplicationStyleTest() { usePrivateUserDefaults(); }
    ~DSApplicationStyleTest() override
    {
        DS::Theme::store(DS::Theme::morning);
        usePrivateUserDefaults();
    }

    ApplicationStyleScope style;
};

// Every pixel of the widget as it draws itself now.
QImage picture(QWidget *widget)
{
    // RGB32 carries no alpha, so a pixel reads back fully opaque and equals a palette colour only
    // if that colour is opaque too.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

bool contains(const QImage &image, const QRect &area, const QColor &color)
{
    // QRect's bottom() and right() are the last row and column inside it, hence <=: QRect(12, 0,
    // 40, 24) covers x 12 to 51 and y 0 to 23.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == color)
                return true;
    return false;
}

int darkest(const QImage &image, const QRect &area)
{
    // Starts at the lightest value, so an empty area gives 255.
    int lightness = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lightness = qMin(lightness, image.pixelColor(x, y).lightness());
    return lightness;
}

QWidget *shownToolTip()
{
    // Qt's tool tip class is private, so the tip is found by class name among the top-level
    // widgets.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

TEST_F(DSApplicationStyleTest, PlainWidgetsDrawInTheColoursOfEachTheme)
{
    // Fusion's own selection blue, which no theme uses.
    const QColor platformBlue(0x30, 0x8c, 0xc6);
    for (DS::Theme theme : DS::Theme::allCases()) {
        // applyTheme takes no argument, so the theme has to be stored before the call.
        DS::Theme::store(theme);
        DSApplicationStyle::applyTheme();
        const DS::Palette &colours = theme.palette();
        const std::string name = theme.rawValue().toStdString();

        QPushButton button(QStringLiteral("取消"));
        button.resize(120, 32);
        // Near the left edge at half height, inside the border and well clear of the centred text.
        EXPECT_EQ(picture(&button).pixelColor(6, 16), colours.cardBackground) << name << ": a push button's face";

        QSlider slider(Qt::Horizontal);
        slider.setRange(0, 100);
        slider.setValue(60);
        slider.resize(200, 24);
        // At 60 of 100 the handle sits right of the middle, so x 12 to 51 falls in the filled part
        // of the groove.
        EXPECT_TRUE(contains(picture(&slider), QRect(12, 0, 40, 24), colours.accent)) << name << ": a slider's fill";

        QCheckBox check(QStringLiteral("写作辅助"));
        check.setChecked(true);
        check.resize(check.sizeHint());
        EXPECT_TRUE(contains(picture(&check), check.rect(), colours.accent)) << name << ": a check box";

        // A new calendar selects the current date, so a chosen day is there without setting one.
        QCalendarWidget calendar;
        calendar.resize(320, 240);
        calendar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
        const QImage days = picture(&calendar);
        EXPECT_TRUE(contains(days, days.rect(), colours.accent)) << name << ": the chosen day";
        EXPECT_FALSE(contains(days, days.rect(), platformBlue)) << name << ": the chosen day";

        QTreeWidget tree;
        tree.setHeaderHidden(true);
        auto *parent = new QTreeWidgetItem(&tree, {QStringLiteral("工作")});
        // The child is there only to give its parent row a branch indicator.
        new QTreeWidgetItem(parent, {QStringLiteral("周报")});
        tree.resize(200, 80);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
        // The square in front of the first row, one indentation wide. It is mapped out of the
        // viewport because the picture is of the whole tree, frame included.
        const QRect branch(tree.viewport()->mapTo(&tree, QPoint(0, 0)),
                           QSize(tree.indentation(), tree.visualItemRect(parent).height()));
        const QImage rows = picture(&tree);
        EXPECT_LT(darkest(rows, branch), 250) << name << ": a chevron is drawn";
        // Leaves 8 steps of lightness below the text colour: with a secondary text of lightness
        // 100, a pixel of 92 passes and a black one fails.
        EXPECT_GE(darkest(rows, branch), colours.secondaryText.lightness() - 8) << name << ": not a black triangle";

        QScrollBar bar(Qt::Vertical);
        bar.setRange(0, 100);
        bar.setPageStep(10);
        // At its maximum the bar has its thumb at the bottom, which leaves the top 20 rows to show
        // either bare track or an arrow button.
        bar.setValue(100);
        bar.resize(bar.sizeHint().width(), 200);
        EXPECT_LE(bar.sizeHint().width(), 10) << name;
        const QImage barPicture = picture(&bar);
        // The corner pixel is part of the strip, so equality means that nothing there is darker
        // than the corner.
        EXPECT_EQ(darkest(barPicture, QRect(0, 0, bar.width(), 20)), barPicture.pixelColor(0, 0).lightness())
            << name << ": no arrow button at the top";
        EXPECT_LT(darkest(barPicture, QRect(0, 180, bar.width(), 20)), barPicture.pixelColor(0, 0).lightness())
            << name << ": the thumb at the end";

        QWidget anchor;
        anchor.resize(200, 100);
        anchor.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&anchor));
        QToolTip::showText(anchor.mapToGlobal(QPoint(20, 20)), QStringLiteral("添加标签"), &anchor);
        QWidget *tip = shownToolTip();
        ASSERT_NE(tip, nullptr) << name;
        EXPECT_EQ(picture(tip).pixelColor(3, 3), colours.elevatedBackground) << name << ": a tool tip";
        QToolTip::hideText();
    }
}

TEST_F(DSApplicationStyleTest, LabelsShowTheirTextAsWrittenUnlessTheyAskForRichText)
{
    const QString html = QStringLiteral("<b>粗体</b> & <a href=\"x\">链接</a>");
    QWidget window;
    auto *builtWithText = new QLabel(html, &window);
    auto *givenTextLater = new QLabel(&window);
    auto *richOnPurpose = new QLabel(&window);
    // This label names its format itself, and the checks below expect that choice to survive.
    richOnPurpose->setTextFormat(Qt::RichText);
    richOnPurpose->setText(html);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    givenTextLater->setText(html);
    auto *madeAfterShowing = new QLabel(html, &window);
    // A child added to a window that is already visible stays hidden until it is shown itself.
    madeAfterShowing->show();

    for (QLabel *label : {builtWithText, givenTextLater, madeAfterShowing}) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), html);
    }
    EXPECT_EQ(richOnPurpose->textFormat(), Qt::RichText);
}
