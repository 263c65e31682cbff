/*
 * Renders two text views with the same sample in every theme, checks on the way that hidden bold
 * markers take almost no width, and stacks the shots of a view into one image. The image is
 * written to disk just when an environment variable names a folder, so a plain run leaves no
 * files.
 */
#include "DesignSystem/DSColors.h"
#include "DesignSystem/DSTheme.h"
#include "Editor/TextViews/FocusTextView.h"
#include "Editor/TextViews/QuickInputTextView.h"

#include <QDir>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

namespace {

const char sampleText[] = R"(今天读完了 **《置身事内》** #读书/经济
*斜体* 与 `inline code`，还有 <span style="color:#E5484D">红色的提醒</span>
<span style="font-size:22px">大一点的字</span> 和 <span style="font-size:0px">不会消失的字</span>
#日记 #工作/周报)";

class TextViewScreenshotTest : public ::testing::Test {
protected:
    // The theme is stored outside the test object, so it is put back for the tests that follow.
    ~TextViewScreenshotTest() override { DS::Theme::store(DS::Theme::morning); }

    // Both themes, one above the other.
    QImage shoot(const std::function<LiveMarkdownTextView *()> &make)
    {
        QList<QImage> shots;
        for (const DS::Theme theme : DS::Theme::allCases()) {
            // Stored before the card is built, because the palette below takes its colour from the
            // current theme.
            DS::Theme::store(theme);
            QWidget card;
            card.setAutoFillBackground(true);
            QPalette palette = card.palette();
            palette.setColor(QPalette::Window, DS::Colors::cardBackground());
            card.setPalette(palette);
            auto *layout = new QVBoxLayout(&card);
            // A new view for each theme: the layout gives it to the card, which deletes it at the
            // end of the round.
            LiveMarkdownTextView *view = make();
            layout->addWidget(view);
            view->setBodyFontSize(15);
            view->setTagColors({{QStringLiteral("读书"), QStringLiteral("#2F54EB")}});
            view->setHostText(QString::fromUtf8(sampleText));
            view->refreshTheme();
            card.resize(560, 240);
            card.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&card));
            // Bold markers stay in the text but take almost no room.
            const qsizetype bold = view->markdownText().indexOf(QStringLiteral("**"));
            // The first markers sit at 6 and 7, so the cursors stand at 6 and 8, and the distance
            // between them is the width the two asterisks take on screen.
            const QTextCursor before = [&] { QTextCursor c(view->document()); c.setPosition(int(bold)); return c; }();
            QTextCursor after(view->document());
            after.setPosition(int(bold + 2));
            EXPECT_LT(view->cursorRect(after).x() - view->cursorRect(before).x(), 2);
            shots.append(card.grab().toImage());
        }
        // The cards have one size, so the first shot gives the width and the height of each band.
        QImage both(shots[0].width(), shots[0].height() * int(shots.size()), shots[0].format());
        QPainter painter(&both);
        for (int i = 0; i < shots.size(); ++i)
            painter.drawImage(0, i * shots[0].height(), shots[i]);
        return both;
    }

    static void save(const QImage &image, const QString &name)
    {
        const QString folder = qEnvironmentVariable("ZAVELO_TEXT_VIEW_SCREENSHOTS");
        // The folder has to exist already, as saving an image does not create it.
        if (!folder.isEmpty()) {
            ASSERT_TRUE(image.save(QDir(folder).filePath(name)));
        }
    }
};

} // namespace

TEST_F(TextViewScreenshotTest, BothViewsInBothThemes)
{
    save(shoot([] { return new QuickInputTextView; }), QStringLiteral("quick-input-styling.png"));
    save(shoot([] { return new FocusTextView; }), QStringLiteral("focus-text-view.png"));
}
