/*
 * Draws the tag menu and the tag sheets into one image per theme and checks that an image came
 * out. The test stores a theme first and then builds fresh widgets, so each picture is made wholly
 * under its theme. Files are written just when the environment variable names a folder; without it
 * the run still exercises building, sizing and painting.
 */
#include "Browser/Sidebar/TagChoiceSheet.h"
#include "Browser/Sidebar/TagManagementMenu.h"
#include "Browser/Sidebar/TagPathSheet.h"
#include "DesignSystem/DS.h"
#include "support/PrivateUserDefaults.h"

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The tag menu and the four tag sheets side by side, in both themes. With
// ZAVELO_TAG_SCREENSHOTS set to a folder, each picture is saved there as
// "tag-management-<theme>.png".
QImage picture()
{
    QMenu menu;
    menu.setFont(DS::Fonts::ui(13));
    TagManagementMenu::populate(menu, TagManagementMenu::entries({true, true, false}), [](TagManagementMenu::Action) {});
    std::unique_ptr<TagChoiceSheet> color(TagChoiceSheet::colorSheet(QStringLiteral("工作/会议"), QStringLiteral("FF9500")));
    std::unique_ptr<TagChoiceSheet> emoji(
        TagChoiceSheet::emojiSheet(QStringLiteral("读书"), TagChoiceSheet::emojis().at(6)));
    TagPathSheet rename(TagPathSheet::Kind::rename, QStringLiteral("工作/会议"));
    TagPathSheet merge(TagPathSheet::Kind::merge, QStringLiteral("读书"));
    merge.field().setText(QStringLiteral("阅读"));
    // Plain pointers are enough here: the widgets belong to this function and outlive both loops.
    QList<QWidget *> parts{&menu, color.get(), emoji.get(), &rename, &merge};
    for (QWidget *part : parts) {
        part->show();
        part->adjustSize();
    }

    constexpr int gap = 24;
    // One gap stands before the first part and one after each, so five parts take their widths
    // plus 6 x 24 = 144 pixels.
    int width = gap;
    int height = 0;
    for (QWidget *part : parts) {
        width += part->width() + gap;
        height = std::max(height, part->height());
    }
    QImage image(width, height + 2 * gap, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill must come before painting; it shows in
    // the gaps and below the shorter parts.
    image.fill(DS::Colors::sidebarBackground());
    QPainter painter(&image);
    int x = gap;
    for (QWidget *part : parts) {
        painter.drawPixmap(QPoint(x, gap), part->grab());
        x += part->width() + gap;
    }
    return image;
}

TEST(TagManagementScreenshot, MenuAndSheetsInBothThemes)
{
    usePrivateUserDefaults();
    const QString folder = qEnvironmentVariable("ZAVELO_TAG_SCREENSHOTS");
    for (DS::Theme theme : DS::Theme::allCases()) {
        DS::Theme::store(theme);
        const QImage image = picture();
        ASSERT_FALSE(image.isNull());
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("tag-management-%1.png").arg(theme.rawValue()))));
        }
    }
    // The stored theme outlasts the loop, so morning is put back for tests that follow in the same
    // process.
    DS::Theme::store(DS::Theme::morning);
}

} // namespace
